/*
 * Reads environment variables that set the window's size and turn a run into one that saves a
 * picture and exits. A frame counts only when capture is on, the screen's name is selected and the
 * settings file is not being read. DevCaptureDue and CaptureDevFrame share one counter: the first
 * looks a frame ahead without changing it, so it has to be asked before the second in the same
 * frame.
 */
#include "ui/dev_switches.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// No GL header from GLFW: where several files compile as one unit, epoxy's must be the first.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#undef GLFW_INCLUDE_NONE

#include "ui/settings_file.h"
#include "ui/window_picture.h"

namespace tavrin::ui {

std::string GetEnvString(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool ParseDevWindowSize(const char* text, int32_t& width, int32_t& height) {
    if (!text) return false;
    int w = 0, h = 0;
    // Both numbers must be read and positive, else the caller's values stay untouched; text after
    // them is ignored, so "1280x720abc" gives 1280 by 720.
    if (std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

int32_t ParseCaptureFrames(const char* text) {
    if (!text || !*text) return kDefaultCaptureFrames;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // No digits, overflow, zero, negatives and values past INT32_MAX all give the default;
    // "120abc" still gives 120.
    if (end == text || errno == ERANGE || value <= 0 || value > INT32_MAX) return kDefaultCaptureFrames;
    return static_cast<int32_t>(value);
}

bool DevScreenSelects(const std::string& devScreen, const char* captureName) {
    if (devScreen.empty()) return true;
    const size_t length = std::strlen(captureName);
    // A prefix test: "workspace:max3d" selects a screen named "workspace", but "workspace" does
    // not select "workspace:max3d".
    return devScreen.compare(0, length, captureName) == 0;
}

bool DevCaptureEnabled() {
    static const bool enabled = !GetEnvString("TAVRIN_DEV_CAPTURE").empty();
    return enabled;
}

const std::string& DevScreen() {
    static const std::string screen = GetEnvString("TAVRIN_DEV_SCREEN");
    return screen;
}

void ApplyDevWindowSize(GLFWwindow* window) {
    // One-shot for the process; only the main thread calls it.
    static bool applied = false;
    if (applied || !window) return;
    // Set before the parse, so a missing or malformed size is not tried again; a null window does
    // not use up the one chance.
    applied = true;
    int32_t width = 0, height = 0;
    const std::string text = GetEnvString("TAVRIN_DEV_WINDOW");
    if (!ParseDevWindowSize(text.c_str(), width, height)) return;
    glfwRestoreWindow(window);
    glfwSetWindowSize(window, width, height);
}

namespace {

// The frames that passed the screen test so far; main thread only.
int32_t& CountedCaptureFrames() {
    static int32_t count = 0;
    return count;
}

bool CaptureCounts(const char* captureName) {
    return DevCaptureEnabled() && DevScreenSelects(DevScreen(), captureName) && !SettingsFileBeingRead();
}

int32_t CaptureFramesWanted() {
    const std::string framesText = GetEnvString("TAVRIN_DEV_CAPTURE_FRAMES");
    return ParseCaptureFrames(framesText.c_str());
}

}  // namespace

bool DevCaptureDue(const char* captureName) {
    // The current frame is not yet counted, hence the + 1: with 90 wanted, this turns true at a
    // count of 89.
    return CaptureCounts(captureName) && CountedCaptureFrames() + 1 >= CaptureFramesWanted();
}

void CaptureDevFrame(GLFWwindow* window, const char* captureName) {
    if (!window || !CaptureCounts(captureName)) return;
    int32_t& frameCount = CountedCaptureFrames();
    frameCount += 1;
    if (frameCount < CaptureFramesWanted()) return;

    char message[256] = "";
    const std::string path = GetEnvString("TAVRIN_DEV_CAPTURE");
    if (!SaveWindowPicture(window, path.c_str(), message, sizeof message)) {
        std::fprintf(stderr, "[Tavrin] Developer capture failed: %s\n", message);
        std::fflush(stderr);
        std::exit(1);
    }
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace tavrin::ui
