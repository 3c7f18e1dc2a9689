#include "platform/file_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/file_error_reason.h"

namespace tavrin::platform {
namespace {

// Opens the lock file, making it when missing. One that is there but cannot be written (another
// user's, a read-only copy) still takes a lock read-only. Never waits on a FIFO put there.
int OpenLockFile(const std::string& lockPath, int& error) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd >= 0) return fd;
    error = errno;
    if (error == EACCES || error == EROFS || error == EISDIR) {
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) return fd;
    }
    return -1;
}

}  // namespace

std::string LockPathFor(const std::string& path) { return path + ".lock"; }

bool LockFileFor(const std::string& path, double waitSeconds, FileLock& lock, std::string& reason) {
    UnlockFile(lock);
    reason.clear();
    const std::string lockPath = LockPathFor(path);
    int error = 0;
    const int fd = OpenLockFile(lockPath, error);
    if (fd < 0) {
        reason = SentenceWithReason("The lock file " + lockPath + " could not be made.", error);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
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
        // Short steps: a holder that writes again at once (a quick run after run) frees the lock only
        // for moments, and a waiter that looks seldom would keep missing them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
    return false;
}

void UnlockFile(FileLock& lock) {
    if (lock.descriptor < 0) return;
    ::close(lock.descriptor);  // closing lets the flock go
    lock.descriptor = -1;
}

}  // namespace tavrin::platform
