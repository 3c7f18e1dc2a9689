// The prompt that stands while the mission is being left and its save or its runs are still on their
// way to the disk: it says what leaving waits for (the mission's save, the runs' write, the runs file's
// opening read, another window's lock on the runs file, or, quitting, an export), and, when the write failed, why, whole, with two answers: try
// again, or leave without them. When the disk has not finished within the end's bound it says so, and
// what quitting then may not keep, with one answer: quit without waiting. A window that quits at the
// bound shows, in its last frames, what it could not keep, with no answer.
// The shell keeps what it shows and carries out the answer (app/mission_leave.h); the window behind
// it keeps drawing and takes no input meanwhile.
#pragma once
#include <cstdint>

namespace tavrin::workspace {

enum RunsLeaveShown : int32_t {
    RunsLeaveShown_Saving = 0,      // the write is on its way
    RunsLeaveShown_WaitingForLock,  // it waits for the lock another window holds
    RunsLeaveShown_Failed,          // it failed: why, and the answers
    RunsLeaveShown_SavingMission,   // the mission's own save (scenario, session) is on its way
    RunsLeaveShown_Overdue,         // the disk has not finished the mission's save within the bound: what may not be kept
    RunsLeaveShown_OverdueRuns,     // the same of the runs' write (the mission's save landed, or none was asked for)
    RunsLeaveShown_OverdueRunsRead, // the same of the runs file's opening read
    RunsLeaveShown_WritingExport,   // quitting: only an export on its way is waited for
    RunsLeaveShown_ReadingRuns,     // the runs file's opening read is on its way (the runs' writes wait for it)
    RunsLeaveShown_LeftToDisk,      // quitting, the bound passed: the window goes, and says what the disk did not keep
    RunsLeaveShown_LeftToProgram,   // the same, where only the program making an export had not finished
};

enum RunsLeaveAnswer : int32_t {
    RunsLeaveAnswer_None = 0,
    RunsLeaveAnswer_TryAgain,
    RunsLeaveAnswer_LeaveWithout,   // the runs not yet written are left unwritten
    RunsLeaveAnswer_QuitWithoutWaiting,  // the program ends; what is on its way is left to the disk
};

inline constexpr const char* kRunsLeaveSaving = "Saving the mission's runs\xE2\x80\xA6";
inline constexpr const char* kRunsLeaveWaiting =
    "Waiting for another Tavrin OVL window that holds the mission's runs file\xE2\x80\xA6";
inline constexpr const char* kRunsLeaveFailed =
    "The mission's runs could not be written. Leaving without them loses the runs, removals and sequence "
    "versions not yet written.";
inline constexpr const char* kRunsLeaveSavingMission = "Saving the mission\xE2\x80\xA6";
inline constexpr const char* kRunsLeaveWritingExport = "Writing the export\xE2\x80\xA6";
inline constexpr const char* kRunsLeaveReadingRuns = "Reading the mission's runs\xE2\x80\xA6";
inline constexpr const char* kRunsLeaveOverdue =
    "The disk has not finished writing the mission. It is not left while it is being written, so that "
    "nothing written later lands over a newer save.";
inline constexpr const char* kRunsLeaveOverdueRuns =
    "The disk has not finished writing the mission's runs. The mission is not left while they are being "
    "written, so that nothing written later lands over a newer save.";
inline constexpr const char* kRunsLeaveOverdueRunsRead =
    "The disk has not finished reading the mission's runs. The mission is not left while they are being read.";
inline constexpr const char* kRunsLeaveLeftToDisk = "Tavrin closes now: the disk has not finished.";
inline constexpr const char* kRunsLeaveLeftToProgram =
    "Tavrin closes now: the program making the export has not finished, and is ended.";
inline constexpr const char* kRunsLeaveTryAgain = "Try again";
inline constexpr const char* kRunsLeaveQuitWithoutWaiting = "Quit without waiting";
inline constexpr const char* kRunsLeaveWithout = "Leave without them";

// Draws the prompt, modal and centred, in the form `shown` (RunsLeaveShown); `why` is the failed
// write's sentence, or in the overdue and left forms what quitting may not keep, shown whole; in the waiting
// forms, a note under what is awaited (empty: none). Returns the engineer's answer (RunsLeaveAnswer),
// None but on the frame a button of the failed or the overdue form is pressed.
// `title`: the box's title (null: "Leaving the Mission"; the window's end after another screen names
// its own).
int32_t DrawRunsLeavePrompt(int32_t shown, const char* why, const char* title = nullptr);
// Closes the prompt when it is open (leaving is over: the interface goes on to another screen).
void CloseRunsLeavePrompt();

}  // namespace tavrin::workspace
