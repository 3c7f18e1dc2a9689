#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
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

// Starts the child and returns the spawn error (0 on success). The child gets default signal
// dispositions and an empty signal mask whatever this process set for itself, and inherits no
// descriptor beyond 0, 1 and 2.
int Spawn(const char* const* args, bool ownGroup, const ChildStreams& streams, pid_t& pid) {
    SpawnSetup setup;
    AddStreamAction(setup.actions, STDOUT_FILENO, streams.outputWrite, streams.discardOutput);
    AddStreamAction(setup.actions, STDERR_FILENO, streams.errorWrite, streams.discardErrors);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    if (ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attributes, 0);
    }
    posix_spawnattr_setflags(&setup.attributes, flags);
    // posix_spawnp's argv is char* const[] for historical reasons; it does not write to it.
    std::vector<char*> environment = ChildEnvironment();
    return posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, const_cast<char* const*>(args),
                        environment.data());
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

// Ends the child, or its whole group: first a polite SIGTERM, then SIGKILL after a short grace; at
// once with `now` (the program is ending, and has no time for a grace).
void EndChild(pid_t pid, bool wholeGroup, bool now = false) {
    const pid_t target = wholeGroup ? -pid : pid;
    if (now) {
        ::kill(target, SIGKILL);
        return;
    }
    ::kill(target, SIGTERM);
    const Clock::time_point graceEnd = Clock::now() + std::chrono::seconds(2);
    while (!HasEnded(pid) && Clock::now() < graceEnd) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(target, SIGKILL);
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
    const int spawnError = stoppedFirst ? ECANCELED : piped ? Spawn(args, options.ownProcessGroup, streams, pid) : EMFILE;
    CloseFd(streams.outputWrite);
    CloseFd(streams.errorWrite);
    if (spawnError != 0) {
        for (Capture& capture : captures) CloseFd(capture.fd);
        result.stopped = stoppedFirst;
        SetFormatted(message, messageSize, stoppedFirst ? "The program %s was stopped." : "The program %s could not be started.",
                     QuotedForSentence(program).c_str());
        return false;
    }
    result.started = true;
    // Known to another thread's stop from here to its reaping (a stop that came first ends it now).
    if (ChildStop* stop = options.stop) {
        std::lock_guard<std::mutex> hold(stop->lock);
        stop->running = pid;
        stop->ownGroup = options.ownProcessGroup;
        if (stop->stopped) EndChild(pid, options.ownProcessGroup, true);
    }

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
        EndChild(pid, options.ownProcessGroup, result.stopped);
    } else if (options.ownProcessGroup) {
        // The leader is gone; helpers it left behind in its group go with it.
        ::kill(-pid, SIGKILL);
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
    // Unreaped until its waiter takes it off this record, under this lock: the id is still the child's.
    ::kill(stop.ownGroup ? -stop.running : stop.running, SIGKILL);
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

bool StartDetachedChildProcess(const char* const* args, char* message, size_t messageSize,
                               DetachedChildWatchPtr& watch) {
    watch.reset();
    SetMessage(message, messageSize, "");
    if (!args || !args[0] || !args[0][0]) {
        SetMessage(message, messageSize, "No program was given to start.");
        return false;
    }
    ChildStreams streams;
    streams.discardOutput = true;
    streams.discardErrors = true;
    pid_t pid = -1;
    if (Spawn(args, true, streams, pid) != 0) {
        SetFormatted(message, messageSize, "The program %s could not be started.", QuotedForSentence(args[0]).c_str());
        return false;
    }
    // The waiter shares the watch with the caller: whoever lets go last frees it.
    auto shared = std::make_shared<DetachedChildWatch>();
    shared->result.started = true;
    watch = shared;
    std::thread([pid, shared] {
        ChildProcessResult ending{};
        Reap(pid, ending);
        // A status nobody could read (another waiter took it) is no failure to report.
        if (!ending.exited && ending.signalNumber == 0) ending.exited = true;
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->result.exited = ending.exited;
        shared->result.exitCode = ending.exitCode;
        shared->result.signalNumber = ending.signalNumber;
        shared->ended = true;
    }).detach();
    return true;
}

}  // namespace tavrin::platform
