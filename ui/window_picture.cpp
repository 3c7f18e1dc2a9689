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

bool SaveWindowPicture(GLFWwindow* window, const char* path, char* message, size_t messageSize) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    if (width <= 0 || height <= 0) {
        platform::SetMessage(message, messageSize, "The window has no size.");
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    FlipRowsInPlace(pixels.data(), width, height, 4);

    if (!path || !*path) {
        platform::SetMessage(message, messageSize, "No file name was given for the picture.");
        return false;
    }
    return platform::WritePng(path, width, height, pixels.data(), message, messageSize);
}

}  // namespace tavrin::ui
