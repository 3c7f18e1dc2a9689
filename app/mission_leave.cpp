#include "app/mission_leave.h"

#include <cstdio>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_write_beside_frame.h"
#include "workspace/core/runs_leave_prompt.h"

namespace tavrin::app {

void BeginLeavingMission(MissionRuntime& mission, MissionLeaving& leaving) {
    leaving = MissionLeaving{};
    leaving.stage = MissionLeave_Writing;
    // The flight stops where it was left: nothing more is flown or archived while the runs are written.
    SetMissionPaused(mission, true);
    if (mission.ui) mission.ui->exitPromptOpen = false;
    ArchiveMissionRun(mission);
    LandMissionRunsWrites(mission, false);
    // A write that failed before kept what it held for the next one; leaving is that next one. A write
    // on its way already carries it.
    files::RunsWriter* writer = mission.runsWriter.get();
    if (writer && !files::RunsWriteOnItsWay(*writer) && files::RetryRunsWriteBesideFrame(*writer, mission.runs))
        leaving.tries += 1;
    StepLeavingMission(mission, leaving);
}

void StepLeavingMission(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage == MissionLeave_None || leaving.stage == MissionLeave_Done) return;
    // The opening read still on its way is waited for as a write is (it may wait for another window's
    // lock), and taken in once it lands: the mission never goes with its thread still reading.
    TakeInMissionRunsRead(mission, false);
    const files::RunsWriter* writer = mission.runsWriter.get();
    leaving.waitingForLock = false;
    if (mission.runsRead) {
        leaving.stage = MissionLeave_Writing;
        leaving.waitingForLock = mission.runsReadWaitsForLock.load();
    } else if (writer && files::RunsWriteOnItsWay(*writer)) {
        leaving.stage = MissionLeave_Writing;
        leaving.waitingForLock = files::RunsWriteWaitsForLock(*writer);
    } else if (writer && writer->unwritten) {
        leaving.stage = MissionLeave_Failed;
        leaving.why = writer->unwrittenWhy;
    } else {
        leaving.stage = MissionLeave_Done;
    }
}

void RetryLeavingWrites(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage != MissionLeave_Failed || !mission.runsWriter) return;
    if (files::RetryRunsWriteBesideFrame(*mission.runsWriter, mission.runs)) leaving.tries += 1;
    leaving.stage = MissionLeave_Writing;
    StepLeavingMission(mission, leaving);
}

void LeaveWithoutUnwrittenRuns(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage != MissionLeave_Failed) return;
    std::fprintf(stderr, "[RealWorld] The mission %s was left without the runs its runs file lacks. %s\n",
                 mission.runs.missionKey.c_str(), leaving.why.c_str());
    leaving.stage = MissionLeave_Done;
}

void DrawMissionLeaving(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage == MissionLeave_None) return;
    StepLeavingMission(mission, leaving);
    if (leaving.stage == MissionLeave_Done) {
        workspace::CloseRunsLeavePrompt();
        return;
    }
    const int32_t shown = leaving.stage == MissionLeave_Failed ? workspace::RunsLeaveShown_Failed
                          : leaving.waitingForLock           ? workspace::RunsLeaveShown_WaitingForLock
                                                             : workspace::RunsLeaveShown_Saving;
    const int32_t answer = workspace::DrawRunsLeavePrompt(shown, leaving.why.c_str());
    if (answer == workspace::RunsLeaveAnswer_TryAgain) RetryLeavingWrites(mission, leaving);
    if (answer == workspace::RunsLeaveAnswer_LeaveWithout) {
        LeaveWithoutUnwrittenRuns(mission, leaving);
        workspace::CloseRunsLeavePrompt();
    }
}

}  // namespace tavrin::app
