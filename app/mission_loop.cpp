#include "app/mission_loop.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "app/dev_switches.h"
#include "app/exit_prompt.h"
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

// The mission clock as the tick schedule sees it, while no physics world is wired in.
struct ClockWorld { double seconds; };
static double ClockTime(void* user) { return static_cast<ClockWorld*>(user)->seconds; }
static double NoEvent(void*, double) { return std::numeric_limits<double>::infinity(); }
static bool ClockStep(void* user, double h) {
    static_cast<ClockWorld*>(user)->seconds += h;
    return true;
}
static void NoRecorder(void*) {}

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
    ui::ShowTooltip(kExitPromptSaveHint);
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

struct FrameView { double simulated; double warp; bool paused; double fps; const char* name; };

static void DrawStandInWorkspace(const FrameView& view) {
    const ui::AppMenuSet menus{};
    ui::DrawAppMenuBar(menus);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float top = ui::MenuBarHeight();
    ui::BeginOverlayWindow("##workspace_clock", {viewport->WorkPos.x + 16, viewport->WorkPos.y + top + 16}, {360, 172},
                           0.92f, false);
    ui::DrawTitleWithSubtitle(view.name, "MISSION WORKSPACE", ui::GoldColor(1.0f));
    const std::string clock = FormatMissionTime(view.simulated);
    char warp[32], fps[32];
    std::snprintf(warp, sizeof warp, "%gx", view.warp);
    std::snprintf(fps, sizeof fps, "%.0f", view.fps);
    ui::DrawKeyValueRow("Mission time", clock.c_str(), ui::GetKitColor(ui::KitColor_StrongText));
    ui::DrawKeyValueRow("Time warp", warp, ui::GoldColor(1.0f));
    ui::DrawKeyValueRow("State", view.paused ? TAVRIN_ICON_PAUSE " Paused" : TAVRIN_ICON_PLAY " Running",
                        view.paused ? ui::WarningColor(1.0f) : ui::SuccessColor(1.0f));
    ui::DrawKeyValueRow("Frames per second", fps, ui::MutedTextColor());
    ui::EndOverlayWindow();
}

MissionLoopResult RunMissionLoop(GLFWwindow* window, const std::string& missionName, const std::string& missionId) {
    std::fprintf(stderr, "[RealWorld] Running scenario: %s (%s)%s\n", missionName.empty() ? "Tavrin Mission" : missionName.c_str(),
                 missionId.empty() ? "unknown" : missionId.c_str(), "");
    const std::string title = std::string(kWindowTitlePrefix) + (missionName.empty() ? "Mission Workspace" : missionName);
    glfwSetWindowTitle(window, title.substr(0, 160).c_str());

    MissionLoopResult result{};
    TickState ticks{0.0, 1.0, true, 0};
    ClockWorld world{0.0};
    const TickHooks hooks{&world, ClockTime, NoEvent, ClockStep, NoRecorder};
    ShortcutLatches latches{};
    ExitPromptState prompt{};
    double previous = glfwGetTime(), rateTime = previous, frameRate = 0.0;
    int frameCount = 0;

    for (;;) {
        const double now = glfwGetTime();
        const double frameDt = std::min(0.25, now - previous);
        AccumulateFrameTime(ticks, frameDt);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        const bool wantsKeyboard = ImGui::GetIO().WantCaptureKeyboard;

        const ShortcutActions keys = DecideShortcuts(ReadShortcutKeys(window, wantsKeyboard), latches);
        if (keys.requestClose) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (keys.togglePause) {
            ticks.paused = !ticks.paused;
            if (!ticks.paused) ticks.accumulatorSeconds = 0.0;
        }
        ticks.timeWarp = ApplyWarpKeys(ticks.timeWarp, keys.warpUp, keys.warpDown);
        if (keys.restartRun) {
            world.seconds = 0.0;
            ticks = {0.0, ticks.timeWarp, true, 0};
        }
        RunFrameTicks(ticks, hooks);

        DrawStandInWorkspace({world.seconds, ticks.timeWarp, ticks.paused, frameRate, missionName.c_str()});
        DrawExitPromptModal(prompt);

        ImGui::Render();
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        const bool dark = ui::IsDarkTheme();
        glClearColor(dark ? 0.035f : 0.957f, dark ? 0.052f : 0.949f, dark ? 0.07f : 0.933f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        CaptureDevFrame(window, "workspace");
        glfwSwapBuffers(window);
        glfwPollEvents();

        bool shouldClose = glfwWindowShouldClose(window);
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
    const bool shouldClose = glfwWindowShouldClose(window);
    result.quit = DecideAfterMission(prompt, shouldClose) == AfterMission_Quit;
    result.leaveReason = prompt.leaveReason;
    result.simulatedSeconds = world.seconds;
    return result;
}

}  // namespace tavrin::app
