// The launcher's TLE import on to the Composer, on a real GL context: the top bar's IMPORT A TLE...
// clicked, the launcher's result handed to the Composer as the screen flow hands it, and the Composer's
// frames read back glyph by glyph. What the import left out of the file is said under the imported
// craft's TLE, and only until the draft's bodies change; a file with nothing left out adds nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "mission/catalog.h"
#include "mission/composition.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_steps.h"
#include "tests/screens/launcher_gl_fixture.h"
#include "tests/screens/tle_history_sentences.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "platform/window_thread_mark.h"

namespace tavrin::screens {
namespace {

using test::kHeight;
using test::kWidth;
using test::kHundredDaysBefore;
using test::kObjectExtremeDrag;
using test::kSixtyFiveDaysAfter;
using test::kTleFormLeadInEnd;
using test::kTleFormSummaryStart;
using tavrin::testing::WithoutSpaces;

class TleImportNotice : public test::LauncherThenComposer {
protected:
    void ComposerClick(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        ComposerFrame();
        io.AddMouseButtonEvent(0, true);
        ComposerFrame();
        io.AddMouseButtonEvent(0, false);
        ComposerFrame();
    }
    // The muted note text of the Composer's frame, as drawn.
    std::string MutedNotes() {
        ImFont* dense = ui::GetUiFonts().dense;
        return tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::GetKitColor(ui::KitColor_MutedText)), dense,
                                              ui::FontScale(dense, 12.0f));
    }
    bool TleFormInView() {
        const std::string notes = MutedNotes();
        const size_t from = notes.find(WithoutSpaces(kTleFormLeadInEnd));
        return from != std::string::npos && notes.find(WithoutSpaces(kTleFormSummaryStart), from) != std::string::npos;
    }
    // The muted text between the TLE form's lead-in and its summary: what is said of the import.
    std::string SaidOfTheImport() {
        const std::string notes = MutedNotes();
        const std::string leadIn = WithoutSpaces(kTleFormLeadInEnd);
        const size_t from = notes.find(leadIn);
        const size_t to = notes.find(WithoutSpaces(kTleFormSummaryStart), from == std::string::npos ? 0 : from);
        if (from == std::string::npos || to == std::string::npos) return "(the TLE form was not drawn whole)";
        return notes.substr(from + leadIn.size(), to - from - leadIn.size());
    }
};

TEST_F(TleImportNotice, TheComposerSaysWhatTheImportLeftOut) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<const char*> leftOut;  // in the file's order; none: nothing is said
        const char* picture;
        int32_t craft;      // the draft's spacecraft
        const char* start;  // the mission's start: the epoch of the first craft's set
    };
    const Case kCases[] = {
        {"three satellites left out", test::kTleSatellitesFarAndExtremeDrag,
         {kHundredDaysBefore, kSixtyFiveDaysAfter, kObjectExtremeDrag}, "composer-tle-notice.png", 2,
         "2024-01-01 12:00:00"},
        {"nothing left out", "tests/tle/iss_negative_drag.tle", {}, "composer-tle-no-notice.png", 1,
         "2024-01-01 12:00:00"},
        // 20 sets of one satellite half a day apart: one craft, from the newest set.
        {"one satellite's history", "tests/tle/noaa20_history_20_sets.tle", {}, "composer-tle-history.png", 1,
         "2024-01-10 12:00:00"},
        // Ten satellites of two sets each, the newer second: eight flown, the last two named.
        {"ten satellites, two past the limit", "tests/tle/ten_satellites.tle",
         {"A mission holds up to 8 spacecraft, so 2 satellites of the file were left out: \"SAT 9\" (NORAD 43018) "
          "and NORAD 43019."},
         "composer-tle-limit.png", 8, "2024-01-12 00:00:00"},
    };
    for (const Case& c : kCases) {
        // The launcher: IMPORT A TLE... in the top bar, the file chosen in the chooser.
        chooser.Choose(std::string(TAVRIN_SOURCE_DIR) + "/" + c.file);
        Frame();
        const ImVec2 button = FindTopBarButton("##bar_import_tle");
        ASSERT_GE(button.x, 0.0f) << c.name << ": IMPORT A TLE was not found";
        Click(button);
        FrameAfterTheTleRead();
        ASSERT_TRUE(result.openComposer) << c.name << ": " << screen.tleImportNotice;
        EXPECT_EQ(mission::CountSpacecraft(result.draft), c.craft) << c.name;
        EXPECT_STREQ(result.draft.epochUtc, c.start) << c.name;

        // The Composer on a copy of the launcher's draft, told what the launcher's result says.
        mission::CopyScenarioDescription(draft, result.draft);
        composer::BeginComposerVisit(composer, draft, result.importNotice);
        ComposerFrame();
        ComposerClick({120.0f, composer::ComposerRailFirstRowY(90.0f) + 64.0f * 2.0f + 26.0f});  // 03 Vehicles
        ASSERT_EQ(composer.step, composer::ComposerStep_Vehicles) << c.name;
        // The imported craft's TLE form, scrolled down a notch at a time until its lead-in and the
        // start of its summary are both in view.
        ImGui::GetIO().AddMousePosEvent(1000.0f, 560.0f);
        for (int notch = 0; notch < 12 && !TleFormInView(); ++notch) {
            ImGui::GetIO().AddMouseWheelEvent(0.0f, -1.0f);
            ComposerFrame();
            ComposerFrame();
        }
        ComposerFrame();  // the rail drawn after the click too
        SavePicture(std::string("test-launcher-input/") + c.picture);

        const std::string said = SaidOfTheImport();
        if (c.leftOut.empty()) {
            EXPECT_EQ(said, "") << c.name;
        } else {
            // The launcher's whole notice, which holds the three sentences in the file's order.
            EXPECT_EQ(said, WithoutSpaces(result.importNotice)) << c.name;
            size_t after = 0;
            for (const char* sentence : c.leftOut) {
                const size_t at = said.find(WithoutSpaces(sentence), after);
                EXPECT_NE(at, std::string::npos) << c.name << ": " << sentence << " in: " << said;
                if (at != std::string::npos) after = at;
            }
        }

        // A craft added to the mission (at the limit, the last one removed): the notice spoke of the
        // bodies the import made, and goes.
        if (mission::CountSpacecraft(draft) < mission::kMaxSpacecraft)
            composer::SelectOrAddCatalogEntry(composer, *mission::FindCatalogEntry("generic-craft"), draft);
        else
            composer::RemoveComposerBody(composer, draft, static_cast<int32_t>(draft.bodies.size()) - 1);
        draft.selectedBody = 1;  // the imported craft again
        ComposerFrame();
        ComposerFrame();
        EXPECT_EQ(SaidOfTheImport(), "") << c.name << ": the notice outlived a change of the bodies";

        // Left: the next visit is handed no notice, and keeps none of this one.
        composer::BeginComposerVisit(composer, draft, std::string());
        EXPECT_TRUE(composer.importNotice.empty()) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::screens
