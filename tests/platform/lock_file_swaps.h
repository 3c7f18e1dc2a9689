// Test helper: what a person or a tool may do to a lock file ("<file>.lock") while windows wait for
// it, and a window that does it while it holds the lock, so that the windows waiting for the old file
// meet newcomers that lock the new one.
//
//   while (writersRun) SwapLockFileUnderItsLock(runsFile, swapped++);
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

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

}  // namespace tavrin::platform::testing
