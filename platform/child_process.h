// Child processes, the one way this program starts another program.
//
// Every child starts from an argument vector (posix_spawnp, or execvp under its keeper): no shell ever
// sees the arguments, so spaces, quotes and other bytes in a path reach the program as one argument.
// Every child is reaped, either by the waiting call or (for detached children) by a small waiter thread.
// No code of this program ever runs in a forked copy of it: every start is a fresh program.
//
// A child the program waits for (RunChildProcess: the file chooser, the PDF's browser, the file
// manager's call) is the program's own work and ends with it, even when the program is killed: it runs
// under its keeper (platform/child_keeper.h: the small program tavrin_keeper beside this executable,
// started with posix_spawn), which ends it and everything it started (a helper that left its process
// group too) when the program is gone. A keeper killed takes its child with it, and the wait says the
// child was lost. A detached child (StartDetachedChildProcess: xdg-open on a
// web page or a report) is handed to the desktop: what it opens is the engineer's and outlives the program.
//
// Every child gets this process's environment less the variables whose names start with
// kWithheldVariablePrefix: the assistant's settings, its API key among them, are for this program
// alone and never reach a browser, a file opener or a dialog helper.
//
// Index:
//   RunChildProcess            start, wait (optionally with a time-out), report how it ended
//   StartDetachedChildProcess  start and return at once (desktop helpers such as xdg-open)
//   StartDetachedChildBesideFrame  the same, its start (the program's lookup) on a thread of its own
//   DetachedChildEnded         how a detached child ended, asked without waiting
//   ChildEndSentence           the sentence for a child that did not end with status 0
//   ChildStop                  a child another thread bounds or ends (the window's end)
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin::platform {

inline constexpr const char kWithheldVariablePrefix[] = "TAVRIN_ASSIST_";

// True when the "NAME=value" entry stays out of every child's environment.
bool IsWithheldFromChildren(const char* entry);

// This process's environment now, less the withheld variables: what a child started later on another
// thread gets (ChildProcessOptions::environment), copied on the thread that asks for the child, so that
// the thread that runs it never reads the environment while the asking side may change it.
std::vector<std::string> ChildEnvironmentNow();

// Captured output beyond this many bytes per stream is dropped (counted in droppedOutputBytes).
constexpr size_t kMaxChildOutputBytes = 1u << 20;

// A child that another thread may have to end before it ends or times out: the program's end lets go of
// the export that started it (the PDF's browser), and nothing it started may outlive the program. The
// thread that runs the child (RunChildProcess with `stop`) notes it here while it runs; the other thread
// brings its time-out forward (BoundChild: to what is left of the end's bound) or ends it at once, with
// all it started (StopChild). A child the waiting thread would start after StopChild is never
// started. Either thread, any time, and neither waits: the window's thread may end a file chooser this way
// as a close request comes, and the program may end right after. The record outlives both (held by what
// they share).
struct ChildStop {
    std::mutex lock;
    pid_t running = 0;    // the child's keeper while it runs, unreaped (its id cannot be taken by another meanwhile)
    bool stopped = false;
    bool cutShort = false;  // the child was ended before it finished: a bound, a stop or its time-out
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};
// The child is ended at `deadline` at the latest (a later one keeps the earlier).
void BoundChild(ChildStop& stop, std::chrono::steady_clock::time_point deadline);
// Ends the child now, all it started with it, without a grace (SIGKILL), and every child RunChildProcess
// would start with this record from now on: true when one was running. Never waits.
bool StopChild(ChildStop& stop);
// Whether StopChild was called on the record.
bool ChildStopped(ChildStop& stop);
// Whether the child had not finished of itself: it runs, or it was ended before it finished.
bool ChildUnfinished(ChildStop& stop);

// How RunChildProcess runs its child. A zeroed record ({}) waits without a limit, in the same
// process group, with standard output and standard error inherited.
struct ChildProcessOptions {
    int32_t timeoutSeconds;   // wait at most this long, then end the child; 0 or less waits until it ends
    bool ownProcessGroup;     // the child (its keeper) leads a new process group: a terminal's signals to
                              // the program's group do not reach it. Its helpers end with it either way.
    bool captureOutput;       // standard output is collected into ChildProcessResult::output
    bool discardOutput;       // standard output goes to /dev/null (ignored when captureOutput is set)
    bool captureErrors;       // standard error is collected into ChildProcessResult::errorOutput
    bool discardErrors;       // standard error goes to /dev/null (ignored when captureErrors is set)
    ChildStop* stop;          // may be null; another thread's bound or stop (the child ends at once then)
    // The environment the child gets, copied at the ask (ChildEnvironmentNow) on the thread that asked;
    // null: this process's of the moment the child starts. Either way less the withheld variables.
    const std::vector<std::string>* environment;
};

// How the child ended. Cleared by RunChildProcess before it starts the child.
struct ChildProcessResult {
    bool started;               // posix_spawnp succeeded
    bool timedOut;              // the time-out ran out and the child (or its group) was ended
    bool stopped;               // another thread ended it (or kept it from starting), or its bound came first
    bool lost;                  // its keeper was killed before it could say how the child ended: the child
                                // was ended with it (RunChildProcess only)
    bool exited;                // the child called exit(): exitCode holds its status
    int32_t exitCode;           // 0 to 255 when exited
    int32_t signalNumber;       // the signal that ended the child, else 0
    std::string output;         // captured standard output (captureOutput only)
    std::string errorOutput;    // captured standard error (captureErrors only)
    size_t droppedOutputBytes;  // captured bytes beyond kMaxChildOutputBytes, both streams
};

// Runs args[0] (looked up on PATH) with the null-terminated argument vector `args` under its keeper and
// waits for it; when it ends, what it started and left running is ended too. Returns true only when the child exited with status 0. On false, `message` holds one English
// sentence ("The program %s could not be started.", "... could not be started: its keeper %s is
// missing beside Tavrin.", "... did not finish within %d seconds and was stopped.", "... was stopped.",
// "... was lost: the keeper that ran it was ended before it.", "... ended with exit status %d.", "... was
// ended by signal %d."); `result` tells the
// details either way, so callers may word their own message. Blocks the calling thread.
bool RunChildProcess(const char* const* args, const ChildProcessOptions& options, ChildProcessResult& result,
                     char* message, size_t messageSize);

// The short form: waits without a limit, output inherited; true when the child exited with 0.
bool RunChildProcess(const char* const* args, char* message, size_t messageSize);

// Starts args[0] in a process group of its own, with standard output and error discarded, and
// returns at once: true when it started. A detached waiter thread reaps it when it ends. For
// programs that may run as long as the engineer keeps what they opened (xdg-open may wait for the
// viewer it starts).
bool StartDetachedChildProcess(const char* const* args, char* message, size_t messageSize);

// How a detached child ended, as its waiter thread learned it. The caller keeps the watch as long as
// it cares; dropping it early changes nothing for the child, which is reaped all the same.
struct DetachedChildWatch;
using DetachedChildWatchPtr = std::shared_ptr<DetachedChildWatch>;

// The same, and when it started, `watch` tells how it ends: a frame asks DetachedChildEnded and never
// waits for a desktop helper that may run as long as its viewer does.
bool StartDetachedChildProcess(const char* const* args, char* message, size_t messageSize,
                               DetachedChildWatchPtr& watch);

// Starts args[0] detached as the above does, but on a thread of its own, and returns at once: the caller
// (the window's thread) never waits for the program's lookup on the search path, whose folders may lie on a
// disk that does not answer. The watch ends with `started` false when it could not start; its strings are
// copied, and so is the environment of this moment.
DetachedChildWatchPtr StartDetachedChildBesideFrame(const char* const* args);

// True once the watched child has ended (a null watch never ends); `result` then holds started,
// exited, exitCode and signalNumber. Never blocks.
bool DetachedChildEnded(const DetachedChildWatch* watch, ChildProcessResult& result);

// "The program %s ended with exit status %d." or "... was ended by signal %d." for a child that did
// not end with status 0; empty for one that did.
std::string ChildEndSentence(const char* program, const ChildProcessResult& result);

}  // namespace tavrin::platform
