#include "app/screen_flow.h"

#include <string>
#include <utility>

// Only GLFW's key and window calls: no OpenGL header, which would stand in the way of epoxy's.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/saved_mission.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "screens/composer/composer_run.h"
#include "screens/launcher/launcher.h"
#include "ui/dev_switches.h"
#include "validation/screen/validation_center.h"

namespace tavrin::app {

static void SetTitle(GLFWwindow* window, const char* screen) {
    const std::string title = std::string(kWindowTitlePrefix) + screen;
    glfwSetWindowTitle(window, title.c_str());
}

static void Built(ScreenFlowResult& result, engine::scene::SimulationScene&& scene) {
    engine::scene::MoveSimulationScene(result.scene, scene);
    result.ready = true;
}

ScreenFlowContext InitScreenFlowContext(mission::ScenarioDescription& description, GLFWwindow*& window,
                                        screens::LauncherState& launcher, screens::LauncherScreenState& launcherScreen,
                                        int32_t& leaveReason,
                                        files::SavedMissionHolder& savedMission,
                                        validation::ValidationSession& validation,
                                        screens::composer::ComposerScreenState& composer) {
    return {&description, &window, &launcher, &launcherScreen, &leaveReason, &savedMission, &validation, &composer};
}

// The Scenario Composer on a copy of the launcher's draft, told what a TLE import left out of it.
// Created: the draft becomes the shell's description and the mission is built from the Composer's
// set-up while the draft's texts it refers to are alive; the scene's title is the description's name.
static bool RunComposerRoad(ScreenFlowContext& context, const screens::LauncherResult& chosen,
                            ScreenFlowResult& result) {
    GLFWwindow* window = *context.window;
    SetTitle(window, "Scenario Composer");
    mission::ScenarioDescription draft;
    mission::CopyScenarioDescription(draft, chosen.draft);
    const screens::composer::ComposerResult composed =
        screens::composer::RunScenarioComposer(window, *context.composer, draft, chosen.importNotice);
    if (!composed.created) return false;
    engine::scene::SimulationScene scene = mission::BuildMissionFromSetup(
        composed.setup, mission::kCustomScenarioId, draft.scenarioName, composed.realWorldDefaults, composed.note);
    mission::MoveScenarioDescription(*context.description, std::move(draft));
    scene.scenarioTitle = context.description->scenarioName;
    screens::NoteRecentFlightBegun(false);
    Built(result, std::move(scene));
    return true;
}

bool RunScreenFlow(ScreenFlowContext& context, ScreenFlowResult& result) {
    result.ready = false;
    GLFWwindow* window = *context.window;
    mission::InitScenarioDescription(*context.description);
    if (mission::HasScenarioOverride()) {
        // The developer window size also applies when the launcher is skipped.
        ui::ApplyDevWindowSize(window);
        Built(result, mission::BuildTemplateMission(mission::StartTemplateIndex(), mission::CurrentUtcDate()));
        return true;
    }
    for (;;) {
        SetTitle(window, "Mission Launcher");
        context.launcher->pendingRequest = *context.leaveReason;
        *context.leaveReason = 0;
        screens::LauncherResult chosen = screens::RunLauncher(window, *context.launcher, *context.launcherScreen);
        if (chosen.resume) {
            // The launcher read the session beside its frames; the mission is built from what it read.
            engine::scene::SimulationScene scene;
            std::string notice = "The saved mission could not be read.";
            if (!chosen.saved ||
                !OpenSavedMission(std::move(*chosen.saved), *context.description, *context.savedMission, scene, notice)) {
                screens::ShowLauncherNotice(*context.launcherScreen, notice.c_str());
                continue;
            }
            screens::NoteRecentFlightBegun(true);
            Built(result, std::move(scene));
            return true;
        }
        if (chosen.startTemplate) {
            const auto& templates = mission::ScenarioTemplates();
            const int32_t index = chosen.templateIndex < templates.size() ? static_cast<int32_t>(chosen.templateIndex)
                                                                          : mission::DefaultTemplateIndex();
            screens::NoteRecentFlightBegun(false);
            Built(result, mission::BuildTemplateMission(index, mission::CurrentUtcDate()));
            return true;
        }
        if (chosen.openValidationCenter) {
            SetTitle(window, "Validation Center");
            if (!validation::RunValidationCenter(window, *context.validation)) return false;
            continue;  // back to the launcher
        }
        if (chosen.openComposer) {
            if (RunComposerRoad(context, chosen, result)) return true;
            if (glfwWindowShouldClose(window)) return false;
            continue;  // back to the launcher; the shell's description stays as it was
        }
        return false;  // the window was closed
    }
}

}  // namespace tavrin::app
