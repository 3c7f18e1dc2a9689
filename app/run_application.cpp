#include "app/run_application.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <implot.h>

#include "app/main_window.h"
#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "app/own_folders_sweep.h"
#include "app/screen_flow.h"
#include "app/window_end.h"
#include "platform/export_beside_frame.h"
#include "platform/folders.h"
#include "platform/read_beside_frame.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "ui/fonts.h"
#include "ui/settings_file.h"
#include "ui/theme.h"
#include "validation/sgp4_proof.h"
#include "validation/validation_session.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/windows/ground_track_map.h"

namespace tavrin::app {

// Steps 1-7 of start-up: GLFW, the window and its context. Null on failure,
// with the failure reported and GLFW taken down where the step says so.
// The parts of the settings file every window shares: the recent missions and the pop-out lines, each
// merged with the file on disk before a write.
static bool TakeInSharedSettings(std::string_view diskText, std::string& problem) {
    const bool recent = screens::TakeInRecentFromSettings(diskText, problem);
    return workspace::TakeInLayoutFromSettings(diskText, problem) && recent;
}

static void NoteSharedSettingsOnDisk(std::string_view settingsText) {
    screens::NoteRecentSettingsOnDisk(settingsText);
    workspace::NoteLayoutSettingsOnDisk(settingsText);
}

static GLFWwindow* StartWindow() {
    glfwSetErrorCallback(LogGlfwError);
    // Without a Wayland session, X11 is the only platform worth probing (the
    // Wayland probe only adds a library warning to the log).
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    if (!glfwInit()) {
        std::fprintf(stderr, "GLFW init failed.\n");
        ReportGlfwFailure("GLFW initialization");
        return nullptr;
    }
    GLFWwindow* window = CreateMainWindow(1280, 720, "Tavrin");
    if (!window) {
        std::fprintf(stderr, "Failed to create window.\n");
        glfwTerminate();
        return nullptr;
    }
    LoadWindowIcon(window);
    glfwMaximizeWindow(window);
    glfwSetWindowSizeLimits(window, 1180, 660, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    // libepoxy resolves entry points on first use; what can fail is a context
    // below 3.3 behind a window that claimed it.
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "Failed to load OpenGL.\n");
        glfwDestroyWindow(window);
        glfwTerminate();
        return nullptr;
    }
    return window;
}

int RunApplication() {
    GLFWwindow* window = StartWindow();
    if (!window) return -1;
    // From here to the end the window's thread makes no file call in the engineer's folders.
    const platform::OwnCodeOnWindowThread mark;
    // The documents folder's name is found beside the frame from here on (it waits on a file under the
    // configuration folder): the pages and saves that name it find it known.
    std::filesystem::path documents;
    platform::KnownDocumentsFolder(nullptr, documents);
    LogGlInfo();
    // What killed saves left in the program's own folders goes, beside the frame.
    StartOwnFoldersSweep();
    WindowUserData windowData{};
    glfwSetWindowUserPointer(window, &windowData);
    InstallWindowCallbacks(window);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImPlot::CreateContext();
    ui::LoadFonts();
    ui::ApplyWorkspaceTheme();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330");
    // Dear ImGui's own opener of links forks the program to start xdg-open; no link opens through it (the
    // program's open through ui::OpenWebLink, started fresh beside the frame).
    ImGui::GetPlatformIO().Platform_OpenInShellFn = nullptr;

    // The layout and the recent missions are taken in from the settings file once
    // its read lands, so both handlers must be in place before it starts.
    auto workspaceUi = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    workspace::RegisterLayoutSettings(*workspaceUi);
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    // The Welcome page's SGP4 line says what the benchmark measures now (a few milliseconds).
    const validation::Sgp4ProofFigure proof = validation::MeasureIssAgainstSgp4();
    if (proof.measured) launcher->sgp4ProofMetres = proof.largestMetres;
    screens::RegisterLauncherSettings(*launcher);
    // The settings file's read starts here, once both handlers exist, beside the frame (a home folder
    // that does not answer must not keep the window from drawing); the file is written by the program
    // itself (never by the library, which would rewrite it in place). The recent list is shared with the
    // user's other windows, and so are the pop-out lines: merged with the file on disk before each write.
    ui::StartSettingsFile((platform::AppDataFolder() / "tavrin_workspace.ini").string(),
                          {TakeInSharedSettings, NoteSharedSettingsOnDisk, screens::kRecentSettingsType});

    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    files::SavedMissionHolder savedMission;
    validation::ValidationSession validation;
    validation::InitValidationSession(validation);
    int32_t leaveReason = 0;
    auto composer = std::make_unique<screens::composer::ComposerScreenState>();
    auto launcherScreen = std::make_unique<screens::LauncherScreenState>();
    screens::InitLauncherScreenState(*launcherScreen);
    ScreenFlowContext flow =
        InitScreenFlowContext(description, window, *launcher, *launcherScreen, leaveReason, savedMission, validation,
                              *composer);
    for (;;) {
        ScreenFlowResult chosen{};
        if (!RunScreenFlow(flow, chosen)) break;
        std::unique_ptr<MissionRuntime> mission = StartNextMission(chosen.scene, description, *workspaceUi);
        const MissionLoopResult left = RunMissionLoop(window, *mission, windowData, savedMission);
        if (left.quit) {
            WaitForWritesAtWindowEnd(window, validation.exporter);
            TakeWindowOffScreen(window);
        }
        mission.reset();
        leaveReason = left.leaveReason;
        workspaceUi->leaveReason = 0;
        if (left.quit) break;
    }

    // The end's bound runs from the engineer's click on every road; a Validation Center export still on
    // its way is waited for within it, the window drawing on. From then on the window is off the screen,
    // whatever the end still waits for.
    WaitForWritesAtWindowEnd(window, validation.exporter);
    TakeWindowOffScreen(window);
    // The pictures the workspace keeps belong to this context: they go before it does.
    workspace::UnloadWordmarkTextures();
    workspace::UnloadGroundTrackTexture();
    screens::UnloadLauncherTextures();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ui::SaveSettingsFileNow();
    EndOwnFoldersSweep();
    // A Validation Center export still on its way was let go at the end's bound (and said); one that
    // landed since is freed.
    platform::LetExportGo(validation.exporter, true);
    // A write left to the disk may still run: nothing it could reach is torn down.
    platform::EndNowIfThreadLeftBehind(0);
    ImPlot::DestroyContext();
    ImGui::DestroyContext();
    screens::UnregisterLauncherSettings();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

}  // namespace tavrin::app
