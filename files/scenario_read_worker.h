// The read of a scenario file on a thread of its own: a large scenario takes longer than a frame to read
// and check (a 15 MiB one some 200 ms), and the window keeps drawing meanwhile. The frame never waits for
// it: it takes the finished read at a later frame. The thread does only the read; what follows from it
// (the draft, the sentence, the recent list) is the frame's.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "mission/scenario_description.h"

namespace tavrin::files {

struct ScenarioFileRead {
    bool read = false;                          // false: `message` says why
    mission::ScenarioDescription description;   // the scenario when read
    std::string message;
};

// The same read in the caller's thread: what the thread runs, and the road for callers that may wait.
ScenarioFileRead ReadScenarioFileWhole(const std::string& path);

// The result is written by the thread only until `done`, and read by the frame only once `done`; the
// flag is guarded by the lock.
struct ScenarioReadWorker {
    std::string path;
    std::mutex lock;
    bool done = false;
    ScenarioFileRead result;
    std::thread thread;
};

struct ScenarioReadWorkerStop {
    void operator()(ScenarioReadWorker* worker) const;  // joins the thread, then frees
};
using ScenarioReadWorkerPtr = std::unique_ptr<ScenarioReadWorker, ScenarioReadWorkerStop>;

// The read of the file started. When no thread can be started the read is done here, and the worker
// comes back finished.
ScenarioReadWorkerPtr StartScenarioRead(const std::string& path);

// Moves the finished read into `read` and returns true; false while the read is still running.
bool TakeFinishedScenarioRead(ScenarioReadWorker& worker, ScenarioFileRead& read);

// Waits for the read to finish (TakeFinishedScenarioRead then takes it). For tests and for callers that may wait.
void JoinScenarioRead(ScenarioReadWorker& worker);

}  // namespace tavrin::files
