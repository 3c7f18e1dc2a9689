// The real program as the tests start it: the executable this build made, and a folder of the running
// test's own for its files (ctest runs the tests in parallel, and copies of a test program run at once).
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/scoped_environment.h"

extern char** environ;

namespace tavrin::testing {

// The program with the strict mode of the window's thread (tests/window_thread/window_thread_watch.h).
inline const std::string kTavrinBinary = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin_strict";

// `<group>/<test name>` in a folder of this process's own (copies of a test program run at once), made
// if missing; the folder goes as the process ends.
inline std::string RunningTestFolder(const char* group) {
    static const platform::testing::ScratchFolder root("tavrin_running_test");
    const std::string folder =
        (root.Path() / group / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
    std::filesystem::create_directories(folder);
    return folder;
}

// Starts `texts` (the program found on PATH, then its arguments; "env" to start the program under test
// with its environment changed) in a process of its own, its standard output discarded and its
// standard error written over `errorsPath` ("/dev/null" to discard it too), no shell between. Its
// process id goes to `pid`; the result is posix_spawnp's (0 once started).
inline int SpawnProgram(std::vector<std::string> texts, const std::string& errorsPath, pid_t& pid) {
    std::vector<char*> args;
    for (std::string& text : texts) args.push_back(text.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

}  // namespace tavrin::testing
