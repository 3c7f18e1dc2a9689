#include "app/screen_flow.h"

#include <memory>
#include <string>

#include <GLFW/glfw3.h>

#include "app/ui/dev_switches.h"
#include "files/session_file.h"
#include "mission/templates.h"
#include "screens/launcher/launcher.h"

namespace tavrin::app {

static void SetTitle(GLFWwindow* window, const char* screen) {
    const std::string title = std::string(kWindowTitlePrefix) + screen;
    glfwSetWindowTitle(window, title.c_str());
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
    for (;;) {
        SetTitle(window, "Mission Launcher");
        context.launcher->pendingRequest = *context.leaveReason;
        *context.leaveReason = 0;
        screens::LauncherResult chosen = screens::RunLauncher(window, *context.launcher);
        if (chosen.resume) {
            auto saved = std::make_unique<files::SavedMissionState>();
            files::InitSavedMissionState(*saved);
            std::string message;
            if (!files::ReadSession(chosen.sessionPath.c_str(), *saved, message)) {
                screens::ShowLauncherNotice(message.c_str());
                continue;
            }
            if (saved->catalogId == mission::kCustomScenarioId) {
                // A composed mission is rebuilt through the Scenario Composer, which is not on this road yet.
                screens::ShowLauncherNotice(
                    "The saved mission could not be read: composed missions open again once the Scenario Composer "
                    "is part of this build.");
                continue;
            }
            const auto& templates = mission::ScenarioTemplates();
            const size_t index = screens::FindTemplatePosition(saved->catalogId.c_str());
            if (index >= templates.size()) {
                screens::ShowLauncherNotice("The saved mission is one this version of Tavrin no longer has.");
                continue;
            }
            result.ready = true;
            result.missionId = templates[index].id;
            result.missionName = saved->missionName;
            result.savedMission = std::move(saved);
            return result;
        }
        if (chosen.startTemplate) {
            const auto& templates = mission::ScenarioTemplates();
            const size_t index = chosen.templateIndex < templates.size()
                                     ? static_cast<size_t>(chosen.templateIndex)
                                     : static_cast<size_t>(mission::DefaultTemplateIndex());
            result.ready = true;
            result.missionId = templates[index].id;
            result.missionName = templates[index].title;
            return result;
        }
        // The Validation Center and the Scenario Composer are not on this road
        // yet: the launcher shows again with a word on why. A developer capture
        // that asked for one of them has nothing to take and ends here, rather
        // than being sent back to them at once, over and over.
        if ((chosen.openValidationCenter || chosen.openComposer) && DevCaptureEnabled()) return result;
        if (chosen.openValidationCenter) {
            screens::ShowLauncherNotice("The Validation Center is not available in this build yet.");
            continue;
        }
        if (chosen.openComposer) {
            screens::ShowLauncherNotice("The Scenario Composer is not available in this build yet.");
            continue;
        }
        return result;  // the window was closed
    }
}

}  // namespace tavrin::app
