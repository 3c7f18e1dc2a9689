// Test helper: the locks' clock held still for the life of this object (platform::SetLockClock). A
// wait for another holder's lock then never runs out, however long a loaded machine keeps that holder
// (the test itself, or another process of it) from letting go, and a failure that may pass is tried
// again for as long; each step between tries still sleeps its length, so a waiter never spins.
//
//   const StillLockClock still;  // before the lock the test holds is waited for
#pragma once
#include <chrono>
#include <thread>

#include "platform/file_lock.h"

namespace tavrin::platform::testing {

struct StillLockClock {
    StillLockClock() {
        SetLockClock({[] { return 0.0; },
                      [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }});
    }
    ~StillLockClock() { SetLockClock({}); }
    StillLockClock(const StillLockClock&) = delete;
    StillLockClock& operator=(const StillLockClock&) = delete;
};

}  // namespace tavrin::platform::testing
