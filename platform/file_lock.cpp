#include "platform/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/file_error_reason.h"

namespace tavrin::platform {
namespace {

// In seconds as a double, as the wait is given: a wait of any length is compared without overflow.
using Deadline = std::chrono::time_point<std::chrono::steady_clock, std::chrono::duration<double>>;

// Opens the lock file, making it owner-only when missing. One that is there but cannot be written
// (another user's, a read-only copy) still takes a lock read-only. The last component is never
// followed: a link put where the lock file goes would have the open make a file wherever it points.
// Never waits on a FIFO put there; fstat of what was opened then refuses it.
int OpenLockFile(const std::string& lockPath, int& error) {
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0600);
    if (fd >= 0) return fd;
    error = errno;
    if (error == EACCES || error == EROFS) {
        fd = ::open(lockPath.c_str(), O_RDONLY | flags);
        if (fd >= 0) return fd;
    }
    return -1;
}

// Why the lock file could not be opened. One that is there but may not be opened (another user's,
// mode 0000) is no fault of its folder: the sentence says whose it is and its mode.
std::string LockOpenFailure(const std::string& lockPath, int error) {
    struct stat info {};
    if ((error == EACCES || error == EPERM) && ::lstat(lockPath.c_str(), &info) == 0) {
        char detail[96];
        std::snprintf(detail, sizeof detail, " (it belongs to user %u and has mode %04o).",
                      static_cast<unsigned>(info.st_uid), static_cast<unsigned>(info.st_mode & 07777));
        return "The lock file " + lockPath + " could not be opened: permission denied" + detail;
    }
    return SentenceWithReason("The lock file " + lockPath + " could not be made.", error);
}

// Opens the lock file as a regular file, or says why it is not used: a link (never followed), a
// folder, a FIFO, one that cannot be made or opened.
int OpenRegularLockFile(const std::string& lockPath, std::string& reason) {
    int error = 0;
    const int fd = OpenLockFile(lockPath, error);
    if (fd < 0) {
        if (error == ELOOP) reason = "The lock file " + lockPath + " is a link, so it was not used.";
        else if (error == EISDIR) reason = "The lock file " + lockPath + " is not a regular file, so it was not used.";
        else reason = LockOpenFailure(lockPath, error);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "The lock file " + lockPath + " is not a regular file, so it was not used.";
        return -1;
    }
    return fd;
}

// True when the path names the very file open on `fd` (same device and inode) and it is a regular
// file there. lstat, not stat: a link put at the path is the link, never the file it points to.
bool PathNamesOpenFile(const std::string& lockPath, int fd) {
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::lstat(lockPath.c_str(), &named) != 0) return false;
    return S_ISREG(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Waits for flock on `fd` until `deadline`; false with the sentence when another holder kept it that
// long or the file system refuses the lock.
bool WaitForFlock(int fd, Deadline deadline, const std::string& lockPath,
                  std::atomic<bool>* waiting, std::string& reason) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            reason = SentenceWithReason("The lock file " + lockPath + " could not be locked.", errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            reason = "Another window kept the lock file " + lockPath + " locked.";
            return false;
        }
        if (waiting) waiting->store(true);
        // Short steps: a holder that writes again at once (a quick run after run) frees the lock only
        // for moments, and a waiter that looks seldom would keep missing them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

std::string LockPathFor(const std::string& path) { return path + ".lock"; }

bool LockFileFor(const std::string& path, double waitSeconds, FileLock& lock, std::string& reason,
                 std::atomic<bool>* waiting) {
    UnlockFile(lock);
    reason.clear();
    const std::string lockPath = LockPathFor(path);
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    bool held = false;
    for (;;) {
        const int fd = OpenRegularLockFile(lockPath, reason);
        if (fd < 0) break;
        if (!WaitForFlock(fd, deadline, lockPath, waiting, reason)) {
            ::close(fd);
            break;
        }
        // The file opened before the wait may have been deleted or replaced meanwhile (by hand, by a
        // tool that clears stray lock files). Its lock then guards nothing: the next window opens the
        // file the path names now and locks that one, and both would write at once. So the lock
        // counts only on the file the path still names; else it goes, and the file there now is
        // opened and locked in its place, within the same wait.
        if (PathNamesOpenFile(lockPath, fd)) {
            lock.descriptor = fd;
            held = true;
            break;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            reason = "The lock file " + lockPath +
                     " was removed or replaced while it was being locked, so it was not used.";
            break;
        }
    }
    if (waiting) waiting->store(false);
    return held;
}

void UnlockFile(FileLock& lock) {
    if (lock.descriptor < 0) return;
    ::close(lock.descriptor);  // closing lets the flock go
    lock.descriptor = -1;
}

}  // namespace tavrin::platform
