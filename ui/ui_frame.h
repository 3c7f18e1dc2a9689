// The start and end of one user-interface frame of a full screen (launcher, Composer, ...): the
// back ends' new frame, and the render to the whole framebuffer in the theme's clear colour, the
// developer capture, the swap and the event poll.
#pragma once
#include <chrono>

struct GLFWwindow;

namespace tavrin::platform {
struct FileChooser;
}

namespace tavrin::ui {

// When the latest frame of the full screens began, and the longest of their latest frames (a few dozen):
// a close request heard at the end of a frame came in that frame, and the window's end counts its bound
// from there and keeps room for frames as long as those (ui/window_end_wait.h).
struct UiFrameTimes {
    std::chrono::steady_clock::time_point latestStarted{};
    double longestSeconds = 0.0;
};
UiFrameTimes LatestUiFrameTimes();

// Also writes the settings file when the library asks for it. While the screen's `chooser` (may be
// null) is up, the screen is covered and takes no input (ui/file_chooser_cover.h) but the cover's CANCEL
// and Esc, which cancel the chooser (platform::CancelFileChooser): its take then answers not chosen.
void BeginUiFrame(platform::FileChooser* chooser = nullptr);
// Renders the frame; `captureName` is the screen's name for the developer capture.
void EndUiFrame(GLFWwindow* window, const char* captureName);

}  // namespace tavrin::ui
