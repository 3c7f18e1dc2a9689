// Test helper: a settings folder on a disk that does not answer, from the start (a network home whose
// server went away): every read of a whole file under `prefix` waits until the test lets the disk go.
// Only reads made beside the frame are held: one the window's thread (the thread that set the hold)
// makes itself is let through and counted, so a frame that would have waited for the disk is told by the
// thread that made the call, and the test fails on it instead of hanging. A held call gives up after
// kHangSeconds, far past any test's run, and that is seen too (`gaveUp`).
//
//   StartReadHeld held(folder);       // held from here, on the window's thread
//   ... frames ...
//   held.Answer();                    // the disk answers
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "files/whole_file.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::app::testing {

struct StartReadHoldState {
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false;
    std::string prefix;                       // set while no read runs
    std::thread::id windowThread;             // the thread that set the hold
    files::WholeFileReadObserver then = nullptr;  // called after, for every read
    std::atomic<int> heldNow{0};              // reads waiting now
    std::atomic<int> onWindowThread{0};       // reads under `prefix` the window's thread made
    std::atomic<bool> gaveUp{false};          // a held read waited its bound out
};
inline StartReadHoldState g_startReadHold;

// Counts first (`then`), then holds: once back from the hold a read touches nothing of the test's.
inline int HoldStartRead(const char* path) {
    StartReadHoldState& state = g_startReadHold;
    const int error = state.then ? state.then(path) : 0;
    if (std::string(path).rfind(state.prefix, 0) != 0) return error;
    if (std::this_thread::get_id() == state.windowThread) {
        state.onWindowThread += 1;
        std::fprintf(stderr, "[HeldRead] the window's thread read %s\n", path);  // a child's parent reads it
        return error;
    }
    std::unique_lock<std::mutex> hold(state.lock);
    state.heldNow += 1;
    const auto bound = std::chrono::duration<double>(platform::testing::kHangSeconds);
    if (!state.changed.wait_for(hold, bound, [&state] { return !state.hold; })) state.gaveUp = true;
    state.heldNow -= 1;
    return error;
}

inline int HeldSettingsReadsNow() { return g_startReadHold.heldNow.load(); }
inline int SettingsReadsOnTheWindowsThread() { return g_startReadHold.onWindowThread.load(); }
inline bool HeldSettingsReadGaveUp() { return g_startReadHold.gaveUp.load(); }

// The hold for the scope, set on the window's thread. At its end the disk answers, every held read is
// back (none may outlive its observer), and `then` alone observes reads again.
struct StartReadHeld {
    explicit StartReadHeld(const std::string& prefix, files::WholeFileReadObserver then = nullptr) {
        StartReadHoldState& state = g_startReadHold;
        state.prefix = prefix;
        state.windowThread = std::this_thread::get_id();
        state.then = then;
        state.onWindowThread = 0;
        state.gaveUp = false;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.hold = true;
        }
        files::SetWholeFileReadObserver(HoldStartRead);
    }
    ~StartReadHeld() {
        Answer();
        platform::testing::WaitUntil([] { return g_startReadHold.heldNow.load() == 0; },
                                     platform::testing::kHangSeconds);
        files::SetWholeFileReadObserver(g_startReadHold.then);
    }
    StartReadHeld(const StartReadHeld&) = delete;
    StartReadHeld& operator=(const StartReadHeld&) = delete;
    void Answer() {
        {
            std::lock_guard<std::mutex> guard(g_startReadHold.lock);
            g_startReadHold.hold = false;
        }
        g_startReadHold.changed.notify_all();
    }
};

}  // namespace tavrin::app::testing
