#include "app/mission_leave.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/mission_leave_words.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "app/own_folders_sweep.h"
#include "files/run_write_beside_frame.h"
#include "platform/export_beside_frame.h"
#include "platform/read_beside_frame.h"
#include "platform/write_left_words.h"
#include "ui/settings_file.h"
#include "ui/window_end_wait.h"
#include "workspace/core/runs_leave_prompt.h"

namespace tavrin::app {
namespace {

// Never freed: freeing a write waits for it. Reached from here, so leak checkers see them held.
std::vector<std::shared_ptr<void>>& WritesLeftBehind() {
    static auto* left = new std::vector<std::shared_ptr<void>>();
    return *left;
}

// What the mission's writes may take of the end's bound, slow frames while leaving kept room for.
double MissionWaitSeconds(const MissionLeaving& leaving) { return ui::WindowEndWaitSeconds(leaving.longestFrameSeconds); }

// What the settings' saves at the end leave of the bound: the window goes off the screen a frame after
// the wait, and the process ends after them.
double SettingsEndRoomSeconds(const MissionLeaving& leaving) { return ui::WindowEndRoomSeconds(leaving.longestFrameSeconds); }

// A quitting leave: the export's child (the PDF's browser) runs no longer than the leave waits.
void BoundExportChildByTheEnd(MissionRuntime& mission, const MissionLeaving& leaving) {
    if (!leaving.quitting) return;
    platform::BoundExportChild(mission.exporter,
                               leaving.since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(MissionWaitSeconds(leaving))));
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The session the mission's save had not put in place when the end let it go: noted for the next start,
// whose launcher says it on the mission's card (app/own_folders_sweep.h).
void NoteSessionNotLanded(const MissionRuntime& mission) {
    if (!mission.save || mission.save->order.sessionPath.empty()) return;
    const int32_t fate = platform::FileFateOf(mission.save->seen->session);
    if (fate == platform::FileFate_NotWrittenOver || fate == platform::FileFate_Stands ||
        fate == platform::FileFate_NoneBefore || fate == platform::FileFate_CannotTell)
        NoteSaveNotLanded(mission.save->order.sessionPath, fate == platform::FileFate_CannotTell);
}

// Past the bound, or the engineer's word: the window ends without waiting for the disk. `tell`: the
// bound ended it, and the box says in the window's last frames what was not kept.
void LeaveTheDiskBehind(MissionRuntime& mission, MissionLeaving& leaving, bool tell) {
    // Only an export waited for, its file not begun and its program still at it: the program, not the disk.
    const bool programAlone = leaving.stage == MissionLeave_Writing && leaving.waitingForExport &&
                              platform::ExportWaitsForItsProgram(mission.exporter);
    leaving.notKept = NotKeptSentence(mission, SecondsSince(leaving.since));
    // The flight's run waited for the save (a composed mission's runs go with its file once saved): it is
    // not written now, so that no run lands where the save would not have put it, and it is said so.
    if (leaving.stage == MissionLeave_Saving) {
        const std::string run = RunNotWrittenSentence(mission);
        if (!run.empty()) leaving.notKept += (leaving.notKept.empty() ? "" : " ") + run;
    }
    std::fprintf(stderr, "[RealWorld] %s %s\n", EndCauseSentence(programAlone).c_str(), leaving.notKept.c_str());
    NoteSessionNotLanded(mission);
    LeaveMissionWritesBehind(mission);
    leaving.stage = MissionLeave_Done;
    leaving.leftBehind = true;
    if (!tell) return;
    leaving.telling = true;
    leaving.toldByProgram = programAlone;
    leaving.toldUntil = leaving.since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(ui::WindowEndToldSeconds(leaving.longestFrameSeconds)));
}

// The mission's save has landed (or none was asked for): the run flown is archived and written.
void StartLeavingWrites(MissionRuntime& mission, MissionLeaving& leaving) {
    leaving.stage = MissionLeave_Writing;
    ArchiveMissionRun(mission);
    LandMissionRunsWrites(mission, false);
    // A write that failed before kept what it held for the next one; leaving is that next one. A write
    // on its way already carries it.
    files::RunsWriter* writer = mission.runsWriter.get();
    if (writer && !files::RunsWriteOnItsWay(*writer) && files::RetryRunsWriteBesideFrame(*writer, mission.runs))
        leaving.tries += 1;
}

void StepRunsWrites(MissionRuntime& mission, MissionLeaving& leaving) {
    // The opening read still on its way is waited for as a write is (it may wait for another window's
    // lock), and taken in once it lands: the mission never goes with its thread still reading.
    TakeInMissionRunsRead(mission, false);
    const files::RunsWriter* writer = mission.runsWriter.get();
    leaving.waitingForLock = false;
    leaving.waitingForExport = false;
    leaving.waitingForRead = false;
    if (mission.runsRead) {
        leaving.stage = MissionLeave_Writing;
        leaving.waitingForRead = true;
        leaving.waitingForLock = mission.runsReadWaitsForLock->load();
    } else if (writer && files::RunsWriteOnItsWay(*writer)) {
        leaving.stage = MissionLeave_Writing;
        leaving.waitingForLock = files::RunsWriteWaitsForLock(*writer);
    } else if (writer && writer->unwritten) {
        leaving.stage = MissionLeave_Failed;
        leaving.why = writer->unwrittenWhy;
    } else if (leaving.quitting && platform::ExportOnItsWay(mission.exporter)) {
        // The program ends with the window: an export on its way is given the end's bound to land.
        leaving.stage = MissionLeave_Writing;
        leaving.waitingForExport = true;
    } else {
        leaving.stage = MissionLeave_Done;
    }
}

}  // namespace

void LeaveMissionWritesBehind(MissionRuntime& mission) {
    // Their threads may outlive the runtime: each holds what it touches (the opening read its own
    // state, the writes theirs, kept here), and the program ends without its teardown.
    platform::LeaveRead(mission.runsRead);
    platform::LetExportGo(mission.exporter, true);
    if (mission.save) WritesLeftBehind().push_back(std::shared_ptr<MissionSave>(std::move(mission.save)));
    if (mission.runsWriter) WritesLeftBehind().push_back(std::shared_ptr<files::RunsWriter>(std::move(mission.runsWriter)));
    if (!WritesLeftBehind().empty()) platform::NoteThreadLeftBehind();
}

// A word older than this was not the one the frame acted on (a frame that long is a stall, not the click).
constexpr double kLongestClickSeconds = 1.0;

void BeginLeavingMission(MissionRuntime& mission, MissionLeaving& leaving, bool quitting, double clickedSecondsAgo) {
    leaving = MissionLeaving{};
    leaving.quitting = quitting;
    leaving.since = std::chrono::steady_clock::now() -
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::clamp(clickedSecondsAgo, 0.0, kLongestClickSeconds)));
    // The window ends within one bound from the engineer's word, whatever the disk: the settings' saves
    // at the end take what the mission's writes leave of it.
    if (quitting) ui::BeginWindowEnd(leaving.since, SettingsEndRoomSeconds(leaving));
    leaving.wasPaused = mission.ticks.paused;
    // The flight stops where it was left: nothing more is flown or archived while the disk works.
    SetMissionPaused(mission, true);
    if (mission.ui) mission.ui->exitPromptOpen = false;
    if (MissionSaveOnItsWay(mission)) leaving.stage = MissionLeave_Saving;
    else StartLeavingWrites(mission, leaving);
    StepLeavingMission(mission, leaving);
}

void StepLeavingMission(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage == MissionLeave_None || leaving.stage == MissionLeave_Done) return;
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (leaving.lastStep != std::chrono::steady_clock::time_point{})
        leaving.longestFrameSeconds =
            std::max(leaving.longestFrameSeconds, std::chrono::duration<double>(now - leaving.lastStep).count());
    leaving.lastStep = now;
    const bool waitingBefore = leaving.stage == MissionLeave_Saving || leaving.stage == MissionLeave_Writing;
    if (leaving.quitting && waitingBefore) ui::BeginWindowEnd(leaving.since, SettingsEndRoomSeconds(leaving));
    BoundExportChildByTheEnd(mission, leaving);
    if (leaving.stage == MissionLeave_Saving) {
        const int32_t save = TakeInMissionSave(mission, false);
        if (save == MissionSave_Failed) {
            // Said in the exit prompt, opened again with it: the mission stays, as it was flown.
            leaving.stage = MissionLeave_None;
            leaving.saveFailed = true;
            if (leaving.quitting) ui::CallOffWindowEnd();
            SetMissionPaused(mission, leaving.wasPaused);
            return;
        }
        if (save != MissionSave_OnItsWay) StartLeavingWrites(mission, leaving);
    }
    if (leaving.stage != MissionLeave_Saving) StepRunsWrites(mission, leaving);
    const bool waitingForDisk = leaving.stage == MissionLeave_Saving || leaving.stage == MissionLeave_Writing;
    if (!waitingForDisk || SecondsSince(leaving.since) < MissionWaitSeconds(leaving)) return;
    leaving.overdue = true;
    if (leaving.quitting) LeaveTheDiskBehind(mission, leaving, true);
    else leaving.notKept = NotKeptSentence(mission, SecondsSince(leaving.since));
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

void QuitWhileLeaving(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage == MissionLeave_None || leaving.stage == MissionLeave_Done) return;
    leaving.quitting = true;
    // The runs could not be written: the close request is the engineer's word to go without them. The
    // disk answered, so the settings' saves at the end have the whole bound from this word.
    if (leaving.stage == MissionLeave_Failed) {
        ui::BeginWindowEnd(std::chrono::steady_clock::now(), SettingsEndRoomSeconds(leaving));
        return LeaveWithoutUnwrittenRuns(mission, leaving);
    }
    const bool waitingForDisk = leaving.stage == MissionLeave_Saving || leaving.stage == MissionLeave_Writing;
    if (!(waitingForDisk && leaving.overdue)) {
        ui::BeginWindowEnd(leaving.since, SettingsEndRoomSeconds(leaving));
        return;
    }
    // The box said what may not be kept: the engineer quits on it.
    LeaveTheDiskBehind(mission, leaving, false);
    // The bound went on the mission's writes, now left to the disk: the settings' folder may still
    // answer, and their save has a short bound of its own rather than none.
    ui::BeginWindowEndAlone();
}

void DrawMissionLeaving(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage == MissionLeave_None) return;
    StepLeavingMission(mission, leaving);
    if (leaving.telling) {
        // Two frames at least: a box whose words changed takes its new size in the frame after.
        if (leaving.toldFrames >= 2 && std::chrono::steady_clock::now() >= leaving.toldUntil) {
            leaving.telling = false;
            workspace::CloseRunsLeavePrompt();
            return;
        }
        workspace::DrawRunsLeavePrompt(leaving.toldByProgram ? workspace::RunsLeaveShown_LeftToProgram
                                                             : workspace::RunsLeaveShown_LeftToDisk,
                                       leaving.notKept.c_str());
        leaving.toldFrames += 1;
        return;
    }
    if (leaving.stage == MissionLeave_Done || leaving.stage == MissionLeave_None) {
        workspace::CloseRunsLeavePrompt();
        return;
    }
    int32_t shown = workspace::RunsLeaveShown_Saving;
    std::string text;
    if (leaving.stage == MissionLeave_Failed) {
        shown = workspace::RunsLeaveShown_Failed;
        text = leaving.why;
    } else if (leaving.overdue) {
        shown = leaving.stage == MissionLeave_Saving ? workspace::RunsLeaveShown_Overdue
                : mission.runsRead                   ? workspace::RunsLeaveShown_OverdueRunsRead
                                                     : workspace::RunsLeaveShown_OverdueRuns;
        text = leaving.notKept;
    } else {
        shown = leaving.stage == MissionLeave_Saving ? workspace::RunsLeaveShown_SavingMission
                : leaving.waitingForLock            ? workspace::RunsLeaveShown_WaitingForLock
                : leaving.waitingForRead            ? workspace::RunsLeaveShown_ReadingRuns
                : leaving.waitingForExport          ? workspace::RunsLeaveShown_WritingExport
                                                    : workspace::RunsLeaveShown_Saving;
        if (leaving.quitting) {
            // A read is a read: the runs' writes, when any wait, come after it.
            const files::RunsWriter* writer = mission.runsWriter.get();
            const bool writesWait = writer != nullptr && files::RunsWriteOnItsWay(*writer);
            const std::string awaited = leaving.stage == MissionLeave_Saving ? "the mission is saved"
                                        : leaving.waitingForRead
                                            ? (writesWait ? "its runs file is read and its runs are written"
                                                          : "its runs file is read")
                                        : leaving.waitingForExport ? "the export to " + ExportNameInSentence(mission) + " is written"
                                                                   : "its runs are written";
            text = ui::ClosesOnceSentence(awaited);
        }
    }
    const int32_t answer = workspace::DrawRunsLeavePrompt(shown, text.c_str());
    if (answer == workspace::RunsLeaveAnswer_TryAgain) RetryLeavingWrites(mission, leaving);
    if (answer == workspace::RunsLeaveAnswer_LeaveWithout) {
        LeaveWithoutUnwrittenRuns(mission, leaving);
        workspace::CloseRunsLeavePrompt();
    }
    if (answer == workspace::RunsLeaveAnswer_QuitWithoutWaiting) {
        QuitWhileLeaving(mission, leaving);
        workspace::CloseRunsLeavePrompt();
    }
}

}  // namespace tavrin::app
