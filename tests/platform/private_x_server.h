// Test helper: an X server of one test's own (Xvfb, no window manager), for a test that sends input
// through the X server or reads what it shows. On the X server a test run shares, other test programs
// open their windows at the same corner at any moment: over the window under test, they take its
// clicks and show their own pixels where it is read.
//
//   PrivateXServer server;
//   ASSERT_TRUE(server.Start()) << server.failure;
//   ... DISPLAY=server.display for the program, XOpenDisplay(server.display.c_str()) for the test ...
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

extern char** environ;

namespace tavrin::platform::testing {

struct PrivateXServer {
    pid_t pid = -1;
    std::string display;  // ":N", once started
    std::string failure;  // why Start() failed

    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() { Stop(); }

    // Starts Xvfb at 1920 x 1080 and waits (at most `seconds`) until it accepts connections: it picks a
    // free display number itself and writes it to the pipe only then. -terminate ends it when its last
    // client leaves, should this test's process die before Stop().
    bool Start(double seconds = 60.0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return Fail("no pipe for the X server's display number");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* args[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                        const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1920x1080x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-terminate"),
                        nullptr};
        const int started = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (started != 0) {
            pid = -1;
            close(ends[0]);
            return Fail("Xvfb could not be started (is the xvfb package installed?)");
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd watched{ends[0], POLLIN, 0};
            const int ready = poll(&watched, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char c = 0;
            if (read(ends[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(ends[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return Fail("Xvfb did not say its display number");
        display = ":" + number;
        return true;
    }

    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    bool Fail(const char* why) {
        failure = why;
        Stop();
        return false;
    }
};

}  // namespace tavrin::platform::testing
