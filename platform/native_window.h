// The desktop's own id of a GLFW window, for helper programs that place their windows over ours.
#pragma once
#include <cstdint>

struct GLFWwindow;

namespace tavrin::platform {

// The X11 window id of `window`; 0 when window is null or GLFW runs on another display system.
uint64_t X11WindowId(GLFWwindow* window);

}  // namespace tavrin::platform
