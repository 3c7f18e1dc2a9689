// The workspace's frame loop run for real on a GL window under the test's X server, its frames made
// exactly a second long: the loop's frame clock is the test's, a second on at each reading, so the loop
// measures frames of a second whatever the frames' own work takes and without the test waiting. A frame
// flies 64 ticks at most, so 2048x comes down to 600x, where the frames fly 64 of the 120 ticks they
// bring: 320x. The RATE readout and the timeline's warp must each say the warp flown beside the warp,
// within 3 % of what the mission clock flew over the last 20 s; the status line says what the schedule
// did and names no warp flown. A picture of them is kept beside the build.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/key_events.h"
#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "files/saved_mission_state.h"
#include "platform/png_writer.h"
#include "tests/app/loop_window.h"
#include "tests/platform/gl_test_window.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;

namespace {

// The lines the glyphs of one font (at `bakedSize`) form in the windows whose names contain `name`,
// whatever their colour: each spelled left to right (printable ASCII, the middle dot and the times
// sign; a space draws no glyph and is not spelled).
std::vector<std::string> LinesIn(const char* name, ImFont* font, float bakedSize) {
    // Only glyphs already baked: asking for one more could grow the atlas, and move every glyph's
    // place in it away from where this frame drew them.
    ImFontBaked* baked = font->GetFontBaked(bakedSize);
    std::map<std::pair<float, float>, std::string> byPicture;
    for (const ImFontGlyph& glyph : baked->Glyphs) {
        const unsigned c = glyph.Codepoint;
        const std::pair<float, float> picture{glyph.U0, glyph.V0};
        if (c > ' ' && c <= '~') byPicture.emplace(picture, std::string(1, static_cast<char>(c)));
        if (c == 0x00B7) byPicture.emplace(picture, "\xC2\xB7");
        if (c == 0x00D7) byPicture.emplace(picture, "\xC3\x97");
    }
    std::vector<std::pair<tavrin::testing::DrawnGlyph, std::string>> glyphs;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->WasActive || std::string(window->Name).find(name) == std::string::npos) continue;
        for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(window->DrawList))
            if (const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y}); found != byPicture.end())
                glyphs.emplace_back(glyph, found->second);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const auto& a, const auto& b) { return a.first.y1 < b.first.y1; });
    std::vector<std::vector<std::pair<tavrin::testing::DrawnGlyph, std::string>>> rows;
    for (const auto& glyph : glyphs) {
        if (rows.empty() || glyph.first.y1 > rows.back().front().first.y1 + 6.0f) rows.emplace_back();
        rows.back().push_back(glyph);
    }
    std::vector<std::string> lines;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
        std::string line;
        for (const auto& glyph : row) line += glyph.second;
        lines.push_back(line);
    }
    return lines;
}

std::string LineWith(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return line;
    return std::string();
}

// The warp flown a readout's text names ("600x·320xflown": 320), 0 when it names none.
double FlownIn(const std::string& text) {
    const size_t flown = text.find("flown");
    if (flown == std::string::npos) return 0.0;
    size_t end = flown;
    while (end > 0 && !(text[end - 1] >= '0' && text[end - 1] <= '9')) --end;
    size_t start = end;
    while (start > 0 && ((text[start - 1] >= '0' && text[start - 1] <= '9') || text[start - 1] == '.')) --start;
    return std::atof(text.substr(start, end - start).c_str());
}

struct SecondFrames {
    static constexpr double kFrameSeconds = 1.0;  // the loop's frames; frame n starts at n of them
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    app::KeyEventQueue* keyEvents = nullptr;
    int32_t frame = 0;
    std::vector<std::pair<double, double>> clocks;  // the loop's wall clock and the mission clock, each frame
    std::string rate, timeline, toolbar, tile, status, statusText;
    double flownOverTwentySeconds = 0.0;
    double flownSincePress = 0.0;
    double warpInForce = 0.0, aim = 0.0;  // as the reading frame left them
    bool read = false;

    int32_t readFrame = 36;
    int32_t pressFrame = -1;      // the frame at whose start = is pressed, and how many times
    int32_t presses = 0;
    const char* picture = "frames_of_a_second.png";

    // At the start of each frame: the loop's clock as it read it, and the mission clock; the presses of
    // = queued as the window queues them, before the loop reads its keys.
    void OnFrameStart() {
        frame += 1;
        clocks.emplace_back(frame * kFrameSeconds, mission->scene.world.settings.time);
        if (frame == pressFrame)
            for (int32_t i = 0; i < presses; ++i) {
                app::PushKeyEvent(*keyEvents, GLFW_KEY_EQUAL, GLFW_PRESS);
                app::PushKeyEvent(*keyEvents, GLFW_KEY_EQUAL, GLFW_RELEASE);
            }
        if (read) app::testing::CloseAndQuitUnsaved(window);  // and Discard & Quit on the prompt
        if (frame > readFrame + 40) app::testing::CloseAndQuitUnsaved(window);
    }

    // After the frame's interface is rendered: on the reading frame, its readouts and a picture.
    void OnRendered() {
        if (frame != readFrame || read) return;
        read = true;
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        rate = LineWith(LinesIn("##tavrin_ribbon", fonts.mono, fonts.mono->LegacySize), "x");
        timeline = LineWith(LinesIn("##workspace_window_2/", fonts.mono, fonts.mono->LegacySize), "\xC3\x97");
        // The execution toolbar's line (after the mission clock), then the TIME SCALE tile's.
        for (const std::string& line : LinesIn("##workspace_window_12", fonts.mono, fonts.mono->LegacySize)) {
            if (line.find("flown") == std::string::npos) continue;
            if (line.find("T+") != std::string::npos && toolbar.empty()) toolbar = line;
            else if (line.find("T+") == std::string::npos && tile.empty()) tile = line;
        }
        ImGuiWindow* bar = ImGui::FindWindowByName("##tavrin_status_bar");
        if (bar != nullptr) {
            // The line begins after the run state and the mission's name.
            status = LineWith(LinesIn("##tavrin_status_bar", ImGui::GetIO().FontDefault, bar->FontRefSize), "keepup");
            status = status.substr(std::min({status.size(), status.find("Timewarp"), status.find("Theclock")}));
        }
        statusText = mission->ui->statusText;
        warpInForce = mission->ticks.timeWarp;
        aim = mission->ticks.keeping.chosenWarp;
        // The mission clock over the last 20 s of the loop's wall clock, both read at the frames' starts,
        // and since the frame the keys were pressed at.
        const double now = clocks.back().first, clock = clocks.back().second;
        for (size_t i = clocks.size(); i-- > 0;)
            if (now - clocks[i].first >= 20.0) {
                flownOverTwentySeconds = (clock - clocks[i].second) / (now - clocks[i].first);
                break;
            }
        if (pressFrame > 0 && pressFrame < frame) {
            const std::pair<double, double>& pressed = clocks[static_cast<size_t>(pressFrame - 1)];
            flownSincePress = (clock - pressed.second) / (now - pressed.first);
        }
        // The interface as this frame drew it (the 3D scene under it left out).
        app::testing::PictureInterface(window, "warp_pictures", picture);
    }
};

// Runs the mission loop on frames of exactly a second at `warp`, unpaused, with `script`'s hooks;
// returns whether the loop ended by quitting.
bool FlySecondFrames(SecondFrames& script, double warp, bool recordingWindow) {
    app::testing::ScratchHomeLoopWindow loop("tavrin_warp_readouts");
    app::testing::LoopWindow& shell = loop.shell;
    bool opened = false;
    [&] { ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell)); opened = true; }();
    if (!opened) return false;
    // The pointer is the script's: another program's on the shared X server hovers nothing here.
    const app::testing::ScriptedPointer pointer(shell.window);

    app::testing::NextMission next;
    if (recordingWindow) workspace::SetToolWindowOpen(*next.ui, workspace::ToolWindow_Recording, true);
    app::SetMissionPaused(*next.flown, false);
    next.flown->ticks.timeWarp = warp;
    script.window = shell.window;
    script.mission = next.flown.get();
    script.keyEvents = &shell.data.keyEvents;
    const app::MissionLoopResult left =
        app::testing::RunScriptedMissionLoop(shell, *next.flown, script, SecondFrames::kFrameSeconds);
    script.mission = nullptr;
    return left.quit;
}

TEST(WarpReadouts, FramesOfASecondShowTheWarpFlownBesideTheWarp) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    SecondFrames script;
    const bool quit = FlySecondFrames(script, 2048.0, false);
    ASSERT_TRUE(script.read) << "the loop ended on frame " << script.frame;
    EXPECT_TRUE(quit);
    // Frames of a second fly 64 ticks at any warp up to 600x: 320x at 600x, as much as 1200x flies.
    EXPECT_NEAR(script.flownOverTwentySeconds / 320.0, 1.0, 0.03) << script.flownOverTwentySeconds;
    EXPECT_EQ(script.warpInForce, 600.0);
    const double flown = script.flownOverTwentySeconds;
    EXPECT_EQ(script.rate.rfind("600x\xC2\xB7", 0), 0u) << script.rate;
    EXPECT_NEAR(FlownIn(script.rate) / flown, 1.0, 0.03) << script.rate;
    EXPECT_EQ(script.timeline.rfind("600\xC3\x97\xC2\xB7", 0), 0u) << script.timeline;
    EXPECT_NEAR(FlownIn(script.timeline) / flown, 1.0, 0.03) << script.timeline;
    EXPECT_EQ(script.status, "Timewarploweredto600xofthe2048xchosen:theframescouldnotkeepup.") << script.status;
    EXPECT_EQ(script.statusText, "Time warp lowered to 600x of the 2048x chosen: the frames could not keep up.");
    std::printf("RATE: %s\nTimeline: %s\nStatus line: %s\nFlown over the last 20 s: %.1fx\n", script.rate.c_str(),
                script.timeline.c_str(), script.statusText.c_str(), flown);
}

// 32768x on frames of a second comes down to 600x (320x flown). = pressed twice between two frames
// makes it 2400x, which flies as much, and leaves the engineer's aim. The warp is the engineer's: the
// line that blamed the frames goes, and once the readouts have named the warp flown for 5 s the line
// says the clock flies short of 2400x, naming no figure. Then every readout drawn in that one frame (the
// ribbon, the timeline, the execution toolbar and its TIME SCALE tile) names the same warp flown, the
// one the mission clock flew since the presses, and nothing on screen says another.
TEST(WarpReadouts, FasterOnALoweredWarpKeepsTheAimAndEveryReadoutShowsOneFigure) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    SecondFrames script;
    script.pressFrame = 20;
    script.presses = 2;
    script.readFrame = 28;
    script.picture = "faster_on_a_lowered_warp.png";
    const bool quit = FlySecondFrames(script, 32768.0, true);
    ASSERT_TRUE(script.read) << "the loop ended on frame " << script.frame;
    EXPECT_TRUE(quit);
    EXPECT_EQ(script.warpInForce, 2400.0);
    EXPECT_EQ(script.aim, 32768.0);
    const double flown = script.flownSincePress;
    EXPECT_NEAR(flown / 320.0, 1.0, 0.03) << flown;
    const std::string readouts[] = {script.rate, script.timeline, script.toolbar, script.tile};
    for (const std::string& readout : readouts) {
        EXPECT_NE(readout.find("2400"), std::string::npos) << readout;
        EXPECT_EQ(FlownIn(readout), FlownIn(script.rate)) << readout << " against " << script.rate;
        EXPECT_NEAR(FlownIn(readout) / flown, 1.0, 0.03) << readout;
    }
    EXPECT_EQ(script.status,
              "Theclockfliesshortofthe2400xtimewarp:theframescouldnotkeepup,andnoslowerwarpfliesmore;RATEshows"
              "whatitflies.")
        << script.status;
    EXPECT_EQ(FlownIn(script.status), 0.0) << script.status;
    std::printf("RATE: %s\nTimeline: %s\nToolbar: %s\nTile: %s\nStatus line: %s\nFlown since the presses: %.1fx\n",
                script.rate.c_str(), script.timeline.c_str(), script.toolbar.c_str(), script.tile.c_str(),
                script.statusText.c_str(), flown);
}

}  // namespace
