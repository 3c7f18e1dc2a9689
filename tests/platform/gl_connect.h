// The GL tests' connection to the test X server, through GLFW on X11.
#pragma once
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace tavrin::platform::testing {

// GLFW on X11, its connection to the X server open. An X server that serves as many clients as it
// takes ("Maximum number of clients reached": many GL test programs at once on one server) turns the
// next one away at once, and so does one that has just lost its last client and resets itself; either
// lets a client in again once another has left, so the connection is asked for again until it opens,
// for minutes. False, with GLFW's error said, when it never opens.
// Minutes: a client that has drawn its test leaves within seconds, however loaded the machine.
constexpr double kConnectSeconds = 120.0;

inline bool InitGlfwForTests() {
    const GLFWerrorfun say = [](int code, const char* text) { std::fprintf(stderr, "[GLFW] Error %d: %s\n", code, text); };
    glfwSetErrorCallback(say);
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);  // the test run provides an X server
    if (glfwInit()) return true;
    if (glfwGetError(nullptr) != GLFW_PLATFORM_UNAVAILABLE) return false;
    std::fprintf(stderr, "[GLFW] The X server took no connection; asking again until it does.\n");
    glfwSetErrorCallback(nullptr);  // each refusal says the same
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kConnectSeconds);
    bool opened = false;
    while (!opened && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a client's turn, not a flood of asks
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
        opened = glfwInit() == GLFW_TRUE;
    }
    glfwSetErrorCallback(say);
    return opened || glfwInit();
}

}  // namespace tavrin::platform::testing
