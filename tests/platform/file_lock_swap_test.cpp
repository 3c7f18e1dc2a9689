// A lock file deleted, made a folder, replaced or renamed over while windows hold or wait for its
// lock: the holder keeps the lock (its folder's), a waiter holds the lock file only once the path names
// it, so no two windows ever hold the lock of one path at once. Each holder proves it by a marker file made with O_EXCL (a second
// holder finds it there) and, under load, by a counter it reads and writes back: neither is counted by
// the lock code itself.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/child_process.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/lock_file_swaps.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using namespace tavrin::platform::testing;

namespace {

// Made by a holder on entry and removed on leaving: false when it is there already, so another
// window holds the lock at this moment.
bool EnterHeld(const std::string& marker) {
    const int fd = ::open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void LeaveHeld(const std::string& marker) { ::unlink(marker.c_str()); }

// What is done to the lock file while a window waits for it, besides the swaps of lock_file_swaps.h.
void MakeItAFolder(const fs::path& lockPath) {
    fs::remove(lockPath);
    fs::create_directory(lockPath);
}
void MakeItALink(const fs::path& lockPath) {
    fs::remove(lockPath);
    fs::create_symlink(lockPath.parent_path() / "made-through-link", lockPath);
}
void LeaveItAlone(const fs::path&) {}

// A holder keeps the lock (a window of this build, or one of an earlier build, which locks the lock
// file alone); a second window waits for it; the lock file is done something to; the holder lets go.
// The waiter then holds the lock of the file the path names (or gives up with the sentence for what
// is there), and a third window that comes for the lock while the waiter holds it waits in its turn:
// never two holders at once.
TEST(FileLockSwap, AWaiterLocksTheFileThePathNamesOnceItIsDeletedOrReplaced) {
    struct Case {
        const char* name;
        LockFileSwap act;
        const char* refused;  // after the lock file's path, when nobody may take the lock; else ""
        bool madeAnew;        // the lock code made the lock file there (owner-only)
    };
    const Case cases[] = {
        {"left alone", LeaveItAlone, "", false},
        {"deleted", DeleteLockFile, "", true},
        {"made a folder and back", MakeLockFileAFolderAndBack, "", true},
        {"replaced by a new file", ReplaceLockFile, "", false},
        {"another file renamed over it", RenameAnotherFileOverLockFile, "", false},
        {"made a folder", MakeItAFolder, " is not a regular file, so it was not used.", false},
        {"made a link", MakeItALink, " is a link, so it was not used.", false},
    };
    ScratchFolder folder("tavrin-file-lock-swap");
    for (const Case& c : cases) for (const bool earlierBuild : {false, true}) {
        // A folder of its own for each: the folder's lock covers every file in it.
        const fs::path own = folder.Path() / (std::string(c.name) + (earlierBuild ? " earlier" : " this"));
        fs::create_directory(own);
        const std::string target = (own / "locked.json").string();
        const fs::path lockPath = LockPathFor(target);
        const std::string marker = target + ".held";
        FileLock holder;
        std::string reason;
        if (earlierBuild) holder.descriptor = LockAsAnEarlierBuild(target);
        else ASSERT_TRUE(LockFileFor(target, 0.0, holder, reason)) << c.name << ": " << reason;
        ASSERT_GE(holder.descriptor, 0) << c.name;

        std::atomic<bool> waiting{false}, held{false}, ended{false}, letGo{false};
        std::atomic<int> together{0};  // a holder found another one inside
        std::string waiterReason;
        // The waiter waits for the holder, and then holds the lock until the test says, however long a
        // loaded machine keeps the test from either.
        std::thread waiter([&] {
            ScopedFileLock lock(target, kHangSeconds, &waiting);
            if (lock.held) {
                if (!EnterHeld(marker)) together += 1;
                held = true;
                WaitUntil([&] { return letGo.load(); }, kHangSeconds);
                LeaveHeld(marker);
            }
            waiterReason = lock.reason;
            ended = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return waiting.load(); }, kHangSeconds)) << c.name << ": the waiter never waited";
        c.act(lockPath);
        UnlockFile(holder);
        EXPECT_TRUE(WaitUntil([&] { return held.load() || ended.load(); }, kHangSeconds)) << c.name;

        // A third window comes for the lock while the waiter holds it (or after it gave up).
        FileLock third;
        const bool thirdHeld = LockFileFor(target, 0.1, third, reason);
        if (thirdHeld) {
            if (EnterHeld(marker)) LeaveHeld(marker);
            else together += 1;
        }
        UnlockFile(third);
        // The waiter holds the folder's lock, whoever held the lock before it: the refusal names the folder.
        const std::string said = c.refused[0] ? "The lock file \"" + lockPath.string() + "\"" + c.refused
                                              : "Another window kept the folder \"" + own.string() + "\" locked.";
        EXPECT_FALSE(thirdHeld) << c.name << ": taken while the waiter holds it";
        EXPECT_EQ(reason, said) << c.name;
        letGo = true;
        waiter.join();
        EXPECT_EQ(together.load(), 0) << c.name << ": two windows held the lock at once";
        EXPECT_EQ(held.load(), c.refused[0] == 0) << c.name << ": " << waiterReason;
        EXPECT_EQ(waiterReason, c.refused[0] ? said : "") << c.name;

        // Once the waiter let go, the next window takes the lock at once, or is refused as it was.
        ScopedFileLock after(target, 0.0);
        EXPECT_EQ(after.held, c.refused[0] == 0) << c.name << ": " << after.reason;
        if (c.madeAnew) {
            struct stat info {};
            ASSERT_EQ(::lstat(lockPath.c_str(), &info), 0) << c.name;
            EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
        EXPECT_FALSE(fs::exists(fs::symlink_status(entry.path() / "made-through-link"))) << "made through a link";
}

// A holder keeps the lock whatever another program does to its lock file meanwhile: a window that
// comes then waits for the holder (and is refused when the wait ends), and takes the lock once the
// holder lets go, or is refused for what is at the path then.
TEST(FileLockSwap, AHolderKeepsTheLockWhateverIsDoneToItsLockFile) {
    struct Case {
        const char* name;
        LockFileSwap act;
        const char* refused;  // after the lock file's path, once the holder let go; else ""
    };
    const Case cases[] = {
        {"deleted", DeleteLockFile, ""},
        {"made a folder for a moment", MakeLockFileAFolderForAMoment, ""},
        {"replaced by a new file", ReplaceLockFile, ""},
        {"another file renamed over it", RenameAnotherFileOverLockFile, ""},
        {"made a folder", MakeItAFolder, " is not a regular file, so it was not used."},
        {"made a link", MakeItALink, " is a link, so it was not used."},
    };
    ScratchFolder folder("tavrin-file-lock-held");
    for (const Case& c : cases) {
        const fs::path own = folder.Path() / c.name;
        fs::create_directory(own);
        const std::string target = (own / "locked.json").string();
        const std::string lockPath = LockPathFor(target);
        FileLock holder;
        std::string reason;
        ASSERT_TRUE(LockFileFor(target, 0.0, holder, reason)) << c.name << ": " << reason;
        c.act(lockPath);
        FileLock newcomer;
        EXPECT_FALSE(LockFileFor(target, 0.1, newcomer, reason)) << c.name << ": taken beside its holder";
        EXPECT_EQ(reason, "Another window kept the folder \"" + own.string() + "\" locked.") << c.name;
        UnlockFile(newcomer);
        UnlockFile(holder);
        ScopedFileLock after(target, 0.0);
        EXPECT_EQ(after.held, c.refused[0] == 0) << c.name << ": " << after.reason;
        EXPECT_EQ(after.reason, c.refused[0] ? "The lock file \"" + lockPath + "\"" + c.refused : "") << c.name;
    }
}

// The stress road: holders in several processes count under the lock (a read, a pause, a write back of
// a counter file) while another window, holding the lock in its turn, keeps doing something to the
// lock file and letting go: waiters left on the old file then meet newcomers on the new one. Run alone
// it counts in a folder of its own; started by the test below it shares the folder named in the
// environment.
constexpr int kCounterCycles = 250;
constexpr int kCounterProcesses = 3;
constexpr const char* kSharedCounterFolder = "TAVRIN_TEST_SHARED_LOCK_FOLDER";

int ReadCounter(int fd) {
    char text[32] = "";
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::atoi(text) : 0;
}

void WriteCounter(int fd, int value) {
    const std::string text = std::to_string(value);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
}

TEST(FileLockCounter, CountsUnderTheLock) {
    ScratchFolder own("tavrin-file-lock-counter");
    const char* shared = std::getenv(kSharedCounterFolder);
    const fs::path folder = shared != nullptr ? fs::path(shared) : own.Path();
    const std::string target = (folder / "counted.json").string(), marker = target + ".held";
    const int counter = ::open((folder / "counter").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(counter, 0);
    int together = 0, counted = 0;
    // Only a hang ends the cycles early: they take a second or two, longer on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangSeconds);
    while (counted < kCounterCycles && std::chrono::steady_clock::now() < deadline) {
        {
            ScopedFileLock lock(target, kFileLockWaitSeconds);
            if (!lock.held) continue;  // the lock file was a folder for a moment: try again
            if (!EnterHeld(marker)) together += 1;
            const int value = ReadCounter(counter);
            // A holder keeps the lock a moment, as a window's read and write do: a second holder now
            // would read the same value, and the others queue meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            WriteCounter(counter, value + 1);
            LeaveHeld(marker);
            counted += 1;
        }
        // Then works a moment without it, as a window does between two writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(counter);
    EXPECT_EQ(counted, kCounterCycles) << "the cycles did not end within " << kHangSeconds << " s";
    EXPECT_EQ(together, 0) << "another window held the lock at the same time";
}

// Starts the counting processes on `folder`, runs `meanwhile` on this thread until they all ended (it
// is told how many still run), and gives the counter's value at the end; each process's failure is
// a test failure here.
int CountInProcesses(const fs::path& folder, const std::function<void(const std::atomic<int>& running)>& meanwhile) {
    ScopedEnvironment environment;
    environment.Set(kSharedCounterFolder, folder.string());
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* args[] = {self.c_str(), "--gtest_filter=FileLockCounter.CountsUnderTheLock", nullptr};
    bool finished[kCounterProcesses] = {};
    std::string said[kCounterProcesses];
    std::atomic<int> running{kCounterProcesses};
    std::vector<std::thread> counters;
    for (int i = 0; i < kCounterProcesses; ++i) {
        counters.emplace_back([&, i] {
            ChildProcessOptions options{};
            options.timeoutSeconds = static_cast<int32_t>(2 * kHangSeconds);  // past the counting's own bound
            options.captureOutput = true;
            options.captureErrors = true;
            ChildProcessResult result{};
            char message[256] = "";
            finished[i] = RunChildProcess(args, options, result, message, sizeof message);
            said[i] = std::string(message) + "\n" + result.output + result.errorOutput;
            running -= 1;
        });
    }
    meanwhile(running);
    for (std::thread& counter : counters) counter.join();
    for (int i = 0; i < kCounterProcesses; ++i) EXPECT_TRUE(finished[i]) << said[i];
    std::ifstream in(folder / "counter");
    int total = 0;
    in >> total;
    return total;
}

// Another window takes the lock, deletes or replaces the lock file (or makes it a folder and back),
// and lets go, again and again while they count.
TEST(FileLockSwap, ProcessesCountingWhileTheLockFileIsSwappedLoseNoCount) {
    ScratchFolder folder("tavrin-file-lock-swapped");
    const std::string target = (folder.Path() / "counted.json").string();
    int swapped = 0;
    const int total = CountInProcesses(folder.Path(), [&](const std::atomic<int>& running) {
        while (running.load() > 0) swapped += SwapLockFileUnderItsLock(target, swapped) ? 1 : 0;
    });
    EXPECT_EQ(total, kCounterProcesses * kCounterCycles) << "counts lost over " << swapped << " swaps";
    EXPECT_GE(swapped, 20) << "the lock file was swapped too seldom to show anything";
}

// Another program, taking no lock, deletes the lock file, renames another file over it or makes it a
// folder for a moment every 10 ms while the processes count: the holders keep the lock all the same.
TEST(FileLockSwap, ProcessesCountingWhileAnotherProgramSwapsTheLockFileLoseNoCount) {
    struct Case {
        const char* name;
        LockFileSwap swap;
    };
    const Case cases[] = {{"deleted", DeleteLockFile},
                          {"renamed over", RenameAnotherFileOverLockFile},
                          {"made a folder for a moment", MakeLockFileAFolderForAMoment}};
    for (const Case& c : cases) {
        ScratchFolder folder("tavrin-file-lock-program");
        const std::string target = (folder.Path() / "counted.json").string();
        int swapped = 0;
        const int total = CountInProcesses(folder.Path(), [&](const std::atomic<int>& running) {
            swapped = SwapLockFileMeanwhile(target, c.swap, running);
        });
        EXPECT_EQ(total, kCounterProcesses * kCounterCycles) << c.name << ": counts lost over " << swapped << " swaps";
        EXPECT_GE(swapped, 5) << c.name << ": the lock file was swapped too seldom to show anything";
    }
}

}  // namespace
