// The read of a saved mission to take it up (CONTINUE MISSION): its session file and, for a mission of
// the Composer, the scenario file kept beside it. Both lie in the engineer's folders, on a disk that
// may be slow or gone, so the launcher reads them on a thread of its own and the window draws on; the
// frame takes the finished read at a later frame and the screen flow builds the mission from it.
#pragma once
#include <string>

#include "files/saved_mission_state.h"
#include "mission/scenario_description.h"
#include "platform/read_beside_frame.h"

namespace tavrin::files {

struct SavedMissionRead {
    bool read = false;                        // false: `message` says why, for the launcher's notice
    SavedMissionState state;                  // the saved state, once read
    bool composed = false;                    // a mission of the Composer: `description` is its scenario
    mission::ScenarioDescription description;
    std::string message;
};

// The session at `path`, and for a composed mission its scenario file, read in the caller's thread
// (what the thread runs). Not read: the session reader's sentence, or "The saved mission could not be
// read: " and the scenario reader's.
SavedMissionRead ReadSavedMission(const std::string& path);

using SavedMissionReadPtr = platform::ReadBesideFramePtr<SavedMissionRead>;

// The read started beside the frame (in place when no thread can be started: it comes back finished).
SavedMissionReadPtr StartSavedMissionRead(const std::string& path);

}  // namespace tavrin::files
