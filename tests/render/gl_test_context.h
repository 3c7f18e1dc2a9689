// A hidden GLFW window with a GL 3.3 core context for the renderer's tests (Mesa llvmpipe under
// Xvfb in CI), and a read-back of the default framebuffer.
#pragma once
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/png_writer.h"
#include "tests/platform/gl_connect.h"
#include "tests/platform/gl_driver_pin.h"

namespace tavrin::render::testing {

// One hidden 1280 x 720 window for the whole process (test program or benchmark), opened at first use.
// It is closed and GLFW ended as the process exits, by the destructor of the static that holds it: that
// static is made after the window, so its destructor runs before the exit handlers the driver registered
// while the window was made, and before the leak check. The driver stays mapped so that check can still
// name what it keeps. Tests draw into the framebuffer's lower-left corner at their own size.
struct GlTestContext {
    GLFWwindow* window = nullptr;
    GlTestContext(int width, int height) {
        static const SharedGlWindow shared{OpenSharedWindow()};
        if (shared.window == nullptr || width > 1280 || height > 720) return;
        window = shared.window;
        glfwMakeContextCurrent(window);
    }
    bool ok() const { return window != nullptr; }

private:
    struct SharedGlWindow {
        GLFWwindow* window;
        ~SharedGlWindow() {
            if (window == nullptr) return;
            glfwDestroyWindow(window);
            glfwTerminate();
        }
    };

    static GLFWwindow* OpenSharedWindow() {
        // A server serving all the clients it takes is asked again until one leaves; any other failure
        // to open the window is a fault to see, not to try again.
        if (!platform::testing::InitGlfwForTests()) return nullptr;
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
        return nullptr;
    }
};

// RGBA rows of the default framebuffer, bottom row first (as GL reads them).
inline std::vector<unsigned char> ReadPixels(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Writes pixels as ReadPixels gives them (bottom row first) to a PNG at `path`, top row first, making
// its folder; false with the reason in `message`.
inline bool WritePixelsPng(const std::filesystem::path& path, const std::vector<unsigned char>& pixels, int width,
                           int height, char* message, size_t messageSize) {
    std::vector<unsigned char> topFirst(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        std::memcpy(&topFirst[y * row], &pixels[(static_cast<size_t>(height) - 1 - y) * row], row);
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return platform::WritePng(path, width, height, topFirst.data(), message, messageSize);
}

// Pixel (x, y) with y counted from the top, as a picture is read.
inline const unsigned char* PixelAt(const std::vector<unsigned char>& pixels, int width, int height, int x, int yFromTop) {
    return &pixels[(static_cast<size_t>(height - 1 - yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
}

}  // namespace tavrin::render::testing
