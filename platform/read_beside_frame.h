// One read flown on a thread of its own beside the frame: a large file takes longer than a frame to
// read and check, and the window keeps drawing meanwhile. The frame never waits for it: it takes the
// finished result at a later frame. The thread does only the read; what follows from it is the frame's.
// A caller that may wait (the window's end) waits only so long, and may then leave the read to its
// thread, which frees it once the read returns: a disk that hangs never holds the window.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/text_field.h"

namespace tavrin::platform {

// Whether any thread was let go of unfinished (LeaveRead, or a writer of the window's end left to the
// disk): such a thread may still be running when the program ends, so the program must then end
// without its teardown (static destructors, freed libraries), which the thread could still reach.
inline std::atomic<bool>& ThreadLeftBehindFlag() {
    static std::atomic<bool> left{false};
    return left;
}
inline void NoteThreadLeftBehind() { ThreadLeftBehindFlag().store(true); }
inline bool AnyThreadLeftBehind() { return ThreadLeftBehindFlag().load(); }
// The program's end once its window is gone: with a thread left behind, what was said is written out
// and the process ends here with `exitCode`, none of its teardown run. Else returns, and the program
// ends as usual.
inline void EndNowIfThreadLeftBehind(int exitCode) {
    if (!AnyThreadLeftBehind()) return;
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// The result is written by the thread only until `done`, and read by the frame only once `done`; the
// flags are guarded by the lock.
template <typename Result>
struct ReadBesideFrame {
    std::string path;  // what is read, for the frame to name
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool left = false;  // its owner let it go unfinished: the thread frees it once the read returns
    Result result;
    std::thread thread;
};

template <typename Result>
struct ReadBesideFrameStop {
    void operator()(ReadBesideFrame<Result>* worker) const {  // joins the thread, then frees
        if (worker == nullptr) return;
        if (worker->thread.joinable()) worker->thread.join();
        delete worker;
    }
};
template <typename Result>
using ReadBesideFramePtr = std::unique_ptr<ReadBesideFrame<Result>, ReadBesideFrameStop<Result>>;

// `read(path)` (which returns a Result) started on its own thread. When no thread can be started it
// runs here, with a log line, and the worker comes back finished.
template <typename Result, typename Read>
ReadBesideFramePtr<Result> StartReadBesideFrame(const std::string& path, Read read) {
    ReadBesideFramePtr<Result> worker(new ReadBesideFrame<Result>{});
    worker->path = path;
    const auto run = [read, target = worker.get()]() {
        Result result = read(target->path);
        {
            std::lock_guard<std::mutex> hold(target->lock);
            if (!target->left) {
                target->result = std::move(result);
                target->done = true;
                target->finished.notify_all();
                return;
            }
        }
        delete target;  // left: nothing else holds it
    };
    try {
        worker->thread = std::thread(run);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "[Files] No thread to read %s (%s); it is read in the frame.\n",
                     engine::core::QuotedForSentence(path).c_str(), error.what());
        run();
    }
    return worker;
}

// Moves the finished result into `result` and returns true; false while the read is still running.
template <typename Result>
bool TakeFinishedRead(ReadBesideFrame<Result>& worker, Result& result) {
    std::lock_guard<std::mutex> hold(worker.lock);
    if (!worker.done) return false;
    result = std::move(worker.result);
    return true;
}

// Waits for the read to finish (TakeFinishedRead then takes it). For tests and callers that may wait.
template <typename Result>
void JoinRead(ReadBesideFrame<Result>& worker) {
    if (worker.thread.joinable()) worker.thread.join();
}

// Waits for the read to finish until `deadline` at most; false when the deadline came first.
template <typename Result>
bool WaitForReadUntil(ReadBesideFrame<Result>& worker, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(worker.lock);
    return worker.finished.wait_until(hold, deadline, [&worker] { return worker.done; });
}

// Lets go of a read: one still running is left to its thread, which frees it once the read returns (its
// result unread); one that finished is freed here. Never waits for the disk.
template <typename Result>
void LeaveRead(ReadBesideFramePtr<Result>& worker) {
    if (!worker) return;
    {
        std::lock_guard<std::mutex> hold(worker->lock);
        if (!worker->done && worker->thread.joinable()) {
            worker->left = true;
            NoteThreadLeftBehind();
            worker->thread.detach();
            worker.release();
            return;
        }
    }
    worker.reset();
}

}  // namespace tavrin::platform
