// The crawl of a mission's workspace (tests/app/screen_crawl.h): every menu item, toolbar button, tool
// window and control of a built-in mission clicked once under the strict mode of the window's thread, in a
// home whose disk holds every opening from the first frame on. After each click a close request opens the
// exit prompt, which Esc cancels. A click that leaves the mission (to the launcher, or quitting) ends the
// visit; the next comes in a fresh mission.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <memory>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "files/saved_mission_state.h"
#include "tests/app/crawl_home.h"
#include "tests/app/loop_window.h"
#include "tests/app/screen_crawl.h"
#include "tests/app/settings_road_fixture.h"
#include "ui/settings_file.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;


TEST(CrawlWorkspace, EveryItemOfABuiltInMissionIsClickedWithTheHomeHeld) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::CrawlHome home("tavrin_crawl_workspace");
    ASSERT_NO_FATAL_FAILURE(home.Open());
    GLFWwindow* window = home.loop.shell.window;
    // Leaving waits for the held disk no longer than this, then says what may not be kept.
    ui::SetExitSaveSeconds(0.25);
    home.Hold();

    std::unique_ptr<app::testing::NextMission> mission;
    bool fresh = true;
    app::testing::CrawlScreen about;
    about.name = "workspace";
    about.window = window;
    // A close request opens the exit prompt; while the mission is being left, it turns the leave into
    // quitting, and the box says what the end waits for.
    about.closeAnsweredOnScreen = [&] {
        return (mission && mission->ui->exitPromptOpen) || app::testing::WindowDrawnLastFrame("###workspace_runs_leave");
    };
    about.escapeAfterClose = true;
    if (const char* part = std::getenv("TAVRIN_CRAWL_PART")) {
        about.parts = 4;
        about.part = std::atoi(part);
    }
    about.onFrameStart = [&](int64_t frame) {
        if (frame % 50 != 0 || !mission) return;
        const workspace::WorkspaceUiState& ui = *mission->ui;
        std::fprintf(stderr, "[CrawlDebug] frame %lld main area %g,%g %gx%g viewport %gx%g\n", static_cast<long long>(frame),
                     ui.mainAreaX, ui.mainAreaY, ui.mainAreaWidth, ui.mainAreaHeight, ImGui::GetMainViewport()->Size.x,
                     ImGui::GetMainViewport()->Size.y);
    };
    app::testing::ScreenCrawl crawl(about);
    app::testing::RunCrawl(home.loop.shell, crawl, [&] {
        // A mission left is over: each visit flies a fresh one.
        if (fresh) mission = std::make_unique<app::testing::NextMission>();
        fresh = true;
        files::SavedMissionHolder saved;
        app::testing::RunMissionLoopOnExactFrames(home.loop.shell, *mission->flown, saved, 1.0 / 60.0);
    });
    std::printf("%s\n", crawl.Summary().c_str());
    crawl.ExpectEveryItemClicked();
    mission.reset();
    home.LetGo();
    ui::CallOffWindowEnd();
    ui::SetExitSaveSeconds(0);
}

struct CountFrames {
    GLFWwindow* window = nullptr;
    int frames = 0;
    void OnFrameStart() { if (++frames >= 300) glfwSetWindowShouldClose(window, GLFW_TRUE); }
    void OnRendered() {}
};
TEST(CrawlWorkspace, DISABLED_FrameCost) {
    app::testing::CrawlHome home("tavrin_crawl_frames");
    ASSERT_NO_FATAL_FAILURE(home.Open());
    app::testing::NextMission mission;
    CountFrames script;
    script.window = home.loop.shell.window;
    const auto start = std::chrono::steady_clock::now();
    app::testing::RunScriptedMissionLoop(home.loop.shell, *mission.flown, script, 1.0 / 60.0);
    std::printf("frames %d in %.2f s\n", script.frames, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
