// On a fresh home, where no folder of the program's has been made yet, the engineer's first report
// export and the Composer's first SAVE, each taking the name its save chooser proposes as it stands (the
// stand-in on PATH answers with the path it was offered): each file is written in the folder the program
// names for it, "Tavrin OVL/Reports" and "Tavrin OVL/Scenarios" of the documents folder, made on the way.
// Both go the program's own roads: the workspace's export action with the shell's host callbacks, and
// the Composer's SAVE, the window's parts under its mark (strict mode on).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_state.h"
#include "tests/app/composed_missions.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/stand_in_chooser.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/workspace_actions.h"

using namespace tavrin;
namespace fs = std::filesystem;

TEST(FreshHome, TheFirstReportAndTheFirstSaveLandInTheFoldersTheProgramNames) {
    app::testing::OwnHome home("tavrin_fresh_home");
    home.environment.Unset("XDG_DOCUMENTS_DIR");
    platform::testing::StandInChooser chooser;
    const fs::path documents = home.Path() / "Documents" / "Tavrin OVL";
    ASSERT_FALSE(fs::exists(home.Path() / "Documents"));

    // File > Export > Mission Report, the proposed name taken.
    auto mission = app::StartMission("earth-orbit");
    app::MissionHost host{};
    host.mission = mission.get();
    workspace::ActionHostCallbacks callbacks = app::MakeHostCallbacks(host);
    callbacks.showWritten = nullptr;  // no desktop to hand the report to
    bool leave = false, quit = false;
    workspace::ActionTargets targets = app::MakeActionTargets(*mission, nullptr, &leave, &quit);
    app::RefreshActionTargets(targets, *mission);
    chooser.ChooseOffered();
    {
        const platform::OwnCodeOnWindowThread mark;  // the frame that carries out the menu's request
        const auto queue = std::make_unique<workspace::ActionQueue>();
        workspace::ResetActionQueue(*queue);
        workspace::PushActionRequest(*queue, workspace::MakeActionRequest(workspace::ActionId_ExportMissionReport));
        workspace::ExecuteActionQueue(*queue, targets, callbacks);
    }
    platform::WaitForFileChooser(host.chooser);
    {
        const platform::OwnCodeOnWindowThread mark;  // a later frame takes the chooser's answer
        EXPECT_TRUE(app::TakeChosenFile(host, targets, callbacks));
    }
    EXPECT_TRUE(platform::testing::WaitUntil(
        [&] {
            workspace::LandExport(targets, callbacks);
            return !platform::ExportOnItsWay(mission->exporter);
        },
        platform::testing::kHangSeconds));
    const fs::path report = chooser.AskedValue(0, "--filename=");
    EXPECT_EQ(report.parent_path(), documents / "Reports");
    EXPECT_EQ(report.filename().string().rfind("Earth_Orbit_", 0), 0u) << report;
    EXPECT_TRUE(fs::is_regular_file(report)) << mission->ui->statusText;
    EXPECT_EQ(std::string(mission->ui->statusText), "Wrote \"" + report.string() + "\"");

    // The Composer's SAVE of a new draft, the proposed name taken.
    screens::composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    app::testing::ComposeRelay(draft);
    chooser.ChooseOffered();
    {
        const platform::OwnCodeOnWindowThread mark;  // the tab's click
        screens::composer::SaveComposerDraft(state, draft);
    }
    platform::WaitForFileChooser(state.chooser);
    {
        const platform::OwnCodeOnWindowThread mark;  // a later frame takes the chooser's answer
        EXPECT_TRUE(screens::composer::TakeComposerChooser(state, draft));
    }
    EXPECT_TRUE(screens::composer::TakeComposerSave(state, draft, true));
    const fs::path scenario = chooser.AskedValue(1, "--filename=");
    EXPECT_EQ(scenario.parent_path(), documents / "Scenarios");
    EXPECT_EQ(scenario.filename().string().rfind("Relay_Test_", 0), 0u) << scenario;
    EXPECT_TRUE(draft.lastSaveSucceeded) << draft.saveStatus;
    EXPECT_TRUE(fs::is_regular_file(scenario));
    // The folders are the ones the program names everywhere (Recent Missions among them).
    EXPECT_EQ(report.parent_path(), platform::DocumentsFolderName(platform::kReportsFolder));
    EXPECT_EQ(scenario.parent_path(), platform::DocumentsFolderName(platform::kScenariosFolder));
}
