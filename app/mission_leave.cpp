#include "app/mission_leave.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "engine/core/text_field.h"
#include "files/run_write_beside_frame.h"
#include "platform/read_beside_frame.h"
#include "ui/settings_file.h"
#include "ui/window_end_wait.h"
#include "workspace/core/runs_leave_prompt.h"

namespace tavrin::app {
namespace {

using engine::core::QuotedForSentence;

// Never freed: freeing a write waits for it. Reached from here, so leak checkers see them held.
std::vector<std::shared_ptr<void>>& WritesLeftBehind() {
    static auto* left = new std::vector<std::shared_ptr<void>>();
    return *left;
}

// What the mission's writes may take of the end's bound, slow frames while leaving kept room for.
double MissionWaitSeconds(const MissionLeaving& leaving) { return ui::WindowEndWaitSeconds(leaving.longestFrameSeconds); }

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string NumbersInWords(const std::vector<int32_t>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// What the files the mission's save writes were before it, as far as its thread found before writing
// (nothing is said of a file it never looked at): "The file as it was before stands.", "There was no
// file there before.", or of the scenario file and the session file each.
std::string WhatStoodBefore(const MissionSave& save) {
    const bool withScenario = !save.order.chosenScenario.empty();
    const int32_t session = save.seen->session.load();
    if (!withScenario) {
        return session == MissionSaveTarget_Stood     ? " The file as it was before stands."
               : session == MissionSaveTarget_Missing ? " There was no file there before."
                                                      : "";
    }
    const int32_t scenario = save.seen->chosenScenario.load();
    if (scenario == session && scenario == MissionSaveTarget_Stood) return " The files as they were before stand.";
    if (scenario == session && scenario == MissionSaveTarget_Missing) return " Neither file was there before.";
    std::string said;
    for (const auto& [what, before] : {std::pair<const char*, int32_t>{"scenario file", scenario}, {"session file", session}}) {
        if (before == MissionSaveTarget_Stood) said += std::string(" The ") + what + " as it was before stands.";
        if (before == MissionSaveTarget_Missing) said += std::string(" There was no ") + what + " there before.";
    }
    return said;
}

// "Run 2", "Runs 2, 3 and 4" of the mission.
std::string RunsOfTheMission(const MissionRuntime& mission, const std::vector<int32_t>& numbers) {
    return (numbers.size() == 1 ? "Run " : "Runs ") + NumbersInWords(numbers) + " of the mission " +
           QuotedForSentence(mission.runs.missionKey);
}

// The runs file's opening read had not come back: the writes of this visit, which read the same file
// first, had not come back either, and the window goes without them.
std::string RunsReadNotBackSentence(const MissionRuntime& mission, const char* bound) {
    return "The runs of this visit to the mission " + QuotedForSentence(mission.runs.missionKey) +
           " were not written: the runs file's opening read had not come back after " + bound +
           ", so nothing was written to the runs file.";
}

// What a window closed now may not keep, and what stands of the files as they were before.
std::string NotKeptSentence(const MissionRuntime& mission) {
    char bound[64];
    std::snprintf(bound, sizeof bound, "%g seconds", ui::ExitSaveSeconds());
    std::string said;
    if (mission.save) {
        const MissionSaveOrder& order = mission.save->order;
        const bool withScenario = !order.chosenScenario.empty();
        said = "The mission saved with its state as " + QuotedForSentence(order.sessionPath);
        if (withScenario) said += " and its scenario file " + QuotedForSentence(order.chosenScenario);
        said += std::string(" may not be kept: the disk had not finished writing ") + (withScenario ? "them" : "it") +
                " after " + bound + "." + WhatStoodBefore(*mission.save);
    }
    const files::RunsWriter* writer = mission.runsWriter.get();
    if (writer == nullptr || !files::RunsWriteOnItsWay(*writer)) return said;
    if (mission.runsRead) {
        const std::string read = RunsReadNotBackSentence(mission, bound);
        return said.empty() ? read : said + " " + read;
    }
    const std::vector<int32_t> runs = files::RunsNotYetWritten(*writer);
    std::string what = runs.empty() ? "What the runs file of the mission " + QuotedForSentence(mission.runs.missionKey)
                                    : RunsOfTheMission(mission, runs);
    if (runs.empty()) what += " was to take (a removal, a sequence version)";
    if (writer->unwritten && writer->unwrittenRuns > 0)
        what += ", and the " + std::to_string(writer->unwrittenRuns) + " runs its runs file already lacked,";
    what += std::string(" may not be kept: the disk had not finished writing the runs file after ") + bound +
            ". The runs file as it was stands.";
    return said.empty() ? what : said + " " + what;
}

// Past the bound, or the engineer's word: the window ends without waiting for the disk.
void LeaveTheDiskBehind(MissionRuntime& mission, MissionLeaving& leaving) {
    // What was on its way is said first: the run archived below was never on its way.
    leaving.notKept = NotKeptSentence(mission);
    if (leaving.stage == MissionLeave_Saving) {
        // Saved or not, the flight's run is archived as any leaving archives it. Its write waited for
        // the save, so it begins only now, and is not waited for: the run was never written.
        const files::RunsWriter* writer = mission.runsWriter.get();
        const std::vector<int32_t> before = writer ? files::RunsNotYetWritten(*writer) : std::vector<int32_t>();
        ArchiveMissionRun(mission);
        std::vector<int32_t> held;
        for (const int32_t number : writer ? files::RunsNotYetWritten(*writer) : std::vector<int32_t>())
            if (std::find(before.begin(), before.end(), number) == before.end()) held.push_back(number);
        if (!held.empty()) {
            const bool one = held.size() == 1;
            leaving.notKept += std::string(leaving.notKept.empty() ? "" : " ") + RunsOfTheMission(mission, held) +
                               " may not be kept: " + (one ? "it was" : "they were") +
                               " not written, since the mission's save had not finished, and runs are written after it.";
        }
    }
    std::fprintf(stderr, "[RealWorld] Tavrin closed before the disk finished. %s\n", leaving.notKept.c_str());
    LeaveMissionWritesBehind(mission);
    leaving.stage = MissionLeave_Done;
    leaving.leftBehind = true;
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
    if (mission.runsRead) {
        leaving.stage = MissionLeave_Writing;
        leaving.waitingForLock = mission.runsReadWaitsForLock->load();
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

}  // namespace

void LeaveMissionWritesBehind(MissionRuntime& mission) {
    // Their threads may outlive the runtime: each holds what it touches (the opening read its own
    // state, the writes theirs, kept here), and the program ends without its teardown.
    platform::LeaveRead(mission.runsRead);
    if (mission.save) WritesLeftBehind().push_back(std::shared_ptr<MissionSave>(std::move(mission.save)));
    if (mission.runsWriter) WritesLeftBehind().push_back(std::shared_ptr<files::RunsWriter>(std::move(mission.runsWriter)));
    if (!WritesLeftBehind().empty()) platform::NoteThreadLeftBehind();
}

void BeginLeavingMission(MissionRuntime& mission, MissionLeaving& leaving, bool quitting) {
    leaving = MissionLeaving{};
    leaving.quitting = quitting;
    leaving.since = std::chrono::steady_clock::now();
    // The window ends within one bound from the engineer's word, whatever the disk: the settings' saves
    // at the end take what the mission's writes leave of it.
    if (quitting) ui::BeginWindowEnd(leaving.since);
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
    if (leaving.quitting) LeaveTheDiskBehind(mission, leaving);
    else leaving.notKept = NotKeptSentence(mission);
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
        ui::BeginWindowEnd(std::chrono::steady_clock::now());
        return LeaveWithoutUnwrittenRuns(mission, leaving);
    }
    const bool waitingForDisk = leaving.stage == MissionLeave_Saving || leaving.stage == MissionLeave_Writing;
    if (!(waitingForDisk && leaving.overdue)) {
        ui::BeginWindowEnd(leaving.since);
        return;
    }
    LeaveTheDiskBehind(mission, leaving);
    // The bound went on the mission's writes, now left to the disk: the settings' folder may still
    // answer, and their save has a short bound of its own rather than none.
    ui::BeginWindowEndAlone();
}

void DrawMissionLeaving(MissionRuntime& mission, MissionLeaving& leaving) {
    if (leaving.stage == MissionLeave_None) return;
    StepLeavingMission(mission, leaving);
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
                                                    : workspace::RunsLeaveShown_Saving;
        char note[128] = "";
        if (leaving.quitting)
            std::snprintf(note, sizeof note, "Tavrin closes once %s, or after %g seconds at most.",
                          leaving.stage == MissionLeave_Saving ? "the mission is saved" : "its runs are written",
                          ui::ExitSaveSeconds());
        text = note;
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
