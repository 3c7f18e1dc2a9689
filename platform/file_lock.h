// An advisory lock beside a file that several windows of the same user rewrite whole (the runs of a
// mission, the settings file): each takes the lock, reads the file again, merges in what the others
// wrote and writes it, so no window's write undoes another's.
//
// The lock is flock on "<file>.lock", made owner-only (0600) when missing and left in place afterwards (removing it
// would let a third window lock a new file while a second still holds the old one). The kernel lets
// the lock go when its holder closes the descriptor or dies, so a crashed window never blocks the rest.
// A lock counts only on the file the path names once it is taken: one deleted or replaced while a
// window waits for it (by hand, by a tool that clears stray lock files) is let go, and the file there
// now is locked in its place, so a waiter never holds a file that newcomers no longer lock. A lock file
// deleted while a window holds it is beyond this: a window that comes meanwhile locks the new one.
#pragma once
#include <atomic>
#include <string>

namespace tavrin::platform {

// How long a writer waits for another window's lock before it goes on without one. A holder keeps
// it for one read and one write: milliseconds, or a few seconds when the disk is slow to flush under
// load. Going on earlier could lose that window's write; a holder that keeps it longer has hung, and
// this window must not hang with it.
constexpr double kFileLockWaitSeconds = 10.0;

struct FileLock {
    int descriptor = -1;  // the open lock file while held; -1 when not held
};

// The lock file's path for `path`: the same path with ".lock" added.
std::string LockPathFor(const std::string& path);

// Takes the exclusive lock of `path` (on LockPathFor(path)), waiting up to `waitSeconds`. False with a
// sentence in `reason` when the lock file cannot be made or opened (a read-only folder, say), is a
// link (never followed, dangling or not) or not a regular file (a folder, a FIFO), or another holder
// kept it for the whole wait, or it was removed or replaced each time it was locked until the wait
// ended; the caller then logs the sentence and goes on without it, or (a mission's runs) writes
// nothing. `waiting`, when given, is set while another holder keeps the lock and this call waits for
// it (a window shows that it waits), and cleared before the call returns.
bool LockFileFor(const std::string& path, double waitSeconds, FileLock& lock, std::string& reason,
                 std::atomic<bool>* waiting = nullptr);

// Lets the lock go; nothing when it is not held.
void UnlockFile(FileLock& lock);

// Holds the lock of a scope; `held` tells whether it was taken and `reason` why not.
struct ScopedFileLock {
    FileLock lock;
    bool held = false;
    std::string reason;
    ScopedFileLock(const std::string& path, double waitSeconds, std::atomic<bool>* waiting = nullptr) {
        held = LockFileFor(path, waitSeconds, lock, reason, waiting);
    }
    ~ScopedFileLock() { UnlockFile(lock); }
    ScopedFileLock(const ScopedFileLock&) = delete;
    ScopedFileLock& operator=(const ScopedFileLock&) = delete;
};

}  // namespace tavrin::platform
