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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/text_field.h"
#include "platform/child_keeper.h"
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
// group included. Between the program and such a child stands a keeper (platform/child_keeper.h): the
// program tavrin_keeper beside this executable, started as every child is, never a copy of this program.

// Where the keeper is: beside this program's executable, never looked up on the search path. False when
// the executable's own path cannot be read.
bool KeeperPath(std::string& path) {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer - 1) return false;
    buffer[length] = '\0';
    char* slash = std::strrchr(buffer, '/');
    if (slash == nullptr) return false;
    slash[1] = '\0';
    path = std::string(buffer) + kKeeperProgramName;
    return true;
}

// How the keeper's start went, beside the start's errno.
enum KeeperStart {
    KeeperStart_Made = 0,
    KeeperStart_ChildFailed,  // the keeper ran, its child's program did not start
    KeeperStart_NoKeeper,     // the keeper itself did not start
    KeeperStart_Lost,         // the keeper ended before it said how the start went: killed
};

// Reads one whole record of the keeper's; false at its end (the keeper is gone) or on a short read.
bool ReadKeeperRecord(int fd, KeeperRecord& record) {
    size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&record);
    while (got < sizeof record) {
        const ssize_t n = ::read(fd, bytes + got, sizeof record - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Starts the child under a keeper of its own and returns the start's error (0 once the program runs):
// `pid` is the keeper's, which ends as the child ends, and `report` the read end of its records. Blocks
// until the child's program is running or has failed to start (its lookup on the search path may take a
// while); `started` is told the keeper's id first, so that another thread's stop can end it meanwhile.
// `how` says whose start failed.
int SpawnKept(const char* const* args, bool ownGroup, const ChildStreams& streams,
              const std::vector<std::string>* given, pid_t& pid, pid_t& child, int& report,
              const std::function<void(pid_t)>& started, KeeperStart& how, std::string& keeper) {
    how = KeeperStart_NoKeeper;
    report = -1;
    if (!KeeperPath(keeper)) return ENOENT;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    // The write end above the keeper's numbers, so that the moves below never land on one another.
    const int writeEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kKeeperReportFd + 8);
    ::close(ends[1]);
    if (writeEnd < 0) {
        const int error = errno;
        ::close(ends[0]);
        return error;
    }
    SpawnSetup setup;
    AddStreamAction(setup.actions, STDOUT_FILENO, streams.outputWrite, streams.discardOutput);
    AddStreamAction(setup.actions, STDERR_FILENO, streams.errorWrite, streams.discardErrors);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, kKeeperReportFd);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, kKeeperReportFd + 1);
    // The keeper starts with its end signals blocked (it waits for them), every other one plain.
    sigset_t blocked;
    sigset_t all;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGCHLD);
    for (const int signal : kKeeperEndSignals) sigaddset(&blocked, signal);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &blocked);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attributes, 0);
    }
    posix_spawnattr_setflags(&setup.attributes, flags);
    const std::string program = std::to_string(::getpid());
    std::vector<const char*> argv = {keeper.c_str(), program.c_str()};
    for (const char* const* arg = args; *arg != nullptr; ++arg) argv.push_back(*arg);
    argv.push_back(nullptr);
    std::vector<char*> environment;
    if (given != nullptr) {
        for (const std::string& entry : *given)
            if (!IsWithheldFromChildren(entry.c_str())) environment.push_back(const_cast<char*>(entry.c_str()));
        environment.push_back(nullptr);
    } else {
        environment = ChildEnvironment();
    }
    const int spawnError = posix_spawn(&pid, keeper.c_str(), &setup.actions, &setup.attributes,
                                       const_cast<char* const*>(argv.data()), environment.data());
    ::close(writeEnd);
    if (spawnError != 0) {
        ::close(ends[0]);
        return spawnError;
    }
    how = KeeperStart_ChildFailed;
    started(pid);
    KeeperRecord record{};
    if (!ReadKeeperRecord(ends[0], record)) {
        ::close(ends[0]);
        how = KeeperStart_Lost;  // the keeper ended before it said anything: killed, its child with it
        return ECHILD;
    }
    if (record.said != KeeperSaid_Started) {
        ::close(ends[0]);
        return record.said == KeeperSaid_StartFailed && record.value != 0 ? record.value : ENOEXEC;
    }
    how = KeeperStart_Made;
    report = ends[0];
    child = record.value;
    return 0;
}

// The keeper's last word once it has ended: how its child ended. False when it never said it (the
// keeper was killed, and its child with it).
bool KeeperSaidEnd(int report, ChildProcessResult& result) {
    ::fcntl(report, F_SETFL, ::fcntl(report, F_GETFL) | O_NONBLOCK);  // ended: nothing more may come
    KeeperRecord record{};
    if (!ReadKeeperRecord(report, record) || record.said != KeeperSaid_Ended) return false;
    result.exited = WIFEXITED(record.value);
    result.exitCode = result.exited ? WEXITSTATUS(record.value) : 0;
    result.signalNumber = WIFSIGNALED(record.value) ? WTERMSIG(record.value) : 0;
    return true;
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

std::vector<std::string> ChildEnvironmentNow() {
    std::vector<std::string> entries;
    for (char* entry : ChildEnvironment())
        if (entry != nullptr) entries.emplace_back(entry);
    return entries;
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
    int report = -1;
    pid_t child = 0;  // the keeper's child, the leader of its own group
    KeeperStart how = KeeperStart_ChildFailed;
    std::string keeper;
    const int spawnError = stoppedFirst ? ECANCELED
                           : piped      ? SpawnKept(args, options.ownProcessGroup, streams, options.environment, pid, child, report, noteRunning, how,
                                                          keeper)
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
        result.lost = !stoppedFirst && how == KeeperStart_Lost;
        if (result.lost) {
            SetFormatted(message, messageSize, "The program %s was lost: the keeper that ran it was ended before it.",
                         QuotedForSentence(program).c_str());
            return false;
        }
        if (!stoppedFirst && how == KeeperStart_NoKeeper && spawnError != EMFILE && spawnError != ENFILE &&
            spawnError != ENOMEM && spawnError != EAGAIN) {
            const std::string named = keeper.empty() ? std::string(kKeeperProgramName) : keeper;
            std::fprintf(stderr, "[ChildProcess] The keeper %s could not be started: %s\n", named.c_str(),
                         std::strerror(spawnError));
            SetFormatted(message, messageSize, "The program %s could not be started: its keeper %s is missing beside Tavrin.",
                         QuotedForSentence(program).c_str(), QuotedForSentence(named.c_str()).c_str());
            return false;
        }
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
    ChildProcessResult keeperEnd{};
    Reap(pid, keeperEnd);
    // How the child ended is the keeper's word; a keeper that ended without it was killed, its child with it.
    result.lost = !KeeperSaidEnd(report, result);
    // The child went with its keeper (its death signal); what it started in its group is ended here. The
    // group's number is not taken by another while a process of the group is left.
    if (result.lost && child > 1) ::kill(-child, SIGKILL);
    CloseFd(report);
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
    if (result.lost) {
        SetFormatted(message, messageSize, "The program %s was lost: the keeper that ran it was ended before it.",
                     QuotedForSentence(program).c_str());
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
    std::vector<std::string> variables = ChildEnvironmentNow();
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
