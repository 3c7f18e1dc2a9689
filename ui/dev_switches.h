// Developer switches: environment variables that start the application at a
// given window size, on a given screen, and have it save a PNG of that screen
// after a number of frames and quit. Tests drive the real window headless
// through them.
//   TAVRIN_DEV_WINDOW          "%dx%d", both > 0: window size, set once
//   TAVRIN_DEV_CAPTURE         PNG path; capture mode is on when set and not empty
//   TAVRIN_DEV_CAPTURE_FRAMES  frame to capture on; 90 when missing, not a number or <= 0
//   TAVRIN_DEV_SCREEN          "launcher", "workspace:max3d", ...: the screen to capture
#pragma once
#include <cstdint>
#include <string>

struct GLFWwindow;

namespace tavrin::ui {

inline constexpr int32_t kDefaultCaptureFrames = 90;

// The variable's value, empty when it is not set.
std::string GetEnvString(const char* name);

// Pure parsers, for the tests and for the readers below.
bool ParseDevWindowSize(const char* text, int32_t& width, int32_t& height);
int32_t ParseCaptureFrames(const char* text);
// Whether a screen with this capture name counts frames under the given
// TAVRIN_DEV_SCREEN value (empty: every screen).
bool DevScreenSelects(const std::string& devScreen, const char* captureName);

// Read once per process (thread-safe one-time initialisation).
bool DevCaptureEnabled();
const std::string& DevScreen();

// Restores and resizes the window to TAVRIN_DEV_WINDOW, once per process.
void ApplyDevWindowSize(GLFWwindow* window);

// Every screen calls this once per frame after drawing and before swapping.
// On the chosen frame it reads the back buffer, writes the PNG and ends the
// process: exit 0 only after the picture was written, otherwise
// "[Tavrin] Developer capture failed: %s" and exit 1. Frames drawn while the
// settings file's start read is on its way are not counted: the picture shows
// the window with its settings, however long the disk took.
void CaptureDevFrame(GLFWwindow* window, const char* captureName);

// True when this frame's CaptureDevFrame (with a window) writes the picture and ends the process. A
// screen with threads of its own stops them first: exit tears down the process's static objects
// while any thread still running may be reading them.
bool DevCaptureDue(const char* captureName);

}  // namespace tavrin::ui
