// A hidden GLFW window with a GL 3.3 core context for the renderer's tests (Mesa llvmpipe under
// Xvfb in CI), and a read-back of the default framebuffer.
#pragma once
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/platform/gl_test_window.h"

namespace tavrin::render::testing {

// One hidden 1280 x 720 window for the whole test process: opening GLFW again and again in one process
// makes the X connection fail now and then on a loaded machine. The window is closed and GLFW ended
// after the last test (GlTestContextEnvironment below), so no context or llvmpipe thread outlives the
// tests; the driver stays mapped so the leak check at exit can still name what it keeps. Tests draw
// into the framebuffer's lower-left corner at their own size.
struct GlTestContext {
    static inline GLFWwindow* shared = nullptr;
    static inline bool opened = false;

    GLFWwindow* window = nullptr;
    GlTestContext(int width, int height) {
        if (!opened) {
            opened = true;
            shared = OpenSharedWindow();
        }
        if (shared == nullptr || width > 1280 || height > 720) return;
        window = shared;
        glfwMakeContextCurrent(window);
    }
    bool ok() const { return window != nullptr; }

    static GLFWwindow* OpenSharedWindow() {
        glfwSetErrorCallback([](int code, const char* text) { std::fprintf(stderr, "[GLFW] Error %d: %s\n", code, text); });
        // A loaded X server (many test processes at once) may refuse a connection for a moment.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!glfwInit()) continue;
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
            if (GLFWwindow* window = glfwCreateWindow(1280, 720, "tavrin render test", nullptr, nullptr)) {
                platform::testing::PinGlDriverForLeakCheck();
                return window;
            }
            glfwTerminate();
        }
        return nullptr;
    }
};

// Ends GLFW once every test has run (glfwTerminate closes the shared window with it); a repeated run
// opens a new one.
class GlTestContextEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        GlTestContext::shared = nullptr;
        GlTestContext::opened = false;
        glfwTerminate();
    }
};

inline ::testing::Environment* const kGlTestContextTeardown =
    ::testing::AddGlobalTestEnvironment(new GlTestContextEnvironment);

// RGBA rows of the default framebuffer, bottom row first (as GL reads them).
inline std::vector<unsigned char> ReadPixels(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixel (x, y) with y counted from the top, as a picture is read.
inline const unsigned char* PixelAt(const std::vector<unsigned char>& pixels, int width, int height, int x, int yFromTop) {
    return &pixels[(static_cast<size_t>(height - 1 - yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
}

}  // namespace tavrin::render::testing
