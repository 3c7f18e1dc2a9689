#include "ui/ui_frame.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "ui/dev_switches.h"
#include "ui/file_chooser_cover.h"
#include "ui/settings_file.h"
#include "ui/theme.h"

namespace tavrin::ui {

void BeginUiFrame(const platform::FileChooser* chooser) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    const bool covered = chooser != nullptr && platform::FileChooserUp(*chooser);
    if (covered) HoldInputFromCoveredScreen();
    ImGui::NewFrame();
    if (covered) CoverForFileChooser(*chooser);
    SaveSettingsFileIfDue();
}

void EndUiFrame(GLFWwindow* window, const char* captureName) {
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    SetClearColorForTheme();
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    CaptureDevFrame(window, captureName);
    glfwSwapBuffers(window);
    glfwPollEvents();
}

}  // namespace tavrin::ui
