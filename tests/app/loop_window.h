// Test helper: the shell's window and interface as RunApplication sets them up (the shell's window
// callbacks under Dear ImGui's GLFW and OpenGL back ends, ImPlot, the fonts and the workspace theme),
// for the tests that run one of the program's own frame loops on a real window under the test's X
// server. Whatever was opened is closed again, also after a failed assertion.
//
//   LoopWindow shell;
//   ASSERT_NO_FATAL_FAILURE(OpenLoopWindow(shell));
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <implot.h>

#include "app/main_window.h"
#include "tests/platform/gl_test_window.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace tavrin::app::testing {

struct LoopWindow {
    GLFWwindow* window = nullptr;
    WindowUserData data{};
    ImGuiContext* context = nullptr;
    bool glfwBackend = false, glBackend = false;

    ~LoopWindow() {
        if (glBackend) ImGui_ImplOpenGL3_Shutdown();
        if (glfwBackend) ImGui_ImplGlfw_Shutdown();
        if (context != nullptr) {
            ImPlot::DestroyContext();
            ImGui::DestroyContext(context);
        }
        tavrin::platform::testing::CloseGlTestWindow(window);
    }
};

// Opens the 1280 x 720 window and brings the interface up on it; a step that fails is a fatal failure
// of the calling test.
inline void OpenLoopWindow(LoopWindow& shell) {
    shell.window = tavrin::platform::testing::OpenGlTestWindow(1280, 720);
    ASSERT_NE(shell.window, nullptr);
    glfwSetWindowUserPointer(shell.window, &shell.data);
    InstallWindowCallbacks(shell.window);
    shell.context = ImGui::CreateContext();
    ImPlot::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    tavrin::ui::LoadFonts();
    tavrin::ui::ApplyWorkspaceTheme();
    shell.glfwBackend = ImGui_ImplGlfw_InitForOpenGL(shell.window, true);
    ASSERT_TRUE(shell.glfwBackend);
    shell.glBackend = ImGui_ImplOpenGL3_Init("#version 330");
    ASSERT_TRUE(shell.glBackend);
}

}  // namespace tavrin::app::testing
