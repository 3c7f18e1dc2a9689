#include "ui/ui_frame.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>

#include "ui/dev_switches.h"
#include "ui/file_chooser_cover.h"
#include "ui/settings_file.h"
#include "ui/theme.h"

namespace tavrin::ui {
namespace {

// The full screens' frames on the window's thread: when each of the latest began (a ring), for the
// window's end.
constexpr int kFramesKept = 32;
struct UiFrameClock {
    std::chrono::steady_clock::time_point started[kFramesKept] = {};
    int next = 0;
    int count = 0;
};
UiFrameClock g_frameClock;

void NoteUiFrameStart() {
    UiFrameClock& clock = g_frameClock;
    clock.started[clock.next] = std::chrono::steady_clock::now();
    clock.next = (clock.next + 1) % kFramesKept;
    clock.count = std::min(clock.count + 1, kFramesKept);
}

}  // namespace

UiFrameTimes LatestUiFrameTimes() {
    const UiFrameClock& clock = g_frameClock;
    UiFrameTimes times;
    if (clock.count == 0) {
        times.latestStarted = std::chrono::steady_clock::now();
        return times;
    }
    const auto at = [&](int back) { return clock.started[(clock.next - 1 - back + 2 * kFramesKept) % kFramesKept]; };
    times.latestStarted = at(0);
    // A gap of more than a second is no frame: a screen left for another's loop (a mission's), or a stall.
    constexpr double kLongestFrameSeconds = 1.0;
    for (int back = 0; back + 1 < clock.count; ++back) {
        const double seconds = std::chrono::duration<double>(at(back) - at(back + 1)).count();
        if (seconds <= kLongestFrameSeconds) times.longestSeconds = std::max(times.longestSeconds, seconds);
    }
    return times;
}

void BeginUiFrame(platform::FileChooser* chooser) {
    NoteUiFrameStart();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    const bool covered = chooser != nullptr && platform::FileChooserUp(*chooser);
    // The press that cancels is the cover's: the screen, free again from the next frame, never sees it.
    if (covered && HoldInputFromCoveredScreen()) platform::CancelFileChooser(*chooser);
    ImGui::NewFrame();
    if (covered && platform::FileChooserUp(*chooser)) CoverForFileChooser(*chooser);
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
