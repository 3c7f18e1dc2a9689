// The crawl of a mission's workspace (tests/app/screen_crawl.h): every menu item, toolbar button, tool
// window and control clicked once under the strict mode of the window's thread, in a home whose disk holds
// every opening from the first frame on. The visits fly, in turn, a built-in mission (the earth-orbit
// template, as launched) and a saved mission continued (the Relay Test mission saved with its state, its
// runs and its state taken up): a control the two draw alike is clicked in either, what only one draws
// (a continued mission's runs) in that one. A close request follows each click that put up or took down a
// window (the exit prompt opens, Esc cancels it; while the mission is being left, its box says what the
// end waits for). A click that leaves the mission ends the visit.
//
// A workspace frame costs the GL driver far more than a screen's (the 3D view in software), so the
// workspace's items are shared among several tests, which ctest runs side by side.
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

// How many tests share the workspace's items.
constexpr int32_t kWorkspaceParts = 4;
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

// The Relay Test mission saved with its state in a home of its own beside the build, out of the crawl's:
// the set-up reads it once (CONTINUE MISSION's own road is the launcher crawl's), and each visit builds
// its mission from what it read.
std::string SessionOutsideTheHome(const char* folderName) {
    const std::filesystem::path home = std::filesystem::path(TAVRIN_BINARY_DIR) / "crawl" / folderName;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.string());
    return app::testing::SaveFlownRelay("crawl-relay", 10);
}

void CrawlWorkspacePart(int32_t part) {
    app::testing::CrawlHome home(("tavrin_crawl_workspace_" + std::to_string(part)).c_str());
    ASSERT_NO_FATAL_FAILURE(home.Open());
    GLFWwindow* window = home.loop.shell.window;
    const files::SavedMissionRead session =
        files::ReadSavedMission(SessionOutsideTheHome(("workspace_session_" + std::to_string(part)).c_str()));
    ASSERT_TRUE(session.read) << session.message;
    // Leaving waits for the held disk no longer than this, then says what may not be kept.
    ui::SetExitSaveSeconds(0.25);
    home.Hold();

    std::unique_ptr<VisitMission> mission;
    app::testing::CrawlScreen about;
    about.name = "workspace, part " + std::to_string(part + 1) + " of " + std::to_string(kWorkspaceParts);
    about.window = window;
    about.part = part;
    about.parts = kWorkspaceParts;
    about.closeAfterEveryClick = false;
    // A close request opens the exit prompt; while the mission is being left, it turns the leave into
    // quitting, and the box says what the end waits for.
    about.closeAnsweredOnScreen = [&] {
        return (mission && mission->ui->exitPromptOpen) ||
               app::testing::WindowDrawnLastFrame("###workspace_runs_leave");
    };
    about.escapeAfterClose = true;
    app::testing::ScreenCrawl crawl(about);
    app::testing::RunCrawl(home.loop.shell, crawl, [&] {
        mission = std::make_unique<VisitMission>();
        mission::InitScenarioDescription(mission->description);
        engine::scene::SimulationScene scene;
        if (crawl.Visits() % 2 == 0) {
            scene = mission::BuildTemplateMission(mission::TemplateIndexFromText(kBuiltInMission), mission::CurrentUtcDate());
        } else {
            std::string notice;
            files::SavedMissionRead read = session;
            ASSERT_TRUE(app::OpenSavedMission(std::move(read), mission->description, mission->saved, scene, notice))
                << notice;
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

}  // namespace

TEST(CrawlWorkspace, TheFirstPartOfTheItemsIsClickedWithTheHomeHeld) { CrawlWorkspacePart(0); }
TEST(CrawlWorkspace, TheSecondPartOfTheItemsIsClickedWithTheHomeHeld) { CrawlWorkspacePart(1); }
TEST(CrawlWorkspace, TheThirdPartOfTheItemsIsClickedWithTheHomeHeld) { CrawlWorkspacePart(2); }
TEST(CrawlWorkspace, TheFourthPartOfTheItemsIsClickedWithTheHomeHeld) { CrawlWorkspacePart(3); }
