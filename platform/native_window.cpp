// Kept apart: the X11 headers that glfw3native.h pulls in define macros (None, Status, Bool) that
// must not leak into other files.
#include "platform/native_window.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace tavrin::platform {

uint64_t X11WindowId(GLFWwindow* window) {
    if (!window || glfwGetPlatform() != GLFW_PLATFORM_X11) return 0;
    return static_cast<uint64_t>(glfwGetX11Window(window));
}

}  // namespace tavrin::platform
