#include "app/screen_flow.h"

#include <string>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "app/ui/dev_switches.h"
#include "app/mission_runtime.h"
#include "app/ui/kit_controls.h"
#include "app/ui/kit_text.h"
#include "app/ui/palette.h"
#include "app/ui/screen_frame.h"
#include "app/ui/theme.h"

namespace tavrin::app {

static void SetTitle(GLFWwindow* window, const char* screen) {
    const std::string title = std::string(kWindowTitlePrefix) + screen;
    glfwSetWindowTitle(window, title.c_str());
}

static void BeginUiFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

static void EndUiFrame(GLFWwindow* window, const char* captureName) {
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    ui::SetClearColorForTheme();
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    CaptureDevFrame(window, captureName);
    glfwSwapBuffers(window);
    glfwPollEvents();
}

// Stands in for the Mission Launcher until the screens subsystem brings it:
// the kit's screen frame with one way into the default mission.
static bool RunLauncherPlaceholder(GLFWwindow* window, int pendingRequest) {
    ApplyDevWindowSize(window);
    while (!glfwWindowShouldClose(window)) {
        BeginUiFrame();
        const ui::AppMenuSet menus{};
        ui::DrawScreenFrame("Mission Launcher", "Choose a mission to fly", "v0.1.1", nullptr, 0, "READY",
                            pendingRequest ? "A new mission was asked for." : "Welcome.", menus);
        const float top = ui::ScreenContentTop();
        ui::BeginOverlayWindow("##launcher_placeholder", {0, top}, {ImGui::GetMainViewport()->WorkSize.x,
                                                                    ui::ScreenContentBottom() - top}, 0.0f, false);
        const ui::PageLayout layout = ui::MakePageLayout(ImGui::GetMainViewport()->WorkSize.x - 304, top, 0);
        const float y = ui::DrawPageHeading(layout, "MISSION LAUNCHER", "Start a mission",
                                            "The full launcher (recent missions, templates, the Scenario Composer "
                                            "and the Validation Center) comes with the screens subsystem. Until "
                                            "then the default built-in mission opens from here.");
        const bool start = ui::DrawStyledButton("##launcher_start", {layout.left, y}, {220, 36},
                                                "START DEFAULT MISSION", 0, true);
        ui::EndOverlayWindow();
        EndUiFrame(window, "launcher");
        if (start) return true;
    }
    return false;
}

ScreenFlowResult RunScreenFlow(ScreenFlowContext& context) {
    ScreenFlowResult result{};
    GLFWwindow* window = *context.window;
    const std::string scenario = GetEnvString("TAVRIN_SCENARIO");
    if (!scenario.empty()) {
        // The developer window size also applies when the launcher is skipped.
        ApplyDevWindowSize(window);
        result.ready = true;
        result.missionId = scenario;
        result.missionName = scenario;
        return result;
    }
    SetTitle(window, "Mission Launcher");
    const int pending = *context.leaveReason;
    *context.leaveReason = 0;
    if (!RunLauncherPlaceholder(window, pending)) return result;
    result.ready = true;
    result.missionId = DefaultMissionId();
    return result;
}

}  // namespace tavrin::app
