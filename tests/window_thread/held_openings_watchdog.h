// A watchdog for a test that holds the disk (HoldOpeningsUnder): the disk is let go as soon as `count`
// openings are held at once. A road that sends a second read over one the disk still holds, and then
// waits for the held one's thread on the window's thread, would otherwise wait out the suite's hang
// bound; let go, it goes on at once, and the test says what it did (LetGo). A road that keeps to one
// read at a time never reaches the count, and the watchdog ends with the test's scope.
//
//   const tavrin::testing::LetGoAtHeldOpenings watchdog(2);
//   ... frames while the disk holds ...
//   EXPECT_FALSE(watchdog.LetGo()) << "a second read was sent over the one the disk holds";
#pragma once
#include <atomic>
#include <thread>

#include "tests/platform/bounded_wait.h"
#include "tests/window_thread/window_thread_watch.h"

namespace tavrin::testing {

class LetGoAtHeldOpenings {
public:
    explicit LetGoAtHeldOpenings(int count)
        : watcher_([this, count] {
              platform::testing::WaitUntil([&] { return ended_.load() || OpeningsHeldNow() >= count; },
                                           platform::testing::kHangSeconds);
              if (ended_.load() || OpeningsHeldNow() < count) return;
              letGo_ = true;
              HoldOpeningsUnder(nullptr);
          }) {}
    ~LetGoAtHeldOpenings() {
        ended_ = true;
        watcher_.join();
    }
    LetGoAtHeldOpenings(const LetGoAtHeldOpenings&) = delete;
    LetGoAtHeldOpenings& operator=(const LetGoAtHeldOpenings&) = delete;
    // Whether `count` openings were held at once, and the disk was let go for them.
    bool LetGo() const { return letGo_.load(); }

private:
    std::atomic<bool> ended_{false};
    std::atomic<bool> letGo_{false};
    std::thread watcher_;  // last: it starts once the flags stand
};

}  // namespace tavrin::testing
