// Test helper: a disk that holds what the program's own files need from it until the test lets it go,
// as a network home whose server went away holds every file there: the opening of every texture cache
// entry (read or write) and every flush of a save (but the test's own pictures, kept beside the build).
// The road under test never waits for it on the window's thread: a call the thread that set the disk
// up (the test's, the window's) makes while the disk holds is marked (`heldOnWindowThread`: a frame
// waited on the disk) and let through, so that the test goes on to say so. Any other thread's call is
// held until the disk answers, or for the suite's hang bound, which no machine outlasts.
//
//   HeldDisk disk(true);         // held from the start
//   ... frames ...
//   disk.Hold(false);            // the disk answers again
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/atomic_target.h"
#include "render/image/texture_cache.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::render::testing {

struct DiskHoldState {
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false;
    std::atomic<int> heldNow{0};     // calls waiting now
    std::atomic<int> openings{0};    // entry openings seen, held or not
    std::atomic<int> flushes{0};     // flushes of saves seen (file and folder), held or not
    std::thread::id windowThread;    // the thread that set the disk up: the window's
    std::atomic<bool> heldOnWindowThread{false};  // the window's thread made a call while the disk held
};
inline DiskHoldState g_diskHold;

inline void WaitWhileDiskHeld() {
    std::unique_lock<std::mutex> hold(g_diskHold.lock);
    if (!g_diskHold.hold) return;
    if (std::this_thread::get_id() == g_diskHold.windowThread) {
        g_diskHold.heldOnWindowThread = true;
        return;
    }
    g_diskHold.heldNow += 1;
    g_diskHold.changed.wait_for(hold, std::chrono::duration<double>(platform::testing::kHangSeconds),
                                [] { return !g_diskHold.hold; });
    g_diskHold.heldNow -= 1;
}
inline int HoldEntryOpening(const std::string&) {
    g_diskHold.openings += 1;
    WaitWhileDiskHeld();
    return 0;
}
inline int HoldFlush(const std::string& target, int error) {
    // The test's own pictures go beside the build, on a disk that answers.
    if (target.rfind(TAVRIN_BINARY_DIR, 0) == 0) return error;
    g_diskHold.flushes += 1;
    WaitWhileDiskHeld();
    return error;
}

// The seams set for the scope, counts cleared. At its end the disk is let go, every held call is back
// (none may outlive its observer), and the seams are taken off.
struct HeldDisk {
    explicit HeldDisk(bool held) {
        g_diskHold.openings = 0;
        g_diskHold.flushes = 0;
        g_diskHold.heldOnWindowThread = false;
        {
            std::lock_guard<std::mutex> guard(g_diskHold.lock);
            g_diskHold.windowThread = std::this_thread::get_id();
        }
        Hold(held);
        SetTextureCacheOpenObserver(HoldEntryOpening);
        platform::SetFileSyncObserver(HoldFlush);
        platform::SetFolderSyncObserver(HoldFlush);
    }
    ~HeldDisk() {
        Hold(false);
        platform::testing::WaitUntil([] { return g_diskHold.heldNow.load() == 0; }, platform::testing::kHangSeconds);
        SetTextureCacheOpenObserver(nullptr);
        platform::SetFileSyncObserver(nullptr);
        platform::SetFolderSyncObserver(nullptr);
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;
    void Hold(bool held) {
        {
            std::lock_guard<std::mutex> guard(g_diskHold.lock);
            g_diskHold.hold = held;
        }
        g_diskHold.changed.notify_all();
    }
    // Calls waiting on the disk now.
    int HeldNow() const { return g_diskHold.heldNow.load(); }
};

}  // namespace tavrin::render::testing
