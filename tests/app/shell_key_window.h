// Test helper: the real window under the test's X server with the key callbacks installed as the shell
// installs them, chained with the interface's (Dear ImGui's GLFW backend sits on top), for the tests
// that inject keys through the callback GLFW calls.
//
//   ShellKeyWindow shell;
//   ASSERT_NO_FATAL_FAILURE(OpenShellKeyWindow(shell));
//   shell.keyCallback(shell.window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
#pragma once
#include <imgui.h>
#include <imgui_impl_glfw.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "tests/platform/gl_test_window.h"

namespace tavrin::app::testing {

struct ShellKeyWindow {
    GLFWwindow* window = nullptr;
    WindowUserData data{};
    ImGuiContext* context = nullptr;
    bool interfaceUp = false;
    GLFWkeyfun keyCallback = nullptr;  // the callback on top, the one GLFW calls for a key

    ShellKeyWindow() = default;
    ShellKeyWindow(const ShellKeyWindow&) = delete;
    ShellKeyWindow& operator=(const ShellKeyWindow&) = delete;
    // Whatever was opened is closed, also after a failed assertion.
    ~ShellKeyWindow() {
        if (interfaceUp) ImGui_ImplGlfw_Shutdown();
        if (context != nullptr) ImGui::DestroyContext(context);
        platform::testing::CloseGlTestWindow(window);
    }
};

// Opens the 320 x 240 window, installs the shell's callbacks and the interface's over them, and reads
// back the key callback on top. A step that fails is a fatal failure of the calling test.
inline void OpenShellKeyWindow(ShellKeyWindow& shell) {
    shell.window = platform::testing::OpenGlTestWindow(320, 240);
    ASSERT_NE(shell.window, nullptr);
    glfwSetWindowUserPointer(shell.window, &shell.data);
    InstallWindowCallbacks(shell.window);
    shell.context = ImGui::CreateContext();
    shell.interfaceUp = ImGui_ImplGlfw_InitForOpenGL(shell.window, true);
    ASSERT_TRUE(shell.interfaceUp);
    shell.keyCallback = glfwSetKeyCallback(shell.window, nullptr);
    glfwSetKeyCallback(shell.window, shell.keyCallback);
    ASSERT_NE(shell.keyCallback, nullptr);
}

}  // namespace tavrin::app::testing
