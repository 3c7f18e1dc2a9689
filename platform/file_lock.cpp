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

}  // namespace

std::string LockPathFor(const std::string& path) { return path + ".lock"; }

bool LockFileFor(const std::string& path, double waitSeconds, FileLock& lock, std::string& reason,
                 std::atomic<bool>* waiting) {
    UnlockFile(lock);
    reason.clear();
    const std::string lockPath = LockPathFor(path);
    int error = 0;
    const int fd = OpenLockFile(lockPath, error);
    if (fd < 0) {
        if (error == ELOOP) reason = "The lock file " + lockPath + " is a link, so it was not used.";
        else if (error == EISDIR) reason = "The lock file " + lockPath + " is not a regular file, so it was not used.";
        else reason = LockOpenFailure(lockPath, error);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "The lock file " + lockPath + " is not a regular file, so it was not used.";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (waiting) waiting->store(false);
            lock.descriptor = fd;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            reason = SentenceWithReason("The lock file " + lockPath + " could not be locked.", errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            reason = "Another window kept the lock file " + lockPath + " locked.";
            break;
        }
        if (waiting) waiting->store(true);
        // Short steps: a holder that writes again at once (a quick run after run) frees the lock only
        // for moments, and a waiter that looks seldom would keep missing them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (waiting) waiting->store(false);
    ::close(fd);
    return false;
}

void UnlockFile(FileLock& lock) {
    if (lock.descriptor < 0) return;
    ::close(lock.descriptor);  // closing lets the flock go
    lock.descriptor = -1;
}

}  // namespace tavrin::platform
