// The open mission's frame loop: wall clock, fixed ticks with the time warp,
// shortcuts, the workspace's drawing, the exit prompt and the developer
// capture. Until the engine's scene, the renderer and the workspace windows
// are wired in, it flies the mission clock alone and shows it in a small
// stand-in workspace.
#pragma once
#include <string>

#include "files/saved_mission_state.h"

struct GLFWwindow;

namespace tavrin::app {

struct MissionLoopResult {
    bool quit;               // leave the program rather than return to the launcher
    int leaveReason;         // the launcher's pending request
    double simulatedSeconds; // the mission clock when it was left
};

struct MissionRuntime;
struct WindowUserData;
// Opens the mission's runs, restores a held saved state, then runs frames until the mission is left.
MissionLoopResult RunMissionLoop(GLFWwindow* window, MissionRuntime& mission, WindowUserData& windowData,
                                 files::SavedMissionHolder& savedMission);

// Developer routes at mission start (capture mode only): "workspace:run" and
// "workspace:max3d:run" resume the flight at warp 64 and 256.
void ApplyDevMissionRoute(MissionRuntime& mission);

// "T+ %lldd %02lld:%02lld:%02lld", or "T+ %02lld:%02lld:%02lld" under a day.
std::string FormatMissionTime(double seconds);

}  // namespace tavrin::app
