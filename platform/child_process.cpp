#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "engine/core/text_field.h"
#include "platform/message.h"

extern char** environ;

namespace tavrin::platform {
namespace {

using engine::core::QuotedForSentence;  // a program is named by its path, outside text

// [SECTION] Messages

__attribute__((format(printf, 3, 4))) void SetFormatted(char* message, size_t messageSize, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    SetMessage(message, messageSize, text);
}

// [SECTION] Spawning

// File actions and attributes of one spawn, released on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Where the child's standard output and standard error go.
struct ChildStreams {
    int outputWrite = -1;  // write end of the capture pipe, or -1
    int errorWrite = -1;
    bool discardOutput = false;
    bool discardErrors = false;
};

void AddStreamAction(posix_spawn_file_actions_t& actions, int target, int captureWrite, bool discard) {
    if (captureWrite >= 0) {
        posix_spawn_file_actions_adddup2(&actions, captureWrite, target);
    } else if (discard) {
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    }
}

// This process's environment without the withheld entries, null-terminated. The entries are
// environ's own strings, used before this call returns.
std::vector<char*> ChildEnvironment() {
    std::vector<char*> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        if (!IsWithheldFromChildren(*entry)) entries.push_back(*entry);
    entries.push_back(nullptr);
    return entries;
}

// Starts a detached child (a desktop helper) and returns the spawn error (0 on success). The child
// gets default signal dispositions and an empty signal mask whatever this process set for itself,
// inherits no descriptor beyond 0, 1 and 2, and leads a process group of its own.
int Spawn(const char* const* args, const ChildStreams& streams, pid_t& pid, char* const* environment) {
    SpawnSetup setup;
    AddStreamAction(setup.actions, STDOUT_FILENO, streams.outputWrite, streams.discardOutput);
    AddStreamAction(setup.actions, STDERR_FILENO, streams.errorWrite, streams.discardErrors);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, flags);
    // posix_spawnp's argv is char* const[] for historical reasons; it does not write to it.
    return posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, const_cast<char* const*>(args), environment);
}

// [SECTION] The keeper
//
// A child the program runs for its own work (the file chooser, the PDF's browser) must end with the
// program even when the program is killed, and so must whatever it starts, a helper that left its process
// group included. Between the program and such a child stands a keeper: a process of the program's own,
// forked by the thread that waits for the child, which makes itself the reaper of every orphan below it,
// asks the kernel for a signal when that thread (and so the program) is gone, starts the real child, and,
// when the child ends or that signal or a stop comes, ends every process still below it. It then ends as
// the child did, so that the waiting thread reads the child's own ending from it. The keeper is a copy of
// a threaded process: from the fork on it makes only async-signal-safe calls, on what was made before it.

// The signals that tell the keeper to end everything below it. At once: the death signal it asked for,
// and a stop from the waiting thread (kKeeperEndNow). After a grace in which the child is asked politely
// (SIGTERM to its group): a time-out from the waiting thread, a terminal's end.
constexpr int kKeeperEndNow = SIGUSR1;
constexpr int kKeeperEndSignals[] = {kKeeperEndNow, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kKeeperGraceSeconds = 2;

// What the keeper needs, made before the fork.
struct KeeperSetup {
    const char* const* args;
    char* const* environment;
    ChildStreams streams;
    int reportWrite;  // the child's exec failure (its errno) goes here; closed on exec
    pid_t program;    // the keeper's parent: a keeper that finds another has lost it
    bool ownGroup;
};

// Closes every descriptor from 3 on but those in `keep` (ascending, -1 entries skipped).
void CloseAllBut(const int* keep, int count) {
    unsigned int from = STDERR_FILENO + 1;
    for (int i = 0; i < count; ++i) {
        if (keep[i] < static_cast<int>(from)) continue;
        if (static_cast<unsigned int>(keep[i]) > from) ::close_range(from, static_cast<unsigned int>(keep[i]) - 1, 0);
        from = static_cast<unsigned int>(keep[i]) + 1;
    }
    ::close_range(from, ~0u, 0);
}

void SortThree(int (&fds)[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (fds[j] < fds[i]) std::swap(fds[i], fds[j]);
}

// The real child, in the keeper's fork: its streams, a group of its own (so that the keeper can end it
// and its helpers even when the list of its children cannot be read), default signals, then the program.
[[noreturn]] void ExecKeptChild(const KeeperSetup& setup) {
    ::setpgid(0, 0);
    // Should the keeper itself be killed outright, the child goes with it (the keeper has one thread).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const ChildStreams& streams = setup.streams;
    const auto route = [](int target, int captureWrite, bool discard) {
        if (captureWrite >= 0) {
            ::dup2(captureWrite, target);
        } else if (discard) {
            const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null >= 0) ::dup2(null, target);
        }
    };
    route(STDOUT_FILENO, streams.outputWrite, streams.discardOutput);
    route(STDERR_FILENO, streams.errorWrite, streams.discardErrors);
    const int keep[] = {setup.reportWrite};
    CloseAllBut(keep, 1);
    ::execvpe(setup.args[0], const_cast<char* const*>(setup.args), setup.environment);
    const int failure = errno;
    [[maybe_unused]] const ssize_t told = ::write(setup.reportWrite, &failure, sizeof failure);
    ::_exit(127);
}

// The keeper's own children now ("12 34 "), at most `most`; 0 when the list cannot be read.
int KeeperChildren(pid_t* children, int most) {
    const int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[4096];
    ssize_t length = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text + length, sizeof text - 1 - static_cast<size_t>(length));
        if (n > 0 && static_cast<size_t>(length + n) < sizeof text - 1) {
            length += n;
            continue;
        }
        if (n > 0) length += n;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(fd);
    int count = 0;
    pid_t number = 0;
    bool inNumber = false;
    for (ssize_t i = 0; i <= length && count < most; ++i) {
        const char c = i < length ? text[i] : ' ';
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            children[count++] = number;
            number = 0;
            inNumber = false;
        }
    }
    return count;
}

// Ends every process below the keeper: its children are killed, and as each dies its own children come
// to the keeper (it is their reaper), until none is left. The child's status is kept when it is reaped here.
void EndAllBelowKeeper(pid_t child, bool& childEnded, int& childStatus) {
    for (;;) {
        pid_t children[512];
        const int count = KeeperChildren(children, 512);
        for (int i = 0; i < count; ++i) ::kill(children[i], SIGKILL);
        if (!childEnded) ::kill(-child, SIGKILL);  // its group, should the list be unreadable
        int status = 0;
        const pid_t reaped = ::waitpid(-1, &status, 0);
        if (reaped < 0 && errno == EINTR) continue;
        if (reaped < 0) return;  // ECHILD: nothing is left below
        if (reaped == child) {
            childEnded = true;
            childStatus = status;
        }
    }
}

// Ends the keeper as its child ended: the same exit status, or the same signal.
[[noreturn]] void EndAsChild(int status) {
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(signal, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    ::kill(::getpid(), SIGKILL);  // a signal whose default is not to end the process
    ::_exit(127);
}

[[noreturn]] void RunKeeper(const KeeperSetup& setup) {
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (const int signal : kKeeperEndSignals) sigaddset(&waited, signal);
    ::sigprocmask(SIG_SETMASK, &waited, nullptr);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &plain, nullptr);  // reaped here, never by the kernel
    if (setup.ownGroup) ::setpgid(0, 0);
    // Nothing of the program's stays open in the keeper (its window's connection, its files and their locks).
    int keep[3] = {setup.reportWrite, setup.streams.outputWrite, setup.streams.errorWrite};
    SortThree(keep);
    CloseAllBut(keep, 3);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The signal comes when the thread that forked the keeper ends: the one that waits for the child until
    // the keeper has ended, so only the program's own end (a kill among them) sends it.
    ::prctl(PR_SET_PDEATHSIG, kKeeperEndNow);
    if (::getppid() != setup.program) ::_exit(127);  // the program was gone before the signal was asked for
    const pid_t child = ::fork();
    if (child == 0) ExecKeptChild(setup);
    if (child < 0) {
        const int failure = errno;
        [[maybe_unused]] const ssize_t told = ::write(setup.reportWrite, &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(setup.reportWrite);
    if (setup.streams.outputWrite >= 0) ::close(setup.streams.outputWrite);
    if (setup.streams.errorWrite >= 0) ::close(setup.streams.errorWrite);
    bool childEnded = false;
    int childStatus = 0;
    // Until the child ends, or the word to end comes; a polite word gives the child its grace.
    bool graceRunning = false;
    timespec graceEnd{};
    while (!childEnded) {
        siginfo_t info{};
        int signal;
        if (graceRunning) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            long long left = (graceEnd.tv_sec - now.tv_sec) * 1000000000LL + (graceEnd.tv_nsec - now.tv_nsec);
            if (left <= 0) break;
            const timespec wait{static_cast<time_t>(left / 1000000000LL), static_cast<long>(left % 1000000000LL)};
            signal = ::sigtimedwait(&waited, &info, &wait);
            if (signal < 0 && errno == EAGAIN) break;  // the grace is over
        } else {
            signal = ::sigwaitinfo(&waited, &info);
        }
        if (signal < 0) continue;  // EINTR
        if (signal == kKeeperEndNow) break;
        if (signal != SIGCHLD) {
            if (!graceRunning) {
                ::kill(-child, SIGTERM);
                ::clock_gettime(CLOCK_MONOTONIC, &graceEnd);
                graceEnd.tv_sec += kKeeperGraceSeconds;
                graceRunning = true;
            }
            continue;
        }
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0)
            if (reaped == child) {
                childEnded = true;
                childStatus = status;
            }
    }
    EndAllBelowKeeper(child, childEnded, childStatus);
    EndAsChild(childEnded ? childStatus : SIGKILL);
}

// Starts the child under a keeper of its own and returns the start's error (0 once the program runs):
// `pid` is the keeper's, which ends as the child ends. Blocks until the child's program is running or
// has failed to start (its lookup on the search path may take a while).
int SpawnKept(const char* const* args, bool ownGroup, const ChildStreams& streams, pid_t& pid,
              const std::function<void(pid_t)>& started) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    std::vector<char*> environment = ChildEnvironment();
    const KeeperSetup setup{args, environment.data(), streams, report[1], ::getpid(), ownGroup};
    pid = ::fork();
    if (pid == 0) RunKeeper(setup);
    const int forkError = pid < 0 ? errno : 0;
    ::close(report[1]);
    if (forkError != 0) {
        ::close(report[0]);
        return forkError;
    }
    if (ownGroup) ::setpgid(pid, pid);  // as the keeper does itself: whichever comes first
    started(pid);
    int failure = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == static_cast<ssize_t>(sizeof failure) ? (failure != 0 ? failure : ENOEXEC) : 0;
}

// The read ends of the capture pipes and where their bytes go.
struct Capture {
    int fd = -1;
    std::string* text = nullptr;
};

// [SECTION] Waiting

using Clock = std::chrono::steady_clock;

// Reads what the pipe holds now into its text, without blocking. Returns false at end of file.
bool DrainCapture(const Capture& capture, ChildProcessResult& result) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(capture.fd, buffer, sizeof buffer);
        if (n > 0) {
            const size_t room = kMaxChildOutputBytes - capture.text->size();
            const size_t kept = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
            capture.text->append(buffer, kept);
            result.droppedOutputBytes += static_cast<size_t>(n) - kept;
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Has the child ended? Leaves it unreaped (WNOWAIT) so that its process group id cannot be reused
// while we may still signal the group.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
        if (errno != EINTR) return true;  // ECHILD: someone else reaped it
    }
}

void Reap(pid_t pid, ChildProcessResult& result) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != pid) return;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signalNumber = WTERMSIG(status);
    }
}

// How the wait for a child ended.
enum WaitEnd { WaitEnd_Ended = 0, WaitEnd_TimedOut, WaitEnd_Stopped };

// The deadline of another thread's stop (ChildStop), and whether it ended the child already.
Clock::time_point StopDeadline(ChildStop* stop, bool& stopped) {
    stopped = false;
    if (stop == nullptr) return Clock::time_point::max();
    std::lock_guard<std::mutex> hold(stop->lock);
    stopped = stop->stopped;
    return stop->deadline;
}

// Waits until the child ends, the deadline passes, or another thread's stop comes first, reading its
// captured streams meanwhile (so a chatty child never fills a pipe and stalls).
WaitEnd WaitForEnd(pid_t pid, Capture (&captures)[2], bool hasDeadline, Clock::time_point deadline, ChildStop* stop,
                   ChildProcessResult& result) {
    for (;;) {
        if (HasEnded(pid)) {
            for (const Capture& capture : captures)
                if (capture.fd >= 0) DrainCapture(capture, result);
            return WaitEnd_Ended;
        }
        bool stopped = false;
        const Clock::time_point bound = StopDeadline(stop, stopped);
        if (stopped || Clock::now() >= bound) return WaitEnd_Stopped;
        int waitMs = 20;
        if (hasDeadline || bound != Clock::time_point::max()) {
            const Clock::time_point first = hasDeadline ? std::min(deadline, bound) : bound;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
            if (left <= 0) return first == bound ? WaitEnd_Stopped : WaitEnd_TimedOut;
            if (left < waitMs) waitMs = static_cast<int>(left);
        }
        pollfd entries[2];
        for (int i = 0; i < 2; ++i) entries[i] = pollfd{captures[i].fd, POLLIN, 0};  // -1 entries are skipped
        if (::poll(entries, 2, waitMs) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (captures[i].fd >= 0 && entries[i].revents != 0 && !DrainCapture(captures[i], result)) {
                ::close(captures[i].fd);  // end of file: the child (and all it started) closed its end
                captures[i].fd = -1;
            }
        }
    }
}

// Ends a kept child through its keeper: the child is asked politely (SIGTERM) and given a short grace,
// then it and everything below the keeper are ended; with `now` (the program is ending, and has no time for
// a grace) at once, and the word is all. Should the keeper itself not end, it is killed, and the child
// with it (its death signal).
void EndChild(pid_t keeper, bool now = false) {
    if (now) {
        ::kill(keeper, kKeeperEndNow);
        return;
    }
    ::kill(keeper, SIGTERM);
    const auto waitFor = [keeper](std::chrono::seconds bound) {
        const Clock::time_point end = Clock::now() + bound;
        while (!HasEnded(keeper) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    waitFor(std::chrono::seconds(kKeeperGraceSeconds + 2));
    ::kill(keeper, kKeeperEndNow);
    waitFor(std::chrono::seconds(2));
    ::kill(keeper, SIGKILL);
}

// Makes a capture pipe when `wanted`: the read end into `capture`, the write end returned (or -1).
// False when the pipe cannot be made.
bool OpenCapture(bool wanted, std::string* text, Capture& capture, int& writeEnd) {
    writeEnd = -1;
    if (!wanted) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    capture = Capture{fds[0], text};
    writeEnd = fds[1];
    return true;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

bool IsWithheldFromChildren(const char* entry) {
    return entry && std::strncmp(entry, kWithheldVariablePrefix, sizeof kWithheldVariablePrefix - 1) == 0;
}

bool RunChildProcess(const char* const* args, const ChildProcessOptions& options, ChildProcessResult& result,
                     char* message, size_t messageSize) {
    result = {};
    SetMessage(message, messageSize, "");
    if (!args || !args[0] || !args[0][0]) {
        SetMessage(message, messageSize, "No program was given to start.");
        return false;
    }
    const char* program = args[0];

    Capture captures[2];
    ChildStreams streams;
    streams.discardOutput = options.discardOutput;
    streams.discardErrors = options.discardErrors;
    const bool piped = OpenCapture(options.captureOutput, &result.output, captures[0], streams.outputWrite) &&
                       OpenCapture(options.captureErrors, &result.errorOutput, captures[1], streams.errorWrite);
    pid_t pid = -1;
    bool stoppedFirst = false;
    if (options.stop != nullptr) StopDeadline(options.stop, stoppedFirst);
    // Known to another thread's stop from the keeper's start to its reaping (a stop that came first ends it
    // now), so that a start that takes long can be stopped too.
    const auto noteRunning = [&options](pid_t keeper) {
        if (ChildStop* stop = options.stop) {
            std::lock_guard<std::mutex> hold(stop->lock);
            stop->running = keeper;
            if (stop->stopped) EndChild(keeper, true);
        }
    };
    const int spawnError = stoppedFirst ? ECANCELED
                           : piped      ? SpawnKept(args, options.ownProcessGroup, streams, pid, noteRunning)
                                        : EMFILE;
    CloseFd(streams.outputWrite);
    CloseFd(streams.errorWrite);
    if (spawnError != 0) {
        if (pid > 0) {
            ChildProcessResult unused{};
            Reap(pid, unused);  // the keeper, whose child's program did not start
            if (ChildStop* stop = options.stop) {
                std::lock_guard<std::mutex> hold(stop->lock);
                stop->running = 0;
            }
        }
        for (Capture& capture : captures) CloseFd(capture.fd);
        result.stopped = stoppedFirst;
        SetFormatted(message, messageSize, stoppedFirst ? "The program %s was stopped." : "The program %s could not be started.",
                     QuotedForSentence(program).c_str());
        return false;
    }
    result.started = true;

    const bool hasDeadline = options.timeoutSeconds > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(hasDeadline ? options.timeoutSeconds : 0);
    WaitEnd waited = WaitForEnd(pid, captures, hasDeadline, deadline, options.stop, result);
    // Ended by another thread's stop (it killed the child itself): said as stopped, not as killed.
    bool stoppedMeanwhile = false;
    StopDeadline(options.stop, stoppedMeanwhile);
    if (waited == WaitEnd_Ended && stoppedMeanwhile) waited = WaitEnd_Stopped;
    if (waited != WaitEnd_Ended) {
        result.timedOut = waited == WaitEnd_TimedOut;
        result.stopped = waited == WaitEnd_Stopped;
        EndChild(pid, result.stopped);
    }
    if (ChildStop* stop = options.stop) {
        std::lock_guard<std::mutex> hold(stop->lock);
        stop->running = 0;
        stop->cutShort = waited != WaitEnd_Ended;
    }
    Reap(pid, result);
    for (Capture& capture : captures) CloseFd(capture.fd);

    if (result.timedOut) {
        SetFormatted(message, messageSize, "The program %s did not finish within %d seconds and was stopped.",
                     QuotedForSentence(program).c_str(),
                     options.timeoutSeconds);
        return false;
    }
    if (result.stopped) {
        SetFormatted(message, messageSize, "The program %s was stopped.", QuotedForSentence(program).c_str());
        return false;
    }
    const std::string ending = ChildEndSentence(program, result);
    SetMessage(message, messageSize, ending);
    return ending.empty();
}

void BoundChild(ChildStop& stop, std::chrono::steady_clock::time_point deadline) {
    std::lock_guard<std::mutex> hold(stop.lock);
    stop.deadline = std::min(stop.deadline, deadline);
}

bool StopChild(ChildStop& stop) {
    std::lock_guard<std::mutex> hold(stop.lock);
    stop.stopped = true;
    if (stop.running == 0) return false;
    // Unreaped until its waiter takes it off this record, under this lock: the id is still the keeper's.
    EndChild(stop.running, true);
    return true;
}

bool ChildStopped(ChildStop& stop) {
    std::lock_guard<std::mutex> hold(stop.lock);
    return stop.stopped;
}

bool ChildUnfinished(ChildStop& stop) {
    std::lock_guard<std::mutex> hold(stop.lock);
    return stop.running != 0 || stop.cutShort;
}

std::string ChildEndSentence(const char* program, const ChildProcessResult& result) {
    if (result.exited && result.exitCode == 0) return std::string();
    char text[512];
    if (result.exited) {
        std::snprintf(text, sizeof text, "The program %s ended with exit status %d.", QuotedForSentence(program).c_str(),
                      result.exitCode);
    } else {
        std::snprintf(text, sizeof text, "The program %s was ended by signal %d.", QuotedForSentence(program).c_str(),
                      result.signalNumber);
    }
    return text;
}

bool RunChildProcess(const char* const* args, char* message, size_t messageSize) {
    ChildProcessResult result;
    return RunChildProcess(args, ChildProcessOptions{}, result, message, messageSize);
}

struct DetachedChildWatch {
    mutable std::mutex lock;
    bool ended = false;
    ChildProcessResult result{};
};

bool DetachedChildEnded(const DetachedChildWatch* watch, ChildProcessResult& result) {
    if (watch == nullptr) return false;
    std::lock_guard<std::mutex> hold(watch->lock);
    if (!watch->ended) return false;
    result.started = watch->result.started;
    result.timedOut = false;
    result.exited = watch->result.exited;
    result.exitCode = watch->result.exitCode;
    result.signalNumber = watch->result.signalNumber;
    return true;
}

bool StartDetachedChildProcess(const char* const* args, char* message, size_t messageSize) {
    DetachedChildWatchPtr unwatched;
    return StartDetachedChildProcess(args, message, messageSize, unwatched);
}

namespace {

// The detached child's waiter: reaps it and tells its watch how it ended.
void WaitForDetached(pid_t pid, const DetachedChildWatchPtr& shared) {
    ChildProcessResult ending{};
    Reap(pid, ending);
    // A status nobody could read (another waiter took it) is no failure to report.
    if (!ending.exited && ending.signalNumber == 0) ending.exited = true;
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->result.exited = ending.exited;
    shared->result.exitCode = ending.exitCode;
    shared->result.signalNumber = ending.signalNumber;
    shared->ended = true;
}

ChildStreams DiscardedStreams() {
    ChildStreams streams;
    streams.discardOutput = true;
    streams.discardErrors = true;
    return streams;
}

}  // namespace

bool StartDetachedChildProcess(const char* const* args, char* message, size_t messageSize,
                               DetachedChildWatchPtr& watch) {
    watch.reset();
    SetMessage(message, messageSize, "");
    if (!args || !args[0] || !args[0][0]) {
        SetMessage(message, messageSize, "No program was given to start.");
        return false;
    }
    pid_t pid = -1;
    std::vector<char*> environment = ChildEnvironment();
    if (Spawn(args, DiscardedStreams(), pid, environment.data()) != 0) {
        SetFormatted(message, messageSize, "The program %s could not be started.", QuotedForSentence(args[0]).c_str());
        return false;
    }
    // The waiter shares the watch with the caller: whoever lets go last frees it.
    auto shared = std::make_shared<DetachedChildWatch>();
    shared->result.started = true;
    watch = shared;
    std::thread([pid, shared] { WaitForDetached(pid, shared); }).detach();
    return true;
}

DetachedChildWatchPtr StartDetachedChildBesideFrame(const char* const* args) {
    auto shared = std::make_shared<DetachedChildWatch>();
    // What the thread needs, copied here: the caller's strings and this moment's environment.
    std::vector<std::string> words;
    for (const char* const* arg = args; arg != nullptr && *arg != nullptr; ++arg) words.emplace_back(*arg);
    std::vector<std::string> variables;
    for (char* entry : ChildEnvironment())
        if (entry != nullptr) variables.emplace_back(entry);
    const auto start = [words = std::move(words), variables = std::move(variables), shared]() mutable {
        std::vector<const char*> argv;
        for (const std::string& word : words) argv.push_back(word.c_str());
        argv.push_back(nullptr);
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);
        pid_t pid = -1;
        if (words.empty() || words[0].empty() || Spawn(argv.data(), DiscardedStreams(), pid, environment.data()) != 0) {
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->ended = true;  // never started: result.started stays false
            return;
        }
        {
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->result.started = true;
        }
        WaitForDetached(pid, shared);
    };
    try {
        std::thread(start).detach();
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->ended = true;  // no thread to start it on: it is not started on this one
    }
    return shared;
}

}  // namespace tavrin::platform
