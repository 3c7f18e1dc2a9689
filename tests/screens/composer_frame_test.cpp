// The Composer's frame driven through a headless interface context with injected mouse and keys:
// step navigation, the conditions on creating, the create dialog and Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/scenario_file.h"
#include "mission/calendar_text.h"
#include "mission/composition.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_texts.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "tests/screens/composer_test_support.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/render/held_disk.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;
using test::HeadlessUi;

constexpr float kContinueX = 1920.0f - 12.0f - 78.0f;
constexpr float kContinueY = 1080.0f - 80.0f + 8.0f + 18.0f;

struct ComposerUi {
    HeadlessUi ui;
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    bool created = false;
    int32_t createdCount = 0;
    bool leave = false;
    std::function<void()> draw = [this] {
        const ComposerFrameResult result = DrawScenarioComposer(state, nullptr, draft);
        if (result.created) ++createdCount;
        created = created || result.created;
        leave = leave || result.leave;
    };
    ComposerUi() {
        ResetComposerVisit(state);
        ui.Frame(draw);
    }
    void Click(float x, float y) { ui.Click(x, y, draw); }
    ImVec2 FindItem(const char* window, const char* identifier, float y, float x0, float x1) {
        return ui.FindItem(window, identifier, y, x0, x1, draw);
    }
    float RailRowY(int32_t step) const { return ComposerRailFirstRowY(90.0f) + 64.0f * static_cast<float>(step) + 26.0f; }
};

TEST(ComposerFrame, ContinueWalksTheStepsAndCreatingNeedsARootBody) {
    ComposerUi c;
    for (int32_t step = 1; step <= 4; ++step) {
        c.Click(kContinueX, kContinueY);
        EXPECT_EQ(c.state.step, step);
    }
    c.Click(kContinueX, kContinueY);  // disabled: only vehicles or nothing in the draft
    EXPECT_FALSE(c.state.createModalOpen);
    EXPECT_EQ(c.state.step, ComposerStep_Review);
    AddRow(c.state, c.draft, "earth");
    c.Click(kContinueX, kContinueY);
    EXPECT_TRUE(c.state.createModalOpen);
    EXPECT_FALSE(c.created);
}

// What the mission gate refuses, the Review refuses too: CONTINUE on the Review does not open the
// create dialog, and the Review's list says the gate's sentence; mended, the draft can be created.
TEST(ComposerFrame, CreatingADraftTheGateRefusesStaysOnTheReview) {
    struct Case {
        const char* name;
        void (*spoil)(mission::ScenarioDescription&);
        void (*mend)(mission::ScenarioDescription&);
        const char* sentence;
    };
    const Case kCases[] = {
        {"a start date that is no date",
         [](mission::ScenarioDescription& d) {
             d.epochEnabled = true;
             std::strcpy(d.epochUtc, "2024-02-30 00:00:00");
         },
         [](mission::ScenarioDescription& d) { std::strcpy(d.epochUtc, "2024-02-29 00:00:00"); },
         "The scenario's start date \"2024-02-30 00:00:00\" is not a date"},
        {"a step of no duration",
         [](mission::ScenarioDescription& d) {
             mission::SequenceStep step = engine::core::InitSequenceStep();
             step.hasDuration = true;
             step.duration = 0.0;
             d.missionSequence.push_back(step);
         },
         [](mission::ScenarioDescription& d) { d.missionSequence.back().duration = 30.0; },
         "Step 1's \"durationSeconds\" is 0"},
        {"perigee below the surface",
         [](mission::ScenarioDescription& d) {
             d.bodies[1].orbitEntry = mission::OrbitEntry_Elements;
             d.bodies[1].perigeeAltitudeMeters = -50000.0;
         },
         [](mission::ScenarioDescription& d) { d.bodies[1].perigeeAltitudeMeters = 250000.0; },
         "cannot be placed: Perigee and apogee altitude cannot be below the surface."},
    };
    for (const Case& c : kCases) {
        ComposerUi ui;
        AddRow(ui.state, ui.draft, "earth");
        AddRow(ui.state, ui.draft, "generic-craft");
        c.spoil(ui.draft);
        ui.state.step = ComposerStep_Review;
        ui.ui.Frame(ui.draw);
        ui.Click(kContinueX, kContinueY);
        EXPECT_FALSE(ui.state.createModalOpen) << c.name;
        EXPECT_NE(DraftCreateRefusal(ui.draft).find(c.sentence), std::string::npos) << c.name;
        EXPECT_STREQ(ReviewCardTitle(ui.draft), "FIX BEFORE CREATING") << c.name;
        EXPECT_EQ(ReviewStatusText(ui.draft), "THE SCENARIO NEEDS A FIX") << c.name;
        c.mend(ui.draft);
        ui.Click(kContinueX, kContinueY);
        EXPECT_TRUE(ui.state.createModalOpen) << c.name << ": " << DraftCreateRefusal(ui.draft);
        EXPECT_EQ(ReviewStatusText(ui.draft), "CONFIGURATION VALID") << c.name;
    }
}

TEST(ComposerFrame, RailAndLaunchMission) {
    ComposerUi c;
    c.Click(136.0f, c.RailRowY(2));
    EXPECT_EQ(c.state.step, ComposerStep_Vehicles);
    c.Click(136.0f, c.RailRowY(0));
    EXPECT_EQ(c.state.step, ComposerStep_Mission);

    const ImVec2 launch = c.FindItem("##tavrin_scenario_composer", "##composer_launch", 64.0f, 900.0f, 1900.0f);
    ASSERT_GE(launch.x, 0.0f);
    c.Click(launch.x, launch.y);  // disabled without a root body
    EXPECT_EQ(c.state.step, ComposerStep_Mission);
    AddRow(c.state, c.draft, "earth");
    c.Click(launch.x, launch.y);
    EXPECT_EQ(c.state.step, ComposerStep_Review);
    EXPECT_FALSE(c.state.createModalOpen);
    c.Click(launch.x, launch.y);
    EXPECT_TRUE(c.state.createModalOpen);
}

TEST(ComposerFrame, CreateDialogCancelsAndConfirmsOnce) {
    ComposerUi c;
    AddRow(c.state, c.draft, "earth");
    c.state.step = ComposerStep_Review;
    c.state.createModalOpen = true;
    c.ui.Frame(c.draw);
    const float buttonsY = 540.0f + 250.0f - 24.0f - 19.0f;
    const ImVec2 cancel = c.FindItem("##create_mission_modal", "##modal_cancel", buttonsY, 900.0f, 1290.0f);
    ASSERT_GE(cancel.x, 0.0f);
    c.Click(cancel.x, cancel.y);
    EXPECT_FALSE(c.state.createModalOpen);
    EXPECT_FALSE(c.created);

    c.state.createModalOpen = true;
    c.ui.Frame(c.draw);
    const ImVec2 confirm = c.FindItem("##create_mission_modal", "##modal_confirm", buttonsY, 1000.0f, 1290.0f);
    ASSERT_GE(confirm.x, 0.0f);
    c.Click(confirm.x, confirm.y);
    EXPECT_FALSE(c.state.createModalOpen);
    EXPECT_EQ(c.createdCount, 1);
}

TEST(ComposerFrame, EscapeLeavesOnlyWhileTheDialogIsClosed) {
    ComposerUi c;
    AddRow(c.state, c.draft, "earth");
    c.state.createModalOpen = true;
    c.ui.PressKey(ImGuiKey_Escape, c.draw);
    EXPECT_FALSE(c.leave);
    c.state.createModalOpen = false;
    c.ui.PressKey(ImGuiKey_Escape, c.draw);
    EXPECT_TRUE(c.leave);
}

TEST(ComposerFrame, ToggleRowFlipsOnceAndFieldsClampEveryFrame) {
    ComposerUi c;
    c.state.step = ComposerStep_Models;
    c.draft.propagatorAccuracy = 0.5;
    c.ui.Frame(c.draw);
    EXPECT_EQ(c.draft.propagatorAccuracy, 1e-3);
    ASSERT_TRUE(c.draft.worldEnableAtmosphericDrag);
    // The first toggle row of the page: 116 px below the page top, then the label's line.
    c.Click(330.0f, 90.0f + 116.0f + 21.6f + 4.0f + 19.0f);
    EXPECT_FALSE(c.draft.worldEnableAtmosphericDrag);
    c.ui.Frame(c.draw);
    EXPECT_FALSE(c.draft.worldEnableAtmosphericDrag);
}

TEST(ComposerFrame, ChangingTheStepScrollsToTheTop) {
    ComposerUi c;
    EXPECT_EQ(c.state.lastShownStep, ComposerStep_Mission);
    c.state.step = ComposerStep_Review;
    c.ui.Frame(c.draw);
    EXPECT_EQ(c.state.lastShownStep, ComposerStep_Review);
    EXPECT_GE(c.state.stepHeights[ComposerStep_Review], 1000.0f - 90.0f);
}

// The station's preset at the smaller windows: the body editor's tab (the TLE placement of the craft,
// the BODY tab of the Earth) shows whole, the page scrolling instead, so no row of it is cut in half
// at the bottom of a scroll area of its own.
TEST(ComposerFrame, TheBodyEditorShowsItsTabWhole) {
    struct Case { const char* name; float width, height; int32_t step; bool craft; int32_t tab; };
    const Case cases[] = {
        {"vehicles, 1180 x 660", 1180.0f, 660.0f, ComposerStep_Vehicles, true, EditorTab_Placement},
        {"vehicles, 1280 x 720", 1280.0f, 720.0f, ComposerStep_Vehicles, true, EditorTab_Placement},
        {"vehicles, 3D model, 1180 x 660", 1180.0f, 660.0f, ComposerStep_Vehicles, true, EditorTab_Model},
        {"environment, 1180 x 660", 1180.0f, 660.0f, ComposerStep_Environment, false, EditorTab_Body},
    };
    for (const Case& c : cases) {
        ComposerUi ui;
        ImGui::GetIO().DisplaySize = {c.width, c.height};
        ASSERT_TRUE(mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), ui.draft));
        ui.state.step = c.step;
        ui.state.editorTab = c.tab;
        ui.draft.selectedBody = c.craft ? FirstCraftIndex(ui.draft) : 0;
        for (int i = 0; i < 3; ++i) ui.ui.Frame(ui.draw);
        const ImGuiWindow* area = nullptr;
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->Active && std::strstr(window->Name, "##editor_tab_content") != nullptr) area = window;
        ASSERT_NE(area, nullptr) << c.name;
        EXPECT_GT(area->ContentSize.y, 150.0f) << c.name;
        EXPECT_LE(area->ScrollMax.y, 0.5f) << c.name << ": the tab is cut at the area's bottom";
    }
}

// The review of the station's preset, whose craft has had its engine changed: every note, the long
// PROPULSION one ("Dry mass … · Propellant … · Thrust … · Isp …") too, is drawn whole, on as many
// lines as it takes, inside its row. Counted as the muted glyphs of the rows' column.
TEST(ComposerFrame, ReviewNotesAreDrawnWhole) {
    for (const ImVec2 size : {ImVec2(1180.0f, 660.0f), ImVec2(1920.0f, 1080.0f)}) {
        ComposerUi ui;
        ImGui::GetIO().DisplaySize = size;
        ASSERT_TRUE(mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), ui.draft));
        ui.draft.bodies[static_cast<size_t>(FirstCraftIndex(ui.draft))].maxThrustNewtons = 6000.0;
        ui.state.step = ComposerStep_Review;
        for (int i = 0; i < 3; ++i) ui.ui.Frame(ui.draw);
        ui.state.scrollToEnd = true;  // the page's end, where the last row is, in view
        for (int i = 0; i < 2; ++i) ui.ui.Frame(ui.draw);
        ReviewRow rows[kReviewRowCount];
        BuildReviewRows(ui.draft, rows);
        ASSERT_GT(rows[kReviewRowCount - 1].note.size(), 80u) << "the PROPULSION note is long";
        // Every letter of every note; a note on several lines may leave out the " · " at its breaks.
        size_t letters = 0, separators = 0;
        for (const ReviewRow& row : rows) {
            for (const char c : row.note) letters += c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            for (size_t at = row.note.find(" \xC2\xB7 "); at != std::string::npos; at = row.note.find(" \xC2\xB7 ", at + 1))
                separators += 1;
        }
        // The rows run from the page's left edge (304) for up to 700 px, ending 36 px before the card.
        const float pageRight = 304.0f + std::min(size.x - 272.0f - 14.0f - 52.0f, 1056.0f);
        const float rowsRight = 304.0f + std::clamp(pageRight - 304.0f - 356.0f, 360.0f, 700.0f);
        const ImU32 muted = ui::ToU32Color(ui::GetKitColor(ui::KitColor_MutedText));
        size_t drawn = 0;
        for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs())
            if (glyph.colour == muted && glyph.x0 > 304.0f + 120.0f && glyph.x0 < rowsRight && glyph.y0 > 180.0f) {
                drawn += 1;
                EXPECT_LE(glyph.x1, rowsRight) << size.x << ": a note runs out of its row";
            }
        EXPECT_LE(drawn, letters) << size.x << " x " << size.y;
        EXPECT_GE(drawn, letters - separators) << size.x << " x " << size.y << ": a note is cut";
    }
}

// A file whose craft's altitude was changed by hand (its stored position left as saved) opens on the
// Mission step, which says whole, in the warning colour, which of the two answers the mission takes.
TEST(ComposerFrame, AHandEditedFileSaysWhichAnswerItTakesWhole) {
    const platform::testing::ScratchFolder own("tavrin_composer_hand_edited");
    const std::filesystem::path& folder = own.Path();
    mission::ScenarioDescription saved = EmptyDraft();
    ComposerScreenState scratch;
    AddRow(scratch, saved, "earth");
    AddRow(scratch, saved, "small-satellite");
    const std::string path = (folder / "hand_edited.json").string();
    char message[256] = {};
    ASSERT_TRUE(files::SaveScenario(saved, path.c_str(), message, sizeof message)) << message;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t craft = text.find("\"catalogId\":\"small-satellite\"");
    const size_t at = text.find("\"altitudeMeters\":", craft);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find(',', at) - at, "\"altitudeMeters\":900000");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    for (const ImVec2 size : {ImVec2(1180.0f, 660.0f), ImVec2(1920.0f, 1080.0f)}) {
        ComposerUi ui;
        ImGui::GetIO().DisplaySize = size;
        ASSERT_TRUE(LoadScenarioFileIntoDraft(ui.state, ui.draft, path.c_str())) << ui.state.openMessage;
        ASSERT_EQ(ui.state.step, ComposerStep_Mission);
        ASSERT_FALSE(ui.draft.readNote.empty());
        for (int i = 0; i < 3; ++i) ui.ui.Frame(ui.draw);
        std::string letters;
        for (const char c : ui.draft.readNote)
            if (c != ' ') letters += c;
        const ImU32 warning = ui::ToU32Color(ui::WarningColor(1.0f));
        EXPECT_EQ(tavrin::testing::SpelledGlyphs(warning, ui::GetKitFonts().dense, ui::FontScale(ui::GetKitFonts().dense, 12.0f)), letters)
            << size.x << " x " << size.y << ": " << ui.draft.readNote;
        for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs()) {
            if (glyph.colour != warning) continue;
            EXPECT_LE(glyph.x1, size.x) << "the sentence runs off the window";
        }
        // The status line says it too, under the caption OPENED, on every step of the Composer.
        ImFont* regular = ui::GetKitFonts().regular;
        for (const int32_t step : {static_cast<int32_t>(ComposerStep_Mission), static_cast<int32_t>(ComposerStep_Review)}) {
            ui.state.step = step;
            for (int i = 0; i < 2; ++i) ui.ui.Frame(ui.draw);
            EXPECT_EQ(tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::kGold), regular, ui::FontScale(regular, 14.0f)),
                      "OPENED")
                << size.x << " x " << size.y << ", step " << step;
        }
    }
}

// What the read in the caller's thread makes of the file `path`, loaded into a draft holding the Sun:
// the draft and the screen's message that a read beside the frames must end with too.
void LoadIntoSunDraft(const std::string& path, ComposerScreenState& direct, mission::ScenarioDescription& expected) {
    mission::InitScenarioDescription(expected);
    AddRow(direct, expected, "sun");
    LoadScenarioFileIntoDraft(direct, expected, path.c_str());
}

// A scenario file chosen in the Composer is read beside the frames: they keep drawing the draft as it
// was, and the frame after the read is done draws what the read in the caller's thread makes of it.
TEST(ComposerFrame, AFileReadBesideTheFramesLandsOnALaterFrame) {
    const platform::testing::ScratchFolder own("tavrin_composer_beside");
    const std::filesystem::path& folder = own.Path();
    mission::ScenarioDescription saved = EmptyDraft();
    ComposerScreenState scratch;
    AddRow(scratch, saved, "earth");
    AddRow(scratch, saved, "small-satellite");
    std::strcpy(saved.scenarioName, "Read Beside");
    const std::string readable = (folder / "beside.json").string();
    char message[256] = {};
    ASSERT_TRUE(files::SaveScenario(saved, readable.c_str(), message, sizeof message)) << message;
    const std::string damaged = (folder / "damaged.json").string();
    std::ofstream(damaged) << "{\"bodies\": [";

    struct Case { const char* name; std::string path; };
    const Case cases[] = {{"readable", readable}, {"damaged", damaged}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerScreenState direct;
        mission::ScenarioDescription expected;
        LoadIntoSunDraft(c.path, direct, expected);

        ComposerUi ui;
        AddRow(ui.state, ui.draft, "sun");
        ui.state.step = ComposerStep_Vehicles;
        ui.state.loading.reset(new files::ScenarioReadWorker{});  // a read still out
        ui.state.loading->path = c.path;
        ui.state.loadingOver = DraftInputsText(ui.draft);  // asked for over the draft as it stands
        for (int frame = 0; frame < 3; ++frame) ui.ui.Frame(ui.draw);
        ASSERT_TRUE(ui.state.loading);
        EXPECT_EQ(ui.draft.bodies.size(), 1u);
        EXPECT_EQ(ui.state.step, ComposerStep_Vehicles);
        LoadScenarioIntoDraft(ui.state, ui.draft);  // another file while one is out is not asked for
        EXPECT_EQ(ui.state.loading->path, c.path);
        {
            std::lock_guard<std::mutex> hold(ui.state.loading->lock);
            ui.state.loading->result = files::ReadScenarioFileWhole(c.path);
            ui.state.loading->done = true;
        }
        ui.ui.Frame(ui.draw);
        EXPECT_FALSE(ui.state.loading);
        EXPECT_EQ(files::WriteScenarioJson(ui.draft), files::WriteScenarioJson(expected));
        EXPECT_EQ(ui.state.step, c.path == readable ? ComposerStep_Mission : ComposerStep_Vehicles);
        EXPECT_STREQ(ui.state.openMessage, direct.openMessage);
    }
    // The same files read by the thread the Composer starts for them: the frame after it ends takes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerScreenState direct;
        mission::ScenarioDescription expected;
        LoadIntoSunDraft(c.path, direct, expected);
        ComposerUi threaded;
        AddRow(threaded.state, threaded.draft, "sun");
        threaded.state.step = ComposerStep_Vehicles;
        StartScenarioLoad(threaded.state, threaded.draft, c.path);
        ASSERT_TRUE(threaded.state.loading);
        platform::JoinRead(*threaded.state.loading);
        threaded.ui.Frame(threaded.draw);
        EXPECT_FALSE(threaded.state.loading);
        EXPECT_EQ(files::WriteScenarioJson(threaded.draft), files::WriteScenarioJson(expected));
        EXPECT_STREQ(threaded.state.openMessage, direct.openMessage);
    }
}

// The draft's save is written beside the frames (every flush of the disk held): they keep drawing and say
// it is saving, and another save is not asked for meanwhile; the frame after it landed says it saved. The
// file holds the draft as it was when saved: what was edited while the disk wrote is still unsaved.
TEST(ComposerFrame, ASaveBesideTheFramesLandsOnALaterFrame) {
    platform::testing::ScratchFolder folder("tavrin-composer-save-beside");  // off the build's disk, which answers
    const std::string path = (folder.Path() / "saved.json").string();
    ComposerUi ui;
    AddRow(ui.state, ui.draft, "earth");
    AddRow(ui.state, ui.draft, "small-satellite");
    std::strcpy(ui.draft.scenarioName, "Saved Beside");
    render::testing::HeldDisk disk(true);
    SaveComposerDraftTo(ui.state, ui.draft, path.c_str());
    for (int frame = 0; frame < 3; ++frame) ui.ui.Frame(ui.draw);
    ASSERT_TRUE(ui.state.saving);
    EXPECT_EQ(ComposerTopBarTag(ui.state, ui.draft), "DRAFT  ·  SAVING");
    EXPECT_EQ(std::string(ui.draft.saveStatus), "Saving to \"" + path + "\"");
    std::strcpy(ui.draft.scenarioName, "Edited While Saving");
    SaveComposerDraftTo(ui.state, ui.draft, (folder.Path() / "other.json").c_str());  // one at a time
    EXPECT_EQ(ui.state.saving->path, path);
    ASSERT_TRUE(platform::testing::WaitUntil([&] { return disk.HeldNow() >= 1; }, platform::testing::kHangSeconds));
    EXPECT_FALSE(std::filesystem::exists(path));
    disk.Hold(false);
    platform::JoinRead(*ui.state.saving->job);
    ui.ui.Frame(ui.draw);
    EXPECT_FALSE(ui.state.saving);
    EXPECT_TRUE(ui.draft.lastSaveSucceeded) << ui.draft.saveStatus;
    EXPECT_EQ(std::string(ui.draft.saveStatus), "Saved to \"" + path + "\"");
    mission::ScenarioDescription read;
    char message[256] = {};
    ASSERT_TRUE(files::ReadScenarioFile(path.c_str(), read, message, sizeof message)) << message;
    EXPECT_STREQ(read.scenarioName, "Saved Beside");
    EXPECT_EQ(ComposerTopBarTag(ui.state, ui.draft), "DRAFT  ·  UNSAVED");
    std::strcpy(ui.draft.scenarioName, "Saved Beside");
    EXPECT_EQ(ComposerTopBarTag(ui.state, ui.draft), "DRAFT  ·  SAVED");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "other.json"));
}

}  // namespace
}  // namespace tavrin::screens::composer
