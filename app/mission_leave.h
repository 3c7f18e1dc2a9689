// Leaving the mission (to the launcher, to open another mission, or closing the window) lasts as many
// frames as the disk takes: the mission's save, when one was asked for, lands first (the run is
// archived only once it did: a save that fails calls leaving off, and the exit prompt says why); then
// the run flown is archived, and every run, removal and sequence version not yet written (a write that
// failed earlier included) is written beside the frame while the window keeps drawing and says what it
// waits for. A write that still fails is put to the engineer with its reason, whole: try again, or
// leave without them. Nothing is left unwritten without the engineer's word. The runs file's opening
// read, when still on its way, is waited for the same way (taken in when it lands) before the mission goes;
// the box then says it waits for a read, and the end, when the bound passes first, says the read.
//
// The disk may never finish (a network home folder whose server went away). Leaving waits for it only
// the end's bound (ui::ExitSaveSeconds(), as the settings' exit save, counted from the engineer's word for both): a window that quits then ends all the
// same, saying, in its last frames and in the log, what may not be kept and what each file holds as its
// writer saw it (app/mission_leave_words.h;
// the run flown, whose write waits for a save not landed, is not written then, and said so); the
// writes left on their way go
// on alone and are never waited for (a temporary file they leave is swept by the next save). A mission
// left for the launcher or another mission is not left while it is still being written, so that a
// write landing later never lands over a newer save: the prompt says the disk has not finished and
// offers to quit without waiting. A close request while leaving turns it into quitting. A quitting
// window gives an export on its way (platform/export_beside_frame.h) the same bound to land (its box
// names the export while nothing else is waited for), and lets it go at the bound, saying so among what
// may not be kept as its writer saw its file; the child it runs (the PDF's browser) runs no longer than
// the leave waits, and is ended when it is let go. A mission left for the launcher lets it go on alone.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace tavrin::app {

struct MissionRuntime;

enum MissionLeaveStage : int32_t {
    MissionLeave_None = 0,     // the mission is not being left
    MissionLeave_Writing,      // its runs are on their way to the file (or wait for another window's lock)
    MissionLeave_Failed,       // their write failed: the engineer tries again or leaves without them
    MissionLeave_Done,         // nothing waits to be written, or the engineer chose to leave without it
    MissionLeave_Saving,       // the mission's own save is on its way; nothing is archived yet
};

struct MissionLeaving {
    int32_t stage = MissionLeave_None;  // MissionLeaveStage
    bool waitingForLock = false;        // Writing: the write (or opening read) waits for the lock another window holds
    bool waitingForExport = false;      // Writing: only the export on its way is waited for (quitting)
    bool waitingForRead = false;        // Writing: the runs file's opening read is on its way (the writes wait for it)
    std::string why;                    // Failed: the write's sentence, whole
    int32_t tries = 0;                  // writes of what waited, the first at leaving included
    bool quitting = false;              // the program ends once the mission is left
    bool overdue = false;               // the disk has not finished within the bound
    bool leftBehind = false;            // Done with writes left on their way: nothing may wait for them
    bool saveFailed = false;            // the mission's save failed: leaving is called off (stage None)
    bool wasPaused = false;             // the flight's pause before leaving, for a leave called off
    std::string notKept;                // overdue or left behind: what may not be kept, one or two sentences
    std::chrono::steady_clock::time_point since{};  // when leaving began: the bound runs from here
    std::chrono::steady_clock::time_point lastStep{};  // the last StepLeavingMission, once a frame
    double longestFrameSeconds = 0.0;   // the longest frame seen while leaving: the end needs a few after the wait
    bool telling = false;               // Done at the bound, quitting: the box says what was not kept until toldUntil
    bool toldByProgram = false;         // what the end waited for was only the program making an export
    int32_t toldFrames = 0;             // frames drawn saying it
    std::chrono::steady_clock::time_point toldUntil{};
};

// The frame loop is to end: with the mission's save on its way, leaving waits for it (Saving); else
// the run is archived (written beside the frame), what an earlier write failed to write is written
// again, and the stage is taken at once (Done when nothing is on its way). `quitting`: the program
// ends after it. `clickedSecondsAgo`: how long before this call the engineer's word may have come (the
// frames that carried it), so that the bound runs from the click, not from the frame that acted on it.
void BeginLeavingMission(MissionRuntime& mission, MissionLeaving& leaving, bool quitting = false,
                         double clickedSecondsAgo = 0.0);

// Once a frame while leaving: takes in the save, the opening read and the writes that landed (never
// waits) and sets the stage; past the bound, a quitting window leaves the writes behind (Done).
void StepLeavingMission(MissionRuntime& mission, MissionLeaving& leaving);

// The engineer's answers to a failed write.
void RetryLeavingWrites(MissionRuntime& mission, MissionLeaving& leaving);
void LeaveWithoutUnwrittenRuns(MissionRuntime& mission, MissionLeaving& leaving);
// A close request while leaving: the program ends once the mission is left, or, past the bound, now
// ("Quit without waiting"): the mission's writes are left to the disk, and the settings' saves at the
// end get a short bound of their own (ui::kExitSaveAloneSeconds), their folder may answer. Where the runs could not be written,
// the mission is left without them (said as that answer says it).
void QuitWhileLeaving(MissionRuntime& mission, MissionLeaving& leaving);

// In the frame, after the workspace is drawn: steps, then draws the prompt of the stage (modal) and
// carries out its answer; closes it once leaving is Done, or called off. A quitting leave the bound ended
// is Done, yet says in the box what was not kept for the frames left to it (ui::WindowEndToldSeconds),
// two at least, then closes it: the frame loop ends once it is Done and no longer telling.
void DrawMissionLeaving(MissionRuntime& mission, MissionLeaving& leaving);

// The writes the window's end left on their way: held here for good (freeing them would wait for the
// disk), so that the runtime they came from can go; the runs file's opening read, still on its way, is
// left to its thread. Noted as threads left behind (platform::NoteThreadLeftBehind).
void LeaveMissionWritesBehind(MissionRuntime& mission);

}  // namespace tavrin::app
