// Test helper: a watch on a FIFO that no writer ever opens, for a test whose code must look at it
// without waiting in its open (a chosen file that is a pipe). A thread of the process held in the open
// of a FIFO, waiting for a writer, is seen within milliseconds (the kernel names where each thread
// sleeps: /proc/self/task/N/wchan) and let go: a writer comes and goes, so the test goes on to say it
// (ReaderWasHeld) rather than hang in that open. A kernel that does not name it leaves the test to its
// bound (TestBound, which frees the reader the same way: LetFifoReaderGo).
//
//   const FifoReaderWatch watch(fifo);
//   ... the code looks at the chosen FIFO ...
//   EXPECT_FALSE(watch.ReaderWasHeld()) << "the look waited in the FIFO's open for a writer";
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

namespace tavrin::platform::testing {

// A reader held in the open of the FIFO at `path`, waiting for a writer, goes on: a writer comes and
// goes. Opened without waiting itself (it fails at once when no reader is there), so the test never
// waits in it. True when a reader was there.
inline bool LetFifoReaderGo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Whether a thread of this process sleeps in the open of a FIFO until its other end is opened.
inline bool AThreadWaitsInAFifoOpen() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    bool waits = false;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/wchan");
        std::string where;
        std::getline(in, where);
        // The kernel's FIFO open sleeps in wait_for_partner, or in fifo_open where that is inlined.
        if (where == "wait_for_partner" || where == "fifo_open") waits = true;
    }
    ::closedir(tasks);
    return waits;
}

class FifoReaderWatch {
public:
    explicit FifoReaderWatch(std::string path)
        : path_(std::move(path)), watcher_([this] {
              while (!ended_.load()) {
                  if (AThreadWaitsInAFifoOpen()) {
                      held_ = true;  // said before it is let go: what it held goes on at once
                      LetFifoReaderGo(path_);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~FifoReaderWatch() {
        ended_ = true;
        watcher_.join();
    }
    FifoReaderWatch(const FifoReaderWatch&) = delete;
    FifoReaderWatch& operator=(const FifoReaderWatch&) = delete;

    // Whether a reader was held in the FIFO's open (and let go) since the last time this was asked.
    bool ReaderWasHeld() const { return held_.exchange(false); }

private:
    const std::string path_;
    mutable std::atomic<bool> held_{false};
    std::atomic<bool> ended_{false};
    std::thread watcher_;  // last: it starts once the rest stands
};

}  // namespace tavrin::platform::testing
