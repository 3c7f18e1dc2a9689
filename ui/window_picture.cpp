#include "ui/window_picture.h"

#include <cstring>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include "platform/message.h"
#include "platform/png_writer.h"

namespace tavrin::ui {

void FlipRowsInPlace(uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    std::vector<uint8_t> row(stride);
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + stride * static_cast<size_t>(top);
        uint8_t* b = pixels + stride * static_cast<size_t>(bottom);
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

bool ReadWindowPicture(GLFWwindow* window, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                       char* message, size_t messageSize) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    if (w <= 0 || h <= 0) {
        platform::SetMessage(message, messageSize, "The window has no size.");
        return false;
    }
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    FlipRowsInPlace(pixels.data(), w, h, 4);
    return true;
}

bool SaveWindowPicture(GLFWwindow* window, const char* path, char* message, size_t messageSize) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    if (!ReadWindowPicture(window, pixels, width, height, message, messageSize)) return false;
    if (!path || !*path) {
        platform::SetMessage(message, messageSize, "No file name was given for the picture.");
        return false;
    }
    return platform::WritePng(path, width, height, pixels.data(), message, messageSize);
}

}  // namespace tavrin::ui
