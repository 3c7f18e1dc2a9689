// The screen flow: one screen at a time on the shell's window until there is a
// mission to fly or the window is closed. TAVRIN_SCENARIO skips the screens and
// starts a built-in mission at once (read at every pass).
#pragma once
#include <string>

#include "files/saved_mission_state.h"
#include "screens/recent/recent_missions.h"

struct GLFWwindow;

namespace tavrin::app {

inline constexpr const char* kWindowTitlePrefix = "Tavrin OVL v0.1.1 \xE2\x80\x94 ";

struct ScreenFlowContext {
    GLFWwindow** window;
    int* leaveReason;   // the workspace's leave reason: becomes the launcher's pending request
    screens::LauncherState* launcher;
};

struct ScreenFlowResult {
    bool ready;               // false: the window was closed and the program quits
    std::string missionName;  // the mission to fly
    std::string missionId;
    files::SavedMissionHolder savedMission;  // a resumed mission's saved state, to restore once the scene stands
};

ScreenFlowResult RunScreenFlow(ScreenFlowContext& context);

}  // namespace tavrin::app
