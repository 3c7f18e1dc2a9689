// Test helper: waiting on a detached child's watch, as a frame asks it, until the child has ended.
#pragma once
#include "platform/child_process.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::platform::testing {

// Asks the watch (kHangSeconds at most) until the watched child has ended; how it ended in `result`.
// False when it never did (or the watch is null).
inline bool AwaitDetachedEnd(const DetachedChildWatchPtr& watch, ChildProcessResult& result) {
    return WaitUntil([&] { return DetachedChildEnded(watch.get(), result); }, kHangSeconds);
}

}  // namespace tavrin::platform::testing
