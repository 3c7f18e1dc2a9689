// Test helper: a wait with a time limit, so a test whose awaited moment never comes fails rather than
// hanging until the whole run's time-out.
//
//   EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }, kHangSeconds)) << "the waiter never said it waits";
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace tavrin::platform::testing {

// How long a test waits for a moment that comes unless the code hangs (a thread's word, a child's
// call or end), and how long it lets the code wait for what only the test ends (a lock the test
// holds): minutes, far past what any loaded machine takes, so only a hang ever meets it.
constexpr double kHangSeconds = 300.0;

// How long a test waits for what follows at once from a step already taken (a child ended by its keeper, a
// keeper gone with its program, a child's end after its time-out and grace): far past what a loaded machine
// takes, yet short, so that a broken step fails its test within seconds rather than stalling the run.
constexpr double kStepSeconds = 30.0;

// True once `done` holds, false when `seconds` passed first. Looks every millisecond.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tavrin::platform::testing
