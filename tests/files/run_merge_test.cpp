// Two windows on one mission share its runs.json: each write first takes in what the other wrote, so
// both windows' runs and sequence versions stay, numbered without clashes, each run still naming the
// steps it was flown with. Also with two real processes writing at the same time.
#include "files/run_merge.h"
#include "files/run_read.h"
#include "files/run_store.h"
#include "files/run_write_beside_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/child_process.h"
#include "platform/file_lock.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/lock_file_swaps.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/small_disk.h"
#include "tests/platform/still_lock_clock.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::engine::core::InitSequenceStep;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

using Sequence = std::vector<SequenceStep>;

Sequence OneBurn(double start, const char* label) {
    SequenceStep step = InitSequenceStep();
    step.start = start;
    step.setEngine = true;
    step.engineOn = true;
    std::snprintf(step.label, sizeof step.label, "%s", label);
    return {step};
}

// One flight as the shell drives it: the first tick fixes the version (a new one is written), the
// figures are summarised, the reset archives the run.
void FlyRun(RunStore& store, const Sequence& sequence, const std::string& craft, double seconds) {
    RunFigures figures;
    figures.elapsed = seconds;
    figures.craftName = craft;
    figures.speed = 7000 + seconds;
    std::string message;
    if (NoteRunFirstTick(store, sequence, figures)) {
        ASSERT_TRUE(WriteRuns(store, message)) << message;
    }
    UpdateRunSummary(store, figures);
    ASSERT_TRUE(FinishRun(store, true, message)) << message;
}

RunStore OpenWindow(const std::string& folder, const Sequence& sequence) {
    RunStore store;
    ReadRunsInFolder(store, "shared", folder, sequence);
    BeginRun(store);
    return store;
}

// The file as a window opening it now sees it; `known` is a sequence already in the file, so reading
// adds no version of its own.
RunStore ReadBack(const std::string& folder, const Sequence& known) {
    RunStore store;
    ReadRunsInFolder(store, "shared", folder, known);
    return store;
}

// Every run is there once under a number of its own, and its version holds the steps of the
// sequence its craft flew.
void ExpectRunsWithTheirSequences(const RunStore& file, const std::vector<std::pair<std::string, Sequence>>& flown,
                                  const char* name) {
    ASSERT_EQ(file.runs.size(), flown.size()) << name;
    std::set<int32_t> numbers;
    for (const RunRecord& run : file.runs) {
        EXPECT_GT(run.number, 0) << name;
        EXPECT_TRUE(numbers.insert(run.number).second) << name << ": run number " << run.number << " twice";
        const auto it = std::find_if(flown.begin(), flown.end(), [&](const auto& f) { return f.first == run.craft; });
        ASSERT_NE(it, flown.end()) << name << ": a run of " << run.craft << " nobody flew";
        const SequenceVersion* version = FindSequenceVersion(file, run.version);
        ASSERT_NE(version, nullptr) << name << ": " << run.craft << " names version " << run.version;
        EXPECT_TRUE(SameSequenceSteps(version->steps, it->second)) << name << ": " << run.craft;
    }
    std::set<int32_t> versionNumbers;
    for (const SequenceVersion& version : file.versions)
        EXPECT_TRUE(versionNumbers.insert(version.number).second) << name << ": version " << version.number << " twice";
}

std::vector<std::string> Lines(const RunStore& store) {
    std::vector<std::string> lines;
    for (const RunRecord& run : store.runs) lines.push_back(RunJsonLine(run));
    return lines;
}

TEST(RunsFileMerge, TwoWindowsEachFinishingARunKeepBoth) {
    const Sequence base = OneBurn(10, "Base");
    const Sequence a = OneBurn(30, "A"), b = OneBurn(40, "B");
    struct Case {
        const char* name;
        bool earlierRun;          // the file already holds one run on `base`
        Sequence first, second;   // what each window flies
        size_t versions;          // in the file afterwards
    };
    const Case cases[] = {
        {"same sequence, new mission", false, base, base, 1},
        {"different sequences, new mission (both made version 2)", false, a, b, 3},
        {"each window edited an earlier mission (both made version 2)", true, a, b, 3},
    };
    for (const Case& c : cases) {
        TempFolder folder("tavrin-runs-merge");
        const std::string runs = (folder.path / "runs").string();
        std::vector<std::pair<std::string, Sequence>> flown;
        if (c.earlierRun) {
            RunStore earlier = OpenWindow(runs, base);
            FlyRun(earlier, base, "Earlier", 5);
            flown.push_back({"Earlier", base});
        }
        RunStore first = OpenWindow(runs, base), second = OpenWindow(runs, base);
        FlyRun(first, c.first, "First", 100);
        FlyRun(second, c.second, "Second", 200);
        flown.push_back({"First", c.first});
        flown.push_back({"Second", c.second});

        const RunStore file = ReadBack(runs, base);
        ExpectRunsWithTheirSequences(file, flown, c.name);
        EXPECT_EQ(file.versions.size(), c.versions) << c.name;
        // The second window's own view (its run history window) shows the merged list.
        EXPECT_EQ(Lines(second), Lines(file)) << c.name;
        EXPECT_EQ(second.currentRun.number, static_cast<int32_t>(flown.size()) + 1) << c.name;
        const SequenceVersion* current = FindSequenceVersion(second, second.currentVersion);
        ASSERT_NE(current, nullptr) << c.name;
        EXPECT_TRUE(SameSequenceSteps(current->steps, c.second)) << c.name;
        EXPECT_EQ(second.currentRun.version, second.currentVersion) << c.name;

        // Each window flies once more: nothing doubles, nothing goes.
        FlyRun(first, c.first, "First again", 300);
        FlyRun(second, c.second, "Second again", 400);
        flown.push_back({"First again", c.first});
        flown.push_back({"Second again", c.second});
        const RunStore after = ReadBack(runs, base);
        ExpectRunsWithTheirSequences(after, flown, c.name);
        EXPECT_EQ(after.versions.size(), c.versions) << c.name;
        EXPECT_EQ(Lines(second), Lines(after)) << c.name;
    }
}

TEST(RunsFileMerge, ARemovedRunStaysRemovedInBothWindows) {
    TempFolder folder("tavrin-runs-remove");
    const std::string runs = (folder.path / "runs").string();
    const Sequence base = OneBurn(10, "Base");
    RunStore earlier = OpenWindow(runs, base);
    FlyRun(earlier, base, "Old", 5);
    FlyRun(earlier, base, "Kept", 6);

    RunStore first = OpenWindow(runs, base), second = OpenWindow(runs, base);
    std::string message;
    ASSERT_TRUE(RemoveRun(first, 0, message)) << message;  // "Old"
    FlyRun(second, base, "Second", 20);
    FlyRun(first, base, "First", 30);
    const RunStore file = ReadBack(runs, base);
    ExpectRunsWithTheirSequences(file, {{"Kept", base}, {"Second", base}, {"First", base}}, "after a removal");
    EXPECT_EQ(Lines(first), Lines(file));
    FlyRun(second, base, "Second again", 40);
    EXPECT_EQ(ReadBack(runs, base).runs.size(), 4u) << "the window that did not remove it does not bring it back";
}

// A number the file keeps taken is never given to a window's new version, or what the file says of
// it would pass for the window's steps: one its runs name though the file lost that version's record
// (a hand edit), and one of a version left out (a step outside the table) that no run names.
TEST(RunsFileMerge, ANewVersionNeverTakesANumberRunsOnDiskName) {
    const Sequence base = OneBurn(10, "Base");
    const Sequence edited = OneBurn(20, "Edited");
    const std::string baseVersion = "{\"number\": 1, \"steps\": [" + WriteSequenceStep(base[0]) + "]}";
    const std::string runNamingTwo = "{\"number\": 1, \"version\": 2, \"status\": \"complete\", \"craft\": "
                                     "\"Elsewhere\", \"duration\": 9, \"id\": \"e1\"}";
    std::string outside = WriteSequenceStep(edited[0]);
    const std::string start = "\"start\": 20";
    outside.replace(outside.find(start), start.size(), "\"start\": -1");
    struct Case {
        const char* name;
        std::string text;
        size_t runs;
    };
    const Case kCases[] = {
        {"a run names it", "{\"versions\": [" + baseVersion + "], \"runs\": [" + runNamingTwo + "]}", 1},
        {"a version left out", "{\"versions\": [" + baseVersion + ", {\"number\": 2, \"steps\": [" + outside +
                                   "]}], \"runs\": []}", 0},
    };
    TempFolder folder("tavrin-runs-named-number");
    for (const Case& c : kCases) {
        const fs::path runs = folder.path / c.name;
        RunStore store = OpenWindow(runs.string(), base);
        EnsureSequenceVersion(store, edited);
        ASSERT_EQ(store.currentVersion, 2) << c.name;
        fs::create_directories(runs);
        std::ofstream(runs / "runs.json") << c.text;
        std::string message;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(WriteRuns(store, message)) << c.name << ": " << message;
        ::testing::internal::GetCapturedStderr();
        EXPECT_NE(store.currentVersion, 2) << c.name;
        const RunStore file = ReadBack(runs.string(), base);
        ASSERT_EQ(file.runs.size(), c.runs) << c.name;
        for (const RunRecord& run : file.runs) EXPECT_EQ(run.version, 2) << c.name;
        EXPECT_EQ(FindSequenceVersion(file, 2), nullptr) << c.name << ": number 2 never gets the window's steps";
        const SequenceVersion* now = FindSequenceVersion(file, store.currentVersion);
        ASSERT_NE(now, nullptr) << c.name;
        EXPECT_TRUE(SameSequenceSteps(now->steps, edited)) << c.name;
    }
}

TEST(RunsFileMerge, AFileDamagedSinceOpeningIsKeptAsideAndTheWindowsRunsWritten) {
    TempFolder folder("tavrin-runs-damaged-later");
    const fs::path runs = folder.path / "runs";
    const Sequence base = OneBurn(10, "Base");
    RunStore store = OpenWindow(runs.string(), base);
    FlyRun(store, base, "Before", 5);
    std::ofstream(runs / "runs.json") << "{\"runs\": [";  // another program wrote over it
    ::testing::internal::CaptureStderr();
    FlyRun(store, base, "After", 6);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not be read again before writing it."), std::string::npos) << log;
    EXPECT_EQ(ReadAll(runs / "runs.json.damaged"), "{\"runs\": [");
    ExpectRunsWithTheirSequences(ReadBack(runs.string(), base), {{"Before", base}, {"After", base}}, "damaged later");
}

// A flight whose writes do not go through: false from the run's write, with its sentence.
bool FlyRunUnwritten(RunStore& store, const Sequence& sequence, const std::string& craft, double seconds,
                     std::string& message) {
    RunFigures figures;
    figures.elapsed = seconds;
    figures.craftName = craft;
    if (NoteRunFirstTick(store, sequence, figures)) WriteRuns(store, message);
    UpdateRunSummary(store, figures);
    return FinishRun(store, true, message);
}

// A lock path that cannot be locked (a link, never followed: a dangling one would have the open make its
// target in another folder; a folder) keeps every window from writing: two windows that merged and
// wrote without it at the same moment would each say its run was saved, and one run would be lost. So
// neither window's run is said saved; each stays in its window with why, and both land in the file at
// the next write once the lock can be had.
TEST(RunsFileMerge, WithoutTheLockNoWindowWritesAndBothRunsLandOnceItCanBeHad) {
    struct Case {
        const char* name;
        bool link;                // a dangling link, else a folder
        const char* why;          // the lock's sentence, after the lock file's path
    };
    const Case cases[] = {{"a dangling link", true, " is a link, so it was not used."},
                          {"a folder", false, " is not a regular file, so it was not used."}};
    for (const Case& c : cases) {
        TempFolder folder("tavrin-runs-no-lock");
        const fs::path runs = folder.path / "runs", elsewhere = folder.path / "elsewhere";
        const fs::path lockPath = runs / "runs.json.lock";
        fs::create_directories(runs);
        fs::create_directories(elsewhere);
        if (c.link) fs::create_symlink(elsewhere / "made-through-link", lockPath);
        else fs::create_directories(lockPath);
        const Sequence a = OneBurn(30, "A"), b = OneBurn(40, "B");
        RunStore first = OpenWindow(runs.string(), a), second = OpenWindow(runs.string(), b);
        std::string firstMessage, secondMessage;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(FlyRunUnwritten(first, a, "First", 1, firstMessage)) << c.name;
        EXPECT_FALSE(FlyRunUnwritten(second, b, "Second", 2, secondMessage)) << c.name;
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::string said = "Could not write the mission's runs to \"" + runs.string() +
                                 "\": without the lock on its runs file another window's runs could be lost. The lock file \"" +
                                 lockPath.string() + "\"" + c.why;
        EXPECT_EQ(firstMessage, said) << c.name;
        EXPECT_EQ(secondMessage, said) << c.name;
        EXPECT_NE(log.find("[RealWorld] " + said), std::string::npos) << c.name << ": " << log;
        EXPECT_FALSE(fs::exists(runs / "runs.json")) << c.name << ": nothing written without the lock";
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name << ": nothing made through the link";
        // Each window keeps its run, and knows it is still to be written.
        ASSERT_EQ(first.runs.size(), 1u) << c.name;
        ASSERT_EQ(second.runs.size(), 1u) << c.name;
        EXPECT_EQ(first.runs[0].craft, "First") << c.name;
        EXPECT_EQ(second.runs[0].craft, "Second") << c.name;
        EXPECT_TRUE(first.unwritten && second.unwritten) << c.name;

        fs::remove(lockPath);  // the lock can be had again: the next writes land both runs
        std::string message;
        EXPECT_TRUE(WriteRuns(first, message)) << c.name << ": " << message;
        EXPECT_TRUE(WriteRuns(second, message)) << c.name << ": " << message;
        EXPECT_FALSE(first.unwritten || second.unwritten) << c.name;
        ExpectRunsWithTheirSequences(ReadBack(runs.string(), a), {{"First", a}, {"Second", b}}, c.name);
        EXPECT_TRUE(fs::is_regular_file(lockPath)) << c.name;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name;
    }
}

// The runs lock another window holds in the test below, and the lock's clock while the writer stops:
// still, and the first step a wait for that lock takes lets it go (the other window's write ends).
tavrin::platform::FileLock g_otherWindowsLock;
int g_lockWaitSteps = 0;
double StillNow() { return 0.0; }
void OtherWindowLetsGo(double) {
    g_lockWaitSteps += 1;
    tavrin::platform::UnlockFile(g_otherWindowsLock);
}

// A run flown as the frame flies it with a writer beside it: its version written when it is new, the
// run archived and handed to the writer.
void FlyRunBesideFrame(RunsWriter& writer, RunStore& store, const Sequence& sequence, const std::string& craft,
                       double seconds) {
    RunFigures figures;
    figures.elapsed = seconds;
    figures.craftName = craft;
    if (NoteRunFirstTick(store, sequence, figures)) WriteRunsBesideFrame(writer, store);
    UpdateRunSummary(store, figures);
    FinishRunBesideFrame(writer, store, true);
}

// The window ends while a write is due behind the one on its way, and another window holds the runs
// lock just then: the writer's last write waits for that lock as every write does, and lands the run
// once the other window lets it go.
TEST(RunsFileMerge, TheWritersLastWriteAtTheEndWaitsForAnotherWindowsLock) {
    using tavrin::platform::testing::kHangSeconds;
    using tavrin::platform::testing::WaitUntil;
    TempFolder folder("tavrin-runs-last-write");
    const std::string runs = (folder.path / "runs").string();
    const Sequence sequence = OneBurn(10, "Common");
    RunStore store = OpenWindow(runs, sequence);
    RunsWriterPtr writer = OpenRunsWriter(store);
    std::atomic<bool> held{false}, letGo{false};
    writer->beforeWrite = [&] {
        if (!held.exchange(true)) WaitUntil([&] { return letGo.load(); }, kHangSeconds);
    };
    FlyRunBesideFrame(*writer, store, sequence, "First", 1);
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }, kHangSeconds)) << "the first write never came";
    FlyRunBesideFrame(*writer, store, sequence, "Last", 2);  // due behind the first write
    letGo = true;
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(runs + "/runs.json"); }, kHangSeconds)) << "the first write never landed";
    std::string reason;
    ASSERT_TRUE(tavrin::platform::LockFileFor(runs + "/runs.json", kHangSeconds, g_otherWindowsLock, reason)) << reason;
    g_lockWaitSteps = 0;
    tavrin::platform::SetLockClock({StillNow, OtherWindowLetsGo});
    writer.reset();  // the window ends: the write on its way is waited for, the one due is made
    tavrin::platform::SetLockClock({});
    tavrin::platform::UnlockFile(g_otherWindowsLock);
    EXPECT_GT(g_lockWaitSteps, 0) << "the last write never waited for the lock";
    const RunStore file = ReadBack(runs, sequence);
    std::vector<std::string> crafts;
    for (const RunRecord& run : file.runs) crafts.push_back(run.craft);
    EXPECT_EQ(crafts, (std::vector<std::string>{"First", "Last"}));
}

// Runs are told apart by who they are, not by what they hold: two windows that finish runs of the very
// same figures in the same minute keep both.
TEST(RunsFileMerge, TwoIdenticalRunsFinishedInTwoWindowsAreBothKept) {
    TempFolder folder("tavrin-runs-identical");
    const Sequence a = OneBurn(30, "A");
    RunStore first = OpenWindow(folder.path.string(), a), second = OpenWindow(folder.path.string(), a);
    // The same craft, the same seconds, the same sequence, the same run number and the same minute.
    FlyRun(first, a, "Kestrel", 5);
    FlyRun(second, a, "Kestrel", 5);
    ASSERT_EQ(first.runs.size(), 1u);
    ASSERT_EQ(second.runs.size(), 2u);
    RunStore file = ReadBack(folder.path.string(), a);
    ASSERT_EQ(file.runs.size(), 2u);
    EXPECT_EQ(file.runs[0].craft, "Kestrel");
    EXPECT_EQ(file.runs[1].craft, "Kestrel");
    EXPECT_NE(file.runs[0].number, file.runs[1].number);
    EXPECT_NE(file.runs[0].identity, file.runs[1].identity);
    // The first window writes again (a run removed there) and still keeps the second window's twin.
    FlyRun(first, a, "Kestrel", 5);
    file = ReadBack(folder.path.string(), a);
    EXPECT_EQ(file.runs.size(), 3u);
    std::string message;
    ASSERT_TRUE(RemoveRun(first, 0, message)) << message;
    file = ReadBack(folder.path.string(), a);
    ASSERT_EQ(file.runs.size(), 2u) << "only the run removed is gone";
    EXPECT_EQ(file.runs[0].identity, second.runs[1].identity);
}

TEST(RunsFileMerge, AReadOnlyFolderKeepsTheRunsInTheWindowAndSaysWhy) {
    TempFolder folder("tavrin-runs-read-only");
    tavrin::platform::testing::SmallDisk disk(folder.path / "disk");
    ASSERT_TRUE(disk.mounted) << disk.why;
    const fs::path runs = disk.path / "runs";
    fs::create_directories(runs);
    const Sequence base = OneBurn(10, "Base");
    RunStore store = OpenWindow(runs.string(), base);
    ASSERT_TRUE(disk.MakeReadOnly());
    RunFigures figures;
    figures.elapsed = 12;
    figures.craftName = "Kestrel";
    NoteRunFirstTick(store, base, figures);
    UpdateRunSummary(store, figures);
    std::string message;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(FinishRun(store, true, message));
    ::testing::internal::GetCapturedStderr();
    // No lock file can be made there, and no runs are written without the lock.
    EXPECT_EQ(message, "Could not write the mission's runs to \"" + runs.string() +
                           "\": without the lock on its runs file another window's runs could be lost. The lock file \"" +
                           (runs / "runs.json.lock").string() + "\" could not be made. The disk is read-only.");
    EXPECT_TRUE(store.unwritten);
    ASSERT_EQ(store.runs.size(), 1u) << "the run stays in the window for a later write";
    EXPECT_EQ(store.runs[0].craft, "Kestrel");
    EXPECT_EQ(store.currentRun.number, 2);
    EXPECT_FALSE(fs::exists(runs / "runs.json"));
}

// Each process opens the shared mission and flies kWriterRuns runs, half on a sequence of its own
// (so the two processes make clashing version numbers), writing after each. Run alone it writes into
// a folder of its own; started by the test below it shares the folder named in the environment.
constexpr int kWriterRuns = 120;
constexpr const char* kSharedFolderVariable = "TAVRIN_TEST_SHARED_RUNS_FOLDER";
// Milliseconds each writer flies between two runs (none when not set): time in which a third window
// may take the lock.
constexpr const char* kWriterPauseVariable = "TAVRIN_TEST_WRITER_PAUSE_MS";

TEST(RunsFileWriter, FliesItsRunsIntoTheSharedFile) {
    // A write waits for the other writer's lock however long a loaded machine keeps that one's write.
    const tavrin::platform::testing::StillLockClock still;
    TempFolder own("tavrin-runs-writer");
    const char* shared = std::getenv(kSharedFolderVariable);
    const std::string runs = shared != nullptr ? shared : (own.path / "runs").string();
    const std::string me = "writer " + std::to_string(::getpid());
    const Sequence common = OneBurn(10, "Common"), mine = OneBurn(20, me.c_str());
    const char* pause = std::getenv(kWriterPauseVariable);
    const auto between = std::chrono::milliseconds(pause != nullptr ? std::atoi(pause) : 0);
    RunStore store = OpenWindow(runs, common);
    for (int i = 0; i < kWriterRuns; ++i) {
        FlyRun(store, i % 2 == 0 ? common : mine, me + " run " + std::to_string(i), i + 1);
        std::this_thread::sleep_for(between);
    }
    const RunStore file = ReadBack(runs, common);
    for (int i = 0; i < kWriterRuns; ++i) {
        const std::string craft = me + " run " + std::to_string(i);
        const auto it = std::find_if(file.runs.begin(), file.runs.end(), [&](const RunRecord& r) { return r.craft == craft; });
        ASSERT_NE(it, file.runs.end()) << craft;
        const SequenceVersion* version = FindSequenceVersion(file, it->version);
        ASSERT_NE(version, nullptr) << craft;
        EXPECT_TRUE(SameSequenceSteps(version->steps, i % 2 == 0 ? common : mine)) << craft;
    }
}

// Two writer processes on the shared folder `runs`, each pausing `pauseMilliseconds` between its runs;
// `meanwhile` runs on this thread until both ended
// (it is told how many still run). True when both finished; else why not in `said`.
bool RunTwoWriters(const std::string& runs, int pauseMilliseconds,
                   const std::function<void(const std::atomic<int>& running)>& meanwhile, std::string& said) {
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set(kSharedFolderVariable, runs);
    environment.Set(kWriterPauseVariable, std::to_string(pauseMilliseconds));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* args[] = {self.c_str(), "--gtest_filter=RunsFileWriter.FliesItsRunsIntoTheSharedFile", nullptr};
    bool finished[2] = {false, false};
    std::string messages[2];
    std::atomic<int> running{2};
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i) {
        writers.emplace_back([&, i] {
            tavrin::platform::ChildProcessOptions options{};
            options.timeoutSeconds = 600;  // only a hang meets it
            options.captureOutput = true;
            options.captureErrors = true;
            tavrin::platform::ChildProcessResult result{};
            char message[256] = "";
            finished[i] = tavrin::platform::RunChildProcess(args, options, result, message, sizeof message);
            messages[i] = std::string(message) + "\n" + result.output + result.errorOutput;
            running -= 1;
        });
    }
    meanwhile(running);
    for (std::thread& writer : writers) writer.join();
    said = messages[0] + "\n" + messages[1];
    return finished[0] && finished[1];
}

// Every run both writers flew is in the file once, numbered 1 to the last, with its sequence.
void ExpectEveryWritersRun(const std::string& runs) {
    EXPECT_FALSE(fs::exists(runs + "/runs.json.damaged")) << "a file written whole never reads as damaged";
    const RunStore file = ReadBack(runs, OneBurn(10, "Common"));
    ASSERT_EQ(file.runs.size(), 2u * kWriterRuns);
    std::set<int32_t> numbers;
    std::set<std::string> writersSeen;
    for (const RunRecord& run : file.runs) {
        EXPECT_TRUE(numbers.insert(run.number).second) << "run number " << run.number << " twice";
        const std::string writer = run.craft.substr(0, run.craft.find(" run "));
        writersSeen.insert(writer);
        const SequenceVersion* version = FindSequenceVersion(file, run.version);
        ASSERT_NE(version, nullptr) << run.craft;
        const int index = std::atoi(run.craft.c_str() + run.craft.find(" run ") + 5);
        ASSERT_EQ(version->steps.size(), 1u);
        EXPECT_STREQ(version->steps[0].label, index % 2 == 0 ? "Common" : writer.c_str()) << run.craft;
    }
    EXPECT_EQ(writersSeen.size(), 2u);
    EXPECT_EQ(*numbers.rbegin(), 2 * kWriterRuns) << "numbered 1 to " << 2 * kWriterRuns;
    EXPECT_EQ(file.versions.size(), 3u) << "the common sequence once, and one of each writer's own";
}

TEST(RunsFileMerge, TwoProcessesWritingAtOnceLoseNothing) {
    TempFolder folder("tavrin-runs-processes");
    const std::string runs = (folder.path / "runs").string();
    std::string said;
    ASSERT_TRUE(RunTwoWriters(runs, 0, [](const std::atomic<int>&) {}, said)) << said;
    ExpectEveryWritersRun(runs);
}

// The lock file deleted, replaced or renamed over again and again while the two write (by a third
// window that holds the lock as it does so, so that writers queue on the old file while newcomers lock
// the new one): still no run is lost, none numbered twice. (A lock file made a folder refuses the
// writes of that moment, each writer's own test asserts every write, so that swap is left out here.)
TEST(RunsFileMerge, TwoProcessesWritingWhileTheLockFileIsSwappedLoseNothing) {
    TempFolder folder("tavrin-runs-swapped");
    const std::string runs = (folder.path / "runs").string();
    fs::create_directories(runs);
    int swapped = 0;
    std::string said;
    const bool finished = RunTwoWriters(
        runs, 2,
        [&](const std::atomic<int>& running) {
            while (running.load() > 0)
                swapped += tavrin::platform::testing::SwapLockFileUnderItsLock(RunsFileIn(runs), swapped, 3) ? 1 : 0;
        },
        said);
    ASSERT_TRUE(finished) << said;
    ExpectEveryWritersRun(runs);
    EXPECT_GE(swapped, 20) << "the lock file was swapped too seldom to show anything";
}

}  // namespace
