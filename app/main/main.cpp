// Entry point of Tavrin OVL. For now it opens the window and closes it again;
// the shell's screen flow takes over from here.
#include <GLFW/glfw3.h>
#include <cstdio>

int main() {
    glfwSetErrorCallback([](int code, const char* text) { std::fprintf(stderr, "[GLFW] Error %d: %s\n", code, text); });
    if (!glfwInit()) {
        std::fprintf(stderr, "GLFW init failed.\n");
        return -1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(1280, 720, "Tavrin OVL", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "Failed to create window.\n");
        glfwTerminate();
        return -1;
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
