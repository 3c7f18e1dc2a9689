// The screen flow: one screen at a time on the shell's window until there is a
// mission to fly or the window is closed. TAVRIN_SCENARIO skips the screens and
// starts a built-in mission at once (read at every pass).
#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/simulation_scene.h"
#include "files/saved_mission_state.h"
#include "mission/scenario_description.h"
#include "screens/recent/recent_missions.h"

struct GLFWwindow;

namespace tavrin::validation {
struct ValidationSession;
}
namespace tavrin::screens {
struct LauncherScreenState;
}
namespace tavrin::screens::composer {
struct ComposerScreenState;
}

namespace tavrin::app {

inline constexpr const char* kWindowTitlePrefix = "Tavrin OVL v0.1.1 \xE2\x80\x94 ";

// The shell's long-lived records the screens work on; built once at start-up.
struct ScreenFlowContext {
    mission::ScenarioDescription* description;  // replaced by a fresh default at every pass
    GLFWwindow** window;
    screens::LauncherState* launcher;
    screens::LauncherScreenState* launcherScreen;  // the launcher's screen record, kept across visits
    int32_t* leaveReason;                       // the workspace's leave reason: the launcher's pending request
    files::SavedMissionHolder* savedMission;    // a resumed mission's state, for the set-up to restore
    validation::ValidationSession* validation;  // kept across visits
    screens::composer::ComposerScreenState* composer;  // the Composer's record; a visit resets its own part
};

struct ScreenFlowResult {
    bool ready;                                 // false: the window was closed and the program quits
    engine::scene::SimulationScene scene;       // the mission to fly
};

ScreenFlowContext InitScreenFlowContext(mission::ScenarioDescription& description, GLFWwindow*& window,
                                        screens::LauncherState& launcher, screens::LauncherScreenState& launcherScreen,
                                        int32_t& leaveReason,
                                        files::SavedMissionHolder& savedMission,
                                        validation::ValidationSession& validation,
                                        screens::composer::ComposerScreenState& composer);

// Fills `result` and returns whether a mission is ready.
bool RunScreenFlow(ScreenFlowContext& context, ScreenFlowResult& result);

}  // namespace tavrin::app
