// Leaving the mission (to the launcher, to open another mission, or closing the window) lasts as many
// frames as the mission's runs take to reach their file: the run flown is archived, and every run,
// removal and sequence version not yet written (a write that failed earlier included) is written
// beside the frame while the window keeps drawing and says what it waits for. A write that still
// fails is put to the engineer with its reason, whole: try again, or leave without them. Nothing is
// left unwritten without the engineer's word. The runs file's opening read, when still on its way, is
// waited for the same way (taken in when it lands) before the mission goes.
#pragma once
#include <cstdint>
#include <string>

namespace tavrin::app {

struct MissionRuntime;

enum MissionLeaveStage : int32_t {
    MissionLeave_None = 0,     // the mission is not being left
    MissionLeave_Writing,      // its runs are on their way to the file (or wait for another window's lock)
    MissionLeave_Failed,       // their write failed: the engineer tries again or leaves without them
    MissionLeave_Done,         // nothing waits to be written, or the engineer chose to leave without it
};

struct MissionLeaving {
    int32_t stage = MissionLeave_None;  // MissionLeaveStage
    bool waitingForLock = false;        // Writing: the write (or opening read) waits for the lock another window holds
    std::string why;                    // Failed: the write's sentence, whole
    int32_t tries = 0;                  // writes of what waited, the first at leaving included
};

// The frame loop is to end: the run is archived (written beside the frame), what an earlier write
// failed to write is written again, and the stage is taken at once (Done when nothing is on its way).
void BeginLeavingMission(MissionRuntime& mission, MissionLeaving& leaving);

// Once a frame while leaving: takes in the opening read and the writes that landed (never waits) and
// sets the stage.
void StepLeavingMission(MissionRuntime& mission, MissionLeaving& leaving);

// The engineer's answers to a failed write.
void RetryLeavingWrites(MissionRuntime& mission, MissionLeaving& leaving);
void LeaveWithoutUnwrittenRuns(MissionRuntime& mission, MissionLeaving& leaving);

// In the frame, after the workspace is drawn: steps, then draws the prompt of the stage (modal) and
// carries out its answer; closes it once leaving is Done.
void DrawMissionLeaving(MissionRuntime& mission, MissionLeaving& leaving);

}  // namespace tavrin::app
