// The open mission's frame loop: wall clock, fixed ticks with the time warp,
// shortcuts, the workspace's drawing, the exit prompt and the developer
// capture. Until the engine's scene, the renderer and the workspace windows
// are wired in, it flies the mission clock alone and shows it in a small
// stand-in workspace.
#pragma once
#include <string>

#include "files/saved_mission_state.h"

struct GLFWwindow;

namespace tavrin::workspace {
struct ActionTargets;
struct ActionHostCallbacks;
}  // namespace tavrin::workspace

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

struct MissionHost;
// Developer routes (capture mode only): at mission start and in every frame, the route of
// TAVRIN_DEV_SCREEN maximises tool windows, starts the flight or the recording, pops out charts.
void ApplyDevMissionRoute(MissionRuntime& mission, MissionHost& host);
void ApplyDevFrameRoute(MissionRuntime& mission, MissionHost& host);
// With ":burn" in the route, one burn is added to the mission sequence through the executor.
void ApplyDevStartActions(workspace::ActionTargets& targets, const workspace::ActionHostCallbacks& callbacks);
// With ":clock" in the route, one line a frame on standard error: the wall clock, the mission clock,
// the warp in force, the warp chosen and the warp flown named (0 when none), so the warp shown can be
// checked against the clock it flies; and a line with the status line's text whenever it changes.
void LogDevClock(const MissionRuntime& mission, double wallSeconds);
// With a "workspace:popout" route, a line on standard error whenever the pop-out charts shown change:
// "[DevPopouts] Altitude Speed" (their channels' keys, in slot order), or "[DevPopouts] none".
void LogDevPopouts(const MissionRuntime& mission);

// "T+ %lldd %02lld:%02lld:%02lld", or "T+ %02lld:%02lld:%02lld" under a day.
std::string FormatMissionTime(double seconds);

}  // namespace tavrin::app
