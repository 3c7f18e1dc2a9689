// A picture of the window: the back buffer read as RGBA, turned so that the top
// row comes first, and written as PNG. Used by the workspace's picture action
// and by the developer capture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace tavrin::ui {

// Reverses the order of the rows in place (OpenGL's first row is the bottom one).
void FlipRowsInPlace(uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel);

// The whole back buffer of the window's current context, rows top first (`pixels` RGBA). False with
// "The window has no size." for an empty framebuffer. GL's part: on the window's thread.
bool ReadWindowPicture(GLFWwindow* window, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height,
                       char* message, size_t messageSize);

// Reads the whole back buffer of the window's current context and writes it to
// path. False with "The window has no size." for an empty framebuffer, or the
// PNG writer's sentence.
bool SaveWindowPicture(GLFWwindow* window, const char* path, char* message, size_t messageSize);

}  // namespace tavrin::ui
