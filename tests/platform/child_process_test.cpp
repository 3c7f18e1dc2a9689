#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "tests/platform/bounded_child.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/detached_watch.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/on_window_thread.h"
#include "tests/window_thread/window_thread_watch.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::AwaitDetachedEnd;
using tavrin::platform::testing::kHangSeconds;
using tavrin::platform::testing::kStepSeconds;
using tavrin::platform::testing::RunChildWithin;
using tavrin::platform::testing::WaitUntil;
using tavrin::platform::testing::ScopedEnvironment;

namespace {

// State letter of a process from /proc, or 0 when there is no such process.
char ProcessState(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return 0;
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

struct RunCase {
    const char* name;
    std::vector<const char*> args;
    int32_t timeoutSeconds;
    bool ok;
    bool started;
    bool exited;
    int exitCode;
    int signalNumber;
    bool timedOut;
    const char* message;
};

}  // namespace

TEST(ChildProcess, HowChildrenEnd) {
    const RunCase kCases[] = {
        {"exit 0", {"true", nullptr}, 0, true, true, true, 0, 0, false, ""},
        {"exit 1", {"false", nullptr}, 0, false, true, true, 1, 0, false, "The program \"false\" ended with exit status 1."},
        {"missing program", {"tavrin-no-such-program", nullptr}, 0, false, false, false, 0, 0, false,
         "The program \"tavrin-no-such-program\" could not be started."},
        {"killed by a signal", {"sh", "-c", "kill -9 $$", nullptr}, 0, false, true, false, 0, 9, false,
         "The program \"sh\" was ended by signal 9."},
        // Each child ends long before the time-out that is not meant to end it, however busy the machine.
        {"time-out", {"sleep", "600", nullptr}, 1, false, true, false, 0, 15, true,
         "The program \"sleep\" did not finish within 1 seconds and was stopped."},
        {"finishes inside its time-out", {"true", nullptr}, 600, true, true, true, 0, 0, false, ""},
    };
    for (const RunCase& c : kCases) {
        ChildProcessOptions options{};
        options.timeoutSeconds = c.timeoutSeconds;
        ChildProcessResult result;
        char message[256] = "stale";
        bool ok = !c.ok;
        // A keeper that never reaps its child fails the row in seconds, never hangs it.
        ASSERT_TRUE(RunChildWithin(c.args.data(), options, result, message, sizeof message, kStepSeconds, &ok)) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(result.started, c.started) << c.name;
        EXPECT_EQ(result.exited, c.exited) << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.signalNumber, c.signalNumber) << c.name;
        EXPECT_EQ(result.timedOut, c.timedOut) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
    }
}

TEST(ChildProcess, ArgumentReachesProgramAsOneArgumentUnchanged) {
    // Spaces, both quotes, shell syntax and non-ASCII bytes: no shell ever interprets them.
    const char* tricky = "/tmp/My Missions/it's \"ours\" $(rm -rf x); `id` *.json \xC3\xBC\xE6\x97\xA5 \\n";
    const char* args[] = {"printf", "%s|", tricky, "second", nullptr};
    ChildProcessOptions options{};
    options.captureOutput = true;
    ChildProcessResult result;
    char message[256];
    ASSERT_TRUE(RunChildProcess(args, options, result, message, sizeof message)) << message;
    EXPECT_EQ(result.output, std::string(tricky) + "|second|");
}

TEST(ChildProcess, StreamsAreCapturedApart) {
    // Both streams well past a pipe's buffer, interleaved: neither may stall the other.
    const char* args[] = {"sh", "-c", "i=0; while [ $i -lt 3000 ]; do echo out$i; echo err$i >&2; i=$((i+1)); done",
                          nullptr};
    ChildProcessOptions options{};
    options.captureOutput = true;
    options.captureErrors = true;
    ChildProcessResult result;
    char message[256];
    ASSERT_TRUE(RunChildProcess(args, options, result, message, sizeof message)) << message;
    std::string out, err;
    for (int i = 0; i < 3000; ++i) {
        out += "out" + std::to_string(i) + "\n";
        err += "err" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(result.output, out);
    EXPECT_EQ(result.errorOutput, err);

    options.captureOutput = false;  // standard output discarded, standard error still captured
    options.discardOutput = true;
    ASSERT_TRUE(RunChildProcess(args, options, result, message, sizeof message)) << message;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errorOutput, err);
}

TEST(ChildProcess, LargeOutputNeitherStallsNorGrowsWithoutBound) {
    const char* args[] = {"head", "-c", "3000000", "/dev/zero", nullptr};
    ChildProcessOptions options{};
    options.captureOutput = true;
    ChildProcessResult result;
    char message[256];
    ASSERT_TRUE(RunChildProcess(args, options, result, message, sizeof message)) << message;
    EXPECT_EQ(result.output.size(), kMaxChildOutputBytes);
    EXPECT_EQ(result.droppedOutputBytes, 3000000u - kMaxChildOutputBytes);
}

TEST(ChildProcess, TimeOutEndsTheWholeProcessGroup) {
    // The child starts a helper of its own (as a browser does) and never finishes. The time-out runs from
    // the start, so on a busy machine it may end the child before the helper was even started, which
    // shows nothing: the time-out is then doubled until the helper was there before it ran out.
    const char* args[] = {"sh", "-c", "sleep 60 & echo $!; wait", nullptr};
    ChildProcessResult result;
    long helper = 0;
    for (int32_t seconds = 1; seconds <= 64 && helper <= 1; seconds *= 2) {
        ChildProcessOptions options{};
        options.timeoutSeconds = seconds;
        options.ownProcessGroup = true;
        options.captureOutput = true;
        char message[256];
        bool ok = true;
        ASSERT_TRUE(RunChildWithin(args, options, result, message, sizeof message, seconds + kStepSeconds, &ok))
            << "the child and its group outlived the time-out";
        EXPECT_FALSE(ok);
        EXPECT_TRUE(result.timedOut);
        helper = std::atol(result.output.c_str());
    }
    ASSERT_GT(helper, 1) << result.output;
    // Gone, or a zombie waiting for the init process to reap it: either way no longer running.
    WaitUntil([&] { return ProcessState(helper) == 0 || ProcessState(helper) == 'Z'; }, kStepSeconds);
    const char state = ProcessState(helper);
    EXPECT_TRUE(state == 0 || state == 'Z') << "helper state " << state;
}

TEST(ChildProcess, DetachedChildRunsWithItsArguments) {
    const fs::path marker = fs::temp_directory_path() / ("tavrin_detached_" + std::to_string(::getpid()));
    fs::remove(marker);
    const std::string target = marker.string();
    const char* args[] = {"cp", "/proc/self/cmdline", target.c_str(), nullptr};
    char message[256];
    ASSERT_TRUE(StartDetachedChildProcess(args, message, sizeof message)) << message;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(marker); }, kHangSeconds));

    const char* missing[] = {"tavrin-no-such-program", nullptr};
    EXPECT_FALSE(StartDetachedChildProcess(missing, message, sizeof message));
    EXPECT_STREQ(message, "The program \"tavrin-no-such-program\" could not be started.");
    fs::remove(marker);
}

// What is handed to the desktop (a Help page, a report, a folder) is the engineer's: it leads a process group
// of its own, so a Ctrl+C in the terminal that started Tavrin, or that terminal closing, never reaches it.
// Either road of a detached start; the child says its own process and group.
TEST(ChildProcess, ADetachedChildLeadsAProcessGroupOfItsOwn) {
    tavrin::platform::testing::ScratchFolder folder("tavrin_detached_group");
    const struct { const char* name; bool besideFrame; } kRows[] = {
        {"started on the caller's thread", false},
        {"started beside the frame", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const fs::path said = folder.Path() / (std::string(row.besideFrame ? "beside" : "caller") + ".txt");
        const std::string script = "echo $$ $(cut -d' ' -f5 /proc/$$/stat) > \"$0.new\" && mv \"$0.new\" \"$0\"";
        const char* args[] = {"sh", "-c", script.c_str(), said.c_str(), nullptr};
        DetachedChildWatchPtr watch;
        if (row.besideFrame) {
            watch = StartDetachedChildBesideFrame(args);
        } else {
            char message[256];
            ASSERT_TRUE(StartDetachedChildProcess(args, message, sizeof message, watch)) << message;
        }
        ChildProcessResult result{};
        ASSERT_TRUE(AwaitDetachedEnd(watch, result));
        ASSERT_TRUE(result.started);
        long pid = 0;
        long group = 0;
        std::ifstream(said) >> pid >> group;
        ASSERT_GT(pid, 1) << "the child never said its process";
        EXPECT_EQ(group, pid) << "it does not lead a group of its own";
        EXPECT_NE(group, static_cast<long>(::getpgid(0))) << "it is in Tavrin's process group";
    }
}

// A detached child is watched without being waited for: asking how it ended never blocks, says
// nothing while it runs, and then tells its status, which becomes the sentence a caller shows.
TEST(ChildProcess, AWatchedDetachedChildTellsHowItEndedWithoutBeingWaitedFor) {
    const fs::path release = fs::temp_directory_path() / ("tavrin_watch_release_" + std::to_string(::getpid()));
    fs::remove(release);
    const std::string releasePath = release.string();
    struct Case { const char* name; std::vector<const char*> args; bool exited; int exitCode; int signalNumber;
                  const char* sentence; };
    const Case kCases[] = {
        {"exit status 4", {"sh", "-c", "exit 4", nullptr}, true, 4, 0, "The program \"sh\" ended with exit status 4."},
        {"exit status 0", {"sh", "-c", "exit 0", nullptr}, true, 0, 0, ""},
        {"ended by a signal", {"sh", "-c", "kill -9 $$", nullptr}, false, 0, 9, "The program \"sh\" was ended by signal 9."},
        {"held until released",
         {"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exit 4", releasePath.c_str(), nullptr}, true, 4, 0,
         "The program \"sh\" ended with exit status 4."},
    };
    for (const Case& c : kCases) {
        DetachedChildWatchPtr watch;
        char message[256];
        ASSERT_TRUE(StartDetachedChildProcess(c.args.data(), message, sizeof message, watch)) << c.name << message;
        ASSERT_TRUE(watch) << c.name;
        ChildProcessResult result{};
        if (std::string(c.name) == "held until released") {
            // Still running: the question is answered at once, and not with an ending.
            EXPECT_FALSE(DetachedChildEnded(watch.get(), result)) << c.name;
            std::ofstream(release) << "go";
        }
        ASSERT_TRUE(AwaitDetachedEnd(watch, result)) << c.name;
        EXPECT_TRUE(result.started) << c.name;
        EXPECT_EQ(result.exited, c.exited) << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.signalNumber, c.signalNumber) << c.name;
        EXPECT_EQ(ChildEndSentence("sh", result), c.sentence) << c.name;
    }
    fs::remove(release);

    // A program that does not start has nothing to watch; a null watch never ends.
    DetachedChildWatchPtr none;
    const char* missing[] = {"tavrin-no-such-program", nullptr};
    char message[256];
    EXPECT_FALSE(StartDetachedChildProcess(missing, message, sizeof message, none));
    EXPECT_FALSE(none);
    ChildProcessResult result{};
    EXPECT_FALSE(DetachedChildEnded(none.get(), result));
}

// The assistant's settings, its key above all, stay with this program: a spawned program, waited
// for or detached, sees the rest of the environment but none of them.
TEST(ChildProcess, AssistantVariablesNeverReachAChild) {
    ScopedEnvironment environment;
    environment.Set("TAVRIN_ASSIST_API_KEY", "sk-live-must-not-leak-0123456789");
    environment.Set("TAVRIN_ASSIST_ENDPOINT", "https://api.example/v1");
    environment.Set("TAVRIN_ASSIST_PROVIDER", "groq");
    environment.Set("TAVRIN_ASSIST_MODEL", "llama");
    environment.Set("TAVRIN_ASSISTANT_NOTE", "kept: another name");
    environment.Set("TAVRIN_CHILD_PROBE", "kept");
    const auto checkEnvironment = [](const std::string& text, const char* how) {
        EXPECT_EQ(text.find("TAVRIN_ASSIST_"), std::string::npos) << how;
        EXPECT_EQ(text.find("sk-live-must-not-leak"), std::string::npos) << how;
        EXPECT_NE(text.find("TAVRIN_CHILD_PROBE=kept"), std::string::npos) << how;
        EXPECT_NE(text.find("TAVRIN_ASSISTANT_NOTE=kept: another name"), std::string::npos) << how;
        EXPECT_NE(text.find("PATH="), std::string::npos) << how;
    };

    const char* args[] = {"/usr/bin/env", nullptr};
    ChildProcessOptions options{};
    options.captureOutput = true;
    ChildProcessResult result;
    char message[256];
    ASSERT_TRUE(RunChildProcess(args, options, result, message, sizeof message)) << message;
    checkEnvironment(result.output, "waited for");

    const fs::path copy = fs::temp_directory_path() / ("tavrin_detached_env_" + std::to_string(::getpid()));
    fs::remove(copy);
    const std::string target = copy.string();
    const char* detached[] = {"cp", "/proc/self/environ", target.c_str(), nullptr};
    ASSERT_TRUE(StartDetachedChildProcess(detached, message, sizeof message)) << message;
    std::string text;
    // cp may have created the file but not yet filled it: wait for the probe to show.
    WaitUntil([&] {
        std::ifstream in(copy, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return text.find("TAVRIN_CHILD_PROBE") != std::string::npos;
    }, kHangSeconds);
    checkEnvironment(text, "detached");
    fs::remove(copy);

    EXPECT_TRUE(IsWithheldFromChildren("TAVRIN_ASSIST_API_KEY=x"));
    EXPECT_FALSE(IsWithheldFromChildren("TAVRIN_ASSISTANT=x"));
    EXPECT_FALSE(IsWithheldFromChildren("HOME=/root"));
}

// Another thread's word on a child it did not start (the window's end letting an export go): a stop ends
// the child and the helper it left in its group at once, without the time-out's grace, and a child asked
// for after the stop is never started; a bound brought forward ends it then, long before its own time-out.
// The child's group leader writes the helper's process to a file; the rows wait for it (a watchdog no
// machine outlasts), never for a moment of the wall clock.
TEST(ChildProcess, AnotherThreadStopsOrBoundsAChild) {
    const std::string folder = (fs::temp_directory_path() / ("tavrin-child-stop-" + std::to_string(::getpid()))).string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    const struct { const char* name; bool stopFirst; bool bound; } kRows[] = {
        {"stopped while it runs", false, false},
        {"stopped before it starts", true, false},
        {"its bound brought forward", false, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string helperFile = folder + "/helper.pid";
        fs::remove(helperFile);
        const std::string script = "sleep 600 & echo $! > " + helperFile + "; wait";
        const char* args[] = {"sh", "-c", script.c_str(), nullptr};
        ChildStop stop;
        if (row.stopFirst) {
            EXPECT_FALSE(StopChild(stop)) << "no child was running";
        }
        if (row.bound) BoundChild(stop, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
        ChildProcessOptions options{};
        options.timeoutSeconds = 600;  // never the one that ends it
        options.ownProcessGroup = true;
        options.stop = &stop;
        ChildProcessResult result;
        char message[256] = "";
        const auto began = std::chrono::steady_clock::now();
        bool helperSaid = true;
        std::thread stopper([&] {
            if (row.stopFirst || row.bound) return;
            helperSaid = WaitUntil([&] { return fs::exists(helperFile) && fs::file_size(helperFile) > 0; }, kStepSeconds);
            // The child runs, but its waiting thread may not have noted it yet (a loaded machine): the stop
            // ends it either way, at once or as it is noted.
            StopChild(stop);
        });
        // A keeper that does not end its child at the word fails the row in seconds, never hangs it.
        const bool returned = RunChildWithin(args, options, result, message, sizeof message, 2 * kStepSeconds);
        stopper.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_TRUE(helperSaid) << "the helper never said its process";
        EXPECT_TRUE(returned);
        EXPECT_EQ(result.started, !row.stopFirst) << "a child asked for after the stop is never started";
        EXPECT_TRUE(result.stopped);
        EXPECT_FALSE(result.timedOut);
        if (!row.stopFirst) {
            EXPECT_EQ(result.signalNumber, 9) << "ended without a grace";
        }
        EXPECT_STREQ(message, "The program \"sh\" was stopped.");
        EXPECT_LT(seconds, 60.0) << "the child's own time-out ended it";
        long helper = 0;
        std::ifstream(helperFile) >> helper;
        if (helper > 0) {
            EXPECT_TRUE(WaitUntil([&] { const char state = ProcessState(helper); return state == 0 || state == 'Z'; },
                                  kStepSeconds))
                << "the helper in its group outlived it";
        }
    }
    fs::remove_all(folder);
}

// A helper that leaves its parent's process group and session (setsid), as a browser's may: the child
// waited for is the program's own work, and nothing it started outlives it, however it ends: on its own,
// at its time-out, or stopped by another thread. The helper says its process in a file (whole, by a
// rename); the rows wait for it and for the helper's end with a watchdog no machine outlasts.
TEST(ChildProcess, AHelperThatLeftTheGroupEndsWithTheChild) {
    const std::string folder =
        (fs::temp_directory_path() / ("tavrin-child-setsid-" + std::to_string(::getpid()))).string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string helperFile = folder + "/helper.pid";
    const std::string startHelper = "setsid -f sh -c 'echo $$ > \"$0.new\" && mv \"$0.new\" \"$0\"; exec sleep 600' \"" +
                                    helperFile + "\"; while [ ! -e \"" + helperFile + "\" ]; do sleep 0.01; done; ";
    const struct { const char* name; std::string then; int32_t timeoutSeconds; bool stop; bool ok; } kRows[] = {
        {"ends on its own", "exit 0", 0, false, true},
        {"timed out", "exec sleep 600", 1, false, false},
        {"stopped", "exec sleep 600", 0, true, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        fs::remove(helperFile);
        const std::string script = startHelper + row.then;
        const char* args[] = {"sh", "-c", script.c_str(), nullptr};
        ChildStop stop;
        ChildProcessOptions options{};
        options.timeoutSeconds = row.timeoutSeconds;
        options.ownProcessGroup = true;
        options.stop = &stop;
        ChildProcessResult result;
        char message[256] = "";
        bool ok = false;
        std::thread stopper([&] {
            if (row.stop && WaitUntil([&] { return fs::exists(helperFile); }, kStepSeconds)) StopChild(stop);
        });
        // A keeper that never ends the helper it took in fails the row in seconds, never hangs it.
        const bool returned = RunChildWithin(args, options, result, message, sizeof message,
                                             row.timeoutSeconds + kStepSeconds, &ok);
        stopper.join();
        EXPECT_TRUE(returned) << "the child or its helper held the wait";
        EXPECT_EQ(ok, row.ok) << message;
        long helper = 0;
        std::ifstream(helperFile) >> helper;
        ASSERT_GT(helper, 0) << "the helper never said its process";
        const bool gone = WaitUntil([&] { const char state = ProcessState(helper); return state == 0 || state == 'Z'; },
                                    returned ? kStepSeconds : 0.0);
        if (!gone) ::kill(static_cast<pid_t>(helper), SIGKILL);
        EXPECT_TRUE(gone) << "the helper outside the child's group outlived it";
        if (!returned) return;  // a keeper that holds the wait would hold each row after as long
    }
    fs::remove_all(folder);
}

// A desktop helper started for a frame (a web page's opener) is started on a thread of its own: the call
// returns at once, makes no process start on the window's thread (the strict mode watches it), and is not
// held by a folder of the search path that does not answer; the watch then tells how it ended, and a
// program that could not start ends the watch unstarted.
TEST(ChildProcess, ADetachedChildStartedBesideTheFrameIsWatchedToItsEnd) {
    tavrin::platform::testing::ScratchFolder folder("tavrin_detached_beside");
    ScopedEnvironment environment;
    fs::create_directories(folder.Path() / "bin");
    {
        std::ofstream opener(folder.Path() / "bin" / "tavrin-stand-in-opener");
        opener << "#!/bin/sh\nexit 4\n";
    }
    fs::permissions(folder.Path() / "bin" / "tavrin-stand-in-opener", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    environment.Set("PATH", (folder.Path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    const struct { const char* name; const char* program; bool held; bool started; int exitCode; } kRows[] = {
        {"ends with its status", "tavrin-stand-in-opener", false, true, 4},
        {"looked up in a folder that does not answer", "tavrin-stand-in-opener", true, true, 4},
        {"not there", "tavrin-no-such-program", false, false, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const tavrin::testing::OpeningsLetGoAtEnd letGo;
        if (row.held) tavrin::testing::HoldOpeningsUnder((folder.Path() / "bin").c_str());
        const char* args[] = {row.program, "https://tavrin.example.org/", nullptr};
        const DetachedChildWatchPtr watch = tavrin::testing::OnWindowThread([&] { return StartDetachedChildBesideFrame(args); });
        ASSERT_TRUE(watch);
        ChildProcessResult result{};
        if (row.held) {
            ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening());
            EXPECT_FALSE(DetachedChildEnded(watch.get(), result)) << "ended while its start was held";
            tavrin::testing::HoldOpeningsUnder(nullptr);
        }
        ASSERT_TRUE(AwaitDetachedEnd(watch, result));
        EXPECT_EQ(result.started, row.started);
        EXPECT_EQ(result.exitCode, row.exitCode);
    }
}
