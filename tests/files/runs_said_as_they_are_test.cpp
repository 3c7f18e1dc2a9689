// A runs write says what is there. A runs folder removed while a run was flown is made again at the
// run's end, since the moment's grace is counted from when the window last saw the folder; one moved
// away for a moment is not made in its place. A runs.json that is a link to no file is said as such and
// never written through. A read under the lock that finds no file of the mission's own is told from a
// folder that was away meanwhile, and a write whose folder went away before its rename leaves no
// temporary file. The runs folder's clock is the test's (SetRunsFolderClock), so no test waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/run_read.h"
#include "files/run_store.h"
#include "files/whole_file.h"
#include "platform/atomic_target.h"
#include "platform/file_error_reason.h"
#include "platform/file_lock.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::FinishRunOf;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

// The runs folder's clock, s. Its times start far from 0, as the steady clock's do, so that no time
// the store keeps is taken for one it never saw.
constexpr double kStart = 1000;
double g_now = kStart;
double TestNow() { return g_now; }

// The test's clock for the runs folder, and no observer of the platform's left behind, whatever the
// test does.
struct TestClockAndObservers {
    TestClockAndObservers() {
        g_now = kStart;
        SetRunsFolderClock(TestNow);
    }
    ~TestClockAndObservers() {
        SetRunsFolderClock(nullptr);
        tavrin::platform::SetLockCallObserver(nullptr);
        tavrin::platform::SetRenameObserver(nullptr);
        SetWholeFileReadObserver(nullptr);
    }
};

// The crafts of the runs in the folder's runs.json, in order.
std::vector<std::string> Crafts(const std::string& runsFolder) {
    RunStore file;
    ReadRunsInFolder(file, "k", runsFolder, {});
    std::vector<std::string> crafts;
    for (const RunRecord& run : file.runs) crafts.push_back(run.craft);
    std::sort(crafts.begin(), crafts.end());
    return crafts;
}

std::string NoLockSentence(const std::string& runs) {
    return "Could not write the mission's runs to \"" + runs +
           "\": without the lock on its runs file another window's runs could be lost. The lock file \"" + runs +
           "/runs.json.lock\" could not be made. " + tavrin::platform::FileErrorReason(ENOENT);
}

}  // namespace

// A runs folder the window saw is not made again by a write within kRunsFolderGoneSeconds of when it
// was last seen there (the read at opening, or a write's lock): a tool may have it away for a moment.
// Seen longer ago, it is made at once, however lately a write first missed it. Each row: how the
// folder was seen, what became of it at 0 s, and the runs that end after, on the folder's clock.
TEST(RunsFolderSeen, AFolderLastSeenLongerAgoThanTheGraceIsMadeAgainAtOnce) {
    enum Seen {
        Seen_ByTheRead,      // there at opening (0 s), no write since
        Seen_ByAWrite,       // there at opening (-10 s), a run written at 0 s
        Seen_MadeByAWrite,   // missing at opening, made by the run written at 0 s
    };
    struct End {
        double at;   // s
        bool saved;  // else not saved, and no folder made
    };
    struct Case {
        const char* name;
        Seen seen;
        bool movedAway;  // else removed
        std::vector<End> ends;
    };
    const Case cases[] = {
        {"seen at opening, removed, the run ends 3 s later", Seen_ByTheRead, false, {{3.0, true}}},
        {"seen at opening, removed, runs end 1, 1.5 and 2.5 s later", Seen_ByTheRead, false,
         {{1.0, false}, {1.5, false}, {2.5, true}}},
        {"seen at opening, moved away, the first run ends 0.5 s later", Seen_ByTheRead, true, {{0.5, false}}},
        {"seen by a write, moved away, runs end 0.5 and 3 s later", Seen_ByAWrite, true, {{0.5, false}, {3.0, true}}},
        {"made by a write, moved away, the next run ends 0.5 s later", Seen_MadeByAWrite, true, {{0.5, false}}},
    };
    for (const Case& c : cases) {
        const TestClockAndObservers clock;
        TempFolder folder("tavrin-runs-folder-seen");
        const std::string runs = (folder.path / "runs").string();
        if (c.seen != Seen_MadeByAWrite) fs::create_directories(runs);
        g_now = kStart + (c.seen == Seen_ByAWrite ? -10 : 0);
        RunStore store;
        ReadRunsInFolder(store, "k", runs, {});
        BeginRun(store);
        std::string message;
        g_now = kStart;
        if (c.seen != Seen_ByTheRead) {
            ASSERT_TRUE(FinishRunOf(store, "first", message)) << c.name << ": " << message;
        }
        const std::string before = c.seen != Seen_ByTheRead ? ReadAll(fs::path(runs) / "runs.json") : "";
        if (c.movedAway) fs::rename(runs, runs + "-away");
        else fs::remove_all(runs);
        int ended = 0;
        for (const End& end : c.ends) {
            g_now = kStart + end.at;
            const std::string craft = "ended at " + std::to_string(end.at);
            const bool saved = FinishRunOf(store, craft.c_str(), message);
            ended += 1;
            std::printf("[ %s ] the run that ends at %.1f s: %s %s\n", c.name, end.at, saved ? "saved" : "NOT SAVED",
                        message.c_str());
            EXPECT_EQ(saved, end.saved) << c.name << ", at " << end.at << " s: " << message;
            EXPECT_EQ(fs::is_directory(runs), end.saved) << c.name << ", at " << end.at << " s";
            if (!end.saved) {
                EXPECT_EQ(message, NoLockSentence(runs)) << c.name << ", at " << end.at << " s";
            }
        }
        // Every run flown since is in the folder made anew; one moved away keeps what it held.
        if (c.ends.back().saved) {
            EXPECT_EQ(Crafts(runs).size(), static_cast<size_t>(ended + (c.seen != Seen_ByTheRead ? 1 : 0))) << c.name;
        }
        if (c.movedAway) {
            EXPECT_EQ(ReadAll(fs::path(runs + "-away") / "runs.json"), before) << c.name;
        }
    }
}

// A runs.json that is a symbolic link to no file is no missing file: the opening says so, and a write
// says so and writes nothing, through the link or beside it. Once the file is put where the link leads,
// the next write reads it, merges and lands there, and the link stays.
TEST(RunsFileLink, ARunsFileThatIsALinkToNoFileIsSaidAsSuchAndNotWrittenThrough) {
    const TestClockAndObservers clock;
    TempFolder folder("tavrin-runs-link-to-nothing");
    const fs::path runs = folder.path / "runs", elsewhere = folder.path / "dotfiles";
    fs::create_directories(runs);
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "runs.json";
    fs::create_symlink(target, runs / "runs.json");
    const std::string said = "It is a symbolic link to \"" + target.string() +
                             "\", where there is no file: put the runs file there, or point the link at it.";
    RunStore store;
    ReadRunsInFolder(store, "k", runs.string(), {});
    EXPECT_EQ(store.notice, "The mission's earlier runs could not be read from \"" + (runs / "runs.json").string() +
                                "\". " + said + " The file is left as it is and read again at the next save.");
    BeginRun(store);
    std::string message;
    EXPECT_FALSE(FinishRunOf(store, "flown", message));
    EXPECT_EQ(message, "Could not write the mission's runs to \"" + runs.string() + "\". The runs file \"" +
                           (runs / "runs.json").string() + "\" could not be read. " + said);
    std::printf("[ a runs.json linked to no file ] %s\n", message.c_str());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "written through the link";
    EXPECT_TRUE(fs::is_symlink(runs / "runs.json"));
    EXPECT_TRUE(store.unwritten);

    // The engineer puts the file where the link leads: it is read, and the runs land there.
    RunStore other;
    ReadRunsInFolder(other, "k", elsewhere.string(), {});
    BeginRun(other);
    ASSERT_TRUE(FinishRunOf(other, "put there", message)) << message;
    ASSERT_TRUE(FinishRunOf(store, "flown next", message)) << message;
    EXPECT_TRUE(fs::is_symlink(runs / "runs.json"));
    const std::vector<std::string> crafts = Crafts(elsewhere.string());
    EXPECT_EQ(crafts, (std::vector<std::string>{"flown", "flown next", "put there"}));
}

namespace {

// The runs folder, and the earlier folder whose file is read while the runs folder's own is missing.
std::string g_runs, g_earlier;

// At the folder's flock (the folder opened by then): a tool moves the runs folder away and another is
// made in its place, where the lock file is made; once the earlier folder's file has been read, the
// one made goes and the runs folder comes back. So the folder was away only while its file was read.
int MoveTheRunsFolderAway(tavrin::platform::LockCall call, const std::string&) {
    if (call == tavrin::platform::LockCall_FlockFolder && !fs::exists(g_runs + "-away")) {
        fs::rename(g_runs, g_runs + "-away");
        fs::create_directory(g_runs);
    }
    return 0;
}
int BringTheRunsFolderBack(const char* path) {
    if (std::string(path) == RunsFileIn(g_earlier) && fs::exists(g_runs + "-away")) {
        fs::remove_all(g_runs);
        fs::rename(g_runs + "-away", g_runs);
    }
    return 0;
}

// A tool moves the runs folder away between the temporary file's making and its rename.
int MoveTheRunsFolderAwayAtTheRename(const std::string&) {
    fs::rename(g_runs, g_runs + "-away");
    return 0;
}
int NoFolderLock(tavrin::platform::LockCall call, const std::string&) {
    return call == tavrin::platform::LockCall_FlockFolder ? EOPNOTSUPP : 0;
}

}  // namespace

// What the read under the lock finds is said as what is there. A folder away only while its file was
// read (the earlier folder's file read in its place) gets no write over the other window's runs; where
// no folder is locked (a file system that locks none) a mission with no runs file yet is no folder
// away, and its run is written; a write whose folder went away before its rename leaves no temporary
// file in it.
TEST(RunsReadUnderTheLock, WhatTheReadFindsIsSaidAsWhatIsThere) {
    enum Fault { Fault_AwayWhileRead, Fault_NoFolderLock, Fault_AwayBeforeTheRename };
    struct Case {
        const char* name;
        Fault fault;
        bool otherWindowsRun;  // another window wrote a run before
        std::string said;      // after "Could not write the mission's runs to <runs>"; empty: saved
    };
    const Case cases[] = {
        {"away while its file was read, the earlier folder's read in its place", Fault_AwayWhileRead, true,
         ". The folder \"<runs>\" was moved away while its runs file was read, so nothing was written."},
        {"no folder lock, no runs file yet", Fault_NoFolderLock, false, ""},
        {"no folder lock, another window's runs file", Fault_NoFolderLock, true, ""},
        {"moved away before the rename", Fault_AwayBeforeTheRename, true,
         ". " + tavrin::platform::FileErrorReason(ENOENT)},
    };
    for (const Case& c : cases) {
        const TestClockAndObservers clock;
        TempFolder folder("tavrin-runs-read-under-lock");
        g_runs = (folder.path / "runs").string();
        g_earlier = (folder.path / "runs-of-an-earlier-name").string();
        fs::create_directories(g_runs);
        std::string message;
        RunStore store;
        OpenRunsPendingRead(store, "k", g_runs, {});
        if (c.fault == Fault_AwayWhileRead) {
            // The mission kept its runs under an earlier name too: read in the runs folder's place while
            // that has none.
            fs::create_directories(g_earlier);
            RunStore earlier;
            ReadRunsInFolder(earlier, "k", g_earlier, {});
            BeginRun(earlier);
            ASSERT_TRUE(FinishRunOf(earlier, "earlier name's", message)) << message;
            store.earlierRunsFolders = {g_earlier};
        }
        TakeInRunsRead(store, ReadRunsFileApart(g_runs, store.earlierRunsFolders));
        BeginRun(store);
        if (c.otherWindowsRun) {
            RunStore other;
            ReadRunsInFolder(other, "k", g_runs, {});
            BeginRun(other);
            ASSERT_TRUE(FinishRunOf(other, "other window's", message)) << message;
        }
        const std::string before = c.otherWindowsRun ? ReadAll(RunsFileIn(g_runs)) : "";
        if (c.fault == Fault_AwayWhileRead) {
            tavrin::platform::SetLockCallObserver(MoveTheRunsFolderAway);
            SetWholeFileReadObserver(BringTheRunsFolderBack);
        }
        if (c.fault == Fault_NoFolderLock) tavrin::platform::SetLockCallObserver(NoFolderLock);
        if (c.fault == Fault_AwayBeforeTheRename) tavrin::platform::SetRenameObserver(MoveTheRunsFolderAwayAtTheRename);
        const bool saved = FinishRunOf(store, "this window's", message);
        tavrin::platform::SetLockCallObserver(nullptr);
        tavrin::platform::SetRenameObserver(nullptr);
        SetWholeFileReadObserver(nullptr);
        std::printf("[ %s ] %s %s\n", c.name, saved ? "saved" : "NOT SAVED", message.c_str());
        EXPECT_EQ(saved, c.said.empty()) << c.name << ": " << message;
        if (c.said.empty()) {
            std::vector<std::string> expected = {"this window's"};
            if (c.otherWindowsRun) expected.insert(expected.begin(), "other window's");
            EXPECT_EQ(Crafts(g_runs), expected) << c.name;
            continue;
        }
        std::string said = c.said;
        if (const size_t at = said.find("<runs>"); at != std::string::npos) said.replace(at, 6, g_runs);
        EXPECT_EQ(message, "Could not write the mission's runs to \"" + g_runs + "\"" + said) << c.name;
        const std::string kept = c.fault == Fault_AwayBeforeTheRename ? g_runs + "-away" : g_runs;
        EXPECT_EQ(ReadAll(RunsFileIn(kept)), before) << c.name << ": the other window's runs written over";
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path))
            EXPECT_FALSE(tavrin::platform::IsAtomicTemporaryName(entry.path().filename().string()))
                << c.name << ": " << entry.path();
    }
}
