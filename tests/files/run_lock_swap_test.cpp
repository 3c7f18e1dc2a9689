// Three processes finish runs into one mission's runs.json while another program, taking no lock,
// deletes its lock file, renames another file over it or makes it a folder for a moment every 10 ms:
// every run a process was told was saved is in the file at the end. What was said saved is noted by
// each process itself, and counted against the file as a window opening it now reads it.
#include "files/run_read.h"
#include "files/run_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/child_process.h"
#include "platform/file_lock.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/lock_file_swaps.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::TempFolder;

namespace {

constexpr int kSwapWriterRuns = 150;
constexpr int kSwapWriters = 3;
constexpr const char* kSwapRunsFolder = "TAVRIN_TEST_SWAP_RUNS_FOLDER";
constexpr const char* kSwapNotesFolder = "TAVRIN_TEST_SWAP_NOTES_FOLDER";

std::vector<SequenceStep> OneBurn() {
    SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.start = 10;
    step.setEngine = true;
    step.engineOn = true;
    std::snprintf(step.label, sizeof step.label, "Burn");
    return {step};
}

// Flies kSwapWriterRuns runs into the shared runs folder as a window does, and notes in a file of its
// own each run once a write said it was saved (a write saves every run the window holds), then how
// many writes failed. A write may fail here (the lock file a folder at that moment): its runs wait for
// the next write, and the last ones are written as leaving the mission does. Run alone it writes into
// folders of its own.
TEST(RunsFileSwapWriter, NotesTheRunsSaidSaved) {
    TempFolder own("tavrin-swap-writer");
    const char* runsVariable = std::getenv(kSwapRunsFolder);
    const char* notesVariable = std::getenv(kSwapNotesFolder);
    const std::string runs = runsVariable ? runsVariable : (own.path / "runs").string();
    const fs::path notes = notesVariable ? fs::path(notesVariable) : own.path;
    const std::string me = "writer " + std::to_string(::getpid());
    const std::vector<SequenceStep> sequence = OneBurn();
    RunStore store;
    ReadRunsInFolder(store, "shared", runs, sequence);
    BeginRun(store);
    std::vector<std::string> finished;
    size_t saidSaved = 0;
    int failures = 0;
    std::string message;
    for (int i = 0; i < kSwapWriterRuns; ++i) {
        RunFigures figures;
        figures.elapsed = i + 1;
        figures.craftName = me + " run " + std::to_string(i);
        if (NoteRunFirstTick(store, sequence, figures)) {
            if (WriteRuns(store, message)) saidSaved = finished.size();
            else failures += 1;
        }
        UpdateRunSummary(store, figures);
        finished.push_back(figures.craftName);
        if (FinishRun(store, true, message)) saidSaved = finished.size();
        else failures += 1;
        // A moment's flight before the next run: the other program swaps the lock file meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // As leaving the mission does, what is not yet saved is written once the lock can be had.
    for (int tries = 0; saidSaved < finished.size() && tries < 200; ++tries) {
        if (WriteRuns(store, message)) saidSaved = finished.size();
        else failures += 1, std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ofstream out(notes / ("saved-" + std::to_string(::getpid())));
    for (size_t i = 0; i < saidSaved; ++i) out << finished[i] << "\n";
    out << "failed writes " << failures << "\n";
    ASSERT_TRUE(out.good());
}

struct SwapFigures {
    int saidSaved = 0;  // runs the writers were told were saved
    int inFile = 0;     // of those, the runs in the file at the end
    int failed = 0;     // writes that said they failed
    int swapped = 0;
};

// Runs the writers on `folder` while `swap` is done to the lock file every 10 ms, then counts.
SwapFigures WriteWhileSwapping(const fs::path& folder, tavrin::platform::testing::LockFileSwap swap) {
    const std::string runs = (folder / "runs").string(), notes = (folder / "notes").string();
    fs::create_directories(runs);
    fs::create_directories(notes);
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set(kSwapRunsFolder, runs);
    environment.Set(kSwapNotesFolder, notes);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* args[] = {self.c_str(), "--gtest_filter=RunsFileSwapWriter.NotesTheRunsSaidSaved", nullptr};
    bool finished[kSwapWriters] = {};
    std::string said[kSwapWriters];
    std::atomic<int> running{kSwapWriters};
    std::vector<std::thread> writers;
    for (int i = 0; i < kSwapWriters; ++i) {
        writers.emplace_back([&, i] {
            tavrin::platform::ChildProcessOptions options{};
            options.timeoutSeconds = 240;
            options.captureOutput = true;
            options.captureErrors = true;
            tavrin::platform::ChildProcessResult result{};
            char message[256] = "";
            finished[i] = tavrin::platform::RunChildProcess(args, options, result, message, sizeof message);
            said[i] = std::string(message) + "\n" + result.output.substr(0, 4000) + result.errorOutput.substr(0, 4000);
            running -= 1;
        });
    }
    SwapFigures figures;
    figures.swapped = tavrin::platform::testing::SwapLockFileMeanwhile(RunsFileIn(runs), swap, running);
    for (std::thread& writer : writers) writer.join();
    for (int i = 0; i < kSwapWriters; ++i) EXPECT_TRUE(finished[i]) << said[i];

    RunStore file;
    ReadRunsInFolder(file, "shared", runs, OneBurn());
    std::set<std::string> inFile;
    for (const RunRecord& run : file.runs) inFile.insert(run.craft);
    int notesRead = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(notes)) {
        std::ifstream in(entry.path());
        notesRead += 1;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("failed writes ", 0) == 0) {
                figures.failed += std::atoi(line.c_str() + 14);
                continue;
            }
            figures.saidSaved += 1;
            if (inFile.count(line) != 0) figures.inFile += 1;
            else ADD_FAILURE() << line << " was said saved and is not in the file";
        }
    }
    EXPECT_EQ(notesRead, kSwapWriters);
    EXPECT_EQ(file.runs.size(), inFile.size()) << "a run twice in the file";
    return figures;
}

TEST(RunsFileMerge, ThreeProcessesWritingWhileAnotherProgramSwapsTheLockFileKeepEveryRunSaidSaved) {
    namespace swaps = tavrin::platform::testing;
    struct Case {
        const char* name;
        swaps::LockFileSwap swap;
    };
    const Case cases[] = {{"deleted", swaps::DeleteLockFile},
                          {"renamed over", swaps::RenameAnotherFileOverLockFile},
                          {"made a folder for a moment", swaps::MakeLockFileAFolderForAMoment}};
    for (const Case& c : cases) {
        TempFolder folder("tavrin-runs-lock-program");
        const SwapFigures figures = WriteWhileSwapping(folder.path, c.swap);
        std::printf("[ lock file %s every 10 ms ] %d runs said saved, %d of them in the file; %d writes failed; %d "
                    "swaps\n",
                    c.name, figures.saidSaved, figures.inFile, figures.failed, figures.swapped);
        EXPECT_EQ(figures.inFile, figures.saidSaved) << c.name;
        // Every run flown was said saved in the end (a write refused while the lock file was a folder
        // waits for the next).
        EXPECT_EQ(figures.saidSaved, kSwapWriters * kSwapWriterRuns) << c.name;
        EXPECT_GE(figures.swapped, 5) << c.name << ": the lock file was swapped too seldom to show anything";
    }
}

// The lock failing now and then as a busy system fails it: flock refused for want of lock records
// (ENOLCK) in 3 calls of 10, on the folder and the lock file alike, and the lock file's open
// interrupted every other time.
std::atomic<int> g_lockCalls{0};
int FailTheLockNowAndThen(tavrin::platform::LockCall call, const std::string&) {
    const int number = g_lockCalls.fetch_add(1);
    if (call == tavrin::platform::LockCall_OpenFile) return number % 2 == 0 ? EINTR : 0;
    if (call == tavrin::platform::LockCall_FlockFile || call == tavrin::platform::LockCall_FlockFolder)
        return number % 10 < 3 ? ENOLCK : 0;
    return 0;
}

// Each save waits the failures out: every run is said saved and is in the file.
TEST(RunsFileMerge, EverySaveLandsWhileTheLockFailsNowAndThen) {
    TempFolder folder("tavrin-runs-lock-failing");
    const std::string runs = (folder.path / "runs").string();
    const std::vector<SequenceStep> sequence = OneBurn();
    RunStore store;
    ReadRunsInFolder(store, "shared", runs, sequence);
    BeginRun(store);
    tavrin::platform::SetLockCallObserver(FailTheLockNowAndThen);
    int saved = 0;
    std::string message;
    for (int i = 0; i < 40; ++i) {
        RunFigures figures;
        figures.elapsed = i + 1;
        figures.craftName = "run " + std::to_string(i);
        if (NoteRunFirstTick(store, sequence, figures)) {
            EXPECT_TRUE(WriteRuns(store, message)) << message;
        }
        UpdateRunSummary(store, figures);
        const bool finished = FinishRun(store, true, message);
        EXPECT_TRUE(finished) << message;
        saved += finished ? 1 : 0;
    }
    tavrin::platform::SetLockCallObserver(nullptr);
    EXPECT_EQ(saved, 40);
    EXPECT_GT(g_lockCalls.load(), 120) << "the lock's calls were not met";
    RunStore file;
    ReadRunsInFolder(file, "shared", runs, sequence);
    EXPECT_EQ(file.runs.size(), 40u);
}

}  // namespace
