// The main window and its OpenGL 3.3 context: creation with the core profile
// and a compatibility-profile retry, the icon, the GL strings report, the GLFW
// error reports, and the shell's own window callbacks, which hand mouse input
// to the open mission's camera when the interface does not want it.
#pragma once
#include "app/key_events.h"

struct GLFWwindow;

namespace tavrin::app {

inline constexpr const char* kWindowIconPath = "assets/icon/logo-round-bg-black/png/logo-round-bg-black.png";

// The window's user pointer points at one of these; the mission sets and
// clears the camera (cleared before the camera is destroyed).
struct WindowUserData {
    void* camera;  // the open mission's camera controller, or null
    void (*onMouseButton)(void* camera, int button, int action, double x, double y);
    void (*onCursorPos)(void* camera, double x, double y);
    void (*onScroll)(void* camera, double yOffset);
    KeyEventQueue keyEvents;  // presses and releases since the frame last read them
};

GLFWwindow* TryCreateGlWindow(int width, int height, const char* title, int profile, const char* profileText);
GLFWwindow* CreateMainWindow(int width, int height, const char* title);
void LoadWindowIcon(GLFWwindow* window);
void LogGlfwError(int code, const char* description);
void ReportGlfwFailure(const char* stepName);
void LogGlInfo();

void OnWindowFramebufferSize(GLFWwindow* window, int width, int height);
void OnWindowMouseButton(GLFWwindow* window, int button, int action, int modifiers);
void OnWindowCursorPos(GLFWwindow* window, double x, double y);
void OnWindowScroll(GLFWwindow* window, double xOffset, double yOffset);
// Queues the key for the frame; Dear ImGui's backend, installed afterwards, chains to it.
void OnWindowKey(GLFWwindow* window, int key, int scancode, int action, int modifiers);
void InstallWindowCallbacks(GLFWwindow* window);

// The engineer's quit is carried out: the window goes off the screen at once, before the end waits for
// anything (the mission's teardown, the settings' exit save), so that no frozen window stands there.
// Returns once the window system has taken it off.
void TakeWindowOffScreen(GLFWwindow* window);

}  // namespace tavrin::app
