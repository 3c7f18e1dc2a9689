// Test helper for every test that needs a real OpenGL 3.3 window: the X server that tools/test.sh
// starts (Xvfb, Mesa llvmpipe), a GLFW window with a 3.3 core context, and the read-back of its
// back buffer. Header-only so the GL tests of any subsystem can use it.
//
//   TAVRIN_REQUIRE_GL_DISPLAY();                     // skips without DISPLAY, fails when the run demands one
//   GLFWwindow* window = OpenGlTestWindow(800, 600);  // current context, or null
//   std::vector<uint8_t> rgba = ReadBackBufferTopFirst(width, height);
//   CloseGlTestWindow(window);                      // GLFW stays up until the last test has run
#pragma once
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/platform/gl_connect.h"
#include "tests/platform/gl_driver_pin.h"
#include "tests/platform/require_display.h"

namespace tavrin::platform::testing {

// Initialises GLFW on X11 and opens a non-resizable window with an OpenGL 3.3 core context, made
// current. Null (with GLFW's error on standard error) when that fails.
inline GLFWwindow* OpenGlTestWindow(int width, int height) {
    if (!InitGlfwForTests()) return nullptr;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, "Tavrin test", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    PinGlDriverForLeakCheck();
    return window;
}

// Closes the window and leaves GLFW, and with it the connection to the X server, open for the next
// test: a test program keeps one connection from its first window to its end. Ending GLFW here closed
// the server's last connection between two suites, and an X server that has just lost its last client
// resets itself and refuses the next connection for a moment: the first window of the next suite then
// failed with "Failed to open display" (5 runs in 6 of a whole test program under xvfb-run).
inline void CloseGlTestWindow(GLFWwindow* window) {
    if (window) glfwDestroyWindow(window);
}

// Ends GLFW after the last test, before the program exits, whatever a test left open (a failed
// assertion returns before its CloseGlTestWindow): no context and no llvmpipe thread outlives the tests.
// Calling glfwTerminate when GLFW is not initialised does nothing.
class GlfwTeardownEnvironment : public ::testing::Environment {
public:
    void TearDown() override { glfwTerminate(); }
};

inline ::testing::Environment* const kGlfwTeardown = ::testing::AddGlobalTestEnvironment(new GlfwTeardownEnvironment);

// The current context's back buffer as RGBA bytes, rows top first (OpenGL's first row is the bottom).
inline std::vector<uint8_t> ReadBackBufferTopFirst(int& width, int& height) {
    glfwGetFramebufferSize(glfwGetCurrentContext(), &width, &height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomFirst(rowBytes * static_cast<size_t>(height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<uint8_t> topFirst(bottomFirst.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&topFirst[static_cast<size_t>(y) * rowBytes],
                    &bottomFirst[static_cast<size_t>(height - 1 - y) * rowBytes], rowBytes);
    return topFirst;
}

}  // namespace tavrin::platform::testing
