// Test helper: waiting on a detached child's watch, as a frame asks it, until the child has ended.
#pragma once
#include <chrono>
#include <thread>

#include "platform/child_process.h"

namespace tavrin::platform::testing {

// Asks the watch (up to 10 s) until the watched child has ended; how it ended in `result`. False when
// it never did (or the watch is null).
inline bool AwaitDetachedEnd(const DetachedChildWatchPtr& watch, ChildProcessResult& result) {
    for (int i = 0; i < 1000; ++i) {
        if (DetachedChildEnded(watch.get(), result)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace tavrin::platform::testing
