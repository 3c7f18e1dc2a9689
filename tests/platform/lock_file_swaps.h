// Test helper: what a person or a tool may do to a lock file ("<file>.lock") while windows hold or
// wait for it: a window that does it while it holds the lock, so that the windows waiting for the old
// file meet newcomers that lock the new one; another program that does it every 10 ms taking no lock;
// and a window of an earlier build, which locks the lock file alone.
//
//   while (writersRun) SwapLockFileUnderItsLock(runsFile, swapped++);
//   swapped = SwapLockFileMeanwhile(runsFile, DeleteLockFile, running);
#pragma once
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/file_lock.h"

namespace tavrin::platform::testing {

using LockFileSwap = void (*)(const std::filesystem::path& lockPath);

// The error_code forms: a waiting window may make the lock file anew between two steps of a swap, and
// the swap then does less, never throws.
inline void DeleteLockFile(const std::filesystem::path& lockPath) {
    std::error_code ignored;
    std::filesystem::remove(lockPath, ignored);
}

inline void MakeLockFileAFolderAndBack(const std::filesystem::path& lockPath) {
    std::error_code ignored;
    std::filesystem::remove(lockPath, ignored);
    // A waiting window may have made the lock file anew meanwhile and may hold it now: only the folder
    // made here is taken away again, never that file.
    if (std::filesystem::create_directory(lockPath, ignored)) std::filesystem::remove(lockPath, ignored);
}

// A folder in its place for half a millisecond, as a tool that makes and clears folders may leave.
inline void MakeLockFileAFolderForAMoment(const std::filesystem::path& lockPath) {
    std::error_code ignored;
    std::filesystem::remove(lockPath, ignored);
    if (!std::filesystem::create_directory(lockPath, ignored)) return;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::filesystem::remove(lockPath, ignored);
}

inline void ReplaceLockFile(const std::filesystem::path& lockPath) {
    std::error_code ignored;
    std::filesystem::remove(lockPath, ignored);
    std::ofstream(lockPath) << "";
}

// Another file (made beside it) takes its name in one rename.
inline void RenameAnotherFileOverLockFile(const std::filesystem::path& lockPath) {
    const std::filesystem::path other = lockPath.string() + ".other";
    std::ofstream(other) << "another file";
    std::error_code ignored;
    std::filesystem::rename(other, lockPath, ignored);
}

inline constexpr LockFileSwap kLockFileSwaps[] = {DeleteLockFile, ReplaceLockFile, RenameAnotherFileOverLockFile,
                                                  MakeLockFileAFolderAndBack};

// A window takes the lock of `target`, does swap number `index` to its lock file (of the first `kinds`
// of kLockFileSwaps in turn), holds on two milliseconds (the others queue on the old file meanwhile)
// and lets go; then keeps off a millisecond. False when it could not take the lock. A window that
// comes for the lock while its file is a folder is refused: three kinds leave the folder out, for a
// test whose windows must take the lock every time.
inline bool SwapLockFileUnderItsLock(const std::string& target, int index, int kinds = 4) {
    FileLock lock;
    std::string reason;
    if (!LockFileFor(target, kFileLockWaitSeconds, lock, reason)) return false;
    kLockFileSwaps[index % kinds](LockPathFor(target));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    UnlockFile(lock);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Another program, taking no lock, does `swap` to the lock file of `target` every `every` (10 ms unless
// told) until `running` comes to 0. How many swaps it made.
inline int SwapLockFileMeanwhile(const std::string& target, LockFileSwap swap, const std::atomic<int>& running,
                                 std::chrono::microseconds every = std::chrono::milliseconds(10)) {
    int swapped = 0;
    for (; running.load() > 0; ++swapped) {
        swap(LockPathFor(target));
        std::this_thread::sleep_for(every);
    }
    return swapped;
}

// A window of an earlier build takes the lock of `target` as it did: flock on the lock file alone,
// opened (made when missing, never through a link) at once. Its descriptor (closing it lets the lock
// go), or -1 when the lock could not be had at once.
inline int LockAsAnEarlierBuild(const std::string& target) {
    const int fd = ::open(LockPathFor(target).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace tavrin::platform::testing
