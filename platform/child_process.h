// Child processes, the one way this program starts another program.
//
// Every child starts with posix_spawnp and an argument vector: no shell ever sees the arguments,
// so spaces, quotes and other bytes in a path reach the program as one argument. Every child is
// reaped, either by the waiting call or (for detached children) by a small waiter thread.
//
// Every child gets this process's environment less the variables whose names start with
// kWithheldVariablePrefix: the assistant's settings, its API key among them, are for this program
// alone and never reach a browser, a file opener or a dialog helper.
//
// Index:
//   RunChildProcess            start, wait (optionally with a time-out), report how it ended
//   ChildEnding, EndChildNow   another thread ends a child RunChildProcess waits for, at once
//   StartDetachedChildProcess  start and return at once (desktop helpers such as xdg-open)
//   DetachedChildEnded         how a detached child ended, asked without waiting
//   ChildEndSentence           the sentence for a child that did not end with status 0
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin::platform {

inline constexpr const char kWithheldVariablePrefix[] = "TAVRIN_ASSIST_";

// True when the "NAME=value" entry stays out of every child's environment.
bool IsWithheldFromChildren(const char* entry);

// Captured output beyond this many bytes per stream is dropped (counted in droppedOutputBytes).
constexpr size_t kMaxChildOutputBytes = 1u << 20;

// A child that another thread may end at once, whatever the moment: RunChildProcess notes its child here
// while it runs, and EndChildNow ends it (with its process group, when it leads one) and keeps a later
// child from starting. For the window's thread, which never waits: a close request ending a chooser
// while the program may end right after, before the waiting thread would have noticed.
struct ChildEnding {
    std::atomic<bool> asked{false};  // EndChildNow was called
    std::mutex lock;                 // held only while the child is started, or reaped
    int32_t pid = 0;                 // the child running, 0 when none
    bool group = false;              // it leads a process group of its own
};

// Ends the child noted in `ending` now (SIGTERM to it, or to its group), and every child RunChildProcess
// would start with it from now on, which is ended as on a time-out. Never waits.
void EndChildNow(ChildEnding& ending);

// How RunChildProcess runs its child. A zeroed record ({}) waits without a limit, in the same
// process group, with standard output and standard error inherited.
struct ChildProcessOptions {
    int32_t timeoutSeconds;   // wait at most this long, then end the child; 0 or less waits until it ends
    bool ownProcessGroup;     // the child leads a new process group; a time-out then ends the whole group
                              // (a browser's helper processes included), not just the child
    bool captureOutput;       // standard output is collected into ChildProcessResult::output
    bool discardOutput;       // standard output goes to /dev/null (ignored when captureOutput is set)
    bool captureErrors;       // standard error is collected into ChildProcessResult::errorOutput
    bool discardErrors;       // standard error goes to /dev/null (ignored when captureErrors is set)
    ChildEnding* ending;      // another thread may end the child at once (EndChildNow); null: none may
};

// How the child ended. Cleared by RunChildProcess before it starts the child.
struct ChildProcessResult {
    bool started;               // posix_spawnp succeeded
    bool timedOut;              // the time-out ran out and the child (or its group) was ended
    bool cancelled;             // EndChildNow ended the child (or its group), or kept it from starting
    bool exited;                // the child called exit(): exitCode holds its status
    int32_t exitCode;           // 0 to 255 when exited
    int32_t signalNumber;       // the signal that ended the child, else 0
    std::string output;         // captured standard output (captureOutput only)
    std::string errorOutput;    // captured standard error (captureErrors only)
    size_t droppedOutputBytes;  // captured bytes beyond kMaxChildOutputBytes, both streams
};

// Runs args[0] (looked up on PATH) with the null-terminated argument vector `args` and waits for
// it. Returns true only when the child exited with status 0. On false, `message` holds one English
// sentence ("The program %s could not be started.", "... did not finish within %d seconds and was
// stopped.", "... was stopped.", "... ended with exit status %d.", "... was ended by signal %d.");
// `result` tells the details either way, so callers may word their own message. Blocks the calling
// thread.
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

// True once the watched child has ended (a null watch never ends); `result` then holds started,
// exited, exitCode and signalNumber. Never blocks.
bool DetachedChildEnded(const DetachedChildWatch* watch, ChildProcessResult& result);

// "The program %s ended with exit status %d." or "... was ended by signal %d." for a child that did
// not end with status 0; empty for one that did.
std::string ChildEndSentence(const char* program, const ChildProcessResult& result);

}  // namespace tavrin::platform
