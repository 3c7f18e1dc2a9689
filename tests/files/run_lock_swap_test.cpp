// Three processes finish runs into one mission's runs.json while another program, taking no lock,
// deletes its lock file, renames another file over it or makes it a folder for a moment every 10 ms,
// or deletes it every 3 ms while the lock's calls fail now and then in the writers (EIO, EMFILE, and
// the five errors of the lock's calls), or moves the runs folder away and back every 3 ms: every run a
// process was told was saved is in the file at the end. What was said saved is noted by each process
// itself, and counted against the mission's file, and against every runs.json anywhere in the test's
// folder, as a window opening it now reads it.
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
#include <functional>
#include <random>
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
#include "tests/platform/still_lock_clock.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

constexpr int kSwapWriterRuns = 150;
constexpr int kSwapWriters = 3;
constexpr const char* kSwapRunsFolder = "TAVRIN_TEST_SWAP_RUNS_FOLDER";
constexpr const char* kSwapNotesFolder = "TAVRIN_TEST_SWAP_NOTES_FOLDER";
constexpr const char* kSwapFault = "TAVRIN_TEST_SWAP_FAULT";

// What fails in the writers' lock calls, one call in ten of those it concerns, at random.
enum SwapFault {
    SwapFault_None = 0,
    SwapFault_FolderFlockEio = 1,  // flock of the folder: EIO
    SwapFault_OpenEmfile = 2,      // the opens of the folder and the lock file: EMFILE
    SwapFault_AllFive = 3,         // every call: ENOLCK, EIO, EMFILE, ENFILE or ENOMEM
};
int g_swapFault = SwapFault_None;

int FailTheLockCallsNowAndThen(tavrin::platform::LockCall call, const std::string&) {
    namespace p = tavrin::platform;
    static std::minstd_rand random(static_cast<unsigned>(::getpid()));
    static constexpr int kFive[] = {ENOLCK, EIO, EMFILE, ENFILE, ENOMEM};
    const bool concerned = g_swapFault == SwapFault_AllFive ||
                           (g_swapFault == SwapFault_FolderFlockEio && call == p::LockCall_FlockFolder) ||
                           (g_swapFault == SwapFault_OpenEmfile &&
                            (call == p::LockCall_OpenFile || call == p::LockCall_OpenFolder));
    if (!concerned || random() % 10 != 0) return 0;
    if (g_swapFault == SwapFault_FolderFlockEio) return EIO;
    if (g_swapFault == SwapFault_OpenEmfile) return EMFILE;
    return kFive[random() % 5];
}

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
    // The program's waits on the wall clock stand still, so none runs out however long a loaded machine
    // keeps the other writers or the other program's hand: a write waits for another writer's lock,
    // and a runs folder moved away for a moment is never taken for removed.
    const tavrin::platform::testing::StillLockClock still;
    struct StillRunsFolderClock {
        StillRunsFolderClock() { SetRunsFolderClock([] { return 0.0; }); }
        ~StillRunsFolderClock() { SetRunsFolderClock(nullptr); }
    } const stillFolderClock;
    TempFolder own("tavrin-swap-writer");
    const char* runsVariable = std::getenv(kSwapRunsFolder);
    const char* notesVariable = std::getenv(kSwapNotesFolder);
    const std::string runs = runsVariable ? runsVariable : (own.path / "runs").string();
    const fs::path notes = notesVariable ? fs::path(notesVariable) : own.path;
    const char* faultVariable = std::getenv(kSwapFault);
    g_swapFault = faultVariable ? std::atoi(faultVariable) : SwapFault_None;
    if (g_swapFault != SwapFault_None) tavrin::platform::SetLockCallObserver(FailTheLockCallsNowAndThen);
    const std::string me = "writer " + std::to_string(::getpid());
    const std::vector<SequenceStep> sequence = OneBurn();
    RunStore store;
    ReadRunsInFolder(store, "shared", runs, sequence);
    BeginRun(store);
    // The mission is open: the other program may begin (a window opening it while its runs folder is
    // away finds none, and makes one as for a new mission).
    std::ofstream(notes / ("opened-" + std::to_string(::getpid()))) << "";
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
    tavrin::platform::SetLockCallObserver(nullptr);
    ASSERT_TRUE(out.good());
}

struct SwapFigures {
    int saidSaved = 0;  // runs the writers were told were saved
    int inFile = 0;     // of those, the runs in the mission's file at the end
    int inNoFile = 0;   // of those, the runs in no runs.json anywhere in the test's folder
    int failed = 0;     // writes that said they failed
    int swapped = 0;
};

// What another program does while the writers run (to the runs folder given), until `running` comes to
// 0: how many times it did it.
using Meanwhile = std::function<int(const std::string& runs, const std::atomic<int>& running)>;

Meanwhile SwapTheLockFile(tavrin::platform::testing::LockFileSwap swap,
                          std::chrono::microseconds every = std::chrono::milliseconds(10)) {
    return [swap, every](const std::string& runs, const std::atomic<int>& running) {
        return tavrin::platform::testing::SwapLockFileMeanwhile(RunsFileIn(runs), swap, running, every);
    };
}

// A cleaning tool that moves the runs folder away for a millisecond and back, every 3 ms. A folder made
// in its place meanwhile is moved aside ("runs-made-<n>") for the runs folder to come back.
int MoveTheRunsFolderAwayAndBack(const std::string& runs, const std::atomic<int>& running) {
    const std::string away = runs + "-away";
    int moved = 0;
    while (running.load() > 0) {
        if (::rename(runs.c_str(), away.c_str()) == 0) {
            moved += 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (::rename(away.c_str(), runs.c_str()) != 0) {
                ::rename(runs.c_str(), (runs + "-made-" + std::to_string(moved)).c_str());
                ::rename(away.c_str(), runs.c_str());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return moved;
}

// Runs the writers on `folder`, failing their lock calls as `fault` says, while `meanwhile` runs, then
// counts.
SwapFigures WriteWhileSwapping(const fs::path& folder, const Meanwhile& meanwhile, SwapFault fault = SwapFault_None) {
    const std::string runs = (folder / "runs").string(), notes = (folder / "notes").string();
    fs::create_directories(runs);
    fs::create_directories(notes);
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set(kSwapRunsFolder, runs);
    environment.Set(kSwapNotesFolder, notes);
    environment.Set(kSwapFault, std::to_string(fault));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* args[] = {self.c_str(), "--gtest_filter=RunsFileSwapWriter.NotesTheRunsSaidSaved", nullptr};
    bool finished[kSwapWriters] = {};
    std::string said[kSwapWriters];
    std::atomic<int> running{kSwapWriters};
    std::vector<std::thread> writers;
    for (int i = 0; i < kSwapWriters; ++i) {
        writers.emplace_back([&, i] {
            tavrin::platform::ChildProcessOptions options{};
            options.timeoutSeconds = 600;  // only a hang meets it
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
    // Once every writer has the mission open.
    const auto opened = [&] {
        int count = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(notes))
            count += entry.path().filename().string().rfind("opened-", 0) == 0 ? 1 : 0;
        return count;
    };
    while (opened() < kSwapWriters && running.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    figures.swapped = meanwhile(runs, running);
    for (std::thread& writer : writers) writer.join();
    for (int i = 0; i < kSwapWriters; ++i) EXPECT_TRUE(finished[i]) << said[i];

    RunStore file;
    ReadRunsInFolder(file, "shared", runs, OneBurn());
    std::set<std::string> inFile, inAnyFile;
    for (const RunRecord& run : file.runs) inFile.insert(run.craft);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename() != "runs.json") continue;
        RunStore other;
        ReadRunsInFolder(other, "shared", entry.path().parent_path().string(), OneBurn());
        for (const RunRecord& run : other.runs) inAnyFile.insert(run.craft);
    }
    int notesRead = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(notes)) {
        if (entry.path().filename().string().rfind("saved-", 0) != 0) continue;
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
            if (inAnyFile.count(line) == 0) figures.inNoFile += 1;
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
        const SwapFigures figures = WriteWhileSwapping(folder.path, SwapTheLockFile(c.swap));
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

// The lock's calls failing now and then in every writer while the lock file is deleted every 3 ms: an
// error the lock cannot wait out fails that write (its runs wait for the next), and no error leaves a
// writer writing without the folder's lock beside another that holds it.
TEST(RunsFileMerge, ThreeProcessesWritingWhileTheLockCallsFailNowAndThenKeepEveryRunSaidSaved) {
    struct Case {
        const char* name;
        SwapFault fault;
        bool failsWrites;  // an error that does not pass: some writes fail, and their runs wait for the next
    };
    const Case cases[] = {{"EIO at the folder's flock", SwapFault_FolderFlockEio, true},
                          {"EMFILE at the opens", SwapFault_OpenEmfile, false},
                          {"ENOLCK, EIO, EMFILE, ENFILE or ENOMEM at any call", SwapFault_AllFive, true}};
    for (const Case& c : cases) {
        TempFolder folder("tavrin-runs-lock-faults");
        const SwapFigures figures = WriteWhileSwapping(
            folder.path, SwapTheLockFile(tavrin::platform::testing::DeleteLockFile, std::chrono::milliseconds(3)),
            c.fault);
        std::printf("[ %s, one call in ten; lock file deleted every 3 ms ] %d runs said saved, %d of them in the "
                    "file, %d in no runs.json; %d writes failed; %d deletions\n",
                    c.name, figures.saidSaved, figures.inFile, figures.inNoFile, figures.failed, figures.swapped);
        EXPECT_EQ(figures.inFile, figures.saidSaved) << c.name;
        EXPECT_EQ(figures.saidSaved, kSwapWriters * kSwapWriterRuns) << c.name;
        if (c.failsWrites) {
            EXPECT_GT(figures.failed, 0) << c.name << ": no write met a failure that fails it";
        }
        EXPECT_GE(figures.swapped, 5) << c.name;
    }
}

// A tool moves the runs folder away and back every 3 ms: no window makes a runs folder in its place
// while it is away, and none writes into a folder that is no longer the one at the path, so every run
// said saved is in the mission's own file, and none in no runs.json.
TEST(RunsFileMerge, ThreeProcessesWritingWhileAToolMovesTheRunsFolderAwayAndBackKeepEveryRunSaidSaved) {
    TempFolder folder("tavrin-runs-folder-moved");
    const SwapFigures figures = WriteWhileSwapping(folder.path, MoveTheRunsFolderAwayAndBack);
    std::printf("[ runs folder moved away and back every 3 ms ] %d runs said saved, %d of them in the file, %d in "
                "no runs.json; %d writes failed; %d moves\n",
                figures.saidSaved, figures.inFile, figures.inNoFile, figures.failed, figures.swapped);
    EXPECT_EQ(figures.inNoFile, 0);
    EXPECT_EQ(figures.inFile, figures.saidSaved);
    EXPECT_EQ(figures.saidSaved, kSwapWriters * kSwapWriterRuns);
    EXPECT_GE(figures.swapped, 5) << "the folder was moved too seldom to show anything";
    EXPECT_FALSE(fs::exists(folder.path / "runs-away")) << "a folder made in the runs folder's place kept it away";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path))
        EXPECT_EQ(entry.path().filename().string().rfind("runs-made-", 0), std::string::npos)
            << entry.path() << ": a runs folder made in the place of the one moved away";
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

namespace {

// Once, at the lock file's flock (the folder locked by then): the runs folder is moved away and another
// made in its place, as a tool and a window that never saw the folder would.
std::string g_movedFolder;
std::atomic<bool> g_moveDone{false};
int MoveTheFolderWhileItIsLocked(tavrin::platform::LockCall call, const std::string&) {
    if (call != tavrin::platform::LockCall_FlockFile || g_moveDone.exchange(true)) return 0;
    fs::rename(g_movedFolder, g_movedFolder + "-away");
    fs::create_directory(g_movedFolder);
    return 0;
}

}  // namespace

// A write whose locked folder was moved away and replaced before it landed writes into neither: it is
// not said saved, the folder moved away keeps what it held, and the one in its place gets no file. A
// folder that held a runs file is found out by the read (the file it holds is missing at its path), one
// that held none yet by the confirmation just before the write.
TEST(RunsFileMerge, AWriteWhoseLockedFolderWasMovedAwayWritesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        bool written;        // a write landed in the folder before
        const char* said;    // after "The folder <runs>"
    };
    const Case cases[] = {
        {"a runs file in it", true, " was moved away while its runs file was read, so nothing was written."},
        {"no runs file in it yet", false,
         " was moved away or replaced while it was locked, so nothing was written into what is there now."},
    };
    for (const Case& c : cases) {
        TempFolder folder("tavrin-runs-folder-replaced");
        const std::string runs = (folder.path / "runs").string();
        const std::vector<SequenceStep> sequence = OneBurn();
        RunStore store;
        fs::create_directories(runs);
        ReadRunsInFolder(store, "shared", runs, sequence);
        BeginRun(store);
        std::string message;
        if (c.written) {
            ASSERT_TRUE(WriteRuns(store, message)) << message;
        }
        const std::string before = c.written ? ReadAll(fs::path(runs) / "runs.json") : "";
        RunFigures figures;
        figures.elapsed = 1;
        figures.craftName = "flown";
        NoteRunFirstTick(store, sequence, figures);
        UpdateRunSummary(store, figures);
        g_movedFolder = runs;
        g_moveDone = false;
        tavrin::platform::SetLockCallObserver(MoveTheFolderWhileItIsLocked);
        const bool saved = FinishRun(store, true, message);
        tavrin::platform::SetLockCallObserver(nullptr);
        ASSERT_TRUE(g_moveDone.load()) << c.name;
        EXPECT_FALSE(saved) << c.name << ": said saved into a folder that is not the one locked";
        EXPECT_EQ(message, "Could not write the mission's runs to \"" + runs + "\". The folder \"" + runs + "\"" + c.said) << c.name;
        EXPECT_TRUE(store.unwritten) << c.name;
        EXPECT_FALSE(fs::exists(fs::path(runs) / "runs.json")) << c.name << ": written into the folder made in its place";
        EXPECT_EQ(fs::exists(fs::path(runs + "-away") / "runs.json"), c.written) << c.name;
        if (c.written) {
            EXPECT_EQ(ReadAll(fs::path(runs + "-away") / "runs.json"), before) << c.name;
        }
    }
}
