// The start and end of one user-interface frame of a full screen (launcher, Composer, ...): the
// back ends' new frame, and the render to the whole framebuffer in the theme's clear colour, the
// developer capture, the swap and the event poll.
#pragma once

struct GLFWwindow;

namespace tavrin::platform {
struct FileChooser;
}

namespace tavrin::ui {

// Also writes the settings file when the library asks for it. While the screen's `chooser` (may be
// null) is up, the screen is covered and takes no input (ui/file_chooser_cover.h).
void BeginUiFrame(const platform::FileChooser* chooser = nullptr);
// Renders the frame; `captureName` is the screen's name for the developer capture.
void EndUiFrame(GLFWwindow* window, const char* captureName);

}  // namespace tavrin::ui
