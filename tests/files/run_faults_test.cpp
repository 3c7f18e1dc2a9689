// The runs file through its real write road with faults put in at each step: a damaged file is kept
// aside without leaving its place, so whichever step of the write that follows fails (a full disk, a
// refused rename, a folder flush the disk does not confirm) or wherever the window is killed, the next
// opening shows every run the file could still give, never the runs of the mission's earlier-named
// folder in their place, and failed writes leave one copy aside, not one each. A write whose rename
// landed is known to have landed: a run removed after it stays removed. A history too large for the
// reader is never written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/damaged_copy.h"
#include "files/run_store.h"
#include "files/whole_file.h"
#include "platform/atomic_target.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/small_disk.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::engine::core::InitSequenceStep;
using tavrin::files::testing::CopiesIn;
using tavrin::files::testing::FinishRunOf;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::SmallDisk;

namespace {

std::string RunObject(const char* craft, const char* identity) {
    return std::string("{\"number\": 1, \"version\": 1, \"status\": \"complete\", \"craft\": \"") + craft +
           "\", \"duration\": 42, \"endedAt\": \"2026-03-04 05:06\", \"id\": \"" + identity + "\"}";
}

// One readable run and one record of the wrong kind: read, but kept aside at the next write.
const std::string kDamagedRuns = "{\"versions\": [{\"number\": 1, \"steps\": []}], \"runs\": [" +
                                 RunObject("Readable", "r1") + ", {\"number\": \"two\", \"craft\": \"Lost\"}]}";
const std::string kEarlierRuns = "{\"versions\": [], \"runs\": [" + RunObject("Earlier", "e1") + "]}";

// Opens the mission's runs as the window does: the read beside the frame, with the folder where an
// earlier version kept them.
void Open(RunStore& store, const fs::path& own, const fs::path& earlier) {
    OpenRunsPendingRead(store, "k", own.string(), {});
    store.earlierRunsFolders = {earlier.string()};
    TakeInRunsRead(store, ReadRunsFileApart(own.string(), {earlier.string()}));
    BeginRun(store);
}

std::vector<std::string> Crafts(const RunStore& store) {
    std::vector<std::string> crafts;
    for (const RunRecord& run : store.runs) crafts.push_back(run.craft);
    std::sort(crafts.begin(), crafts.end());
    return crafts;
}

// Takes the platform's test observers away at the end of a scope, whatever the test does.
struct Observers {
    ~Observers() {
        tavrin::platform::SetFolderSyncObserver(nullptr);
        tavrin::platform::SetRenameObserver(nullptr);
    }
};

int FailFlush(const std::string&, int) { return EIO; }
int FailRename(const std::string&) { return EIO; }
int KillAtFlush(const std::string&, int) { return ::raise(SIGKILL); }
void Kill() { ::raise(SIGKILL); }
int KillAtRename(const std::string&) { return ::raise(SIGKILL); }

enum Fault { Fault_DiskFull, Fault_Rename, Fault_Flush, Fault_KillBeforeRename, Fault_KillAfterRename };

struct FaultCase {
    const char* name;
    Fault fault;
    bool landed;          // the rename landed: the new run is in the file
    const char* message;  // after "<folder>": what the failed write says
};

}  // namespace

TEST(RunFaults, ADamagedFileKeepsEveryReadableRunWhicheverStepOfTheWriteFails) {
    const FaultCase kCases[] = {
        {"disk full", Fault_DiskFull, false, ". The disk is full."},
        {"rename refused", Fault_Rename, false, ". The disk reported an error."},
        {"folder flush failed", Fault_Flush, true,
         ", but the disk did not confirm they are kept. The disk reported an error."},
        {"killed before the rename", Fault_KillBeforeRename, false, nullptr},
        {"killed after the rename", Fault_KillAfterRename, true, nullptr},
    };
    TempFolder folder("tavrin-run-faults");
    RunOnSmallDisk(folder.path / "disk", [&](const SmallDisk& disk) {
        for (const FaultCase& c : kCases) {
            const fs::path own = disk.path / c.name / "own";
            const fs::path earlier = disk.path / c.name / "earlier";
            fs::create_directories(own);
            fs::create_directories(earlier);
            std::ofstream(own / "runs.json", std::ios::binary) << kDamagedRuns;
            std::ofstream(earlier / "runs.json", std::ios::binary) << kEarlierRuns;
            RunStore store;
            Open(store, own, earlier);
            ASSERT_EQ(Crafts(store), std::vector<std::string>{"Readable"}) << c.name;
            ASSERT_TRUE(store.damagedFile) << c.name;

            const Observers observers;
            std::string message;
            if (c.message != nullptr) {
                // Then written again: a write failing again keeps the one copy it kept aside.
                for (int attempt = 0; attempt < 2; ++attempt) {
                    if (c.fault == Fault_DiskFull) {
                        ASSERT_TRUE(disk.Fill()) << c.name;
                    }
                    if (c.fault == Fault_Rename) tavrin::platform::SetRenameObserver(FailRename);
                    if (c.fault == Fault_Flush) tavrin::platform::SetFolderSyncObserver(FailFlush);
                    EXPECT_FALSE(attempt == 0 ? FinishRunOf(store, "New", message) : WriteRuns(store, message))
                        << c.name;
                    EXPECT_EQ(message, std::string(c.fault == Fault_Flush ? "The mission's runs were written to \""
                                                                           : "Could not write the mission's runs to \"") +
                                           own.string() + "\"" + c.message)
                        << c.name;
                    fs::remove(disk.path / "filler");
                }
                tavrin::platform::SetRenameObserver(nullptr);
                tavrin::platform::SetFolderSyncObserver(nullptr);
            } else {
                std::fflush(nullptr);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    if (c.fault == Fault_KillBeforeRename) tavrin::platform::SetRenameObserver(KillAtRename);
                    if (c.fault == Fault_KillAfterRename) tavrin::platform::SetFolderSyncObserver(KillAtFlush);
                    FinishRunOf(store, "New", message);
                    ::_exit(3);  // the write never came to the step
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name << ": not killed at the step";
            }

            // The next opening: every readable run, never the earlier folder's in their place.
            RunStore next;
            Open(next, own, earlier);
            const std::vector<std::string> expected =
                c.landed ? std::vector<std::string>{"New", "Readable"} : std::vector<std::string>{"Readable"};
            EXPECT_EQ(Crafts(next), expected) << c.name;
            EXPECT_EQ(ReadAll(own / "runs.json.damaged"), kDamagedRuns) << c.name;
            EXPECT_EQ(CopiesIn(own), 1) << c.name << ": one copy, however many writes failed";

            // Its next write keeps them for good, with the run it adds.
            ASSERT_TRUE(FinishRunOf(next, "Later", message)) << c.name << ": " << message;
            RunStore back;
            Open(back, own, earlier);
            std::vector<std::string> kept = expected;
            kept.push_back("Later");
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(Crafts(back), kept) << c.name;
            EXPECT_FALSE(back.damagedFile) << c.name;
            EXPECT_EQ(ReadAll(own / "runs.json.damaged"), kDamagedRuns) << c.name;
            EXPECT_EQ(CopiesIn(own), 1) << c.name;
            EXPECT_EQ(ReadAll(earlier / "runs.json"), kEarlierRuns) << c.name << ": the earlier folder is never written";
        }
    }, "size=1m,mode=0755");
}

// Where hard links are refused the damaged file's bytes are copied; a window killed while it makes the
// copy leaves no copy half made under the copy's name, and the next save keeps the file aside under
// the first name, not beside an empty one.
TEST(RunFaults, ACopyKeptAsideIsNeverSeenHalfMadeWhereLinksAreRefused) {
    struct Case {
        const char* name;
        DamagedCopyTestHooks hooks;
    };
    const Case kCases[] = {
        {"killed once the copy's file is made", {true, Kill, nullptr}},
        {"killed once its bytes are flushed", {true, nullptr, Kill}},
    };
    const DamagedCopyTestHooks copyRoad{true};
    TempFolder folder("tavrin-run-copy-kill");
    for (const Case& c : kCases) {
        const fs::path own = folder.path / c.name;
        fs::create_directories(own);
        std::ofstream(own / "runs.json", std::ios::binary) << kDamagedRuns;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetDamagedCopyTestHooks(&c.hooks);
            RunStore store;
            Open(store, own, "");
            std::string message;
            FinishRunOf(store, "New", message);
            ::_exit(3);  // the copy was never made
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name << ": not killed at the step";
        EXPECT_EQ(CopiesIn(own), 0) << c.name << ": no copy under its name until it is whole";
        EXPECT_EQ(ReadAll(own / "runs.json"), kDamagedRuns) << c.name;

        SetDamagedCopyTestHooks(&copyRoad);
        RunStore store;
        Open(store, own, "");
        std::string message;
        ::testing::internal::CaptureStderr();
        const bool written = FinishRunOf(store, "New", message);
        ::testing::internal::GetCapturedStderr();
        SetDamagedCopyTestHooks(nullptr);
        ASSERT_TRUE(written) << c.name << ": " << message;
        EXPECT_EQ(ReadAll(own / "runs.json.damaged"), kDamagedRuns) << c.name;
        EXPECT_EQ(CopiesIn(own), 1) << c.name << ": no \".damaged-2\" beside an empty first";
        EXPECT_EQ(Crafts(store), (std::vector<std::string>{"New", "Readable"})) << c.name;
    }
}

// A run written while the disk fails the folder's flush is in the file: the window knows it, so
// removing it afterwards holds, in the file and against another window's next write.
TEST(RunFaults, ARemovalAfterAWriteWhoseFolderFlushFailedHolds) {
    TempFolder folder("tavrin-run-flush-removal");
    const fs::path own = folder.path / "own";
    RunStore store;
    Open(store, own, "");
    std::string message;
    {
        const Observers observers;
        tavrin::platform::SetFolderSyncObserver(FailFlush);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(FinishRunOf(store, "Flown", message));
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(message, "The mission's runs were written to \"" + own.string() +
                           "\", but the disk did not confirm they are kept. The disk reported an error.");
    RunStore other;
    Open(other, own, "");
    ASSERT_EQ(Crafts(other), std::vector<std::string>{"Flown"}) << "the file holds the run";

    ASSERT_EQ(store.runs.size(), 1u);
    ASSERT_TRUE(RemoveRun(store, 0, message)) << message;
    RunStore back;
    Open(back, own, "");
    EXPECT_TRUE(back.runs.empty()) << "the removed run stays in the file";
    ASSERT_TRUE(FinishRunOf(other, "Other", message)) << message;
    Open(back, own, "");
    EXPECT_EQ(Crafts(back), std::vector<std::string>{"Other"}) << "another window's write brings it back";
}

// The largest history the writer writes is read back whole; one byte more, or a history of steps past
// what the reader takes, is refused with a sentence and the file before is kept.
TEST(RunFaults, TheWriterWritesNoHistoryItsReaderRefuses) {
    TempFolder folder("tavrin-run-largest");
    const fs::path own = folder.path / "own";
    RunStore store;
    Open(store, own, "");
    std::string message;
    ASSERT_TRUE(FinishRunOf(store, "Before", message)) << message;
    struct stat before {};
    ASSERT_EQ(::stat((own / "runs.json").c_str(), &before), 0);
    const auto keptAsBefore = [&](const char* name) {
        struct stat now {};
        ASSERT_EQ(::stat((own / "runs.json").c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, before.st_ino) << name << ": the file is not replaced";
        EXPECT_EQ(now.st_size, before.st_size) << name;
    };
    const std::string refused = "Could not write the mission's runs to \"" + own.string() + "\". They would ";

    // Many versions of a sequence of forty plain steps: under the size limit, past the tree the
    // reader builds for a text of that size.
    const std::vector<RunRecord> runs = store.runs;
    for (int32_t number = 2; number < 3200; ++number) {
        SequenceVersion version{number, std::vector<SequenceStep>(40, InitSequenceStep())};
        version.steps[0].start = number;
        store.versions.push_back(std::move(version));
    }
    ASSERT_LT(BuildRunsText(store).size(), kMaxRunsFileBytes);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteRuns(store, message));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, refused + "make a file the reader refuses, so the file keeps what it held: the text holds "
                                 "more values than a text of its size may hold.");
    keptAsBefore("many versions");

    // Runs whose text comes to the limit exactly, then to one byte more.
    store.versions.resize(1);
    store.runs = runs;
    const size_t bare = BuildRunsText(store).size();
    for (int i = 0; i < 4; ++i) {
        RunRecord run = runs[0];
        run.number = 2 + i;
        run.identity = std::string(32, static_cast<char>('a' + i));
        run.craft.clear();
        store.runs.push_back(run);
    }
    const size_t fourRuns = BuildRunsText(store).size();
    const size_t craftBytes = kMaxRunsFileBytes - fourRuns;
    for (size_t i = 1; i < store.runs.size(); ++i) store.runs[i].craft.assign(craftBytes / 4 + (i == 1 ? craftBytes % 4 : 0), 'x');
    ASSERT_EQ(BuildRunsText(store).size(), kMaxRunsFileBytes) << bare;
    store.runs.back().craft += 'x';
    EXPECT_FALSE(WriteRuns(store, message));
    EXPECT_EQ(message, refused + "take 64.0 MB, more than the 64 MB a runs file may hold; the file keeps what it held.");
    keptAsBefore("one byte past the limit");

    store.runs.back().craft.pop_back();
    ASSERT_TRUE(WriteRuns(store, message)) << message;
    EXPECT_EQ(fs::file_size(own / "runs.json"), kMaxRunsFileBytes);
    RunStore back;
    Open(back, own, "");
    EXPECT_FALSE(back.damagedFile) << back.notice;
    ASSERT_EQ(back.runs.size(), store.runs.size()) << "read back whole";
    for (size_t i = 0; i < back.runs.size(); ++i) EXPECT_EQ(back.runs[i].craft.size(), store.runs[i].craft.size());
}

// A write refused because its text is too large for the reader writes nothing, and sets nothing aside
// either: the damaged file stays as it is, the only place its bytes are, until a write can replace it.
TEST(RunFaults, AWriteRefusedForItsSizeSetsNoDamagedFileAside) {
    TempFolder folder("tavrin-run-large-damaged");
    const fs::path own = folder.path / "own";
    fs::create_directories(own);
    std::ofstream(own / "runs.json", std::ios::binary) << kDamagedRuns;
    RunStore store;
    ::testing::internal::CaptureStderr();
    Open(store, own, "");
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store.damagedFile);
    store.currentRun.craft.assign(kMaxRunsFileBytes, 'x');
    store.currentRun.duration = 5;
    std::string message;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(FinishRun(store, true, message));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message.rfind("Could not write the mission's runs to \"" + own.string() + "\". They would take ", 0), 0u)
        << message;
    EXPECT_EQ(CopiesIn(own), 0) << "nothing kept aside for a write that never came";
    EXPECT_TRUE(store.damagedFile) << "kept aside at the write that lands";
    EXPECT_EQ(ReadAll(own / "runs.json"), kDamagedRuns);

    store.runs.pop_back();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteRuns(store, message)) << message;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadAll(own / "runs.json.damaged"), kDamagedRuns);
    EXPECT_EQ(CopiesIn(own), 1);
}

// A damaged file no copy of which can be kept aside is not written over, and the write says why, as
// what the file is (read in part, not unreadable) and what stopped the copy.
TEST(RunFaults, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOverAndTheWriteSaysWhy) {
    TempFolder folder("tavrin-run-faults-aside");
    RunOnSmallDisk(folder.path / "disk", [&](const SmallDisk& disk) {
        struct Case {
            const char* name;
            fs::path own;
            const char* why;
        };
        const Case cases[] = {
            {"every name taken", folder.path / "taken", "Every name for a kept copy is taken (1000 copies)."},
            {"a read-only disk", disk.path / "read-only", "The disk is read-only."},
        };
        for (const Case& c : cases) {
            fs::create_directories(c.own);
            std::ofstream(c.own / "runs.json", std::ios::binary) << kDamagedRuns;
            if (c.own.parent_path() == folder.path) {
                for (int n = 1; n <= kMostDamagedCopies; ++n)
                    std::ofstream(c.own / (n == 1 ? "runs.json.damaged" : "runs.json.damaged-" + std::to_string(n)))
                        << "another copy " << n;
            }
            RunStore store;
            Open(store, c.own, folder.path / "none");
            ASSERT_TRUE(store.damagedFile) << c.name;
            std::string message;
            if (c.own.parent_path() == disk.path) {
                ASSERT_TRUE(WriteRuns(store, message)) << message;  // the lock file is made, the file kept aside
                std::ofstream(c.own / "runs.json", std::ios::binary | std::ios::trunc) << kDamagedRuns;
                fs::remove(c.own / "runs.json.damaged");
                store.damagedFile = true;
                ASSERT_TRUE(disk.MakeReadOnly()) << c.name;
            }
            EXPECT_FALSE(FinishRunOf(store, "New", message)) << c.name;
            EXPECT_EQ(message, "Could not write the mission's runs to \"" + c.own.string() +
                                   "\". The runs file there could not be read whole, and it was not written over since "
                                   "no copy of it could be kept aside. " + c.why)
                << c.name;
            EXPECT_EQ(ReadAll(c.own / "runs.json"), kDamagedRuns) << c.name;
            EXPECT_TRUE(store.damagedFile) << c.name << ": kept aside at a later write";
        }
    });
}

