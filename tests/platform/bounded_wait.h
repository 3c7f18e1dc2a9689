// Test helper: a wait with a time limit, so a test whose awaited moment never comes fails rather than
// hanging until the whole run's time-out. A test that sets a bound of its own (TestBound,
// tests/platform/test_bound.h) shares it among all its waits: each ends by that bound at the latest.
//
//   EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }, kHangSeconds)) << "the waiter never said it waits";
#pragma once
#include <algorithm>
#include <atomic>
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

// The running test's own bound on the steady clock (its count since the clock's epoch), 0 while the
// test set none. Any thread's wait reads it: a table whose rows each wait for a moment that never
// comes fails once, when the test's bound passes, not after a fresh bound in each row.
inline std::atomic<std::chrono::steady_clock::rep> g_testBound{0};

// When a wait of `seconds` begun now ends: then, or at the running test's bound if that comes first.
inline std::chrono::steady_clock::time_point WaitEnds(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point ends = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(seconds));
    const Clock::rep bound = g_testBound.load();
    return bound == 0 ? ends : std::min(ends, Clock::time_point(Clock::duration(bound)));
}

// Whether the running test set a bound of its own, and it has passed.
inline bool TestBoundPassed() {
    const std::chrono::steady_clock::rep bound = g_testBound.load();
    return bound != 0 && std::chrono::steady_clock::now().time_since_epoch().count() >= bound;
}

// True once `done` holds, false when `seconds` passed first (or the test's bound). Looks every millisecond.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = WaitEnds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tavrin::platform::testing
