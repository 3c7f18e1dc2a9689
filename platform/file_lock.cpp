#include "platform/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/core/text_field.h"
#include "platform/file_error_reason.h"

namespace tavrin::platform {
namespace {

using engine::core::QuotedForSentence;  // every path a sentence names is outside text

// Tests only (SetLockCallObserver, SetLockClock); null in the program.
std::atomic<LockCallObserver> g_lockCallObserver{nullptr};
std::atomic<double (*)()> g_lockClockNow{nullptr};
std::atomic<void (*)(double)> g_lockClockSleep{nullptr};

// Seconds of the steady clock, as a double as the wait is given: a wait of any length is compared
// without overflow.
double Now() {
    if (double (*now)() = g_lockClockNow.load()) return now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Sleep(double seconds) {
    if (void (*sleep)(double) = g_lockClockSleep.load()) return sleep(seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// How many interrupted tries in a row are made again at once. A signal breaks into a call now and then;
// one that keeps coming (a profiling timer, a test's fault) counts from then on as a passing failure,
// so the call is stepped and bounded like one, never spun on.
constexpr int kInterruptedTriesAtOnce = 16;

// One call's wait for the lock.
struct Wait {
    double deadline;                 // Now() when the wait ends
    std::atomic<bool>* waiting;      // set while another holder keeps the lock; may be null
    double passingSpent = 0;         // seconds spent on passing failures that have passed, at any stage
    double passingSince = -1;        // when the passing failure that lasts now was first met; -1: none lasts
    int interruptedInARow = 0;       // interrupted tries since the last try that was not
};

// The error a test puts in place of `call`, or 0: the call is then made.
int InjectedError(LockCall call, const std::string& lockPath) {
    const LockCallObserver observer = g_lockCallObserver.load();
    return observer ? observer(call, lockPath) : 0;
}

// The system short of lock records, memory or descriptors, or a call interrupted again and again: a
// moment later the same call may pass.
bool PassingError(int error) {
    return error == ENOLCK || error == ENOMEM || error == ENFILE || error == EMFILE || error == EINTR;
}

// A passing failure that lasted has passed (the call went through, or failed otherwise): its time is
// added to what the call has spent on passing failures.
void EndPassingFailure(Wait& wait) {
    wait.interruptedInARow = 0;
    if (wait.passingSince < 0) return;
    wait.passingSpent += Now() - wait.passingSince;
    wait.passingSince = -1;
}

// After a try that failed with `error` (another holder's lock, or a passing failure): waits one short
// step and is true while it may be tried again: another holder is waited for until the wait ends,
// passing failures for kPassingLockFailureSeconds in all, over every stage of the one call (each stage
// given the whole would hold the caller that long at each). Short steps: a holder that writes again at
// once (a quick run after run) frees the lock only for moments, and a waiter that looks seldom would
// keep missing them.
bool WaitAStep(Wait& wait, int error) {
    double end = wait.deadline;
    if (PassingError(error)) {
        const double now = Now();
        if (wait.passingSince < 0) wait.passingSince = now;
        end = std::min(end, wait.passingSince + kPassingLockFailureSeconds - wait.passingSpent);
        if (now >= end) return false;
    } else {
        EndPassingFailure(wait);  // another holder's lock is waited for as such
        if (Now() >= end) return false;
    }
    Sleep(0.001);
    return true;
}

// After a try that failed with `error`: true when it is made again. An interrupted try is made again
// at once, a few times in a row; another holder's lock and a passing failure after a step, within
// their bounds (WaitAStep); any other failure is not.
bool TryAgain(Wait& wait, int error) {
    if (error == EINTR && ++wait.interruptedInARow <= kInterruptedTriesAtOnce) return true;
    if (error != EINTR) wait.interruptedInARow = 0;
    if (error != EWOULDBLOCK && !PassingError(error)) {
        EndPassingFailure(wait);
        return false;
    }
    return WaitAStep(wait, error);
}

// Opens the lock file, making it owner-only when missing; -1 with the errno in `error`. One that is
// there but cannot be written (another user's, a read-only copy) still takes a lock read-only. The last
// component is never followed: a link put where the lock file goes would have the open make a file
// wherever it points. Never waits on a FIFO put there; fstat of what was opened then refuses it. An
// interrupted open gives EINTR, for the caller to make it again within its wait.
int OpenLockFile(const std::string& lockPath, int& error) {
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    error = InjectedError(LockCall_OpenFile, lockPath);
    if (error == 0) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0600);
        if (fd >= 0) return fd;
        error = errno;
    }
    if (error != EACCES && error != EROFS) return -1;
    const int fd = ::open(lockPath.c_str(), O_RDONLY | flags);
    if (fd >= 0) return fd;
    if (errno == EINTR) error = EINTR;  // else the first error says why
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
        return "The lock file " + QuotedForSentence(lockPath) + " could not be opened: permission denied" + detail;
    }
    if (error == ELOOP) return "The lock file " + QuotedForSentence(lockPath) + " is a link, so it was not used.";
    if (error == EISDIR) return "The lock file " + QuotedForSentence(lockPath) + " is not a regular file, so it was not used.";
    return SentenceWithReason("The lock file " + QuotedForSentence(lockPath) + " could not be made.", error);
}

// Opens the lock file as a regular file, or says why it is not used (a link, never followed; a
// folder; a FIFO; one that cannot be made, opened or examined), with the errno in `error` (0 when
// what is there is no regular file).
int OpenRegularLockFile(const std::string& lockPath, std::string& reason, int& error) {
    const int fd = OpenLockFile(lockPath, error);
    if (fd < 0) {
        reason = LockOpenFailure(lockPath, error);
        return -1;
    }
    struct stat info {};
    error = InjectedError(LockCall_StatFile, lockPath);
    if (error == 0 && ::fstat(fd, &info) != 0) error = errno;
    if (error != 0) {
        ::close(fd);
        // Said as what failed: the file may well be a regular one.
        reason = error == EACCES || error == EPERM
                     ? "The lock file " + QuotedForSentence(lockPath) + " could not be examined: permission denied."
                     : SentenceWithReason("The lock file " + QuotedForSentence(lockPath) + " could not be examined.", error);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "The lock file " + QuotedForSentence(lockPath) + " is not a regular file, so it was not used.";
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

// Waits for flock on `fd` (the lock file, or its folder: `what` names it, "lock file <path>") within
// `wait`. 0 once held; else the errno of the last try (EWOULDBLOCK: another holder kept it that long)
// with the sentence in `reason`. A passing failure or an interrupted try is tried again (TryAgain).
int WaitForFlock(int fd, LockCall call, Wait& wait, const std::string& lockPath, const std::string& what,
                 std::string& reason) {
    for (;;) {
        int error = InjectedError(call, lockPath);
        if (error == 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                EndPassingFailure(wait);
                return 0;
            }
            error = errno;
        }
        const bool held = error == EWOULDBLOCK;
        if (TryAgain(wait, error)) {
            if (held && wait.waiting) wait.waiting->store(true);
            continue;
        }
        reason = held ? "Another window kept the " + what + " locked."
                      : SentenceWithReason("The " + what + " could not be locked.", error);
        return error;
    }
}

// The folder that holds the lock file.
std::string FolderOfLockFile(const std::string& lockPath) {
    const std::filesystem::path parent = std::filesystem::path(lockPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Opens the folder that holds the lock file, for its lock; -1 with the errno in `error` when it cannot
// be (EINTR: interrupted, for the caller to make it again). Its path is followed as the lock file's own
// path is (a settings folder kept as a link to another place still locks): only the lock file's last
// component is never followed, since an open through a link there could make a file elsewhere, and
// opening a folder makes nothing.
int OpenLockFolder(const std::string& lockPath, int& error) {
    error = InjectedError(LockCall_OpenFolder, lockPath);
    if (error != 0) return -1;
    const int fd = ::open(FolderOfLockFile(lockPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) error = errno;
    return fd;
}

// flock refused on a folder by a file system that locks no folder: the lock file alone holds there.
bool FolderTakesNoLock(int error) {
#if ENOTSUP != EOPNOTSUPP
    if (error == ENOTSUP) return true;
#endif
    return error == EINVAL || error == EOPNOTSUPP || error == EBADF;
}

// Takes the folder's lock: 0 with its descriptor in `folder` (-1 where it cannot be had by its nature,
// FolderTakesNoLock or a folder that may not be read, and the lock file alone then holds); else the
// errno with why (EWOULDBLOCK: another holder kept it for the whole wait).
int LockFolder(const std::string& lockPath, Wait& wait, int& folder, std::string& reason) {
    const std::string path = FolderOfLockFile(lockPath);
    int error = 0;
    while ((folder = OpenLockFolder(lockPath, error)) < 0) {
        if (error == EACCES || error == EPERM) return 0;  // write and search only: it cannot be opened to lock
        if (TryAgain(wait, error)) continue;
        // A missing folder is said as the lock file's own open would say it.
        reason = error == ENOENT || error == ENOTDIR
                     ? LockOpenFailure(lockPath, error)
                     : SentenceWithReason("The folder " + QuotedForSentence(path) + " could not be opened to lock it.", error);
        return error;
    }
    EndPassingFailure(wait);
    error = WaitForFlock(folder, LockCall_FlockFolder, wait, lockPath, "folder " + QuotedForSentence(path), reason);
    if (error == 0) return 0;
    ::close(folder);
    folder = -1;
    if (!FolderTakesNoLock(error)) return error;
    reason.clear();
    return 0;
}

// Locks the lock file within `wait`: its descriptor, or -1 with why and the errno in `error` (0 when
// what is there is no regular file, or kept being replaced).
int LockTheLockFile(const std::string& lockPath, Wait& wait, std::string& reason, int& error) {
    for (;;) {
        const int fd = OpenRegularLockFile(lockPath, reason, error);
        if (fd < 0) {
            if (TryAgain(wait, error)) continue;
            return -1;
        }
        EndPassingFailure(wait);
        error = WaitForFlock(fd, LockCall_FlockFile, wait, lockPath, "lock file " + QuotedForSentence(lockPath), reason);
        if (error != 0) {
            ::close(fd);
            return -1;
        }
        // The file opened before the wait may have been deleted or replaced meanwhile (by hand, by a
        // tool that clears stray lock files). Its lock then guards nothing against an earlier build's
        // window, which opens the file the path names now and locks that one. So the lock counts only
        // on the file the path still names; else it goes, and the file there now is opened and locked
        // in its place, within the same wait.
        if (PathNamesOpenFile(lockPath, fd)) return fd;
        ::close(fd);
        if (Now() >= wait.deadline) {
            reason = "The lock file " + QuotedForSentence(lockPath) +
                     " was removed or replaced while it was being locked, so it was not used.";
            return -1;
        }
    }
}

// True when `folder` names the very folder open on `fd`, followed as its open followed it.
bool PathNamesOpenFolder(const std::string& folder, int fd) {
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::stat(folder.c_str(), &named) != 0) return false;
    return S_ISDIR(named.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

std::string LockPathFor(const std::string& path) { return path + ".lock"; }

bool LockFileFor(const std::string& path, double waitSeconds, FileLock& lock, std::string& reason,
                 std::atomic<bool>* waiting) {
    UnlockFile(lock);
    lock.keptByAnother = false;
    reason.clear();
    const std::string lockPath = LockPathFor(path);
    Wait wait{Now() + waitSeconds, waiting};
    // The folder first, then the lock file: windows of this build wait for each other on the folder,
    // and one holding it waits on the lock file only for a window of an earlier build.
    int folder = -1;
    int error = LockFolder(lockPath, wait, folder, reason);
    if (error == 0) {
        lock.descriptor = LockTheLockFile(lockPath, wait, reason, error);
        if (lock.descriptor >= 0) {
            lock.folder = folder;
            reason.clear();  // what passed on the way is no failure
        } else if (folder >= 0) {
            ::close(folder);
        }
    }
    lock.keptByAnother = lock.descriptor < 0 && error == EWOULDBLOCK;
    if (waiting) waiting->store(false);
    return lock.descriptor >= 0;
}

void UnlockFile(FileLock& lock) {
    // Closing lets each flock go.
    if (lock.descriptor >= 0) ::close(lock.descriptor);
    if (lock.folder >= 0) ::close(lock.folder);
    lock.descriptor = -1;
    lock.folder = -1;
}

bool LockStillHolds(const FileLock& lock, const std::string& path, std::string& reason) {
    const std::string lockPath = LockPathFor(path);
    if (lock.folder >= 0) {
        // The folder's lock is the one that holds: the lock file beside it may come and go meanwhile.
        const std::string folder = FolderOfLockFile(lockPath);
        if (PathNamesOpenFolder(folder, lock.folder)) return true;
        reason = "The folder " + QuotedForSentence(folder) +
                 " was moved away or replaced while it was locked, so nothing was written into what is there now.";
        return false;
    }
    if (lock.descriptor >= 0 && PathNamesOpenFile(lockPath, lock.descriptor)) return true;
    reason = "The lock file " + QuotedForSentence(lockPath) + " was removed or replaced while it was held, so nothing was written.";
    return false;
}

bool LockedFolderHoldsFile(const FileLock& lock, const std::string& path) {
    if (lock.folder < 0) return false;
    struct stat info {};
    const std::string name = std::filesystem::path(path).filename().string();
    return ::fstatat(lock.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

void SetLockCallObserver(LockCallObserver observer) { g_lockCallObserver.store(observer); }

void SetLockClock(LockClock clock) {
    g_lockClockNow.store(clock.now);
    g_lockClockSleep.store(clock.sleep);
}

}  // namespace tavrin::platform
