// The read of a mission's runs.json, flown on a thread of its own when the mission opens: a long run
// history takes longer than a frame to read (some 63 MiB once held the window for a second). As with
// the look-aheads, the frame never waits for it: it takes the finished read at a later frame, and
// until then the store keeps what this window flies and merges it with the file's when the read lands.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "files/run_store.h"

namespace tavrin::app {

// The result is written by the thread only until `done`, and read by the frame only once `done`; the
// flag is guarded by the lock.
struct RunsReadWorker {
    std::string runsFolder;
    std::mutex lock;
    bool done = false;
    files::RunsFileRead result;
    std::thread thread;
};

struct RunsReadWorkerStop {
    void operator()(RunsReadWorker* worker) const;  // joins the thread, then frees
};
using RunsReadWorkerPtr = std::unique_ptr<RunsReadWorker, RunsReadWorkerStop>;

// The read of the folder's runs.json started. Null when no thread can be started (the caller then
// reads in the frame).
RunsReadWorkerPtr StartRunsRead(const std::string& runsFolder);

// Moves the finished read into `read` and returns true; false while the read is still running.
bool TakeFinishedRunsRead(RunsReadWorker& worker, files::RunsFileRead& read);

// Waits for the read to finish and moves it into `read`. For tests and for leaving the mission.
void WaitForRunsRead(RunsReadWorker& worker, files::RunsFileRead& read);

}  // namespace tavrin::app
