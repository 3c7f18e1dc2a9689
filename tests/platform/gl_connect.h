// The GL tests' connection to the test X server, through GLFW on X11.
#pragma once
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace tavrin::platform::testing {

// GLFW on X11, its connection to the X server open. An X server that serves as many clients as it
// takes ("Maximum number of clients reached": many GL test programs at once on one server) turns the
// next one away at once, and so does one that has just lost its last client and resets itself; either
// lets a client in again once another has left, so the connection is asked for again until it opens,
// for minutes. A display no server listens at (none started, or it died) has nothing to wait for: it
// fails at once. False, with GLFW's error said, when it never opens.
// Minutes: a client that has drawn its test leaves within seconds, however loaded the machine.
constexpr double kConnectSeconds = 120.0;

// True when an X server listens at the local display `name` (":N", ":N.S" or "unix:N"): its socket
// takes a connection (abstract or in /tmp/.X11-unix), though the server may then turn the client away.
inline bool XServerListens(const char* name) {
    if (name == nullptr) return false;
    const char* colon = std::strrchr(name, ':');
    const std::string host(name, colon == nullptr ? 0 : static_cast<size_t>(colon - name));
    if (colon == nullptr || !(host.empty() || host == "unix") || colon[1] < '0' || colon[1] > '9') return false;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(std::atoi(colon + 1));
    for (const size_t offset : {size_t{1}, size_t{0}}) {  // the abstract name first, as Xlib asks
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (1 - offset));
        // Never blocking: a server too busy to take its waiting connections is there all the same.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (probe < 0) return false;
        const bool listens =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EAGAIN;
        ::close(probe);
        if (listens) return true;
    }
    return false;
}

inline bool InitGlfwForTests() {
    const GLFWerrorfun say = [](int code, const char* text) { std::fprintf(stderr, "[GLFW] Error %d: %s\n", code, text); };
    glfwSetErrorCallback(say);
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);  // the test run provides an X server
    if (glfwInit()) return true;
    if (glfwGetError(nullptr) != GLFW_PLATFORM_UNAVAILABLE || !XServerListens(std::getenv("DISPLAY"))) return false;
    std::fprintf(stderr, "[GLFW] The X server took no connection; asking again until it does.\n");
    glfwSetErrorCallback(nullptr);  // each refusal says the same
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kConnectSeconds);
    bool opened = false;
    while (!opened && std::chrono::steady_clock::now() < deadline && XServerListens(std::getenv("DISPLAY"))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a client's turn, not a flood of asks
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
        opened = glfwInit() == GLFW_TRUE;
    }
    glfwSetErrorCallback(say);
    return opened || glfwInit();
}

}  // namespace tavrin::platform::testing
