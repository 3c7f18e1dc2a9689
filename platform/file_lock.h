// An advisory lock beside a file that several windows of the same user rewrite whole (the runs of a
// mission, the settings file): each takes the lock, reads the file again, merges in what the others
// wrote and writes it, so no window's write undoes another's.
//
// The lock is flock on the folder that holds the file, taken together with flock on "<file>.lock"
// beside it. The folder's lock is the one that holds: another program may delete or replace a lock
// file while a window holds it (a tool that clears stray lock files), and a window that came meanwhile
// would lock the new file and write beside the holder; the folder cannot be swapped that way while the
// file is written into it. The lock file is taken too because earlier builds lock only it: a window of
// this build never writes beside one of theirs. It is made owner-only (0600) when missing and left in
// place afterwards. A lock file deleted or replaced while a window waits for it is let go once had and
// the file the path names now is locked in its place, so a waiter never holds a file that newcomers
// of earlier builds no longer lock. The kernel lets both go when their holder closes the descriptors or
// dies, so a crashed window never blocks the rest. On a file system that takes no lock on a folder (or
// a folder that may not be read) the lock file alone holds, as in earlier builds. The files of one
// folder share its lock: a window holds the lock of one of them at a time. A folder may still be moved
// away while it is locked (a cleaning tool), and a window may then lock the one made in its place: a
// writer confirms with LockStillHolds, just before its write lands, that it writes where it locked.
#pragma once
#include <atomic>
#include <string>

namespace tavrin::platform {

// How long a writer waits for another window's lock before it goes on without one. A holder keeps
// it for one read and one write: milliseconds, or a few seconds when the disk is slow to flush under
// load. Going on earlier could lose that window's write; a holder that keeps it longer has hung, and
// this window must not hang with it.
constexpr double kFileLockWaitSeconds = 10.0;

// How long failures that may pass (the system short of lock records, memory or descriptors for a
// moment) are tried again before the lock fails with one, however long the wait: in all, over every
// call one lock makes (its folder's open and flock, its lock file's open, fstat and flock). One that
// lasts (a network file system whose lock service is down answers ENOLCK to every try) would otherwise
// hold the caller for the whole wait, the window's own thread included.
constexpr double kPassingLockFailureSeconds = 0.2;

struct FileLock {
    int descriptor = -1;  // the open lock file while held; -1 when not held
    int folder = -1;      // the open folder while held, when its file system locks folders; else -1
    bool keptByAnother = false;  // not held because another holder kept it for the whole wait
};

// The lock file's path for `path`: the same path with ".lock" added.
std::string LockPathFor(const std::string& path);

// Takes the exclusive lock of `path` (its folder and LockPathFor(path)), waiting up to `waitSeconds`.
// False with a sentence in `reason` when the lock file cannot be made, opened or examined (a read-only
// folder, say), is a link (never followed, dangling or not) or not a regular file (a folder, a FIFO), or
// another holder kept the lock for the whole wait, or the lock file was removed or replaced each time it
// was locked until the wait ended, or the file system refuses the lock; the caller then logs the
// sentence and goes on without it, or (a mission's runs) writes nothing. The sentence names what was
// refused: the folder ("Another window kept the folder <folder> locked.") or the lock file. A passing
// failure (the system short of locks, memory or descriptors for a moment) is tried again within the
// wait, for kPassingLockFailureSeconds at most in all, then said; an interrupted call is made again at
// once a few times in a row, then counts as a passing failure: the call returns within its wait (and
// within kPassingLockFailureSeconds while no other holder keeps the lock) whatever its calls return.
// The folder's lock is given up for the lock file alone only where it cannot be had by its nature: a
// folder that may not be read (EACCES, EPERM at its open), and flock refused on a folder by its file
// system (EINVAL; EOPNOTSUPP, which is ENOTSUP; EBADF from NFS, which makes flock a byte-range lock that
// a folder opened to read cannot take exclusive). Every other failure of the folder's open or flock
// (EIO, EMFILE past the passing time, ...) fails the lock with its sentence. `waiting`, when given, is set while another holder keeps the lock and this call waits for
// it (a window shows that it waits), and cleared before the call returns.
bool LockFileFor(const std::string& path, double waitSeconds, FileLock& lock, std::string& reason,
                 std::atomic<bool>* waiting = nullptr);

// Lets the lock go; nothing when it is not held.
void UnlockFile(FileLock& lock);

// Just before a write under the lock of `path` lands: true when the folder locked is still the folder
// its path names (a folder moved away and another made or moved in its place is not), or, where the
// lock file alone holds, the lock file is still the one locked. False with a sentence otherwise: the
// write would land beside a window that holds the lock of what is there now.
bool LockStillHolds(const FileLock& lock, const std::string& path, std::string& reason);

// Under the lock of `path`: true when the folder locked holds `path`'s file (its last component, not
// followed), wherever that folder is now. A read of `path` that found no file may have been made while
// the folder was moved away for a moment: this tells that moment from a file that is not there. False
// where the lock file alone holds.
bool LockedFolderHoldsFile(const FileLock& lock, const std::string& path);

// Tests only: called just before each call that takes a lock, with the call and the lock file's path;
// a value other than 0 is taken as that call's error (errno) and the call is not made, so a test meets
// a passing ENOLCK or an interrupted open on the lock's real road. Null: nothing is called. Set it from
// one thread while no lock is taken.
enum LockCall {
    LockCall_OpenFile = 0,    // opening (or making) the lock file
    LockCall_StatFile = 1,    // fstat of the opened lock file
    LockCall_FlockFile = 2,   // each try of flock on the lock file
    LockCall_FlockFolder = 3, // each try of flock on its folder
    LockCall_OpenFolder = 4,  // opening the folder for its lock
};
using LockCallObserver = int (*)(LockCall call, const std::string& lockPath);
void SetLockCallObserver(LockCallObserver observer);

// Tests only: the clock the lock's waits are measured and spent by, in seconds (`now`, and `sleep` for
// each short step between tries), so a test reads how long a lock waited on a clock of its own. Null:
// the steady clock and a real sleep. Set it from one thread while no lock is taken.
struct LockClock {
    double (*now)() = nullptr;
    void (*sleep)(double seconds) = nullptr;
};
void SetLockClock(LockClock clock);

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
