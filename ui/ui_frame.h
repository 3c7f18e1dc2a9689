// The start and end of one user-interface frame of a full screen (launcher, Composer, ...): the
// back ends' new frame, and the render to the whole framebuffer in the theme's clear colour, the
// developer capture, the swap and the event poll.
#pragma once

struct GLFWwindow;

namespace tavrin::ui {

// Also writes the settings file when the library asks for it.
void BeginUiFrame();
// Renders the frame; `captureName` is the screen's name for the developer capture.
void EndUiFrame(GLFWwindow* window, const char* captureName);

}  // namespace tavrin::ui
