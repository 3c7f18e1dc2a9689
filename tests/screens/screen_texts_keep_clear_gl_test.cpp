// Texts of the launcher and the Composer that must keep clear of each other, read from real frames
// (a GL 3.3 window under the test's X server) at 1180 x 660, 1280 x 720 and 1920 x 1080: the tooltips
// of the Composer's top bar over its titles, the Review's wrapped notes over the rows after them, and
// the launcher's TLE import notice over its IMPORT A TLE... button. Pictures go under
// test-screen-texts/ for a look.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "mission/calendar_text.h"
#include "mission/composition.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_texts.h"
#include "platform/file_chooser.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/platform/require_display.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/render/gl_test_context.h"
#include "tests/screens/composer_test_support.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "platform/window_thread_mark.h"

namespace tavrin::screens::composer {
namespace {

using screens::DrawLauncher;
using screens::InitLauncherResult;
using screens::InitLauncherScreenState;
using screens::InitLauncherState;
using screens::LauncherPage_Welcome;
using screens::LauncherResult;
using screens::LauncherScreenState;
using screens::LauncherState;
using screens::RegisterLauncherSettings;
using screens::UnregisterLauncherSettings;

struct WindowSize {
    const char* name;
    ImVec2 size;
};
const WindowSize kSizes[] = {{"1180x660", {1180.0f, 660.0f}}, {"1280x720", {1280.0f, 720.0f}},
                             {"1920x1080", {1920.0f, 1080.0f}}};

struct Box {
    float x0, y0, x1, y1;
};
bool Overlap(const Box& a, const Box& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 1.0f && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 1.0f;
}

// Dear ImGui over the tests' 1280 x 720 GL window: light theme, the interface's fonts; frames with
// injected mouse input, a picture drawn into the window's bottom-left corner (a display larger than the
// window is drawn scaled down into it, for the picture only: the frame's draw data keep the display's
// pixels).
class ScreenTexts : public ::testing::Test {
protected:
    void SetUp() override {
        TAVRIN_REQUIRE_GL_DISPLAY();
        context = std::make_unique<render::testing::GlTestContext>(1280, 720);
        ASSERT_TRUE(context->ok()) << "no GL 3.3 context";
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60.0f;
        ui::DarkThemeEnabled = 0;
        ui::LoadFonts();
        ui::ApplyTheme();
        ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_None;  // no hover delay
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        started = true;
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        if (!started) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }

    void Frame(ImVec2 size, ImVec2 mouse, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = size;
        const float scale = std::min({1.0f, 1280.0f / size.x, 720.0f / size.y});
        io.DisplayFramebufferScale = {scale, scale};
        io.AddMousePosEvent(mouse.x, mouse.y);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            draw();
        }
        ImGui::Render();
    }

    // The last frame drawn into the window, and the part of the window the display covers, as a PNG. The
    // checks read the frames' draw data: only the frames kept as pictures go through the software
    // rasteriser.
    void Capture(ImVec2 size, const std::string& name) {
        ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
        const int w = static_cast<int>(size.x * scale), h = static_cast<int>(size.y * scale);
        char message[256];
        EXPECT_TRUE(render::testing::WritePixelsPng(folder / name, render::testing::ReadPixels(w, h), w, h, message,
                                                    sizeof message))
            << message;
    }

    std::unique_ptr<render::testing::GlTestContext> context;
    bool started = false;
    std::filesystem::path folder = std::filesystem::path(TAVRIN_BINARY_DIR) / "test-screen-texts";
};

ImGuiWindow* ShownTooltip() {
    for (ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active && !window->Hidden) return window;
    return nullptr;
}

// Every tooltip of the top bar (LAUNCHER, OPEN…, SAVE, LAUNCH MISSION), hovered anywhere on its pill,
// lies over no letter of the bar's titles, of the rail's heading or of the page's heading under the bar.
TEST_F(ScreenTexts, ComposerTopBarTooltipsLeaveTheTitlesClear) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        ComposerScreenState state;
        ResetComposerVisit(state);
        mission::ScenarioDescription draft = test::EmptyDraft();
        ASSERT_TRUE(mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), draft));
        const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
        for (int i = 0; i < 3; ++i) Frame(size.size, {-1, -1}, draw);
        int shown = 0;
        for (const float y : {50.0f, 78.0f}) {
            for (float x = 20.0f; x < size.size.x - 10.0f; x += 16.0f) {
                for (int i = 0; i < 2; ++i) Frame(size.size, {x, y}, draw);
                const ImGuiWindow* tooltip = ShownTooltip();
                if (tooltip == nullptr) continue;
                if (shown++ % 12 == 0)
                    Capture(size.size, "composer-tooltip-" + std::string(size.name) + "-" + std::to_string(shown) + ".png");
                const Box box{tooltip->Pos.x, tooltip->Pos.y, tooltip->Pos.x + tooltip->Size.x, tooltip->Pos.y + tooltip->Size.y};
                EXPECT_GE(box.x0, 0.0f);
                EXPECT_LE(box.x1, size.size.x) << "a tooltip runs off the window";
                // The letters under it, the tooltip's own left out.
                const auto under = [&](const std::vector<tavrin::testing::DrawnGlyph>& glyphs) {
                    int count = 0;
                    for (const tavrin::testing::DrawnGlyph& g : glyphs)
                        if (g.y0 >= 38.0f && g.y1 <= 200.0f && Overlap(box, {g.x0, g.y0, g.x1, g.y1})) count += 1;
                    return count;
                };
                const int covered = under(tavrin::testing::DrawnGlyphs()) - under(tavrin::testing::DrawnGlyphs(tooltip->DrawList));
                EXPECT_EQ(covered, 0) << "the tooltip at (" << x << ", " << y << ") lies over a title";
            }
        }
        EXPECT_GE(shown, 10) << "the top bar's tooltips were not seen";
    }
}

// The Review of the station's preset with its engine changed: a note too long for its row goes on
// several lines and the row grows to hold them, 6 pixels at least of the row above and below its
// letters. The rows are read from the frame as the runs of their fill (4 pixels apart), the notes as
// the muted letters beside the values.
TEST_F(ScreenTexts, ReviewRowsGrowToHoldTheirWrappedNotes) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        ComposerScreenState state;
        ResetComposerVisit(state);
        mission::ScenarioDescription draft = test::EmptyDraft();
        ASSERT_TRUE(mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), draft));
        draft.bodies[static_cast<size_t>(FirstCraftIndex(draft))].maxThrustNewtons = 6000.0;
        state.step = ComposerStep_Review;
        const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
        for (int i = 0; i < 3; ++i) Frame(size.size, {-1, -1}, draw);
        state.scrollToEnd = true;  // the last rows in view
        for (int i = 0; i < 2; ++i) Frame(size.size, {-1, -1}, draw);
        Capture(size.size, "review-rows-" + std::string(size.name) + ".png");

        // The rows' column, as the review lays it out (the page from x 304, the card 356 px to its right).
        const float left = 304.0f;
        const float pageRight = left + std::min(size.size.x - 272.0f - 14.0f - 52.0f, 1056.0f);
        const float right = left + std::clamp(pageRight - left - 356.0f, 360.0f, 700.0f);
        std::vector<float> fill;
        const ImU32 window = ui::ToU32Color(ui::GetKitColor(ui::KitColor_Window));
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == window && v.pos.x > left - 2.0f && v.pos.x < right + 2.0f && v.pos.y > 150.0f)
                    fill.push_back(v.pos.y);
        // A rounded fill has vertices at its corners only: a row is a run of top corners and the next
        // run of bottom corners.
        std::sort(fill.begin(), fill.end());
        std::vector<Box> corners;
        for (const float y : fill) {
            if (corners.empty() || y > corners.back().y1 + 2.0f) corners.push_back({left, y, right, y});
            corners.back().y1 = y;
        }
        ASSERT_EQ(corners.size() % 2, 0u) << "a row is cut at the page's edge";
        std::vector<Box> rows;
        for (size_t i = 0; i + 1 < corners.size(); i += 2) rows.push_back({left, corners[i].y0, right, corners[i + 1].y1});
        ASSERT_EQ(rows.size(), static_cast<size_t>(kReviewRowCount)) << "the review's rows are not all drawn";

        const ImU32 muted = ui::ToU32Color(ui::GetKitColor(ui::KitColor_MutedText));
        std::vector<std::vector<tavrin::testing::DrawnGlyph>> notes(rows.size());
        for (const tavrin::testing::DrawnGlyph& g : tavrin::testing::DrawnGlyphs()) {
            if (g.colour != muted || g.x0 < left + 120.0f || g.x1 > right) continue;
            const float middle = (g.y0 + g.y1) * 0.5f;
            for (size_t r = 0; r < rows.size(); ++r)
                if (middle >= rows[r].y0 && middle <= rows[r].y1) notes[r].push_back(g);
        }
        int wrapped = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (notes[r].empty()) continue;
            float top = 1e9f, bottom = -1e9f, firstBottom = 1e9f;
            for (const tavrin::testing::DrawnGlyph& g : notes[r]) {
                top = std::min(top, g.y0);
                bottom = std::max(bottom, g.y1);
                firstBottom = std::min(firstBottom, g.y1);
            }
            if (bottom - firstBottom > 8.0f) wrapped += 1;  // letters on more than one line
            EXPECT_GE(top - rows[r].y0, 6.0f) << "row " << r << ": a note reaches its row's top";
            EXPECT_GE(rows[r].y1 - bottom, 6.0f) << "row " << r << ": a note reaches its row's bottom";
        }
        EXPECT_GT(wrapped, 0) << "no note was wrapped: the case shows nothing";
    }
}

// The launcher on its Welcome page, its settings registered for the life of the record.
struct WelcomeLauncher {
    LauncherState launcher{};
    LauncherScreenState screen;
    LauncherResult result;
    WelcomeLauncher() {
        UnregisterLauncherSettings();
        InitLauncherState(launcher);
        RegisterLauncherSettings(launcher);
        InitLauncherScreenState(screen);
        InitLauncherResult(result);
        screen.currentPage = LauncherPage_Welcome;
    }
    ~WelcomeLauncher() { UnregisterLauncherSettings(); }
    WelcomeLauncher(const WelcomeLauncher&) = delete;
    WelcomeLauncher& operator=(const WelcomeLauncher&) = delete;
    void Draw() { DrawLauncher(nullptr, launcher, screen, result); }
};

// The launcher's satellite card with a long TLE import notice: the notice scrolls in the room above
// IMPORT A TLE..., its box ending above the button's top, whatever the window's size.
TEST_F(ScreenTexts, TleImportNoticeStaysAboveItsButton) {
    std::string notice;
    for (int i = 0; i < 4; ++i)
        notice += "The mission starts 100.0 days before the epoch of the TLE \"ISS (ZARYA)\" (2024-04-10 12:00:00), "
                  "more than the 30 days SGP4 holds to. ";
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        WelcomeLauncher welcome;
        welcome.screen.tleImportNotice = notice;
        const auto draw = [&] { welcome.Draw(); };
        for (int i = 0; i < 4; ++i) Frame(size.size, {-1, -1}, draw);
        Capture(size.size, "tle-notice-" + std::string(size.name) + ".png");
        const ImGuiWindow* shown = nullptr;
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && std::strstr(window->Name, "##tle_import_notice") != nullptr) shown = window;
        ASSERT_NE(shown, nullptr) << "the notice is not drawn";
        // The button's top: going down the notice's left side, the first point where the button answers
        // the mouse (where the notice lies over it, the notice takes the mouse).
        const float x = shown->Pos.x + 20.0f;
        float buttonTop = -1.0f;
        for (float y = shown->Pos.y + shown->Size.y - 30.0f; y < shown->Pos.y + shown->Size.y + 80.0f && buttonTop < 0.0f;
             y += 1.0f) {
            Frame(size.size, {x, y}, draw);
            for (ImGuiWindow* window : GImGui->Windows)
                if (GImGui->HoveredId != 0 && GImGui->HoveredId == window->GetID("##start_import_tle")) buttonTop = y;
        }
        ASSERT_GE(buttonTop, 0.0f) << "IMPORT A TLE... does not answer under the notice: the notice lies over it";
        EXPECT_LE(shown->Pos.y + shown->Size.y, buttonTop - 4.0f) << "the notice reaches over its button";
        EXPECT_GT(shown->ScrollMax.y, 0.0f) << "the long notice does not scroll";
    }
}

// The satellite card's IMPORT A TLE... clicked for real on a file it cannot import, at each size: a file
// that holds no TLE, and one whose only set has a drag term no craft may fly (a sentence of four lines
// on the card). The launcher stays, its status line says NOT IMPORTED with the sentence, and the card
// says the whole sentence above its button, not cut at its last line nor left to scroll.
TEST_F(ScreenTexts, AFailedTleImportIsSaidWholeOnTheCardAndTheStatusLine) {
    platform::testing::StandInChooser chooser;
    struct Case {
        const char* name;
        const char* text;
        const char* saidStart;  // the sentence's start; the launcher's notice must be it whole
    };
    const Case kCases[] = {
        {"no TLE", "Milk\nBread\nA dozen eggs\nTwo lemons\n",
         "No TLE was found. A TLE is two lines, the first starting with \"1 \" and the second with \"2 \"."},
        {"a drag term no craft may fly",
         "ISS (ZARYA)\n1 25544U 98067A   24003.50000000  .00016717  00000-0  99999+9 0  9001\n"
         "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328 12345\n",
         "The TLE \"ISS (ZARYA)\" (2024-01-03 12:00:00)'s \"tleDragAreaOverMassM2PerKg\" is "},
    };
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const platform::testing::ScratchFolder tles("tavrin_screen_texts_tle");
    for (const Case& c : kCases) {
        const std::filesystem::path file = tles.Path() / (std::string(c.name) + ".tle");
        std::ofstream(file) << c.text;
        for (const WindowSize& size : kSizes) {
            SCOPED_TRACE(std::string(c.name) + ", " + size.name);
            WelcomeLauncher welcome;
            const LauncherScreenState& screen = welcome.screen;
            const auto draw = [&] { welcome.Draw(); };
            for (int i = 0; i < 3; ++i) Frame(size.size, {-1, -1}, draw);
            // The satellite card is the middle one of the three start cards under the live Earth card.
            const float width = std::min(size.size.x - 338.0f, 1056.0f);
            const float x = 304.0f + (width - 48.0f) / 3.0f * 1.5f + 24.0f;
            // Going down the card from y 300, the first point (every 2 px) where the button answers the mouse:
            // the 36 px button is met in steps of 16, and its top then walked up to in steps of 2.
            const auto overButton = [&](float y) {
                Frame(size.size, {x, y}, draw);
                ImGuiWindow* hovered = GImGui->HoveredWindow;
                return hovered != nullptr && GImGui->HoveredId == hovered->GetID("##start_import_tle");
            };
            const auto findButton = [&] {
                const float last = size.size.y - 30.0f;  // the last point of the search, on its 2 px steps
                for (float y = 300.0f;; y = std::min(y + 16.0f, last)) {
                    if (overButton(y)) {
                        bool above = false;
                        while (y - 2.0f >= 300.0f && (above = overButton(y - 2.0f))) y -= 2.0f;
                        if (!above) overButton(y);  // the mouse back on the button's top, where the search ends
                        return y;
                    }
                    if (y >= last) return -1.0f;
                }
            };
            const float clickAt = findButton();
            ASSERT_GE(clickAt, 0.0f) << "IMPORT A TLE... was not found on the card";
            chooser.Choose(file);
            ImGui::GetIO().AddMouseButtonEvent(0, true);
            Frame(size.size, {x, clickAt + 4.0f}, draw);
            ImGui::GetIO().AddMouseButtonEvent(0, false);
            Frame(size.size, {x, clickAt + 4.0f}, draw);
            // The file is chosen beside the frame, then read there: the frame after the chooser's answer
            // starts the read, and the frame after the read takes it in (or the frame that started it,
            // when the read finished within it).
            platform::WaitForFileChooser(welcome.screen.chooser);
            Frame(size.size, {x, clickAt + 4.0f}, draw);
            if (welcome.screen.tleImporting) {
                platform::JoinRead(*welcome.screen.tleImporting);
                Frame(size.size, {x, clickAt + 4.0f}, draw);
            }
            EXPECT_FALSE(welcome.screen.tleImporting);
            EXPECT_FALSE(welcome.result.openComposer);
            const std::string said = screen.tleImportNotice;
            EXPECT_EQ(said.rfind(c.saidStart, 0), 0u) << said;
            // The card may have grown for the sentence: its button is found again.
            const float buttonTop = findButton();
            ASSERT_GE(buttonTop, 0.0f) << "IMPORT A TLE... is no longer on the card";
            // The reading loads the letters it looks for (the font atlas may grow and move them): the frame
            // read is drawn after.
            const float regular = ui::FontScale(fonts.regular, 14.0f);
            tavrin::testing::BakeLetters(fonts.regular, regular);
            tavrin::testing::BakeLetters(fonts.dense, ui::FontScale(fonts.dense, 14.0f));
            Frame(size.size, {-1, -1}, draw);
            for (int i = 0; i < 10 && !tavrin::testing::DrawnGlyphsAreCurrent(); ++i) Frame(size.size, {-1, -1}, draw);
            Capture(size.size, "tle-import-failed-" + std::string(c.name[0] == 'n' ? "no-tle" : "drag") + "-" +
                                   size.name + ".png");

            const ImVec4 statusText(0.957f, 0.949f, 0.933f, 0.82f);  // the status line's text in the white theme
            EXPECT_NE(tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::kGold), fonts.regular, regular).find("NOTIMPORTED"),
                      std::string::npos);
            const std::string statusLine =
                tavrin::testing::SpelledGlyphs(ui::ToU32Color(statusText), fonts.regular, regular);
            EXPECT_NE(statusLine.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << statusLine;
            // On the card: the whole sentence, every line of it above the button, and nothing to scroll.
            const ImU32 danger = ui::ToU32Color(ui::DangerColor(1.0f));
            EXPECT_EQ(tavrin::testing::SpelledGlyphs(danger, fonts.dense, ui::FontScale(fonts.dense, 14.0f)),
                      tavrin::testing::WithoutSpaces(said));
            float lowest = 0.0f;
            for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs())
                if (glyph.colour == danger) lowest = std::max(lowest, glyph.y1);
            // The button's top as the mouse found it, to the 2 px of the search.
            EXPECT_LE(lowest, buttonTop + 2.0f) << "the sentence runs under the button";
            for (ImGuiWindow* window : GImGui->Windows)
                if (window->Active && std::strstr(window->Name, "##tle_import_notice") != nullptr) {
                    EXPECT_EQ(window->ScrollMax.y, 0.0f) << "the sentence is left to scroll";
                }
        }
    }
}

}  // namespace
}  // namespace tavrin::screens::composer
