// The workspace's requests carried out through the shell's real host callbacks and targets on a
// headless built-in mission.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/mission_runs.h"
#include "app/mission_save.h"
#include "app/workspace_wiring.h"
#include "files/session_path.h"
#include "engine/ephemeris/calendar_time.h"
#include "files/telemetry_export.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "platform/file_chooser.h"
#include "tests/app/no_keys.h"
#include "tests/files/python_reader.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "workspace/core/workspace_actions.h"

using namespace tavrin;
using namespace tavrin::app;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;

namespace {

using tavrin::app::testing::kNoKeys;

workspace::ActionRequest Request(int32_t action, bool flag = false, double value = 0.0) {
    workspace::ActionRequest request = workspace::MakeDefaultActionRequest();
    request.action = action;
    request.flag = flag;
    request.value = value;
    return request;
}

TEST(WorkspaceWiring, RequestsReachTheMissionThroughTheHostCallbacks) {
    ScratchFolder home("tavrin_wiring");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    auto mission = StartMission("earth-orbit");
    OpenMissionRuns(*mission, true, nullptr);
    MissionHost host{};
    host.mission = mission.get();
    bool leave = false, quit = false;
    const workspace::ActionHostCallbacks callbacks = MakeHostCallbacks(host);
    workspace::ActionTargets targets = MakeActionTargets(*mission, nullptr, &leave, &quit);

    // Resume at a warp past the range, fly, then restart from T+0 in one frame's queue.
    workspace::ActionQueue queue;
    workspace::ResetActionQueue(queue);
    workspace::PushActionRequest(queue, Request(workspace::ActionId_SetPaused, false));
    workspace::PushActionRequest(queue, Request(workspace::ActionId_SetTimeScale, false, 1e6));
    workspace::ExecuteActionQueue(queue, targets, callbacks);
    EXPECT_FALSE(mission->ticks.paused);
    EXPECT_EQ(mission->ticks.timeWarp, 32768.0);
    for (int i = 0; i < 10; ++i) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        UpdateMissionRuns(*mission);
    }
    EXPECT_GT(mission->scene.world.settings.time, 0.0);
    workspace::ResetActionQueue(queue);
    workspace::PushActionRequest(queue, Request(workspace::ActionId_ResetRun));
    workspace::PushActionRequest(queue, Request(workspace::ActionId_RestoreRunSequence, false, 7.0));
    workspace::ExecuteActionQueue(queue, targets, callbacks);
    EXPECT_EQ(mission->scene.world.settings.time, 0.0);
    EXPECT_TRUE(mission->ticks.paused);
    EXPECT_EQ(mission->runs.runs.size(), 1u);
    EXPECT_STREQ(mission->ui->runHistoryMessage, "There is no such run.");
    EXPECT_TRUE(mission->ui->runHistoryFailed);

    // The plotted body is the controlled craft until the workspace names another.
    EXPECT_EQ(callbacks.plottedBody(callbacks.user), mission->controlledCraftId);

    // The save chooser is asked beside the frame, its kind the purpose; its answer comes whole, however
    // long, at a later frame.
    {
        platform::testing::StandInChooser chooser;
        const std::string chosen = "/tmp/" + std::string(300, 'a') + ".csv";
        chooser.Choose(chosen);
        std::string path;
        EXPECT_FALSE(callbacks.chooseFile(callbacks.user, 1, path));
        EXPECT_TRUE(platform::FileChooserUp(host.chooser));
        platform::WaitForFileChooser(host.chooser);
        platform::FileChooserAnswer answer;
        int32_t kind = 0;
        ASSERT_TRUE(platform::TakeFileChooserAnswer(host.chooser, answer, kind));
        EXPECT_TRUE(answer.chosen);
        EXPECT_EQ(answer.path, chosen);
        EXPECT_EQ(kind, 1);
    }

    // Leaving with the mission saved: the session of the mission's own id is written.
    char error[256] = "";
    EXPECT_TRUE(callbacks.leave(callbacks.user, nullptr, error, sizeof error)) << error;
    EXPECT_EQ(TakeInMissionSave(*mission, true), MissionSave_Saved);  // written beside the frame
    EXPECT_TRUE(std::filesystem::exists(files::SessionPath("earth-orbit")));
    workspace::ResetActionQueue(queue);
    workspace::PushActionRequest(queue, Request(workspace::ActionId_LeaveWithoutSaving));
    mission->ui->quitAfterLeaving = true;
    workspace::ExecuteActionQueue(queue, targets, callbacks);
    EXPECT_TRUE(leave);
    EXPECT_TRUE(quit);

    // The executor writes ephemerides against the centre body the shell refreshes each frame.
    RefreshActionTargets(targets, *mission);
    EXPECT_STREQ(targets.exportContext.centreName, "Earth");
}

}  // namespace

#include "engine/scene/simulation_scene.h"
#include "workspace/telemetry/telemetry_records.h"

namespace {

// The ephemeris places every sample about the centre body as it stood at that sample's time, not
// where it stands when the file is written. The built-in missions keep their central body still, so
// here it is moved by hand, a kilometre along X each frame.
TEST(WorkspaceWiring, TheExportFindsTheCentreAtEachSamplesTime) {
    auto mission = StartMission("earth-orbit");
    const double scale = mission->scene.world.settings.metresPerUnit;
    auto* earth = engine::scene::FindSceneBody(mission->scene, mission->referenceBodyId);
    ASSERT_NE(earth, nullptr);
    const engine::core::Vec3 startPosition = earth->position * scale;
    bool leave = false, quit = false;
    workspace::ActionTargets targets = MakeActionTargets(*mission, nullptr, &leave, &quit);
    ASSERT_TRUE(static_cast<bool>(targets.exportContext.centreStateAt));

    workspace::StartRecording(*mission->recording, 0.0);
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 60.0;     // one simulated second a frame of 1/60 s
    for (int i = 0; i < 30; ++i) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
        earth->position.x += 1000.0 / scale;
    }
    RefreshActionTargets(targets, *mission);
    EXPECT_NEAR(targets.exportContext.centrePosition.x - startPosition.x, 30000.0, 1e-3);

    // Sample k was taken at T+k s, after k frames had each moved the Earth a kilometre.
    struct Case { double time; double shift; };
    const Case kCases[] = {{0.0, 0.0}, {1.0, 0.0}, {2.0, 1000.0}, {17.0, 16000.0}, {17.5, 16500.0}};
    for (const Case& c : kCases) {
        engine::core::Vec3 position{}, velocity{};
        ASSERT_TRUE(targets.exportContext.centreStateAt(c.time, position, velocity)) << c.time;
        EXPECT_NEAR(position.x - startPosition.x, c.shift, 1e-3) << c.time;
    }
    engine::core::Vec3 position{}, velocity{};
    EXPECT_FALSE(targets.exportContext.centreStateAt(1e6, position, velocity)) << "beyond the flight";
}

}  // namespace

namespace {

// The Conjunction Demo recorded with only its craft looked at: the telemetry of every recorded object
// holds the target too (the other vehicle of the closest approach), as Python's csv module reads it;
// the ephemeris, of the craft alone, reads whole by python-oem.
TEST(WorkspaceWiring, EveryRecordedObjectHoldsBothVehiclesOfAConjunction) {
    ScratchFolder folder{"tavrin_conjunction_telemetry"};
    auto mission = StartMission("conjunction-demo");
    OpenMissionRuns(*mission, true, nullptr);
    mission->ui->selectedObjectId = mission->controlledCraftId;
    workspace::StartRecording(*mission->recording, 0.0);
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 60.0;
    for (int i = 0; i < 30; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
    ASSERT_NE(mission->closestApproach.otherId, 0u);
    const auto* craft = engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    const auto* other = engine::scene::FindSceneBody(mission->scene, mission->closestApproach.otherId);
    ASSERT_NE(craft, nullptr);
    ASSERT_NE(other, nullptr);

    bool leave = false, quit = false;
    const workspace::ActionTargets targets = MakeActionTargets(*mission, nullptr, &leave, &quit);
    const std::string csv = (folder.Path() / "telemetry.csv").string();
    char message[256];
    ASSERT_TRUE(files::WriteTelemetryCsv(*mission->recording, csv.c_str(), message, sizeof message,
                                         &targets.exportContext)) << message;
    // The ephemeris is of one object, the controlled craft, as its readers require. The demo has no
    // start date (the Export Center does not offer it one), so the writer is given one here.
    EXPECT_FALSE(mission->scene.dated);
    files::ExportContext dated = targets.exportContext;
    dated.hasStartDate = true;
    dated.startDate = engine::ephemeris::MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
    const std::string oem = (folder.Path() / "ephemeris.oem").string();
    ASSERT_TRUE(files::WriteOemEphemeris(*mission->recording, oem.c_str(), dated,
                                         engine::ephemeris::MakeCalendarTime(2026, 1, 2, 3, 4, 5), message,
                                         sizeof message)) << message;
    std::string output, childMessage;
    ASSERT_TRUE(files::testing::ExportedRunsSeenByPython(csv, oem, output, childMessage)) << childMessage;
    EXPECT_NE(output.find(std::string(craft->name) + "|Run 1|"), std::string::npos) << output;
    EXPECT_NE(output.find(std::string(other->name) + "|Run 1|"), std::string::npos) << output;
    EXPECT_NE(output.find(std::string("OEM ") + craft->name + "|"), std::string::npos) << output;
    EXPECT_EQ(output.find(std::string("OEM ") + other->name + "|"), std::string::npos) << output;
}

}  // namespace

namespace {

// The workspace's interface state outlives a mission; what it says of one mission does not. A mission
// flown with notices raised (the run history's re-run, the status line's lowered warp, the pause
// notice) is left, and the shell starts the next one on the same state: it opens with none of them.
TEST(WorkspaceWiring, ANewMissionOpensWithoutTheLastOnesNotices) {
    ScratchFolder home("tavrin_wiring_notices");
    ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    const mission::CalendarTime today = mission::CurrentUtcDate();
    engine::scene::SimulationScene first = mission::BuildTemplateMission(mission::TemplateIndexFromText("earth-orbit"), today);
    auto flown = StartNextMission(first, description, *ui);
    OpenMissionRuns(*flown, true, nullptr);
    MissionHost host{};
    host.mission = flown.get();
    bool leave = false, quit = false;
    workspace::ActionTargets targets = MakeActionTargets(*flown, nullptr, &leave, &quit);
    workspace::ActionQueue queue;
    workspace::ResetActionQueue(queue);
    workspace::PushActionRequest(queue, Request(workspace::ActionId_RerunSequence));
    workspace::PushActionRequest(queue, Request(workspace::ActionId_SetPaused, false));
    workspace::PushActionRequest(queue, Request(workspace::ActionId_SetTimeScale, false, 32768.0));
    workspace::ExecuteActionQueue(queue, targets, MakeHostCallbacks(host));
    // 60 frames a second cannot fly the largest warp: once the 5 s a warp is judged on have passed it is
    // lowered, and the line stands.
    for (int frame = 0; frame < 600 && !ui->statusStanding; ++frame) AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0);
    std::snprintf(ui->stopReason, sizeof ui->stopReason, "Paused at T+%.0f s: a step could not meet the propagator accuracy",
                  flown->scene.world.settings.time);
    ASSERT_STREQ(ui->runHistoryMessage, "Flying the current sequence again from T+0.");
    ASSERT_NE(ui->statusText[0], '\0');
    ASSERT_TRUE(ui->statusStanding);
    FinishMissionRun(*flown);
    flown.reset();

    engine::scene::SimulationScene next = mission::BuildTemplateMission(mission::TemplateIndexFromText("earth-moon"), today);
    auto opened = StartNextMission(next, description, *ui);
    OpenMissionRuns(*opened, true, nullptr);
    EXPECT_STREQ(ui->runHistoryMessage, "");
    EXPECT_FALSE(ui->runHistoryFailed);
    EXPECT_STREQ(ui->statusText, "");
    EXPECT_EQ(ui->statusKind, workspace::StatusKind_None);
    EXPECT_FALSE(ui->statusStanding);
    EXPECT_STREQ(ui->stopReason, "");
}

}  // namespace
