// The launcher's frame loop on the shell's window: a pending request from the
// workspace first, then the developer start, then frames until the engineer
// makes a choice that leaves the launcher or the window is asked to close.
#include <cstdio>

// No GL header from GLFW: where several files compile as one unit, epoxy's must be the first.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#undef GLFW_INCLUDE_NONE

#include "platform/window_thread_mark.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "ui/close_request.h"
#include "ui/dev_switches.h"
#include "ui/kit_text.h"
#include "ui/ui_frame.h"

namespace tavrin::screens {

LauncherResult RunLauncher(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen) {
    const platform::OwnCodeOnWindowThread mark;
    char title[64];
    std::snprintf(title, sizeof title, "Tavrin OVL v%s", ui::NonEmptyOr(kLauncherVersionText, "0.0.0"));
    glfwSetWindowTitle(window, title);
    BeginLauncherVisit(screen);
    ui::ApplyDevWindowSize(window);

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
        // The file chosen is read while the frames below run; its read lands in one of them.
        if (request == 2) OpenScenarioDialog(window, screen);
    }

    const LauncherDevStart start = DecideLauncherDevStart(ui::DevCaptureEnabled(), ui::DevScreen());
    if (start.page >= 0) screen.currentPage = start.page;
    if (start.openComposer || start.openValidationCenter) {
        result.openComposer = start.openComposer;
        result.openValidationCenter = start.openValidationCenter;
        return result;
    }

    // Nothing the launcher holds is work a close would lose: from any of its boxes it closes the window.
    while (ui::AnswerCloseRequest(window, ui::CloseBox_None, false) != ui::CloseMeaning_Close) {
        ui::BeginUiFrame(&screen.chooser);
        const int32_t addCountBefore = GetRecentStore().addCount;
        DrawLauncher(window, state, screen, result);
        ui::EndUiFrame(window, "launcher");
        if (FinishLauncherFrame(result, state, addCountBefore, CurrentUnixSeconds())) {
            platform::EndFileChooser(screen.chooser);  // a file landed meanwhile and left the launcher
            return result;
        }
    }
    // The window is closing: a chooser still up is ended, the files are no longer wanted, and a read the
    // disk still holds is left to its thread, never waited for.
    platform::EndFileChooser(screen.chooser);
    platform::LeaveRead(screen.opening);
    platform::LeaveRead(screen.reportOpening);
    platform::LeaveRead(screen.tleImporting);
    LeaveRecentMissionOpen(screen);  // the saved mission is not taken up: nothing of it is written
    InitLauncherResult(result);
    return result;
}

}  // namespace tavrin::screens
