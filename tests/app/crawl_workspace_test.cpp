// The crawl of a mission's workspace (tests/app/screen_crawl.h): every menu item, toolbar button, tool
// window and control clicked once under the strict mode of the window's thread, in a home whose disk holds
// every opening from the first frame on. The visits fly a saved mission continued (the Relay Test mission
// saved with its state and runs, taken up with its 3D view closed, as the engineer may leave it) and a
// built-in mission as launched, its 3D view drawn: a control the two draw alike is clicked in either,
// what only one draws (a continued mission's runs) in that one. A close request follows each click that
// put up or took down a window (the exit prompt opens, Esc cancels it; while the mission is being left,
// its box says what the end waits for). A click that leaves the mission ends the visit.
//
// The 3D view drawn costs the software driver many times the rest of the workspace: the crawl begins
// without it, and a visit that came to draw it (the view opened, presentation mode) clicks what it shows,
// then gives way to a fresh one.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "files/saved_mission_read.h"
#include "files/saved_mission_state.h"
#include "files/session_path.h"
#include "platform/window_thread_mark.h"
#include "tests/app/crawl_home.h"
#include "tests/app/loop_window.h"
#include "tests/app/screen_crawl.h"
#include "ui/settings_file.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;

namespace {

// The kinds of visit: the crawl begins with the first.
enum VisitKind : int32_t { kContinuedWithoutTheView = 0, kBuiltInWithTheView = 1 };

// The built-in mission flown: of the built-in ones, the one the GL driver draws at the least cost (its
// Earth is one undisplaced sphere); the workspace it opens is every mission's.
constexpr const char* kBuiltInMission = "nasa-checkcase-09";

// A mission of a visit: its description, its workspace state and the mission flown, and the saved state
// it takes up (none for the built-in one).
struct VisitMission {
    mission::ScenarioDescription description;
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    files::SavedMissionHolder saved;
    std::unique_ptr<app::MissionRuntime> flown;
};

// The Relay Test mission saved with its state in `home`, a home of its own out of the crawl's: the set-up
// reads it once (CONTINUE MISSION's own road is the launcher crawl's), and each visit builds its mission
// from what it read.
std::string SessionOutsideTheHome(const std::filesystem::path& home) {
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.string());
    return app::testing::SaveFlownRelay("crawl-relay", 10);
}

}  // namespace

TEST(CrawlWorkspace, EveryItemOfEveryWindowIsClickedWithTheHomeHeld) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::CrawlHome home("tavrin_crawl_workspace");
    ASSERT_NO_FATAL_FAILURE(home.Open());
    GLFWwindow* window = home.loop.shell.window;
    const platform::testing::ScratchFolder sessionHome("tavrin_crawl_session");
    const files::SavedMissionRead session = files::ReadSavedMission(SessionOutsideTheHome(sessionHome.Path()));
    ASSERT_TRUE(session.read) << session.message;
    // Leaving waits for the held disk no longer than this, then says what may not be kept.
    ui::SetExitSaveSeconds(0.25);
    home.Hold();

    // However the test ends, the disk answers before the last mission goes: it waits for its reads.
    struct LastMission {
        app::testing::CrawlHome& home;
        std::unique_ptr<VisitMission> mission;
        ~LastMission() { home.LetGo(); }
    } last{home, nullptr};
    std::unique_ptr<VisitMission>& mission = last.mission;
    app::testing::CrawlScreen about;
    about.name = "workspace";
    about.window = window;
    about.closeAfterEveryClick = false;
    // A close request opens the exit prompt; while the mission is being left, it turns the leave into
    // quitting, and the box says what the end waits for.
    about.closeAnsweredOnScreen = [&] {
        return (mission && mission->ui->exitPromptOpen) ||
               app::testing::WindowDrawnLastFrame("###workspace_runs_leave");
    };
    about.escapeAfterClose = true;
    about.visitKinds = 2;  // VisitKind
    // The 3D view drawn (its window, or presentation mode's whole screen) costs the driver many times
    // the rest of the workspace.
    const std::string view = "##workspace_window_" + std::to_string(workspace::ToolWindow_Graphics3D);
    about.costly = [&] {
        return mission && (mission->ui->mode == workspace::WorkspaceMode_Presentation ||
                           app::testing::WindowDrawnLastFrame(view.c_str()));
    };
    about.oneItemFor = {
        {"Minimize###Menu_", "one command, for each tool window on the screen"},
        {"##plots_target", "one choice, of each body of the mission"},
    };
    app::testing::ScreenCrawl crawl(about);
    app::testing::RunCrawl(home.loop.shell, crawl, [&] {
        mission = std::make_unique<VisitMission>();
        mission::InitScenarioDescription(mission->description);
        engine::scene::SimulationScene scene;
        if (crawl.VisitKind() == kBuiltInWithTheView) {
            scene = mission::BuildTemplateMission(mission::TemplateIndexFromText(kBuiltInMission), mission::CurrentUtcDate());
        } else {
            std::string notice;
            files::SavedMissionRead read = session;
            ASSERT_TRUE(app::OpenSavedMission(std::move(read), mission->description, mission->saved, scene, notice))
                << notice;
            workspace::SetToolWindowOpen(*mission->ui, workspace::ToolWindow_Graphics3D, false);
        }
        mission->flown = app::StartNextMission(scene, mission->description, *mission->ui);
        app::testing::RunMissionLoopOnExactFrames(home.loop.shell, *mission->flown, mission->saved, 1.0 / 60.0);
    });
    std::printf("%s\n", crawl.Summary().c_str());
    crawl.ExpectEveryItemClicked();
    home.LetGo();  // first: the last mission's writes on their way land, and it goes without waiting
    mission.reset();
    ui::CallOffWindowEnd();
    ui::SetExitSaveSeconds(0);
}
