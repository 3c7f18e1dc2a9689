// tavrin_keeper: the keeper of one child the program waits for (platform/child_keeper.h tells the road).
//
// It makes itself the reaper of all its child starts, asks the kernel for kKeeperEndNow when the program's
// thread that started it is gone, starts the child in a process group of its own, and then waits: for the
// child's end, the program's word, or that signal. Then it ends everything still below it (a helper that
// left the child's group and session included: it came to the keeper as its reaper) and says how the child
// ended. The child asks for SIGKILL when the keeper is gone, so a keeper killed outright takes it along.
//
// One thread, no allocation, no C++ library: only system calls and async-signal-safe functions, so that
// the fork it makes for its child is always safe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/child_keeper.h"

using namespace tavrin::platform;

namespace {

void Say(int32_t said, int32_t value) {
    const KeeperRecord record{said, value};
    ssize_t n;
    do {
        n = ::write(kKeeperReportFd, &record, sizeof record);
    } while (n < 0 && errno == EINTR);
}

bool ParseProcessId(const char* text, pid_t& pid) {
    long value = 0;
    if (text == nullptr || *text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9' || value > 0x7fffffffL / 10) return false;
        value = value * 10 + (*text - '0');
    }
    pid = static_cast<pid_t>(value);
    return value > 1;
}

// The keeper's own children now, at most `most`; 0 when the list cannot be read.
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

// The child, in the keeper's fork: a group of its own (the keeper ends it and its helpers by the group
// even when the list of its children cannot be read), its end tied to the keeper's, plain signals, then
// its program, looked up on the PATH of the environment the keeper was given.
[[noreturn]] void ExecChild(char** args, pid_t keeper, int startWrite) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != keeper) ::_exit(127);  // the keeper was gone before the signal was asked for
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(args[0], args);
    const int failure = errno;
    [[maybe_unused]] const ssize_t told = ::write(startWrite, &failure, sizeof failure);
    ::_exit(127);
}

long long MillisecondsNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads the child's start pipe once it has something: its exec's errno, or its end (the program runs).
// -1 while the start is not known.
int StartFailure(int startRead, bool& known) {
    int failure = 0;
    ssize_t n;
    do {
        n = ::read(startRead, &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    known = true;
    return n == static_cast<ssize_t>(sizeof failure) ? (failure != 0 ? failure : ENOEXEC) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked since the spawn (the program asks for this mask), so that none ends the keeper before it has
    // a child: each is read from a signalfd, never handled.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (const int signal : kKeeperEndSignals) sigaddset(&waited, signal);
    ::sigprocmask(SIG_SETMASK, &waited, nullptr);
    // A program gone closes the records' read end: a record is then lost, never the keeper.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    if (::fcntl(kKeeperReportFd, F_SETFD, FD_CLOEXEC) != 0) return 127;  // started by something else
    pid_t program = 0;
    if (argc < 3 || !ParseProcessId(argv[1], program)) {
        Say(KeeperSaid_StartFailed, EINVAL);
        return 127;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The signal comes when the program's thread that started the keeper ends: it waits for the child until
    // the keeper has ended, so only the program's own end (a kill among them) sends it.
    ::prctl(PR_SET_PDEATHSIG, kKeeperEndNow);
    if (::getppid() != program) return 127;  // the program was gone before the signal was asked for
    const int signals = ::signalfd(-1, &waited, SFD_CLOEXEC);
    int start[2];
    if (signals < 0 || ::pipe2(start, O_CLOEXEC) != 0) {
        Say(KeeperSaid_StartFailed, errno);
        return 127;
    }
    const pid_t keeper = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) ExecChild(argv + 2, keeper, start[1]);
    if (child < 0) {
        Say(KeeperSaid_StartFailed, errno);
        return 127;
    }
    ::close(start[1]);

    bool childEnded = false;
    int childStatus = 0;
    bool startKnown = false;
    int startFailure = 0;
    // Until the child ends, or the word to end comes; a polite word gives the child's group its grace.
    bool graceRunning = false;
    long long graceEnd = 0;
    while (!childEnded) {
        pollfd entries[2] = {{signals, POLLIN, 0}, {startKnown ? -1 : start[0], POLLIN, 0}};
        int waitMs = -1;
        if (graceRunning) {
            const long long left = graceEnd - MillisecondsNow();
            if (left <= 0) break;  // the grace is over
            waitMs = static_cast<int>(left);
        }
        const int ready = ::poll(entries, 2, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;  // the grace's end, seen above
        if (!startKnown && entries[1].revents != 0) {
            startFailure = StartFailure(start[0], startKnown);
            if (startFailure == 0) Say(KeeperSaid_Started, child);
        }
        if (entries[0].revents == 0) continue;
        signalfd_siginfo info{};
        if (::read(signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
        const int signal = static_cast<int>(info.ssi_signo);
        if (signal == kKeeperEndNow) break;
        if (signal == SIGCHLD) {
            int status = 0;
            pid_t reaped;
            while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0)
                if (reaped == child) {
                    childEnded = true;
                    childStatus = status;
                }
        } else if (!graceRunning) {
            ::kill(-child, SIGTERM);
            graceEnd = MillisecondsNow() + kKeeperGraceSeconds * 1000LL;
            graceRunning = true;
        }
    }
    EndAllBelowKeeper(child, childEnded, childStatus);
    // A child ended before its start was known (stopped while its program was being looked up) counts as
    // started, as it had been asked to: the program then says how it was ended.
    if (!startKnown) {
        startFailure = StartFailure(start[0], startKnown);
        if (startFailure == 0) Say(KeeperSaid_Started, child);
    }
    if (startFailure != 0) {
        Say(KeeperSaid_StartFailed, startFailure);
        return 127;
    }
    Say(KeeperSaid_Ended, childEnded ? childStatus : SIGKILL);
    return 0;
}
