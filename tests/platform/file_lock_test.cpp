// The lock beside a shared file: one holder at a time, a bounded wait, a lock that goes with its
// holder, and a sentence when the lock file cannot be made.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/file_error_reason.h"
#include "tests/platform/another_user.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/small_disk.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::ScratchFolder;
using tavrin::platform::testing::SmallDisk;
using tavrin::platform::testing::kHangSeconds;
using tavrin::platform::testing::WaitUntil;

namespace {

// A failure put in place of the lock's calls: `error` for the calls of kind `call` whose number (from
// 0) falls in the first `failing` of each `period` (every call when `period` is 0 and `failing` 1).
struct InjectedLockFailure {
    LockCall call;
    int error;
    int failing, period;
};
InjectedLockFailure g_failure{};
std::atomic<int> g_calls{0};

int FailSomeLockCalls(LockCall call, const std::string&) {
    if (call != g_failure.call) return 0;
    const int number = g_calls.fetch_add(1);
    const int place = g_failure.period > 0 ? number % g_failure.period : number;
    return place < g_failure.failing ? g_failure.error : 0;
}

// The lock's clock, for the test: each step between tries moves it on by the step's length and sleeps
// for none, so how long a lock waited is read on it whatever the machine's load.
std::atomic<double> g_clockSeconds{0.0};
double TestClockNow() { return g_clockSeconds.load(); }
void TestClockSleep(double seconds) { g_clockSeconds = g_clockSeconds.load() + seconds; }

struct LockCallsFailing {
    explicit LockCallsFailing(InjectedLockFailure failure) {
        g_failure = failure;
        g_calls = 0;
        g_clockSeconds = 0.0;
        SetLockCallObserver(FailSomeLockCalls);
        SetLockClock({TestClockNow, TestClockSleep});
    }
    ~LockCallsFailing() {
        SetLockCallObserver(nullptr);
        SetLockClock({});
    }
};

TEST(FileLock, OneHolderAtATimeAndTheWaitIsBounded) {
    ScratchFolder folder("tavrin-file-lock");
    const std::string target = (folder.Path() / "runs.json").string();
    EXPECT_EQ(LockPathFor(target), target + ".lock");

    FileLock first;
    std::string reason;
    ASSERT_TRUE(LockFileFor(target, 0.0, first, reason)) << reason;
    EXPECT_TRUE(fs::is_regular_file(target + ".lock"));
    EXPECT_FALSE(fs::exists(target)) << "the lock never makes the file it guards";

    // flock belongs to the open file, so a second open in this process stands for another window. How
    // long it waited is read on the lock's clock (the test's), whatever the machine's load.
    FileLock second;
    double waited = 0;
    {
        const LockCallsFailing clock({LockCall_OpenFile, 0, 0, 0});
        EXPECT_FALSE(LockFileFor(target, 0.2, second, reason));
        waited = g_clockSeconds.load();
    }
    EXPECT_GE(waited, 0.2);
    EXPECT_LE(waited, 0.2 + 0.002) << "waited on past its wait";
    // Another window of this build holds the folder's lock: the refusal names it, not a lock file.
    EXPECT_EQ(reason, "Another window kept the folder \"" + folder.Path().string() + "\" locked.");
    EXPECT_EQ(second.descriptor, -1);

    UnlockFile(first);
    EXPECT_EQ(first.descriptor, -1);
    ASSERT_TRUE(LockFileFor(target, 0.0, second, reason)) << "a released lock is free again: " << reason;
    {
        ScopedFileLock scoped(target, 0.05);
        EXPECT_FALSE(scoped.held);
    }
    UnlockFile(second);
    UnlockFile(second);  // twice is harmless
    ScopedFileLock scoped(target, 0.0);
    EXPECT_TRUE(scoped.held) << scoped.reason;
    EXPECT_TRUE(fs::exists(target + ".lock")) << "left in place for the next writer";
}

// A waiter says it waits while another holder keeps the lock (a window shows it), and no longer once
// it holds the lock or gave up; one that finds the lock free never says so.
TEST(FileLock, AWaiterSaysItWaitsWhileAnotherHolderKeepsTheLock) {
    ScratchFolder folder("tavrin-file-lock-waiting");
    const std::string target = (folder.Path() / "runs.json").string();
    std::atomic<bool> waiting{false};
    {
        ScopedFileLock free(target, 0.0, &waiting);
        EXPECT_TRUE(free.held) << free.reason;
        EXPECT_FALSE(waiting.load());
    }
    FileLock holder;
    std::string reason;
    ASSERT_TRUE(LockFileFor(target, 0.0, holder, reason)) << reason;
    bool held = false;
    std::string waiterReason;
    std::thread waiter([&] {
        // However long a loaded machine keeps the test from letting go, the waiter waits for it.
        ScopedFileLock lock(target, kHangSeconds, &waiting);
        held = lock.held;
        waiterReason = lock.reason;
    });
    // The waiter found the lock held. A waiter that never says so fails here in seconds; the holder
    // lets go all the same, so the waiter ends and the test goes on.
    EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }, kHangSeconds)) << "the waiter never said it waits";
    UnlockFile(holder);
    waiter.join();
    EXPECT_TRUE(held) << waiterReason;
    EXPECT_FALSE(waiting.load()) << "it holds the lock now";

    ASSERT_TRUE(LockFileFor(target, 0.0, holder, reason)) << reason;
    FileLock second;
    EXPECT_FALSE(LockFileFor(target, 0.05, second, reason, &waiting));
    EXPECT_FALSE(waiting.load()) << "it gave up";
    UnlockFile(holder);
}

TEST(FileLock, ALockFileThatCannotBeMadeOrIsNoRegularFileSaysWhy) {
    ScratchFolder folder("tavrin-file-lock-odd");
    struct Case {
        const char* name;
        std::string target;
        std::string reason;  // empty: the lock is taken
    };
    // Links are never followed: a dangling one would have the open make its target in another folder,
    // one to an existing file would lock (and with O_CREAT could make) a file that is not ours.
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path dangling = folder.Path() / "dangling.json";
    fs::create_symlink(elsewhere / "made-through-link", dangling.string() + ".lock");
    const fs::path linked = folder.Path() / "linked.json";
    std::ofstream(elsewhere / "existing") << "keep";
    fs::create_symlink(elsewhere / "existing", linked.string() + ".lock");
    const fs::path taken = folder.Path() / "folder-named.json";
    fs::create_directory(taken.string() + ".lock");
    const fs::path pipe = folder.Path() / "pipe.json";
    ASSERT_EQ(::mkfifo((pipe.string() + ".lock").c_str(), 0600), 0);
    const fs::path readOnly = folder.Path() / "read-only.json";
    std::ofstream(readOnly.string() + ".lock") << "";
    fs::permissions(readOnly.string() + ".lock", fs::perms::owner_read);
    const Case cases[] = {
        {"lock file behind a dangling link", dangling.string(),
         "The lock file \"" + dangling.string() + ".lock\" is a link, so it was not used."},
        {"lock file a link to an existing file", linked.string(),
         "The lock file \"" + linked.string() + ".lock\" is a link, so it was not used."},
        {"a folder where the lock file goes", taken.string(),
         "The lock file \"" + taken.string() + ".lock\" is not a regular file, so it was not used."},
        {"a FIFO where the lock file goes", pipe.string(),
         "The lock file \"" + pipe.string() + ".lock\" is not a regular file, so it was not used."},
        {"a read-only lock file", readOnly.string(), ""},
        {"a missing folder", (folder.Path() / "none" / "runs.json").string(),
         "The lock file \"" + (folder.Path() / "none" / "runs.json.lock").string() +
             "\" could not be made. The folder does not exist."},
    };
    for (const Case& c : cases) {
        FileLock lock;
        std::string reason;
        EXPECT_EQ(LockFileFor(c.target, 0.0, lock, reason), c.reason.empty()) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        UnlockFile(lock);
    }
    // Nothing was made through a link, and the linked file is as it was.
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "made-through-link")));
    std::ifstream existing(elsewhere / "existing");
    std::string kept;
    existing >> kept;
    EXPECT_EQ(kept, "keep");
}

// What LockFileFor says when run as another user than the lock file's owner: a child that drops to
// "nobody" (65534) when this runs as root, since root opens any file whatever its mode. Without root
// the lock file of mode 0000 refuses its own owner the same way.
std::string LockReasonOfAnotherUser(const std::string& target) {
    return tavrin::platform::testing::SaidByAnotherUser([&] {
        FileLock lock;
        std::string reason;
        const bool held = LockFileFor(target, 0.0, lock, reason);
        return (held ? "held: " : "") + reason;
    });
}

TEST(FileLock, ALockFileThatMayNotBeOpenedIsNamedWithWhyNotItsFolder) {
    ScratchFolder folder("tavrin-file-lock-others");
    const std::string target = (folder.Path() / "tavrin_workspace.ini").string();
    const std::string lockPath = target + ".lock";
    ASSERT_EQ(::close(::open(lockPath.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(::chmod(lockPath.c_str(), 0), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);  // the other user may look in, not write
    const std::string owner = std::to_string(::geteuid());
    EXPECT_EQ(LockReasonOfAnotherUser(target),
              "The lock file \"" + lockPath + "\" could not be opened: permission denied (it belongs to user " + owner +
                  " and has mode 0000).");
    // With no lock file there, a folder the user may not write to is what stops it.
    ASSERT_EQ(::unlink(lockPath.c_str()), 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(LockReasonOfAnotherUser(target),
                  "The lock file \"" + lockPath + "\" could not be made. The folder cannot be written to.");
    }
}

TEST(FileLock, ANewLockFileIsTheOwnersAlone) {
    ScratchFolder folder("tavrin-file-lock-mode");
    const std::string target = (folder.Path() / "runs.json").string();
    const mode_t previous = ::umask(0);  // the mode asked for is the mode made, whatever the umask
    {
        ScopedFileLock lock(target, 0.0);
        ::umask(previous);
        ASSERT_TRUE(lock.held) << lock.reason;
    }
    struct stat info {};
    ASSERT_EQ(::lstat((target + ".lock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FileLock, AReadOnlyDiskLocksAnExistingLockFileAndRefusesANewOne) {
    ScratchFolder folder("tavrin-file-lock-ro");
    SmallDisk disk(folder.Path() / "disk");
    ASSERT_TRUE(disk.mounted) << disk.why;
    const std::string existing = (disk.path / "a.json").string();
    {
        ScopedFileLock made(existing, 0.0);
        ASSERT_TRUE(made.held) << made.reason;
    }
    ASSERT_TRUE(disk.MakeReadOnly());
    {
        // The folder's lock is taken on a read-only disk too.
        ScopedFileLock again(existing, 0.0);
        EXPECT_TRUE(again.held) << again.reason;
        EXPECT_GE(again.lock.folder, 0);
    }
    const std::string fresh = (disk.path / "b.json").string();
    ScopedFileLock refused(fresh, 0.0);
    EXPECT_FALSE(refused.held);
    EXPECT_EQ(refused.reason, "The lock file \"" + fresh + ".lock\" could not be made. The disk is read-only.");
}

// A passing failure (the system short of lock records) or an interrupted call is tried again within
// the wait, and the lock is taken; one that does not pass within kPassingLockFailureSeconds, however
// long the wait (a network file system whose lock service is down answers ENOLCK for good), or a
// failure that cannot pass, fails the lock with its sentence: never said as another window's lock or a
// file that is no regular one, and an error of the folder never skipped for the lock file alone. The
// lock's time is read on its own clock (the test's), which its steps move on.
TEST(FileLock, PassingFailuresAreTriedAgainAndEachFailureIsSaidAsWhatItIs) {
    ScratchFolder folder("tavrin-file-lock-failing");
    const std::string target = (folder.Path() / "runs.json").string();
    const std::string lockFile = "The lock file \"" + target + ".lock\"";
    const std::string theFolder = "The folder \"" + folder.Path().string() + "\"";
    struct Case {
        const char* name;
        InjectedLockFailure failure;
        double wait;
        std::string reason;  // empty: the lock is taken
    };
    const int always = 1 << 30;
    const Case cases[] = {
        {"flock of the lock file fails with ENOLCK 3 times in 10", {LockCall_FlockFile, ENOLCK, 3, 10}, 5.0, ""},
        {"flock of the folder fails with ENOLCK 3 times in 10", {LockCall_FlockFolder, ENOLCK, 3, 10}, 5.0, ""},
        {"flock of the lock file fails with ENOLCK 20 times", {LockCall_FlockFile, ENOLCK, 20, 0}, 5.0, ""},
        {"flock of the lock file interrupted 5 times", {LockCall_FlockFile, EINTR, 5, 0}, 0.0, ""},
        {"open of the lock file interrupted 5 times", {LockCall_OpenFile, EINTR, 5, 0}, 0.0, ""},
        {"open of the folder interrupted 5 times", {LockCall_OpenFolder, EINTR, 5, 0}, 0.0, ""},
        // Past the tries made again at once, an interrupted call is a passing failure, tried within its wait.
        {"flock of the lock file interrupted 20 times in a row", {LockCall_FlockFile, EINTR, 20, 0}, 5.0, ""},
        {"open of the folder interrupted 20 times in a row", {LockCall_OpenFolder, EINTR, 20, 0}, 5.0, ""},
        {"open of the lock file short of descriptors 5 times", {LockCall_OpenFile, EMFILE, 5, 0}, 5.0, ""},
        {"open of the folder short of descriptors 5 times", {LockCall_OpenFolder, EMFILE, 5, 0}, 5.0, ""},
        {"flock of the lock file fails with ENOLCK for the whole wait", {LockCall_FlockFile, ENOLCK, always, 0}, 0.1,
         lockFile + " could not be locked. " + FileErrorReason(ENOLCK)},
        {"flock of the lock file fails with ENOLCK for good", {LockCall_FlockFile, ENOLCK, always, 0},
         kFileLockWaitSeconds, lockFile + " could not be locked. " + FileErrorReason(ENOLCK)},
        {"flock of the folder fails with ENOLCK for good", {LockCall_FlockFolder, ENOLCK, always, 0},
         kFileLockWaitSeconds, theFolder + " could not be locked. " + FileErrorReason(ENOLCK)},
        {"open of the lock file short of descriptors for good", {LockCall_OpenFile, EMFILE, always, 0},
         kFileLockWaitSeconds, lockFile + " could not be made. " + FileErrorReason(EMFILE)},
        {"open of the folder short of descriptors for good", {LockCall_OpenFolder, EMFILE, always, 0},
         kFileLockWaitSeconds, theFolder + " could not be opened to lock it. " + FileErrorReason(EMFILE)},
        {"open of the folder short of memory for good", {LockCall_OpenFolder, ENOMEM, always, 0},
         kFileLockWaitSeconds, theFolder + " could not be opened to lock it. " + FileErrorReason(ENOMEM)},
        {"open of the folder fails with EIO", {LockCall_OpenFolder, EIO, always, 0}, kFileLockWaitSeconds,
         theFolder + " could not be opened to lock it. The disk reported an error."},
        {"flock of the folder fails with EIO", {LockCall_FlockFolder, EIO, always, 0}, kFileLockWaitSeconds,
         theFolder + " could not be locked. The disk reported an error."},
        {"flock of the lock file refused (EINVAL)", {LockCall_FlockFile, EINVAL, always, 0}, 5.0,
         lockFile + " could not be locked. " + FileErrorReason(EINVAL)},
        {"fstat of the lock file fails with EIO", {LockCall_StatFile, EIO, always, 0}, 0.0,
         lockFile + " could not be examined. The disk reported an error."},
        {"fstat of the lock file fails with EACCES", {LockCall_StatFile, EACCES, always, 0}, 0.0,
         lockFile + " could not be examined: permission denied."},
    };
    for (const Case& c : cases) {
        FileLock lock;
        std::string reason;
        bool held = false;
        double waited = 0;
        {
            const LockCallsFailing failing(c.failure);
            held = LockFileFor(target, c.wait, lock, reason);
            waited = g_clockSeconds.load();
        }
        EXPECT_EQ(held, c.reason.empty()) << c.name << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(lock.keptByAnother) << c.name;
        // Taken only after the failing calls, each tried again; refused at the first that does not pass,
        // or once a passing one lasted its short while, never the whole wait.
        if (held) EXPECT_GT(g_calls.load(), c.failure.failing) << c.name;
        else EXPECT_GE(g_calls.load(), 1) << c.name << ": the failure never met";
        EXPECT_LE(waited, std::min(c.wait, kPassingLockFailureSeconds) + 0.01) << c.name;
        if (!held && c.wait >= kPassingLockFailureSeconds && c.failure.error == ENOLCK) {
            EXPECT_GE(waited, kPassingLockFailureSeconds) << c.name << ": given up before its short while";
        }
        std::printf("[ %s ] %s after %.3f s of the lock's clock\n", c.name, held ? "held" : "refused", waited);
        UnlockFile(lock);
    }
}

// Passing failures met at several calls of one lock (0.19 s of them at a call: ENOLCK, EMFILE,
// ENFILE or ENOMEM until 0.19 s after the first, on the lock's clock) share one short while: a lock
// whose calls each pass within it gives up at kPassingLockFailureSeconds in all, with the sentence of
// the call it ran out at, and one whose failures pass within it in all is taken.
int g_stagesFailing = 0;                 // bits of 1 << LockCall: the calls that fail for a while
double g_stageSeconds = 0;               // how long each fails, from its first failure
double g_stageFirstFailure[5] = {};      // per call, when it first failed; -1: not yet
int FailEachStageForAWhile(LockCall call, const std::string&) {
    static constexpr int kErrors[5] = {ENFILE, ENOMEM, ENOLCK, ENOLCK, EMFILE};  // by LockCall
    if ((g_stagesFailing & (1 << call)) == 0) return 0;
    g_calls += 1;
    double& first = g_stageFirstFailure[call];
    if (first < 0) first = g_clockSeconds.load();
    return g_clockSeconds.load() - first < g_stageSeconds ? kErrors[call] : 0;
}

TEST(FileLock, PassingFailuresAtEveryCallOfOneLockShareOneShortWhile) {
    ScratchFolder folder("tavrin-file-lock-stages");
    const std::string target = (folder.Path() / "runs.json").string();
    const std::string lockFile = "The lock file \"" + target + ".lock\"";
    const std::string theFolder = "The folder \"" + folder.Path().string() + "\"";
    const int every = (1 << LockCall_OpenFolder) | (1 << LockCall_FlockFolder) | (1 << LockCall_OpenFile) |
                      (1 << LockCall_StatFile) | (1 << LockCall_FlockFile);
    const int lockFileOnly = (1 << LockCall_OpenFile) | (1 << LockCall_FlockFile);
    struct Case {
        const char* name;
        int stages;
        double seconds;      // at each
        std::string reason;  // empty: the lock is taken
        double waited;       // on the lock's clock, within 0.01 s
    };
    const Case cases[] = {
        {"0.03 s at each of the five calls", every, 0.03, "", 0.15},
        {"0.19 s at each of the five calls", every, 0.19, theFolder + " could not be locked. " + FileErrorReason(ENOLCK),
         kPassingLockFailureSeconds},
        {"0.19 s at the lock file's open and flock", lockFileOnly, 0.19,
         lockFile + " could not be locked. " + FileErrorReason(ENOLCK), kPassingLockFailureSeconds},
    };
    for (const Case& c : cases) {
        FileLock lock;
        std::string reason;
        bool held = false;
        double waited = 0;
        {
            const LockCallsFailing clock({LockCall_OpenFile, 0, 0, 0});
            g_stagesFailing = c.stages;
            g_stageSeconds = c.seconds;
            for (double& first : g_stageFirstFailure) first = -1;
            SetLockCallObserver(FailEachStageForAWhile);
            held = LockFileFor(target, kFileLockWaitSeconds, lock, reason);
            waited = g_clockSeconds.load();
        }
        std::printf("[ %s ] %s after %.3f s of the lock's clock\n", c.name, held ? "held" : "refused", waited);
        EXPECT_EQ(held, c.reason.empty()) << c.name << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_NEAR(waited, c.waited, 0.01) << c.name;
        UnlockFile(lock);
    }
}

// A call interrupted for good (EINTR at every try, at any of the lock's calls) ends the lock within
// its wait, and within the short while of a passing failure however long the wait, after a bounded
// number of tries, with the sentence of that call. (The fault gives in after 100,000 tries, so a lock
// that would spin on for ever ends, held, and the case fails.)
TEST(FileLock, ACallInterruptedForGoodEndsTheLockWithinItsWait) {
    ScratchFolder folder("tavrin-file-lock-interrupted");
    const std::string target = (folder.Path() / "runs.json").string();
    const std::string lockFile = "The lock file \"" + target + ".lock\"";
    const std::string theFolder = "The folder \"" + folder.Path().string() + "\"";
    const std::string interrupted = FileErrorReason(EINTR);
    struct Case {
        const char* name;
        LockCall call;
        std::string reason;
    };
    const Case cases[] = {
        {"the folder's open", LockCall_OpenFolder, theFolder + " could not be opened to lock it. " + interrupted},
        {"the folder's flock", LockCall_FlockFolder, theFolder + " could not be locked. " + interrupted},
        {"the lock file's open", LockCall_OpenFile, lockFile + " could not be made. " + interrupted},
        {"the lock file's fstat", LockCall_StatFile, lockFile + " could not be examined. " + interrupted},
        {"the lock file's flock", LockCall_FlockFile, lockFile + " could not be locked. " + interrupted},
    };
    constexpr int kGivesIn = 100000;
    for (const Case& c : cases) {
        for (const double wait : {0.0, 0.05, kFileLockWaitSeconds}) {
            FileLock lock;
            std::string reason;
            bool held = false;
            double waited = 0;
            int tries = 0;
            {
                const LockCallsFailing failing({c.call, EINTR, kGivesIn, 0});
                held = LockFileFor(target, wait, lock, reason);
                waited = g_clockSeconds.load();
                tries = g_calls.load();
            }
            std::printf("[ %s interrupted for good, a wait of %.2f s ] %s after %d tries, %.3f s of the lock's "
                        "clock\n",
                        c.name, wait, held ? "held" : "refused", tries, waited);
            EXPECT_FALSE(held) << c.name << " after " << tries << " tries";
            EXPECT_EQ(reason, c.reason) << c.name;
            EXPECT_LE(waited, std::min(wait, kPassingLockFailureSeconds) + 0.002) << c.name;
            // A few tries at once, then one a step (1 ms) for the rest of the bound.
            EXPECT_LE(tries, 20 + static_cast<int>(std::min(wait, kPassingLockFailureSeconds) * 1000 * 1.1))
                << c.name << ", a wait of " << wait << " s";
            UnlockFile(lock);
        }
    }
}

// Where the folder's lock cannot be had by its nature (a file system that locks no folder: EINVAL,
// EOPNOTSUPP, and EBADF from NFS; a folder that may not be read) the lock file alone holds, as in
// earlier builds, and a write confirms that lock file is still the one at its path.
TEST(FileLock, AFolderThatTakesNoLockLeavesTheLockFileToHold) {
    ScratchFolder folder("tavrin-file-lock-no-folder-lock");
    const std::string target = (folder.Path() / "runs.json").string();
    const InjectedLockFailure kinds[] = {{LockCall_FlockFolder, EOPNOTSUPP, 1 << 30, 0},
                                         {LockCall_FlockFolder, EINVAL, 1 << 30, 0},
                                         {LockCall_FlockFolder, EBADF, 1 << 30, 0},
                                         {LockCall_OpenFolder, EACCES, 1 << 30, 0},
                                         {LockCall_OpenFolder, EPERM, 1 << 30, 0}};
    for (const InjectedLockFailure& kind : kinds) {
        const LockCallsFailing failing(kind);
        FileLock first, second;
        std::string reason;
        ASSERT_TRUE(LockFileFor(target, 0.0, first, reason)) << kind.error << ": " << reason;
        EXPECT_EQ(first.folder, -1) << kind.error;
        // No folder was locked, so none is said to hold the file: a mission with no runs file yet is
        // no runs file missing from a folder moved away.
        EXPECT_FALSE(LockedFolderHoldsFile(first, target)) << kind.error;
        EXPECT_FALSE(LockFileFor(target, 0.05, second, reason)) << kind.error;
        EXPECT_EQ(reason, "Another window kept the lock file \"" + target + ".lock\" locked.") << kind.error;
        EXPECT_TRUE(second.keptByAnother) << kind.error;
        EXPECT_TRUE(LockStillHolds(first, target, reason)) << kind.error << ": " << reason;
        fs::remove(LockPathFor(target));
        EXPECT_FALSE(LockStillHolds(first, target, reason)) << kind.error;
        EXPECT_EQ(reason, "The lock file \"" + target + ".lock\" was removed or replaced while it was held, so nothing "
                          "was written.") << kind.error;
        UnlockFile(first);
    }
}

// Just before a write lands, the lock confirms that the folder it locked is still the folder at the
// path: a folder moved away and back holds; one moved away, or another made or moved in its place,
// does not, and the sentence names the folder. Another window refused by the folder's lock is told so
// (keptByAnother), and the sentence names the folder, never a lock file that may not be there.
TEST(FileLock, AWriteConfirmsTheFolderLockedIsStillTheFolderAtItsPath) {
    ScratchFolder scratch("tavrin-file-lock-moved");
    const fs::path folder = scratch.Path() / "runs", away = scratch.Path() / "runs-away";
    fs::create_directory(folder);
    const std::string target = (folder / "runs.json").string();
    FileLock lock;
    std::string reason;
    ASSERT_TRUE(LockFileFor(target, 0.0, lock, reason)) << reason;
    ASSERT_GE(lock.folder, 0);
    EXPECT_TRUE(LockStillHolds(lock, target, reason)) << reason;
    fs::remove(LockPathFor(target));
    EXPECT_TRUE(LockStillHolds(lock, target, reason)) << "the folder's lock holds without its lock file: " << reason;
    FileLock other;
    EXPECT_FALSE(LockFileFor(target, 0.05, other, reason));
    EXPECT_TRUE(other.keptByAnother);
    EXPECT_EQ(reason, "Another window kept the folder \"" + folder.string() + "\" locked.");
    EXPECT_FALSE(fs::exists(LockPathFor(target))) << "the refusal named a lock file that is not there";

    const std::string moved = "The folder \"" + folder.string() +
                              "\" was moved away or replaced while it was locked, so nothing was written into what "
                              "is there now.";
    std::ofstream(target) << "{}";
    fs::rename(folder, away);
    EXPECT_FALSE(LockStillHolds(lock, target, reason));
    EXPECT_EQ(reason, moved);
    // A read of the file by its path finds none now; the folder locked still holds it.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(LockedFolderHoldsFile(lock, target));
    EXPECT_FALSE(LockedFolderHoldsFile(lock, (folder / "other.json").string()));
    fs::create_directory(folder);  // another made in its place: a newcomer locks it at once
    ASSERT_TRUE(LockFileFor(target, 0.0, other, reason)) << reason;
    EXPECT_FALSE(LockStillHolds(lock, target, reason)) << "two writers in two folders at one path";
    EXPECT_TRUE(LockStillHolds(other, target, reason)) << reason;
    UnlockFile(other);
    fs::remove_all(folder);
    fs::rename(away, folder);  // and back
    EXPECT_TRUE(LockStillHolds(lock, target, reason)) << reason;
    UnlockFile(lock);
}

}  // namespace

// A path is outside text: a folder named with an escape sequence and C1 controls (U+0085, and U+009B,
// the one-byte start of a terminal command) is said with each control written as its escape, never
// raw, in every sentence the lock gives, so neither the window nor a terminal showing the log takes it
// for a command.
TEST(FileLock, APathWithControlCharactersIsSaidEscaped) {
    ScratchFolder scratch("tavrin-file-lock-controls");
    const fs::path folder = scratch.Path() / "ctl\x1b[31mRED\xC2\x85x\xC2\x9B";
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string target = (folder / "runs.json").string();
    const std::string shown = scratch.Path().string() + "/ctl\\u001b[31mRED\\u0085x\\u009b";
    struct Case { const char* name; InjectedLockFailure failure; std::string reason; };
    const int always = 1 << 30;
    const Case cases[] = {
        {"flock of the folder fails with EIO", {LockCall_FlockFolder, EIO, always, 0},
         "The folder \"" + shown + "\" could not be locked. The disk reported an error."},
        {"open of the folder fails with EIO", {LockCall_OpenFolder, EIO, always, 0},
         "The folder \"" + shown + "\" could not be opened to lock it. The disk reported an error."},
        {"flock of the lock file fails with EIO", {LockCall_FlockFile, EIO, always, 0},
         "The lock file \"" + shown + "/runs.json.lock\" could not be locked. The disk reported an error."},
        {"fstat of the lock file fails with EIO", {LockCall_StatFile, EIO, always, 0},
         "The lock file \"" + shown + "/runs.json.lock\" could not be examined. The disk reported an error."},
    };
    for (const Case& c : cases) {
        FileLock lock;
        std::string reason;
        {
            const LockCallsFailing failing(c.failure);
            EXPECT_FALSE(LockFileFor(target, 0.0, lock, reason)) << c.name;
        }
        EXPECT_EQ(reason, c.reason) << c.name;
        UnlockFile(lock);
    }
    // Held, then its folder moved away: the sentence names the folder as it was.
    FileLock lock;
    std::string reason;
    ASSERT_TRUE(LockFileFor(target, 0.0, lock, reason)) << reason;
    fs::rename(folder, scratch.Path() / "moved");
    EXPECT_FALSE(LockStillHolds(lock, target, reason));
    EXPECT_EQ(reason, "The folder \"" + shown + "\" was moved away or replaced while it was locked, so nothing was "
                      "written into what is there now.");
    UnlockFile(lock);
}
