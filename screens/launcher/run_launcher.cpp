// The launcher's frame loop on the shell's window: a pending request from the
// workspace first, then the developer start, then frames until the engineer
// makes a choice that leaves the launcher or the window is asked to close.
#include <cstdio>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "app/ui/dev_switches.h"
#include "app/ui/kit_text.h"
#include "app/ui/theme.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"

namespace tavrin::screens {

static void RenderLauncherFrame(GLFWwindow* window) {
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    app::ui::SetClearColorForTheme();
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    app::CaptureDevFrame(window, "launcher");
    glfwSwapBuffers(window);
    glfwPollEvents();
}

LauncherResult RunLauncher(GLFWwindow* window, LauncherState& state) {
    char title[64];
    std::snprintf(title, sizeof title, "Tavrin OVL v%s", app::ui::NonEmptyOr(kLauncherVersionText, "0.0.0"));
    glfwSetWindowTitle(window, title);
    LauncherScreenState& screen = GetLauncherScreen();
    screen.lastShownPage = -1;
    app::ApplyDevWindowSize(window);

    LauncherResult result;
    InitLauncherResult(result);
    if (state.pendingRequest != 0) {
        const int32_t request = state.pendingRequest;
        state.pendingRequest = 0;
        if (request == 1) {
            // A new empty scenario is no recent entry: nothing the mission does
            // may be written into the newest one.
            GetRecentStore().entryIsCurrent = false;
            result.openComposer = true;
            return result;
        }
        if (request == 2 && OpenScenarioDialog(window, result)) return result;
        InitLauncherResult(result);
    }

    const LauncherDevStart start = DecideLauncherDevStart(app::DevCaptureEnabled(), app::DevScreen());
    if (start.page >= 0) screen.currentPage = start.page;
    if (start.openComposer || start.openValidationCenter) {
        result.openComposer = start.openComposer;
        result.openValidationCenter = start.openValidationCenter;
        return result;
    }

    while (!glfwWindowShouldClose(window)) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        const int32_t addCountBefore = GetRecentStore().addCount;
        DrawLauncher(window, state, result);
        RenderLauncherFrame(window);
        if (FinishLauncherFrame(result, state, addCountBefore, CurrentUnixSeconds())) return result;
    }
    InitLauncherResult(result);
    return result;
}

}  // namespace tavrin::screens
