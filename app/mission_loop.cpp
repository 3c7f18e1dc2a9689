#include "app/mission_loop.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "app/ui/dev_switches.h"
#include "app/exit_prompt.h"
#include "workspace/core/exit_prompt.h"
#include "app/mission_runtime.h"
#include "app/main_window.h"
#include "app/as_left.h"
#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/saved_mission.h"
#include "app/ui/window_picture.h"
#include "platform/shell.h"
#include "app/mission_view.h"
#include "app/screen_flow.h"
#include "app/shortcuts.h"
#include "app/tick_schedule.h"
#include "app/ui/icons.h"
#include "app/ui/kit_controls.h"
#include "app/ui/kit_text.h"
#include "app/ui/palette.h"
#include "app/ui/screen_frame.h"
#include "app/ui/unit_format.h"

namespace tavrin::app {

std::string FormatMissionTime(double seconds) {
    const long long s = ui::WholeSecondsNotNegative(seconds);
    char text[64];
    if (s >= 86400)
        std::snprintf(text, sizeof text, "T+ %lldd %02lld:%02lld:%02lld", s / 86400, (s % 86400) / 3600, (s % 3600) / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "T+ %02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

static void ReadPilotKeys(GLFWwindow* window, bool wantsKeyboard, bool (&down)[PilotControl_Count]) {
    static const int kKeys[PilotControl_Count] = {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_X, GLFW_KEY_SPACE, GLFW_KEY_T,
                                                  GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT,
                                                  GLFW_KEY_Q, GLFW_KEY_E};
    for (int i = 0; i < PilotControl_Count; ++i)
        down[i] = !wantsKeyboard && glfwGetKey(window, kKeys[i]) == GLFW_PRESS;
    if (!wantsKeyboard && glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS) down[PilotControl_FireWhileHeld] = true;
}

static ShortcutInput ReadShortcutKeys(GLFWwindow* window, bool wantsKeyboard) {
    static const int kKeys[ShortcutKey_Count] = {GLFW_KEY_ESCAPE, GLFW_KEY_C, GLFW_KEY_TAB, GLFW_KEY_1, GLFW_KEY_2,
                                                 GLFW_KEY_3, GLFW_KEY_4, GLFW_KEY_5, GLFW_KEY_6, GLFW_KEY_P,
                                                 GLFW_KEY_EQUAL, GLFW_KEY_MINUS, GLFW_KEY_V, GLFW_KEY_H, GLFW_KEY_J,
                                                 GLFW_KEY_F};
    ShortcutInput input{};
    for (int i = 0; i < ShortcutKey_Count; ++i) input.down[i] = glfwGetKey(window, kKeys[i]) == GLFW_PRESS;
    input.interfaceWantsKeyboard = wantsKeyboard;
    return input;
}

static void DrawExitPromptModal(ExitPromptState& prompt) {
    const char* title = ExitPromptTitle(prompt);
    if (prompt.promptOpen && !ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({460, 0});
    bool open = true;
    if (!ImGui::BeginPopupModal(title, &open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
        if (prompt.promptOpen && !open) AnswerExitPrompt(prompt, ExitAnswer_CloseBox);
        return;
    }
    ImGui::TextWrapped("%s", ExitPromptText(prompt));
    ImGui::Dummy({0, 6});
    ExitAnswer answer = ExitAnswer_CloseBox;
    bool answered = false;
    if (ui::DrawToggleButton(ExitPromptSaveLabel(prompt), true, {0, 0})) answer = ExitAnswer_Save, answered = true;
    ui::ShowTooltip(workspace::kExitPromptSaveHint);
    ImGui::SameLine();
    if (ui::DrawToggleButton(ExitPromptDiscardLabel(prompt), false, {0, 0})) answer = ExitAnswer_Discard, answered = true;
    ImGui::SameLine();
    if (ui::DrawToggleButton("Cancel", false, {0, 0})) answer = ExitAnswer_Cancel, answered = true;
    if (answered) {
        AnswerExitPrompt(prompt, answer);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

static void DrawStandInWorkspace(const MissionRuntime& mission, double frameRate) {
    const ui::AppMenuSet menus{};
    ui::DrawAppMenuBar(menus);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float top = viewport->WorkPos.y + ui::MenuBarHeight();
    ui::BeginOverlayWindow("##workspace_clock", {viewport->WorkPos.x + 16, top + 16}, {360, 236}, 0.92f, false);
    ui::DrawTitleWithSubtitle(mission.missionName.c_str(), mission.missionId.c_str(), ui::GoldColor(1.0f));
    const std::string clock = FormatMissionTime(mission.scene.world.settings.time);
    char warp[32], fps[32], throttle[32];
    std::snprintf(warp, sizeof warp, "%gx", mission.ticks.timeWarp);
    std::snprintf(fps, sizeof fps, "%.0f", frameRate);
    std::snprintf(throttle, sizeof throttle, "%.0f %%%s", mission.pilot.throttle * 100.0,
                  mission.pilot.engineLatch ? " latched" : "");
    ui::DrawKeyValueRow("Mission time", clock.c_str(), ui::GetKitColor(ui::KitColor_StrongText));
    ui::DrawKeyValueRow("Time warp", warp, ui::GoldColor(1.0f));
    ui::DrawKeyValueRow("State", mission.ticks.paused ? TAVRIN_ICON_PAUSE " Paused" : TAVRIN_ICON_PLAY " Running",
                        mission.ticks.paused ? ui::WarningColor(1.0f) : ui::SuccessColor(1.0f));
    ui::DrawKeyValueRow("Throttle", throttle, ui::MutedTextColor());
    ui::DrawKeyValueRow("Frames per second", fps, ui::MutedTextColor());
    const engine::predict::ClosestApproach& approach = mission.closestApproach;
    char miss[64] = "";
    if (approach.hasResult) ui::FormatDistance(approach.missDistance, miss, sizeof miss);
    ui::DrawKeyValueRow("Closest approach",
                        approach.hasResult ? miss : engine::predict::ClosestApproachStatusName(approach.status),
                        ui::MutedTextColor());
    if (mission.pauseNotice[0]) ImGui::TextColored(ui::WarningColor(1.0f), "%s", mission.pauseNotice);
    ui::EndOverlayWindow();
}

// The window callbacks reach the camera through these.
static void CameraMouseButton(void* camera, int button, int action, double x, double y) {
    render::OnCameraMouseButton(*static_cast<render::CameraController*>(camera), button, action, x, y);
}
static void CameraCursor(void* camera, double x, double y) {
    render::OnCameraMouseMove(*static_cast<render::CameraController*>(camera), x, y);
}
static void CameraScroll(void* camera, double offset) {
    render::OnCameraScroll(*static_cast<render::CameraController*>(camera), offset);
}

// A picture asked for two frames ago is taken from the back buffer of this frame, after the
// interface was drawn; the outcome goes to the status line.
static void TakeDuePicture(GLFWwindow* window, MissionHost& host, MissionRuntime& mission) {
    std::string path;
    if (!PendingPictureDue(host.picture, path)) return;
    char message[256] = "";
    if (SaveWindowPicture(window, path.c_str(), message, sizeof message)) {
        std::snprintf(mission.statusText, sizeof mission.statusText, "Wrote %s", path.c_str());
        mission.statusKind = 1;
        platform::RevealInExplorer(path);
    } else {
        std::snprintf(mission.statusText, sizeof mission.statusText, "Export failed: %s", message);
        mission.statusKind = 2;
    }
}

MissionLoopResult RunMissionLoop(GLFWwindow* window, MissionRuntime& mission, WindowUserData& windowData,
                                 files::SavedMissionHolder& savedMission) {
    const char* name = mission.scene.scenarioTitle ? mission.scene.scenarioTitle : "Tavrin Mission";
    std::fprintf(stderr, "[RealWorld] Running scenario: %s (%s)%s\n", name,
                 mission.scene.scenarioId ? mission.scene.scenarioId : "unknown",
                 mission.scene.realWorld ? "" : " [custom parameters, not real-world]");
    const std::string title = std::string(kWindowTitlePrefix) + (mission.scene.scenarioTitle ? name : "Mission Workspace");
    glfwSetWindowTitle(window, title.substr(0, 160).c_str());

    MissionLoopResult result{};
    ShortcutLatches latches{};
    ExitPromptState prompt{};
    double previous = glfwGetTime(), rateTime = previous, frameRate = 0.0;
    int frameCount = 0;
    MissionView view{};
    CreateMissionView(view, mission);
    windowData = {&view.camera, CameraMouseButton, CameraCursor, CameraScroll};
    OpenMissionRuns(mission, DevCaptureEnabled(), nullptr);
    RestoreSavedState(mission, savedMission);
    MissionHost host{};
    host.mission = &mission;
    host.view = &view;
    host.window = window;
    host.closestApproachHorizon = mission.closestApproachSettings.horizon;
    ApplyDevMissionRoute(mission);

    for (;;) {
        const double now = glfwGetTime();
        const double frameDt = std::min(0.25, now - previous);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        const bool wantsKeyboard = ImGui::GetIO().WantCaptureKeyboard;

        const ShortcutActions keys = DecideShortcuts(ReadShortcutKeys(window, wantsKeyboard), latches);
        if (keys.requestClose) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (keys.togglePause) SetMissionPaused(mission, !mission.ticks.paused);
        mission.ticks.timeWarp = ApplyWarpKeys(mission.ticks.timeWarp, keys.warpUp, keys.warpDown);
        // J restarts the run too, so the flight starts again under the new gravity.
        const bool j2Toggled = keys.toggleJ2 && ToggleJ2(mission.j2, mission.scene);
        if (keys.restartRun || j2Toggled) HostResetRun(host);
        if (keys.togglePrediction) TogglePrediction(mission);
        if (keys.togglePathsFlown) view.showPathsFlown = !view.showPathsFlown;
        if (keys.nextViewTarget && mission.scene.views.size() > 1)
            SelectViewTarget(view, mission, (view.viewTargetIndex + 1) % static_cast<int32_t>(mission.scene.views.size()));
        if (keys.cycleCamera) render::CycleCameraMode(view.camera);
        if (keys.fixedCameraMode) render::SetCameraMode(view.camera, keys.fixedCameraMode);

        bool pilotDown[PilotControl_Count];
        ReadPilotKeys(window, wantsKeyboard, pilotDown);
        AdvanceMissionFrame(mission, pilotDown, frameDt);
        UpdateMissionRuns(mission);

        DrawStandInWorkspace(mission, frameRate);
        DrawExitPromptModal(prompt);

        ImGui::Render();
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        const bool dark = ui::IsDarkTheme();
        glClearColor(dark ? 0.035f : 0.957f, dark ? 0.052f : 0.949f, dark ? 0.07f : 0.933f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawMissionView(view, mission, static_cast<float>(frameDt), width, height);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        TakeDuePicture(window, host, mission);
        CaptureDevFrame(window, "workspace");
        glfwSwapBuffers(window);
        glfwPollEvents();

        bool shouldClose = glfwWindowShouldClose(window);
        // Also on a close request the prompt then intercepts: a later quit has its record.
        if (prompt.leave || shouldClose) NoteMissionAsLeft(mission, nullptr, host.closestApproachHorizon);
        InterceptCloseRequest(prompt, shouldClose);
        glfwSetWindowShouldClose(window, shouldClose ? GLFW_TRUE : GLFW_FALSE);
        frameCount += 1;
        if (now - rateTime >= 0.25) {
            frameRate = frameCount / (now - rateTime);
            rateTime = now;
            frameCount = 0;
        }
        previous = now;
        if (FrameLoopShouldEnd(prompt, shouldClose)) break;
    }
    // The callbacks must not reach the camera once it is gone.
    windowData.camera = nullptr;
    FinishMissionRun(mission);
    DestroyMissionView(view);
    const bool shouldClose = glfwWindowShouldClose(window);
    result.quit = DecideAfterMission(prompt, shouldClose) == AfterMission_Quit;
    result.leaveReason = prompt.leaveReason;
    result.simulatedSeconds = mission.scene.world.settings.time;
    return result;
}

}  // namespace tavrin::app
