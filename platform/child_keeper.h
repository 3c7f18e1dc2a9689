// What the program and its children's keeper (the program tavrin_keeper, platform/keeper/keeper_main.cpp)
// agree on. A child the program waits for runs under a keeper: a small program of the project's own,
// started beside the program's executable with posix_spawn as every child is, which makes itself the
// reaper of all its child starts, ends all of it when the child ends, when the program goes (even killed)
// or when asked, and tells the program how the child started and how it ended.
//
//   tavrin_keeper PROGRAM_PID PROGRAM ARGUMENTS...
//
// The keeper's standard streams are the child's; its environment is the child's (PROGRAM is looked up
// on its PATH); descriptor kKeeperReportFd carries its records (KeeperRecord) to the program, each whole
// in one write. A keeper whose records end before KeeperSaid_Ended was lost (killed): its child ended with
// it, and nobody can tell how.
#pragma once
#include <csignal>
#include <cstdint>

namespace tavrin::platform {

inline constexpr const char kKeeperProgramName[] = "tavrin_keeper";

// The keeper's records to the program arrive on this descriptor.
inline constexpr int kKeeperReportFd = 3;

// The signals that tell the keeper to end everything below it. At once: the death signal it asks for
// (the thread that started it, and so the program, is gone) and the program's stop (kKeeperEndNow). After a
// grace in which the child's group is asked politely (SIGTERM): a time-out, a terminal's end.
inline constexpr int kKeeperEndNow = SIGUSR1;
inline constexpr int kKeeperEndSignals[] = {kKeeperEndNow, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
inline constexpr int kKeeperGraceSeconds = 2;

enum KeeperSaid : int32_t {
    KeeperSaid_Started = 1,    // the child's program runs; value: the child's process id
    KeeperSaid_StartFailed,    // the child's program could not be started; value: the errno
    KeeperSaid_Ended,          // the child ended and all below the keeper was ended; value: the child's wait status
};

struct KeeperRecord {
    int32_t said;
    int32_t value;
};

}  // namespace tavrin::platform
