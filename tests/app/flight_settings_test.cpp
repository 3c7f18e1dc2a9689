// The flight test of the shell's long-lived records: Earth Orbit flown at warp 16 for three
// simulated minutes, then left. The runs file holds the archived run, and the settings text the
// interface library writes holds the workspace's layout and the launcher's recent mission with
// where the mission was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <imgui.h>

#include "app/as_left.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/no_keys.h"
#include "tests/platform/scoped_environment.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using namespace tavrin::app;

namespace {

using tavrin::app::testing::kNoKeys;

TEST(FlightSettings, EarthOrbitAtWarpSixteenThenLeft) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the text is read back from memory
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    workspace::RegisterLayoutSettings(*ui);
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    screens::RegisterLauncherSettings(*launcher);
    screens::AddRecentByKey(*launcher, "earth-orbit", 1'800'000'000);
    screens::GetRecentStore().entryIsCurrent = true;  // as the launcher leaves it when it starts the template

    const platform::testing::ScratchFolder runsFolder("tavrin_flight_settings_runs");
    const std::string folder = runsFolder.Path().string();
    engine::scene::SimulationScene built = mission::BuildTemplateMission(mission::TemplateIndexFromText("earth-orbit"), mission::CurrentUtcDate());
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    auto mission = StartMission(built, &description, ui.get());
    OpenMissionRuns(*mission, false, folder.c_str());
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 16.0;
    for (int i = 0; i < 675; ++i) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
        UpdateMissionRuns(*mission);
    }
    ui->browserWidth = 311.0f;  // something of the layout that must come back
    NoteMissionAsLeft(*mission, nullptr, mission->closestApproachSettings.horizon);
    FinishMissionRun(*mission);

    files::RunStore reread;
    files::ReadRunsInFolder(reread, "earth-orbit", folder, description.missionSequence);
    ASSERT_EQ(reread.runs.size(), 1u);
    EXPECT_NEAR(reread.runs[0].duration, 180.0, 1e-6);
    EXPECT_EQ(reread.runs[0].status, files::RunStatus_Stopped);

    const std::string ini = ImGui::SaveIniSettingsToMemory();
    EXPECT_NE(ini.find("[TavrinWorkspace][Layout]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[TavrinLauncher][Recent]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("earth-orbit"), std::string::npos) << ini;
    EXPECT_NE(ini.find("AsLeft="), std::string::npos) << ini;
    const screens::RecentMission& newest = launcher->entries[0];
    ASSERT_TRUE(newest.asLeftValid);
    EXPECT_NEAR(newest.asLeft.elapsedSeconds, 180.0, 1e-6);
    EXPECT_STREQ(newest.asLeft.origin, "Built-in template");

    // The text read into fresh records gives back the layout and the as-left record.
    auto again = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    auto launcherAgain = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcherAgain);
    screens::UnregisterLauncherSettings();
    ImGui::DestroyContext(context);
    context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    workspace::RegisterLayoutSettings(*again);
    screens::RegisterLauncherSettings(*launcherAgain);
    ImGui::LoadIniSettingsFromMemory(ini.c_str(), ini.size());
    EXPECT_EQ(again->browserWidth, 311.0f);
    ASSERT_GE(launcherAgain->entryCount, 1);
    EXPECT_NEAR(launcherAgain->entries[0].asLeft.elapsedSeconds, 180.0, 1e-6);
    mission.reset();
    screens::UnregisterLauncherSettings();
    ImGui::DestroyContext(context);
}

}  // namespace
