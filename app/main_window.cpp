#include "app/main_window.h"

#include <cstdio>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/window_icon.h"

namespace tavrin::app {

static const char* OrNoDescription(const char* description) { return description ? description : "(no description)"; }

void LogGlfwError(int code, const char* description) {
    std::fprintf(stderr, "[GLFW] Error %d: %s\n", code, OrNoDescription(description));
}

void ReportGlfwFailure(const char* stepName) {
    const char* description = nullptr;
    const int code = glfwGetError(&description);
    if (code == 0) return;
    std::fprintf(stderr, "%s: GLFW error %d: %s\n", stepName, code, OrNoDescription(description));
}

GLFWwindow* TryCreateGlWindow(int width, int height, const char* title, int profile, const char* profileText) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, profile);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window) {
        std::fprintf(stdout, "[Tavrin] Created OpenGL 3.3 %s context window.\n", profileText);
        std::fflush(stdout);
        return window;
    }
    const char* description = nullptr;
    const int code = glfwGetError(&description);
    std::fprintf(stderr, "[Tavrin] Failed to create OpenGL 3.3 %s context window. GLFW error %d: %s\n", profileText,
                 code, OrNoDescription(description));
    return nullptr;
}

GLFWwindow* CreateMainWindow(int width, int height, const char* title) {
    GLFWwindow* window = TryCreateGlWindow(width, height, title, GLFW_OPENGL_CORE_PROFILE, "Core Profile");
    if (window) return window;
    std::fprintf(stderr, "[Tavrin] Retrying with OpenGL 3.3 Compatibility Profile.\n");
    window = TryCreateGlWindow(width, height, title, GLFW_OPENGL_COMPAT_PROFILE, "Compatibility Profile");
    if (window) return window;
    std::fprintf(stderr,
                 "[Tavrin] This renderer requires OpenGL 3.3 and GLSL 330. Update the GPU driver or run on hardware "
                 "that supports OpenGL 3.3.\n");
    return nullptr;
}

void LoadWindowIcon(GLFWwindow* window) {
    std::vector<IconImage> images;
    LoadIconSizes(kWindowIconPath, images);
    if (images.empty()) {
        std::fprintf(stderr, "[RealWorld] Failed to load window icon: %s\n", kWindowIconPath);
        return;
    }
    GLFWimage glfwImages[4];
    for (size_t i = 0; i < images.size(); ++i)
        glfwImages[i] = {images[i].size, images[i].size, images[i].pixels.data()};
    glfwSetWindowIcon(window, static_cast<int>(images.size()), glfwImages);
}

static const char* GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "(unknown)";
}

void LogGlInfo() {
    std::fprintf(stdout, "[OpenGL] Vendor: %s\n", GlString(GL_VENDOR));
    std::fprintf(stdout, "[OpenGL] Renderer: %s\n", GlString(GL_RENDERER));
    std::fprintf(stdout, "[OpenGL] Version: %s\n", GlString(GL_VERSION));
    std::fprintf(stdout, "[OpenGL] GLSL: %s\n", GlString(GL_SHADING_LANGUAGE_VERSION));
    std::fflush(stdout);
}

// The guard shared by the mouse callbacks: the interface keeps the mouse it
// wants, and before the first mission there is no camera to hand input to.
static WindowUserData* CameraTarget(GLFWwindow* window) {
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse) return nullptr;
    auto* data = static_cast<WindowUserData*>(glfwGetWindowUserPointer(window));
    return (data && data->camera) ? data : nullptr;
}

void OnWindowFramebufferSize(GLFWwindow*, int width, int height) { glViewport(0, 0, width, height); }

void OnWindowMouseButton(GLFWwindow* window, int button, int action, int) {
    WindowUserData* data = CameraTarget(window);
    if (!data || !data->onMouseButton) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    data->onMouseButton(data->camera, button, action, x, y);
}

void OnWindowCursorPos(GLFWwindow* window, double x, double y) {
    WindowUserData* data = CameraTarget(window);
    if (data && data->onCursorPos) data->onCursorPos(data->camera, x, y);
}

void OnWindowScroll(GLFWwindow* window, double, double yOffset) {
    WindowUserData* data = CameraTarget(window);
    if (data && data->onScroll) data->onScroll(data->camera, yOffset);
}

void OnWindowKey(GLFWwindow* window, int key, int, int action, int) {
    auto* data = static_cast<WindowUserData*>(glfwGetWindowUserPointer(window));
    if (data) PushKeyEvent(data->keyEvents, key, action);
}

void InstallWindowCallbacks(GLFWwindow* window) {
    glfwSetFramebufferSizeCallback(window, OnWindowFramebufferSize);
    glfwSetMouseButtonCallback(window, OnWindowMouseButton);
    glfwSetCursorPosCallback(window, OnWindowCursorPos);
    glfwSetScrollCallback(window, OnWindowScroll);
    glfwSetKeyCallback(window, OnWindowKey);
}

void TakeWindowOffScreen(GLFWwindow* window) {
    glfwHideWindow(window);
    glfwPollEvents();
    // A question the server answers only after the requests before it: the window is off by then.
    (void)glfwGetWindowAttrib(window, GLFW_VISIBLE);
}

}  // namespace tavrin::app
