// The crawl of the launcher (tests/app/screen_crawl.h): every item of its pages and cards clicked once
// under the strict mode of the window's thread, in a home whose disk holds every opening from the first
// frame on, with recent missions (one saved, with a report) and the engineer's files to choose. A choice
// that leaves the launcher (a template launched, a saved mission continued, the Composer or the
// Validation Center opened) ends the visit; the next click comes in a fresh one.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "engine/core/text_field.h"
#include "files/saved_mission_state.h"
#include "platform/window_thread_mark.h"
#include "screens/launcher/launcher.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/crawl_home.h"
#include "tests/app/screen_crawl.h"
#include "tests/app/settings_road_fixture.h"
#include "ui/settings_file.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;

TEST(CrawlLauncher, EveryItemOfEveryPageIsClickedWithTheHomeHeld) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::CrawlHome home("tavrin_crawl_launcher");
    ASSERT_NO_FATAL_FAILURE(home.Open());
    GLFWwindow* window = home.loop.shell.window;

    // The recent missions: a template flown and saved with a report, and a scenario file of the engineer's.
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    const std::string session = app::testing::SaveFlownRelay("crawl-relay", 10);
    const std::filesystem::path report = home.documents / "mission_report.html";
    std::ofstream(report) << "<html></html>\n";
    screens::AddRecentByKey(*launcher, "earth-orbit", 100);
    screens::AddRecentByPath(*launcher, (home.documents / "crawl.json").c_str(), "Relay Test", "A relay", 1, 200);
    engine::core::CopyTextField(launcher->entries[0].sessionPath, sizeof launcher->entries[0].sessionPath,
                                session.c_str());
    engine::core::CopyTextField(launcher->entries[0].reportPath, sizeof launcher->entries[0].reportPath,
                                report.c_str());
    screens::RefreshRecentAvailability(*launcher, true);
    screens::WaitForRecentFilesLook(*launcher);

    auto layout = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    workspace::RegisterLayoutSettings(*layout);
    screens::RegisterLauncherSettings(*launcher);
    auto screen = std::make_unique<screens::LauncherScreenState>();
    screens::InitLauncherScreenState(*screen);
    home.Hold();
    {
        const platform::OwnCodeOnWindowThread mark;
        ui::StartSettingsFile((platform::AppDataFolder() / "tavrin_workspace.ini").string(), app::testing::kRoadShared);
    }

    // The recent list as the program starts with it, given back to each visit (a click may remove a row).
    const auto recentAtStart = std::make_unique<screens::LauncherState>(*launcher);
    const screens::RecentStore storeAtStart = screens::GetRecentStore();

    app::testing::CrawlScreen about;
    about.name = "launcher";
    about.window = window;
    app::testing::ScreenCrawl crawl(about);
    mission::ScenarioDescription description;
    files::SavedMissionHolder saved;
    app::testing::RunCrawl(home.loop.shell, crawl, [&] {
        // Each visit starts afresh, as the program's first does (on the Welcome page, all templates
        // shown, every recent mission listed): what a click showed is shown again by the clicks that
        // led to it. What a visit hands the next (the notice of a mission that could not be continued)
        // is handed on.
        const std::string notice = screen->nextVisitNotice;
        screens::InitLauncherScreenState(*screen);
        screen->nextVisitNotice = notice;
        *launcher = *recentAtStart;
        screens::GetRecentStore() = storeAtStart;
        const platform::OwnCodeOnWindowThread mark;
        screens::LauncherResult chosen = screens::RunLauncher(window, *launcher, *screen);
        // CONTINUE MISSION: the screen flow's next step, as RunScreenFlow takes it.
        if (chosen.resume) {
            engine::scene::SimulationScene scene;
            std::string notice = "The saved mission could not be read.";
            if (!chosen.saved || !app::OpenSavedMission(std::move(*chosen.saved), description, saved, scene, notice))
                screens::ShowLauncherNotice(*screen, notice.c_str());
        }
    });
    std::printf("%s\n", crawl.Summary().c_str());
    crawl.ExpectEveryItemClicked();

    home.LetGo();
    ui::UseSettingsFile("");
    screens::UnregisterLauncherSettings();
    screens::UnloadLauncherTextures();
}
