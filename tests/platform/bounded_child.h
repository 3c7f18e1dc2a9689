// Test helper: RunChildProcess on a thread of its own, waited for within a bound. A keeper whose steps are
// broken (it never reaps its child, never ends the group below it) fails the test in seconds rather than
// hanging it: past the bound the keeper is killed outright, which ends the child too (its death signal),
// and the run returns.
//
//   ChildProcessResult result; char message[256];
//   ASSERT_TRUE(RunChildWithin(args, options, result, message, sizeof message, kStepSeconds)) << "it hung";
#pragma once
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/child_process.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::platform::testing {

// True when the run returned within `seconds` (its answer then in `result`, `message` and `ok`).
inline bool RunChildWithin(const char* const* args, ChildProcessOptions options, ChildProcessResult& result,
                           char* message, size_t messageSize, double seconds, bool* ok = nullptr) {
    ChildStop own;
    if (options.stop == nullptr) options.stop = &own;  // the keeper's id, should it have to be killed
    ChildStop& stop = *options.stop;
    std::atomic<bool> returned{false};
    bool answer = false;
    std::thread runner([&] {
        answer = RunChildProcess(args, options, result, message, messageSize);
        returned = true;
    });
    const bool inTime = WaitUntil([&] { return returned.load(); }, seconds);
    if (!inTime) {
        pid_t keeper = 0;
        {
            std::lock_guard<std::mutex> hold(stop.lock);
            keeper = stop.running;
        }
        if (keeper > 0) ::kill(keeper, SIGKILL);
    }
    runner.join();
    if (ok != nullptr) *ok = answer;
    return inTime;
}

}  // namespace tavrin::platform::testing
