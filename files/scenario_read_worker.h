// The read of a scenario file on a thread of its own: a large scenario takes longer than a frame to read
// and check (a 15 MiB one some 200 ms), and the window keeps drawing meanwhile. The frame never waits for
// it: it takes the finished read at a later frame. The thread does only the read; what follows from it
// (the draft, the sentence, the recent list) is the frame's.
#pragma once
#include <string>

#include "platform/read_beside_frame.h"
#include "mission/scenario_description.h"

namespace tavrin::files {

struct ScenarioFileRead {
    bool read = false;                          // false: `message` says why
    mission::ScenarioDescription description;   // the scenario when read
    std::string message;
};

// The same read in the caller's thread: what the thread runs, and the road for callers that may wait.
ScenarioFileRead ReadScenarioFileWhole(const std::string& path);

using ScenarioReadWorker = platform::ReadBesideFrame<ScenarioFileRead>;
using ScenarioReadWorkerPtr = platform::ReadBesideFramePtr<ScenarioFileRead>;

// The read of the file started (in place when no thread can be started: the worker comes back finished).
ScenarioReadWorkerPtr StartScenarioRead(const std::string& path);

}  // namespace tavrin::files
