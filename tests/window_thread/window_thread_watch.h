// The strict mode of the test builds: every file call made on a thread while the program's own code
// runs there with the window's mark up (platform/window_thread_mark.h) is checked, and one on a path
// in the engineer's folders (HOME and the XDG folders) fails the running test, naming the call, the
// path and the program's code it came from. So does a process start made there, named with its program. The calls are seen by an interposer linked into each test
// program (window_thread_calls.cpp): its own definitions of the C library's file functions come
// before the library's (and before a sanitizer's) and forward to them.
//
// Free: any call on a thread without the mark (the test's own code between frames, the reads and
// writes beside the frame), the program's own assets beside the executable, and the calls named in
// allowed_calls.cpp.
#pragma once
#include <cstddef>

namespace tavrin::testing {

// The status the program started by a test (tavrin_strict) ends with at the first such call.
constexpr int kStrictModeExitCode = 86;

// Checks a call naming `path` (`dirFd` as openat takes it; AT_FDCWD for a plain path). When the call
// is one the window's thread must not make, it is reported (once per test and place). Returns whether
// the path lies in the engineer's folders (whatever the thread), so that an fd it opens is watched.
bool CheckPathCall(const char* call, int dirFd, const char* path);
// The same for a call on an open fd.
void CheckFdCall(const char* call, int fd);
// A process start (posix_spawn, fork, the exec family, system, popen) of `program` as `call` names it:
// on the window's thread it is reported as a file call in the engineer's folders is, whatever the
// program: the start looks the program up in each folder of the search path, and waits for the child.
void CheckProcessStart(const char* call, const char* program);
// A start that looks `program` up on the search path (a bare name) reaches each folder of PATH in turn
// until one holds it: one of them held (HoldOpeningsUnder) holds the start as it would a file's opening.
void WaitWhileSearchPathHeld(const char* program);
// An fd opened (or closed) by any thread: one on a path in the engineer's folders is watched.
void NoteFdOpened(int fd, bool inEngineerFolders);
void NoteFdClosed(int fd);

// A home whose server went away, for the road tests: from HoldOpeningsUnder(folder) on, every opening
// (open, fopen, opendir, stat...) of a path under `folder` on a thread beside the frame waits until
// HoldOpeningsUnder(nullptr) lets it go (the suite's hang bound at most, which no machine outlasts).
// One made with the window's mark up is not held but noted (WindowThreadMetHeldOpening), as the frame
// that would have hung: the strict mode reports it too. The test lets the disk go before it ends.
void HoldOpeningsUnder(const char* folder);
// The disk let go as the scope ends, whatever way the test ends: a read still held would wait out the
// hang bound.
struct OpeningsLetGoAtEnd {
    ~OpeningsLetGoAtEnd() { HoldOpeningsUnder(nullptr); }
};
int OpeningsHeldNow();
// Waits until an opening is held (a thread has reached the disk), for the suite's hang bound at most;
// false if none was.
bool WaitForAHeldOpening();
bool WindowThreadMetHeldOpening();
// Called by each path call before it is made.
void WaitWhileOpeningHeld(int dirFd, const char* path);

// A disk that answers with an error, for the road tests: from FailOpeningsUnder(folder, error) on, every
// opening, look and change (open, fopen, opendir, stat, access, mkdir, unlink...; not a rename or a link)
// of a path under `folder` fails at once with `error` (EIO: the disk's error; EACCES: a permission
// refused), on any thread, until FailOpeningsUnder(nullptr, 0). Nothing on the disk changes.
void FailOpeningsUnder(const char* folder, int error);
// The disk answers again as the scope ends, whatever way the test ends.
struct OpeningsAnswerAtEnd {
    ~OpeningsAnswerAtEnd() { FailOpeningsUnder(nullptr, 0); }
};
// How many calls were failed since the last FailOpeningsUnder that named a folder.
int OpeningsFailedSoFar();
// Called by each opening and look before it is made: the errno it fails with, 0 when it is made.
int OpeningFailure(int dirFd, const char* path);

// What the program's code that made a watched call is, as the report names it: the source file and
// line and the function of each frame (innermost first), the first sixteen of the program's.
struct CallOrigin {
    char text[4096];   // "platform/folders.cpp:42 DocumentsRoot <- screens/launcher/...", or a library
    char library[128];  // the shared library that made the call itself, when not the program
    char place[160];    // the innermost of the program's frames: what is reported once a test
};

// The short lists of calls the window's thread may still make (allowed_calls.cpp): a library's own
// call the program cannot move (on `path`: some are allowed in one folder only), or a call of the
// program's not yet moved beside the frame. Returns the entry's name when `origin` matches one, else null.
const char* AllowedLibraryCall(const CallOrigin& origin, const char* path);
const char* NotYetMovedCall(const CallOrigin& origin);

}  // namespace tavrin::testing
