// Test helper: a wait with a time limit, so a test whose awaited moment never comes fails in seconds
// rather than hanging until the whole run's time-out.
//
//   EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }, 10.0)) << "the waiter never said it waits";
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace tavrin::platform::testing {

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
