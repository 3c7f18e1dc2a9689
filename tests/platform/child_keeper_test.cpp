// The keeper of the children the program waits for (platform/child_keeper.h), as the program meets it: a
// small program beside the test program, never a copy of it; a keeper killed takes its child along and is
// said as lost; a child that shrugs off the polite word ends within seconds of its time-out; and children
// started from many threads at once in a fresh process all start and end. Every wait is bounded
// (kStepSeconds, RunChildWithin): a broken step fails its test in seconds, never hangs it.
#include "platform/child_keeper.h"
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/bounded_child.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/process_runs.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::kStepSeconds;
using tavrin::platform::testing::ProcessRuns;
using tavrin::platform::testing::RunChildWithin;
using tavrin::platform::testing::ScratchFolder;
using tavrin::platform::testing::WaitUntil;

namespace {

// The number a file holds once it is there whole (written by a rename), or 0 when it is not within the bound.
long NumberIn(const fs::path& file) {
    long number = 0;
    if (WaitUntil([&] { return fs::exists(file); }, kStepSeconds)) std::ifstream(file) >> number;
    return number;
}

// A shell line that says the shell's own process in `file`, whole.
std::string SayOwnProcess(const fs::path& file) {
    return "echo $$ > \"" + file.string() + ".new\" && mv \"" + file.string() + ".new\" \"" + file.string() + "\"; ";
}

fs::path Executable(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
}

}  // namespace

// The keeper killed outright while its child runs (an engineer's kill of it, the system's memory killer):
// the child, which watches nothing of its own, goes with it at once (its death signal), and the wait says
// the program was lost, neither its own ending nor a stop. The keeper is the program beside the test
// program, not a copy of the test program.
TEST(ChildKeeper, AKilledKeeperTakesItsChildAlongAndTheChildIsSaidLost) {
    ScratchFolder folder("tavrin_keeper_killed");
    const fs::path said = folder.Path() / "child.pid";
    const std::string script = SayOwnProcess(said) + "exec sleep 600";
    const char* args[] = {"sh", "-c", script.c_str(), nullptr};
    ChildStop stop;
    ChildProcessOptions options{};
    options.ownProcessGroup = true;
    options.stop = &stop;
    ChildProcessResult result;
    char message[256] = "";
    std::atomic<bool> returned{false};
    std::thread runner([&] {
        RunChildProcess(args, options, result, message, sizeof message);
        returned = true;
    });
    const pid_t child = static_cast<pid_t>(NumberIn(said));
    // The child may run before its waiting thread has noted the keeper (a loaded machine).
    pid_t keeper = 0;
    WaitUntil([&] {
        std::lock_guard<std::mutex> hold(stop.lock);
        keeper = stop.running;
        return keeper != 0;
    }, kStepSeconds);
    if (child <= 1 || keeper <= 1) {
        StopChild(stop);
        runner.join();
        FAIL() << "the child never said its process, or no keeper was noted";
    }
    const fs::path keeperProgram = Executable(keeper);
    EXPECT_EQ(keeperProgram, fs::read_symlink("/proc/self/exe").parent_path() / kKeeperProgramName);
    EXPECT_NE(keeperProgram, fs::read_symlink("/proc/self/exe")) << "the keeper is a copy of the test program";
    ::kill(keeper, SIGKILL);
    const bool childGone = WaitUntil([&] { return !ProcessRuns(child); }, kStepSeconds);
    if (!childGone) ::kill(child, SIGKILL);
    EXPECT_TRUE(childGone) << "the child outlived its keeper";
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }, kStepSeconds)) << "the wait outlived the keeper";
    runner.join();
    EXPECT_TRUE(result.lost);
    EXPECT_FALSE(result.stopped);
    EXPECT_FALSE(result.exited);
    EXPECT_STREQ(message, "The program \"sh\" was lost: the keeper that ran it was ended before it.");
}

// [A killed program's child] The program killed outright, alone (its keeper leads a group of its own: the
// keeper's death signal ends the child) or together with its keeper (a kill of their process group, a
// terminal's or a service manager's: no one is left to end the child's group, so the child's own death
// signal ends it). Played in a process of its own (this test program started again on this test), leading
// a group of its own; each row within a bound of seconds.
namespace {

constexpr const char* kProgramKilledVariable = "TAVRIN_TEST_KEEPER_PROGRAM_KILLED";

// `row`: "1 FILE" with the keeper in a group of its own, "0 FILE" in the program's.
[[noreturn]] void PlayTheKilledProgram(const std::string& row) {
    const bool ownGroup = row.rfind("1 ", 0) == 0;
    const fs::path said = row.substr(2);
    const std::string script = SayOwnProcess(said) + "exec sleep 600";
    const char* args[] = {"sh", "-c", script.c_str(), nullptr};
    ChildProcessOptions options{};
    options.ownProcessGroup = ownGroup;
    ChildProcessResult result;
    char message[256];
    RunChildProcess(args, options, result, message, sizeof message);
    std::_Exit(1);  // killed before this, unless the child never started
}

// Starts this test program again (or `program`, a link to it) on `filter` with `variable`=`value`, leading
// a group of its own, its standard output into `output` when one is named.
pid_t StartThisProgramAgain(const std::string& filter, const char* variable, const std::string& value,
                            std::string program = std::string(), const std::string& output = std::string()) {
    if (program.empty()) program = fs::read_symlink("/proc/self/exe").string();
    const std::string filterArgument = "--gtest_filter=" + filter;
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set(variable, value);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filterArgument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Until `pid` ends, within the bound; then killed with its group. Its wait status, or -1 when it hung.
int EndOf(pid_t pid, double seconds) {
    int status = 0;
    if (WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return status;
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TEST(ChildKeeper, AKilledProgramsChildEndsWithIt) {
    if (const char* row = std::getenv(kProgramKilledVariable)) PlayTheKilledProgram(row);
    ScratchFolder folder("tavrin_keeper_program_killed");
    const struct { const char* name; bool keeperOwnGroup; } kRows[] = {
        {"the program killed alone", true},
        {"the program and its keeper killed together", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const fs::path said = folder.Path() / (std::string(row.keeperOwnGroup ? "alone" : "together") + ".pid");
        const pid_t program = StartThisProgramAgain("ChildKeeper.AKilledProgramsChildEndsWithIt", kProgramKilledVariable,
                                                    std::string(row.keeperOwnGroup ? "1 " : "0 ") + said.string());
        ASSERT_GT(program, 0);
        const pid_t child = static_cast<pid_t>(NumberIn(said));
        ::kill(-program, SIGKILL);
        int status = 0;
        ::waitpid(program, &status, 0);
        ASSERT_GT(child, 1) << "the child never said its process";
        const bool childGone = WaitUntil([&] { return !ProcessRuns(child); }, kStepSeconds);
        if (!childGone) ::kill(child, SIGKILL);
        EXPECT_TRUE(childGone) << "the child outlived the program";
    }
}

// A child that ignores the polite word (SIGTERM) at its time-out is ended after the keeper's short grace:
// within seconds of the time-out, by SIGKILL, said as timed out.
TEST(ChildKeeper, AChildThatIgnoresSigtermEndsWithinSecondsOfItsTimeOut) {
    const char* args[] = {"sh", "-c", "trap '' TERM; exec sleep 600", nullptr};
    ChildProcessOptions options{};
    options.timeoutSeconds = 1;
    options.ownProcessGroup = true;
    ChildProcessResult result;
    char message[256] = "";
    bool ok = true;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunChildWithin(args, options, result, message, sizeof message, kStepSeconds, &ok))
        << "the child outlived its time-out by more than " << kStepSeconds << " s";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signalNumber, SIGKILL) << "it ignored SIGTERM: only the end of the grace ends it";
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, options.timeoutSeconds + kKeeperGraceSeconds + 10.0) << "the grace ran long";
    EXPECT_STREQ(message, "The program \"sh\" did not finish within 1 seconds and was stopped.");
}

// [Many starts as a process begins] Played in a fresh process (this test program started again on this
// test): several threads start their children at once, the first thing the process does, each child
// reading which program its parent (the keeper) runs; every child starts and ends, each under the keeper
// beside the test program. Many rounds, each a new process, each within a watchdog.
namespace {

constexpr const char* kRoundVariable = "TAVRIN_TEST_KEEPER_ROUND";
constexpr int kRoundThreads = 6;
constexpr int kRounds = 12;

[[noreturn]] void PlayTheRound() {
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    const std::string keeper = (fs::read_symlink("/proc/self/exe").parent_path() / kKeeperProgramName).string();
    std::vector<std::thread> threads;
    for (int i = 0; i < kRoundThreads; ++i) {
        threads.emplace_back([&, i] {
            ready += 1;
            while (ready.load() < kRoundThreads) std::this_thread::yield();
            const std::string exit = "readlink /proc/$PPID/exe; exit " + std::to_string(i);
            const char* args[] = {"sh", "-c", exit.c_str(), nullptr};
            ChildProcessOptions options{};
            options.captureOutput = true;
            options.ownProcessGroup = (i % 2) == 0;
            ChildProcessResult result;
            char message[256];
            RunChildProcess(args, options, result, message, sizeof message);
            if (!result.started || !result.exited || result.exitCode != i || result.output != keeper + "\n") {
                std::fprintf(stderr, "[KeeperRound] thread %d: started %d, exited %d, status %d, parent %s (%s)\n", i,
                             result.started, result.exited, result.exitCode, result.output.c_str(), message);
                failures += 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::_Exit(failures.load() == 0 ? 0 : 3);
}

}  // namespace

TEST(ChildKeeper, ChildrenStartedFromManyThreadsAsAFreshProcessBeginsAllStartAndEnd) {
    if (std::getenv(kRoundVariable) != nullptr) PlayTheRound();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The round leads a group of its own: the watchdog ends it whole.
        const pid_t pid = StartThisProgramAgain(
            "ChildKeeper.ChildrenStartedFromManyThreadsAsAFreshProcessBeginsAllStartAndEnd", kRoundVariable, "1");
        ASSERT_GT(pid, 0);
        const int status = EndOf(pid, 2 * kStepSeconds);
        ASSERT_GE(status, 0) << "a round hung: a child never started or never ended";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child of the round failed (status " << status << ")";
    }
}

// The keeper not beside the program (an install that left it out): no child is started, and the sentence
// says which keeper is missing, where. Played by a link to this test program in a folder without the
// keeper (a hard link: the program's own path is then the link's).
namespace {

constexpr const char* kMissingVariable = "TAVRIN_TEST_KEEPER_MISSING";

[[noreturn]] void PlayTheProgramWithoutItsKeeper() {
    const char* args[] = {"true", nullptr};
    ChildProcessResult result;
    char message[512];
    const bool ok = RunChildProcess(args, ChildProcessOptions{}, result, message, sizeof message);
    std::printf("%s\n", message);
    std::fflush(stdout);
    std::_Exit(!ok && !result.started ? 0 : 3);
}

}  // namespace

TEST(ChildKeeper, AMissingKeeperIsSaidAndNothingStarts) {
    if (std::getenv(kMissingVariable) != nullptr) PlayTheProgramWithoutItsKeeper();
    // Beside the build, on its disk: a hard link cannot cross to another.
    const fs::path folder = fs::path(TAVRIN_BINARY_DIR) / ("keeper-missing-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path program = folder / "test_platform";
    std::error_code error;
    fs::create_hard_link(fs::read_symlink("/proc/self/exe"), program, error);
    if (error) {
        fs::remove_all(folder);
        GTEST_SKIP() << "no hard link beside the build: " << error.message();
    }
    const fs::path said = folder / "said.txt";
    const pid_t pid = StartThisProgramAgain("ChildKeeper.AMissingKeeperIsSaidAndNothingStarts", kMissingVariable, "1",
                                            program.string(), said.string());
    ASSERT_GT(pid, 0);
    const int status = EndOf(pid, kStepSeconds);
    std::string sentence;  // the last line, after the test runner's own
    std::ifstream in(said);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) sentence = line;
    fs::remove_all(folder);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << sentence;
    EXPECT_EQ(sentence, "The program \"true\" could not be started: its keeper \"" + (folder / kKeeperProgramName).string() +
                            "\" is missing beside Tavrin.");
}
