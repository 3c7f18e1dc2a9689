// The C library's file functions as the test programs see them: each is defined here, in the
// executable, so it is found before the C library's own (and before a sanitizer's, which is
// found next and forwards on in turn). Each asks window_thread_watch.cpp about the call, then makes it.
// The C library's own functions call each other inside it (fopen opens without `open`, opendir
// without `openat`), so each way in is defined here: the path calls, and the calls on an fd or a
// stream that may lead into the engineer's folders.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

#include "tests/window_thread/window_thread_watch.h"

using tavrin::testing::CheckFdCall;
using tavrin::testing::CheckPathCall;
using tavrin::testing::CheckProcessStart;
using tavrin::testing::NoteFdClosed;
using tavrin::testing::NoteFdOpened;
using tavrin::testing::OpeningFailure;
using tavrin::testing::WaitWhileOpeningHeld;
using tavrin::testing::WaitWhileSearchPathHeld;

namespace {

// The definition the name has after this program's own: the sanitizer's or the C library's.
template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT starts the search after the object that holds this call, so the lookup has to be
    // made from the executable that holds the definitions below: a plain lookup by name would find
    // those again and recurse without end. A name that no later library defines gives null, so a
    // name wrapped here must exist in the C library the tests run with.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The next definition of a name, found at its first call by whichever thread comes first (each finds the
// same) and kept in a constant-initialized atomic, never a guarded static: a call never waits on another
// thread's lookup, even in a fresh process whose threads all make their first calls at once.
template <typename Function>
Function NextOnce(std::atomic<Function>& found, const char* name) {
    // Two threads may both read null here and both do the lookup; they store the same pointer, so
    // whichever store lands last changes nothing.
    Function next = found.load(std::memory_order_acquire);
    if (next == nullptr) {
        next = Next<Function>(name);
        found.store(next, std::memory_order_release);
    }
    return next;
}

// Reads the optional mode of an open call, and only when the flags say that one was passed, since
// reading an argument the caller left out is undefined. The caller's va_list must stand just after
// `flags`. Without a mode the result is 0, which the next definition ignores for such flags.
int ModeArgument(int flags, va_list arguments) {
    // The two tests are joined first and then choose between the argument and 0. O_TMPFILE
    // includes the O_DIRECTORY bit, so it is compared as a whole: O_RDONLY | O_DIRECTORY leaves a
    // nonzero value after the mask, but not all of O_TMPFILE, and so takes no mode.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, int) : 0;
}

// Ties the answer CheckPathCall gave for a path to the fd that came of it, because later calls
// such as read or fsync bring a number and no path. A failed open (-1) records nothing, and the
// result goes back to the caller unchanged.
int Opened(int fd, bool engineers) {
    if (fd >= 0) NoteFdOpened(fd, engineers);
    return fd;
}

// The same for a stream, recorded under its underlying fd: the stream calls further down ask about
// fileno(stream), so both ways of using the file meet at one number. A null stream is a failed
// open and must not reach fileno.
FILE* OpenedStream(FILE* stream, bool engineers) {
    if (stream != nullptr) NoteFdOpened(::fileno(stream), engineers);
    return stream;
}

// The process starts' next definitions, found as the program loads: a start is also made in the copy a
// fork leaves of a threaded process, where looking a name up could wait on a lock another thread held.
struct NextStarts {
    // Inside the struct, decltype names the member being initialized, so each signature is written
    // once and the lookup is cast to exactly that type. The string has to be the symbol's real
    // name, as the member's name may differ from it.
    int (*posixSpawn)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const*,
                      char* const*) = Next<decltype(posixSpawn)>("posix_spawn");
    int (*posixSpawnp)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const*,
                       char* const*) = Next<decltype(posixSpawnp)>("posix_spawnp");
    pid_t (*fork)() = Next<decltype(fork)>("fork");
    // _Fork runs no pthread_atfork handlers, unlike fork, so it keeps its own pointer and is not
    // folded into the one above.
    pid_t (*plainFork)() = Next<decltype(plainFork)>("_Fork");
    int (*clone)(int (*)(void*), void*, int, void*, ...) = Next<decltype(clone)>("clone");
    // Also serves execv, execl and execle, which differ from execve only in how they are given the
    // arguments and the environment.
    int (*execve)(const char*, char* const*, char* const*) = Next<decltype(execve)>("execve");
    // Does the PATH search for execvp and execlp as well, so that the lookup rules stay the C
    // library's.
    int (*execvpe)(const char*, char* const*, char* const*) = Next<decltype(execvpe)>("execvpe");
    int (*fexecve)(int, char* const*, char* const*) = Next<decltype(fexecve)>("fexecve");
    int (*execveat)(int, const char*, char* const*, char* const*, int) = Next<decltype(execveat)>("execveat");
    int (*system)(const char*) = Next<decltype(system)>("system");
    FILE* (*popen)(const char*, const char*) = Next<decltype(popen)>("popen");
};
// Filled when this file's initializers run, as dlsym cannot be evaluated at compile time. Until
// then the pointers are null, so a process start must not be made from an initializer that runs
// earlier. After that it is constant and is read from any thread without a lock.
const NextStarts g_nextStarts;

// The argument list of execl, execlp and execle, as a vector (the entries after the last are unset).
constexpr int kMostListedArguments = 256;
// Holds pointers only; the strings stay the caller's. The extra slot leaves room for the closing
// null when all 256 are used. `environment` stays null unless ListArguments is asked to read it.
struct ListedArguments {
    char* items[kMostListedArguments + 1];
    char* const* environment = nullptr;
};
// Turns the variable arguments into the null-terminated array that execve and execvpe take. For
// execl(path, "ls", "-l", nullptr), items[0] is "ls", the loop stores "-l" and then the null
// itself, count ends at 3, and items[3] is set to null too. The caller starts and ends the
// va_list.
void ListArguments(const char* first, va_list arguments, ListedArguments& listed, bool withEnvironment) {
    int count = 0;
    listed.items[count++] = const_cast<char*>(first);
    // Ends once the null has been read. If `first` is already null the loop does not run, and the
    // list is empty.
    for (const char* next = first; next != nullptr;) {
        next = va_arg(arguments, const char*);
        // Entries past the 256th are read but not stored. The reading has to go on to the null all
        // the same, because execle's environment lies right behind it.
        if (count < kMostListedArguments) listed.items[count++] = const_cast<char*>(next);
    }
    // The closing null read from the list is normally stored already; this one ends the array when
    // the list filled all 256 places, where count is 256 and the index is the extra slot.
    listed.items[count] = nullptr;
    // Valid only at this point, with the list's null just consumed, and only for execle: the other
    // callers pass nothing after the null.
    if (withEnvironment) listed.environment = va_arg(arguments, char* const*);
}

}  // namespace

// The next definition of `name` for the function that names it (NextOnce).
#define TAVRIN_NEXT(name, type)                           \
    static std::atomic<type> found_##name{nullptr}; \
    const auto next = NextOnce(found_##name, #name)

extern "C" {

// [SECTION] Opening

int open(const char* path, int flags, ...) {
    // The other opening calls follow the steps used here: wait, ask for a failure to give, check
    // the path, make the call, record the fd. The variable argument is read first, before anything
    // else can return.
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeArgument(flags, arguments);
    va_end(arguments);
    TAVRIN_NEXT(open, int (*)(const char*, int, ...));
    // Comes before the other questions, so that a call held here has not yet been failed, checked
    // or made. Whatever is decided about the path is decided after the wait ends.
    WaitWhileOpeningHeld(AT_FDCWD, path);
    // A nonzero answer is an errno value. If it is ENOENT, the caller sees -1 with errno set to
    // ENOENT, just as from a real failed open, while the path is neither checked nor opened.
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return -1;
    }
    // Asked before the file is touched. The answer is kept, as the fd that the call returns will
    // no longer show which path it came from.
    const bool engineers = CheckPathCall("open", AT_FDCWD, path);
    return Opened(next(path, flags, mode), engineers);
}
// A separate symbol from open, with its own next pointer: a program built for large files links to
// this name and would pass by the definition above.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeArgument(flags, arguments);
    va_end(arguments);
    TAVRIN_NEXT(open64, int (*)(const char*, int, ...));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return -1;
    }
    // Shown as "open", so that a report reads the same whichever of the two names the build linked
    // to.
    const bool engineers = CheckPathCall("open", AT_FDCWD, path);
    return Opened(next(path, flags, mode), engineers);
}
int openat(int dirFd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeArgument(flags, arguments);
    va_end(arguments);
    TAVRIN_NEXT(openat, int (*)(int, const char*, int, ...));
    // A relative path starts from dirFd and not from the process's folder, so the pair is handed
    // on together to the wait, the failure and the check. The path alone would not say where it
    // leads.
    WaitWhileOpeningHeld(dirFd, path);
    if (const int failed = OpeningFailure(dirFd, path)) {
        errno = failed;
        return -1;
    }
    const bool engineers = CheckPathCall("openat", dirFd, path);
    return Opened(next(dirFd, path, flags, mode), engineers);
}
int openat64(int dirFd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeArgument(flags, arguments);
    va_end(arguments);
    TAVRIN_NEXT(openat64, int (*)(int, const char*, int, ...));
    WaitWhileOpeningHeld(dirFd, path);
    if (const int failed = OpeningFailure(dirFd, path)) {
        errno = failed;
        return -1;
    }
    const bool engineers = CheckPathCall("openat", dirFd, path);
    return Opened(next(dirFd, path, flags, mode), engineers);
}
// What a fortified build calls for an open without a mode.
int __open_2(const char* path, int flags) {
    // There is no mode to read or pass on. The call goes to the next __open_2 rather than to open,
    // which keeps the C library's own refusal of flags that would need a mode.
    TAVRIN_NEXT(__open_2, int (*)(const char*, int));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return -1;
    }
    const bool engineers = CheckPathCall("open", AT_FDCWD, path);
    return Opened(next(path, flags), engineers);
}
int __open64_2(const char* path, int flags) {
    TAVRIN_NEXT(__open64_2, int (*)(const char*, int));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return -1;
    }
    const bool engineers = CheckPathCall("open", AT_FDCWD, path);
    return Opened(next(path, flags), engineers);
}
// Waits and checks as open does, but does not ask OpeningFailure; its fd is recorded, so later
// writes to it are checked.
int creat(const char* path, mode_t mode) {
    TAVRIN_NEXT(creat, int (*)(const char*, mode_t));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    const bool engineers = CheckPathCall("creat", AT_FDCWD, path);
    return Opened(next(path, mode), engineers);
}
int creat64(const char* path, mode_t mode) {
    TAVRIN_NEXT(creat64, int (*)(const char*, mode_t));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    const bool engineers = CheckPathCall("creat", AT_FDCWD, path);
    return Opened(next(path, mode), engineers);
}
FILE* fopen(const char* path, const char* mode) {
    TAVRIN_NEXT(fopen, FILE* (*)(const char*, const char*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return nullptr;
    }
    const bool engineers = CheckPathCall("fopen", AT_FDCWD, path);
    // Recording the stream's fd here is what lets fread, fwrite, fflush and fclose ask about the
    // stream later.
    return OpenedStream(next(path, mode), engineers);
}
FILE* fopen64(const char* path, const char* mode) {
    TAVRIN_NEXT(fopen64, FILE* (*)(const char*, const char*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return nullptr;
    }
    const bool engineers = CheckPathCall("fopen", AT_FDCWD, path);
    return OpenedStream(next(path, mode), engineers);
}
FILE* freopen(const char* path, const char* mode, FILE* stream) {
    TAVRIN_NEXT(freopen, FILE* (*)(const char*, const char*, FILE*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    // A null path asks freopen to change the mode of the stream already open, so there is no name
    // to check and CheckPathCall is not called.
    const bool engineers = path != nullptr && CheckPathCall("freopen", AT_FDCWD, path);
    return OpenedStream(next(path, mode, stream), engineers);
}
FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    TAVRIN_NEXT(freopen64, FILE* (*)(const char*, const char*, FILE*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    const bool engineers = path != nullptr && CheckPathCall("freopen", AT_FDCWD, path);
    return OpenedStream(next(path, mode, stream), engineers);
}
// The library opens the folder inside next(), so the fd first becomes known through the DIR it
// returns.
DIR* opendir(const char* path) {
    TAVRIN_NEXT(opendir, DIR* (*)(const char*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    if (const int failed = OpeningFailure(AT_FDCWD, path)) {
        errno = failed;
        return nullptr;
    }
    const bool engineers = CheckPathCall("opendir", AT_FDCWD, path);
    DIR* folder = next(path);
    // The fd belongs to the DIR and is closed with it. It is recorded because readdir and closedir
    // receive the DIR and find their way back to this number with dirfd.
    if (folder != nullptr) NoteFdOpened(::dirfd(folder), engineers);
    return folder;
}
// The fd came from an earlier open, which recorded it, so it is checked as it stands and nothing
// new is recorded. On success the DIR takes the fd over.
DIR* fdopendir(int fd) {
    TAVRIN_NEXT(fdopendir, DIR* (*)(int));
    CheckFdCall("fdopendir", fd);
    return next(fd);
}
// Opens, reads and closes the folder within this one call. No fd is left to the caller, so the
// answer of the check is dropped and nothing is recorded.
int scandir(const char* path, struct dirent*** list, int (*filter)(const struct dirent*),
            int (*compare)(const struct dirent**, const struct dirent**)) {
    TAVRIN_NEXT(scandir, int (*)(const char*, struct dirent***, int (*)(const struct dirent*),
                                 int (*)(const struct dirent**, const struct dirent**)));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    CheckPathCall("scandir", AT_FDCWD, path);
    return next(path, list, filter, compare);
}

// [SECTION] Closing: the fd no longer leads where it did

int close(int fd) {
    TAVRIN_NEXT(close, int (*)(int));
    // Must come before the real close. Once the number is free, another thread's open can be given
    // it at once, and a note made afterwards would wipe out the record of that new file.
    NoteFdClosed(fd);
    return next(fd);
}
int fclose(FILE* stream) {
    TAVRIN_NEXT(fclose, int (*)(FILE*));
    // fileno must not be given a null stream; such a call is passed on as it came.
    if (stream != nullptr) {
        CheckFdCall("fclose", ::fileno(stream));  // writes out what the stream still holds
        // Both questions need the stream, which next() frees, and the number must be forgotten
        // before it can be given out again, as in close.
        NoteFdClosed(::fileno(stream));
    }
    return next(stream);
}
int closedir(DIR* folder) {
    TAVRIN_NEXT(closedir, int (*)(DIR*));
    // dirfd has to be read while the DIR still exists, and the number dropped before the library
    // closes it.
    NoteFdClosed(::dirfd(folder));
    return next(folder);
}

// [SECTION] Names: stat, make, move, remove

#define TAVRIN_PATH_CALL(name, shown, type, parameters, ...) \
    int name parameters {                                     \
        TAVRIN_NEXT(name, type);                              \
        WaitWhileOpeningHeld(AT_FDCWD, path);                 \
        if (const int failed = OpeningFailure(AT_FDCWD, path)) { \
            errno = failed;                                   \
            return -1;                                        \
        }                                                     \
        CheckPathCall(shown, AT_FDCWD, path);                 \
        return next(__VA_ARGS__);                             \
    }
// The variant for calls that start at a folder's fd. The parameter list given must name them
// `dirFd` and `path`, since the body uses those names, and the trailing arguments must be in the
// order the real function takes them. Commas inside the type and the parameter list do no harm, as
// they stand in parentheses.
#define TAVRIN_AT_CALL(name, shown, type, parameters, ...) \
    int name parameters {                                   \
        TAVRIN_NEXT(name, type);                            \
        WaitWhileOpeningHeld(dirFd, path);                  \
        if (const int failed = OpeningFailure(dirFd, path)) { \
            errno = failed;                                 \
            return -1;                                      \
        }                                                   \
        CheckPathCall(shown, dirFd, path);                  \
        return next(__VA_ARGS__);                           \
    }

// The first macro argument is the symbol defined and looked up, the second the name shown in a
// report: stat64 finds the next stat64 but is reported as "stat". `struct` has to be written out,
// since the function stat hides the type of the same name.
TAVRIN_PATH_CALL(stat, "stat", int (*)(const char*, struct stat*), (const char* path, struct stat* out), path, out)
TAVRIN_PATH_CALL(stat64, "stat", int (*)(const char*, struct stat64*), (const char* path, struct stat64* out), path,
                 out)
TAVRIN_PATH_CALL(lstat, "lstat", int (*)(const char*, struct stat*), (const char* path, struct stat* out), path, out)
TAVRIN_PATH_CALL(lstat64, "lstat", int (*)(const char*, struct stat64*), (const char* path, struct stat64* out),
                 path, out)
TAVRIN_AT_CALL(fstatat, "fstatat", int (*)(int, const char*, struct stat*, int),
               (int dirFd, const char* path, struct stat* out, int flags), dirFd, path, out, flags)
TAVRIN_AT_CALL(fstatat64, "fstatat", int (*)(int, const char*, struct stat64*, int),
               (int dirFd, const char* path, struct stat64* out, int flags), dirFd, path, out, flags)
TAVRIN_AT_CALL(statx, "statx", int (*)(int, const char*, int, unsigned, struct statx*),
               (int dirFd, const char* path, int flags, unsigned mask, struct statx* out), dirFd, path, flags, mask,
               out)
TAVRIN_PATH_CALL(statvfs, "statvfs", int (*)(const char*, struct statvfs*), (const char* path, struct statvfs* out),
                 path, out)
TAVRIN_PATH_CALL(access, "access", int (*)(const char*, int), (const char* path, int mode), path, mode)
TAVRIN_AT_CALL(faccessat, "faccessat", int (*)(int, const char*, int, int),
               (int dirFd, const char* path, int mode, int flags), dirFd, path, mode, flags)
TAVRIN_PATH_CALL(mkdir, "mkdir", int (*)(const char*, mode_t), (const char* path, mode_t mode), path, mode)
TAVRIN_AT_CALL(mkdirat, "mkdirat", int (*)(int, const char*, mode_t), (int dirFd, const char* path, mode_t mode),
               dirFd, path, mode)
TAVRIN_PATH_CALL(unlink, "unlink", int (*)(const char*), (const char* path), path)
TAVRIN_AT_CALL(unlinkat, "unlinkat", int (*)(int, const char*, int), (int dirFd, const char* path, int flags), dirFd,
               path, flags)
TAVRIN_PATH_CALL(rmdir, "rmdir", int (*)(const char*), (const char* path), path)
TAVRIN_PATH_CALL(remove, "remove", int (*)(const char*), (const char* path), path)
TAVRIN_PATH_CALL(truncate, "truncate", int (*)(const char*, off_t), (const char* path, off_t length), path, length)
TAVRIN_PATH_CALL(chmod, "chmod", int (*)(const char*, mode_t), (const char* path, mode_t mode), path, mode)
TAVRIN_AT_CALL(utimensat, "utimensat", int (*)(int, const char*, const struct timespec*, int),
               (int dirFd, const char* path, const struct timespec* times, int flags), dirFd, path, times, flags)
TAVRIN_AT_CALL(fchmodat, "fchmodat", int (*)(int, const char*, mode_t, int),
               (int dirFd, const char* path, mode_t mode, int flags), dirFd, path, mode, flags)
TAVRIN_PATH_CALL(statfs, "statfs", int (*)(const char*, struct statfs*), (const char* path, struct statfs* out), path,
                 out)
TAVRIN_PATH_CALL(statfs64, "statfs", int (*)(const char*, struct statfs64*), (const char* path, struct statfs64* out),
                 path, out)
// The process's folder moved into the engineer's: every relative path after it leads there.
TAVRIN_PATH_CALL(chdir, "chdir", int (*)(const char*), (const char* path), path)

ssize_t readlink(const char* path, char* out, size_t outBytes) {
    // Written out by hand, as the macros above return int and this returns a length. No fd
    // results, so the answer of the check has no further use.
    TAVRIN_NEXT(readlink, ssize_t (*)(const char*, char*, size_t));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    CheckPathCall("readlink", AT_FDCWD, path);
    return next(path, out, outBytes);
}
ssize_t readlinkat(int dirFd, const char* path, char* out, size_t outBytes) {
    TAVRIN_NEXT(readlinkat, ssize_t (*)(int, const char*, char*, size_t));
    WaitWhileOpeningHeld(dirFd, path);
    CheckPathCall("readlinkat", dirFd, path);
    return next(dirFd, path, out, outBytes);
}
// The link's own name is the path made; what it points at is only text until it is followed.
int symlink(const char* target, const char* path) {
    TAVRIN_NEXT(symlink, int (*)(const char*, const char*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    CheckPathCall("symlink", AT_FDCWD, path);
    return next(target, path);
}
int symlinkat(const char* target, int dirFd, const char* path) {
    TAVRIN_NEXT(symlinkat, int (*)(const char*, int, const char*));
    WaitWhileOpeningHeld(dirFd, path);
    CheckPathCall("symlinkat", dirFd, path);
    return next(target, dirFd, path);
}
// Returns a pointer, so the int macros do not fit it. With a null `out` the C library allocates
// the result, which stays the caller's to free.
char* realpath(const char* path, char* out) {
    TAVRIN_NEXT(realpath, char* (*)(const char*, char*));
    WaitWhileOpeningHeld(AT_FDCWD, path);
    CheckPathCall("realpath", AT_FDCWD, path);
    return next(path, out);
}
// Either name may lead into the watched folders, whether a file is moved in or out, so both are
// checked. The old name is waited for and checked first, then the new one, and the move is made
// after both: while either is held, nothing has moved.
int rename(const char* from, const char* to) {
    TAVRIN_NEXT(rename, int (*)(const char*, const char*));
    WaitWhileOpeningHeld(AT_FDCWD, from);
    CheckPathCall("rename", AT_FDCWD, from);
    WaitWhileOpeningHeld(AT_FDCWD, to);
    CheckPathCall("rename", AT_FDCWD, to);
    return next(from, to);
}
// Each name goes with its own folder fd; swapping the two would check a relative name against the
// wrong folder.
int renameat(int fromFd, const char* from, int toFd, const char* to) {
    TAVRIN_NEXT(renameat, int (*)(int, const char*, int, const char*));
    WaitWhileOpeningHeld(fromFd, from);
    CheckPathCall("renameat", fromFd, from);
    WaitWhileOpeningHeld(toFd, to);
    CheckPathCall("renameat", toFd, to);
    return next(fromFd, from, toFd, to);
}
// The flags can change what happens to the target, for example exchanging the two names, but both
// names are touched either way, so the checks do not depend on them.
int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
    TAVRIN_NEXT(renameat2, int (*)(int, const char*, int, const char*, unsigned));
    WaitWhileOpeningHeld(fromFd, from);
    CheckPathCall("renameat2", fromFd, from);
    WaitWhileOpeningHeld(toFd, to);
    CheckPathCall("renameat2", toFd, to);
    return next(fromFd, from, toFd, to, flags);
}
// Makes a second name for an existing file, so the file's present name and the new one are both
// asked about, in that order.
int link(const char* from, const char* to) {
    TAVRIN_NEXT(link, int (*)(const char*, const char*));
    WaitWhileOpeningHeld(AT_FDCWD, from);
    CheckPathCall("link", AT_FDCWD, from);
    WaitWhileOpeningHeld(AT_FDCWD, to);
    CheckPathCall("link", AT_FDCWD, to);
    return next(from, to);
}
int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) {
    TAVRIN_NEXT(linkat, int (*)(int, const char*, int, const char*, int));
    WaitWhileOpeningHeld(fromFd, from);
    CheckPathCall("linkat", fromFd, from);
    WaitWhileOpeningHeld(toFd, to);
    CheckPathCall("linkat", toFd, to);
    return next(fromFd, from, toFd, to, flags);
}

// [SECTION] Calls on an fd or a stream

#define TAVRIN_FD_CALL(result, name, shown, type, parameters, ...) \
    result name parameters {                                        \
        TAVRIN_NEXT(name, type);                                    \
        CheckFdCall(shown, fd);                                     \
        return next(__VA_ARGS__);                                   \
    }

// The parameter must be named `fd` for the macro's body, and the result type is given because
// these return either int or ssize_t. These calls are checked but not held or failed:
// WaitWhileOpeningHeld and OpeningFailure go by a path, and here there is none. What the caller
// gets, errno included, is what the next definition leaves.
TAVRIN_FD_CALL(ssize_t, read, "read", ssize_t (*)(int, void*, size_t), (int fd, void* out, size_t bytes), fd, out,
               bytes)
TAVRIN_FD_CALL(ssize_t, write, "write", ssize_t (*)(int, const void*, size_t), (int fd, const void* in, size_t bytes),
               fd, in, bytes)
TAVRIN_FD_CALL(ssize_t, pread, "pread", ssize_t (*)(int, void*, size_t, off_t),
               (int fd, void* out, size_t bytes, off_t at), fd, out, bytes, at)
TAVRIN_FD_CALL(ssize_t, pread64, "pread", ssize_t (*)(int, void*, size_t, off64_t),
               (int fd, void* out, size_t bytes, off64_t at), fd, out, bytes, at)
TAVRIN_FD_CALL(ssize_t, pwrite, "pwrite", ssize_t (*)(int, const void*, size_t, off_t),
               (int fd, const void* in, size_t bytes, off_t at), fd, in, bytes, at)
TAVRIN_FD_CALL(ssize_t, pwrite64, "pwrite", ssize_t (*)(int, const void*, size_t, off64_t),
               (int fd, const void* in, size_t bytes, off64_t at), fd, in, bytes, at)
TAVRIN_FD_CALL(ssize_t, readv, "readv", ssize_t (*)(int, const struct iovec*, int),
               (int fd, const struct iovec* parts, int count), fd, parts, count)
TAVRIN_FD_CALL(ssize_t, writev, "writev", ssize_t (*)(int, const struct iovec*, int),
               (int fd, const struct iovec* parts, int count), fd, parts, count)
TAVRIN_FD_CALL(int, fsync, "fsync", int (*)(int), (int fd), fd)
TAVRIN_FD_CALL(int, fdatasync, "fdatasync", int (*)(int), (int fd), fd)
TAVRIN_FD_CALL(int, syncfs, "syncfs", int (*)(int), (int fd), fd)
TAVRIN_FD_CALL(int, ftruncate, "ftruncate", int (*)(int, off_t), (int fd, off_t length), fd, length)
TAVRIN_FD_CALL(int, fstat, "fstat", int (*)(int, struct stat*), (int fd, struct stat* out), fd, out)
TAVRIN_FD_CALL(int, fstat64, "fstat", int (*)(int, struct stat64*), (int fd, struct stat64* out), fd, out)
TAVRIN_FD_CALL(ssize_t, getdents64, "getdents64", ssize_t (*)(int, void*, size_t), (int fd, void* out, size_t bytes),
               fd, out, bytes)
TAVRIN_FD_CALL(int, fstatfs, "fstatfs", int (*)(int, struct statfs*), (int fd, struct statfs* out), fd, out)
TAVRIN_FD_CALL(int, fstatfs64, "fstatfs", int (*)(int, struct statfs64*), (int fd, struct statfs64* out), fd, out)
TAVRIN_FD_CALL(int, fchmod, "fchmod", int (*)(int, mode_t), (int fd, mode_t mode), fd, mode)
TAVRIN_FD_CALL(int, fchdir, "fchdir", int (*)(int), (int fd), fd)

struct dirent* readdir(DIR* folder) {
    TAVRIN_NEXT(readdir, struct dirent* (*)(DIR*));
    // Finds the fd that opendir recorded. The check is made for each entry asked for, even if the
    // library can answer from entries it has already read.
    CheckFdCall("readdir", ::dirfd(folder));
    return next(folder);
}
struct dirent64* readdir64(DIR* folder) {
    TAVRIN_NEXT(readdir64, struct dirent64* (*)(DIR*));
    CheckFdCall("readdir", ::dirfd(folder));
    return next(folder);
}
size_t fread(void* out, size_t size, size_t count, FILE* stream) {
    TAVRIN_NEXT(fread, size_t (*)(void*, size_t, size_t, FILE*));
    // Checked on every call, whether the bytes come from the stream's buffer or from the file. A
    // check that followed the real reads would depend on buffer sizes and on what was read before.
    CheckFdCall("fread", ::fileno(stream));
    return next(out, size, count, stream);
}
size_t fwrite(const void* in, size_t size, size_t count, FILE* stream) {
    TAVRIN_NEXT(fwrite, size_t (*)(const void*, size_t, size_t, FILE*));
    // May do no more than fill the buffer, with the bytes reaching the file later; fflush and
    // fclose are checked for that reason too.
    CheckFdCall("fwrite", ::fileno(stream));
    return next(in, size, count, stream);
}
char* fgets(char* out, int bytes, FILE* stream) {
    TAVRIN_NEXT(fgets, char* (*)(char*, int, FILE*));
    CheckFdCall("fgets", ::fileno(stream));
    return next(out, bytes, stream);
}
int fputs(const char* text, FILE* stream) {
    TAVRIN_NEXT(fputs, int (*)(const char*, FILE*));
    CheckFdCall("fputs", ::fileno(stream));
    return next(text, stream);
}
ssize_t getdelim(char** line, size_t* bytes, int delimiter, FILE* stream) {
    TAVRIN_NEXT(getdelim, ssize_t (*)(char**, size_t*, int, FILE*));
    CheckFdCall("getdelim", ::fileno(stream));
    return next(line, bytes, delimiter, stream);
}
int fflush(FILE* stream) {
    TAVRIN_NEXT(fflush, int (*)(FILE*));
    // A null stream means all open output streams, so there is no single fd to ask about and the
    // call goes straight on.
    if (stream != nullptr) CheckFdCall("fflush", ::fileno(stream));
    return next(stream);
}

// [SECTION] Process starts
//
// Each is checked before it is made, then made: a start on the window's thread fails the test that makes
// it, named with its program. vfork is made as fork (the child may not return through this frame, which a
// vfork child would have to, sharing its parent's stack).

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    CheckProcessStart("posix_spawn", path);
    return g_nextStarts.posixSpawn(pid, path, actions, attributes, argv, envp);
}
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    // This form takes a bare program name that is looked for along PATH, and it is the one process
    // start here that can be held. The wait comes first, so a held start has been neither checked
    // nor made.
    WaitWhileSearchPathHeld(file);
    CheckProcessStart("posix_spawnp", file);
    return g_nextStarts.posixSpawnp(pid, file, actions, attributes, argv, envp);
}
pid_t fork() {
    // Runs once, in the parent, before there is a copy. There is no program path to show, so a
    // fixed text stands in its place.
    CheckProcessStart("fork", "a copy of the program");
    return g_nextStarts.fork();
}
pid_t vfork() {
    CheckProcessStart("vfork", "a copy of the program");
    // The child gets its own copy of memory and the parent runs on at once. Code that relies on
    // vfork's sharing, or on the parent being stopped until the child's exec, will not see either
    // here.
    return g_nextStarts.fork();
}
pid_t _Fork() {
    CheckProcessStart("_Fork", "a copy of the program");
    return g_nextStarts.plainFork();
}
// The new process (or thread) runs `function` on `stack`; the words after `argument` are taken as the C
// library's clone takes them (parent's and child's thread id, thread-local storage).
int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) {
    va_list arguments;
    va_start(arguments, argument);
    // The order is that of the C library's prototype: parent's id, storage, child's id. All three
    // are taken and passed on whatever the caller gave, and `flags` decide which of them are used.
    pid_t* parentId = va_arg(arguments, pid_t*);
    void* storage = va_arg(arguments, void*);
    pid_t* childId = va_arg(arguments, pid_t*);
    va_end(arguments);
    CheckProcessStart("clone", "a copy of the program");
    return g_nextStarts.clone(function, stack, flags, argument, parentId, storage, childId);
}
int execve(const char* path, char* const argv[], char* const envp[]) {
    // An exec that succeeds does not return, so the check can only come before it; the same holds
    // for the rest of this family.
    CheckProcessStart("execve", path);
    return g_nextStarts.execve(path, argv, envp);
}
int execv(const char* path, char* const argv[]) {
    CheckProcessStart("execv", path);
    // execv keeps the current environment, so it is made as execve with `environ`, while the check
    // still names the call the program wrote.
    return g_nextStarts.execve(path, argv, environ);
}
int execvpe(const char* file, char* const argv[], char* const envp[]) {
    CheckProcessStart("execvpe", file);
    return g_nextStarts.execvpe(file, argv, envp);
}
int execvp(const char* file, char* const argv[]) {
    CheckProcessStart("execvp", file);
    // Goes to execvpe and not execve, since `file` may be a bare name that needs the PATH search.
    return g_nextStarts.execvpe(file, argv, environ);
}
int execl(const char* path, const char* first, ...) {
    // Lives in this frame, which is enough: the kernel copies the arguments during the exec, and
    // if that fails the array is no longer needed. Nothing is allocated, which matters in the
    // child of a threaded process.
    ListedArguments listed;
    va_list arguments;
    va_start(arguments, first);
    ListArguments(first, arguments, listed, false);
    va_end(arguments);
    CheckProcessStart("execl", path);
    return g_nextStarts.execve(path, listed.items, environ);
}
int execlp(const char* file, const char* first, ...) {
    ListedArguments listed;
    va_list arguments;
    va_start(arguments, first);
    ListArguments(first, arguments, listed, false);
    va_end(arguments);
    CheckProcessStart("execlp", file);
    return g_nextStarts.execvpe(file, listed.items, environ);
}
int execle(const char* path, const char* first, ...) {
    ListedArguments listed;
    va_list arguments;
    va_start(arguments, first);
    // `true` makes ListArguments read the environment pointer behind the closing null; the call
    // then uses that and not `environ`.
    ListArguments(first, arguments, listed, true);
    va_end(arguments);
    CheckProcessStart("execle", path);
    return g_nextStarts.execve(path, listed.items, listed.environment);
}
int fexecve(int fd, char* const argv[], char* const envp[]) {
    // There is no path, only an fd, so the program is named by its first argument, or by "?" when
    // the list is empty. `argv` itself must not be null.
    CheckProcessStart("fexecve", argv[0] != nullptr ? argv[0] : "?");
    return g_nextStarts.fexecve(fd, argv, envp);
}
int execveat(int dirFd, const char* path, char* const argv[], char* const envp[], int flags) {
    // The path is shown as the caller wrote it; dirFd is not part of what the check is given.
    CheckProcessStart("execveat", path);
    return g_nextStarts.execveat(dirFd, path, argv, envp, flags);
}
int system(const char* command) {
    CheckProcessStart("system", command);
    return g_nextStarts.system(command);
}
FILE* popen(const char* command, const char* mode) {
    // The stream returned is a pipe to the command and not a file opened by path, so its fd is not
    // recorded.
    CheckProcessStart("popen", command);
    return g_nextStarts.popen(command, mode);
}

// [SECTION] The kernel called by number

// syscall() takes the call's number and up to six words. The numbers that name a path are checked as
// their C library functions are; a number that takes only an fd (SYS_read, SYS_fsync...) is not
// watched here: the program itself never calls syscall() (a test of the platform's says so), and the
// libraries' own calls by number (the C++ library's futex waits) take no file. Its next definition is
// found without a guarded static: the C++ library's guard itself waits through syscall().
// Six words are always taken, as the C library's own syscall() takes them: a call that passes fewer
// leaves the last read from its caller's stack, whose value the kernel never looks at; that read is
// not the address checker's to judge.
__attribute__((no_sanitize("address"))) long syscall(long number, ...) {
    va_list arguments;
    va_start(arguments, number);
    long word[6];
    for (long& w : word) w = va_arg(arguments, long);
    va_end(arguments);
    using Syscall = long (*)(long, ...);
    static std::atomic<Syscall> found{nullptr};
    Syscall next = found.load(std::memory_order_acquire);
    if (next == nullptr) {
        next = Next<Syscall>("syscall");
        found.store(next, std::memory_order_release);
    }
    // Passes on all six words as they were read. Each way through the switch that reaches the
    // kernel uses this once, as its last step or with the result kept, so the return value is that
    // of the real call.
    const auto call = [&] { return next(number, word[0], word[1], word[2], word[3], word[4], word[5]); };
    // Worked out before the number is known, and meaningful only for calls whose first two words
    // are a folder fd and a path. The cast keeps the low 32 bits, which is where a caller's plain
    // int lies: for syscall(SYS_openat, AT_FDCWD, "a.txt", O_RDONLY), dirFd is AT_FDCWD and path
    // is "a.txt". For other numbers `path` may be no address at all and must not be read.
    const int dirFd = static_cast<int>(word[0]);
    const char* path = reinterpret_cast<const char*>(word[1]);
    switch (number) {
        case SYS_openat:
        case SYS_openat2: {
            WaitWhileOpeningHeld(dirFd, path);
            if (const int failed = OpeningFailure(dirFd, path)) {
                errno = failed;
                return -1;
            }
            const bool engineers =
                CheckPathCall(number == SYS_openat ? "syscall(SYS_openat)" : "syscall(SYS_openat2)", dirFd, path);
            const long fd = call();
            // The result is a long while fds are recorded as int, so it is recorded only from 0 to
            // 0x7fffffff, the largest int. A failure, -1, is returned without a record.
            if (fd >= 0 && fd <= 0x7fffffff) NoteFdOpened(static_cast<int>(fd), engineers);
            return fd;
        }
        // Both numbers begin with the folder fd and the path; the second adds flags as a fourth
        // word, which goes through with the rest.
        case SYS_faccessat:
        case SYS_faccessat2:
            WaitWhileOpeningHeld(dirFd, path);
            if (const int failed = OpeningFailure(dirFd, path)) {
                errno = failed;
                return -1;
            }
            CheckPathCall(number == SYS_faccessat ? "syscall(SYS_faccessat)" : "syscall(SYS_faccessat2)", dirFd, path);
            return call();
        // These give back an int status and no fd, so after the check there is nothing to record.
        case SYS_newfstatat:
        case SYS_statx:
            WaitWhileOpeningHeld(dirFd, path);
            if (const int failed = OpeningFailure(dirFd, path)) {
                errno = failed;
                return -1;
            }
            CheckPathCall(number == SYS_statx ? "syscall(SYS_statx)" : "syscall(SYS_newfstatat)", dirFd, path);
            return call();
        // A process started by number: a copy of the program, or a program in its place.
        case SYS_clone:
            CheckProcessStart("syscall(SYS_clone)", "a copy of the program");
            return call();
        // The kernel takes this call's settings in a struct, so its first word is a pointer to
        // that, not flags as for SYS_clone. Neither needs reading here.
        case SYS_clone3:
            CheckProcessStart("syscall(SYS_clone3)", "a copy of the program");
            return call();
        case SYS_execve:
            // The program's path is the first word here, not the second, so `path` above would be
            // the argument list. SYS_execveat below has the folder fd first and can use `path`.
            CheckProcessStart("syscall(SYS_execve)", reinterpret_cast<const char*>(word[0]));
            return call();
        case SYS_execveat:
            CheckProcessStart("syscall(SYS_execveat)", path);
            return call();
        default:
            return call();
    }
}

}  // extern "C"
