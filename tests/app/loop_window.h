// Test helper: the shell's window and interface as RunApplication sets them up (the shell's window
// callbacks under Dear ImGui's GLFW and OpenGL back ends, ImPlot, the fonts and the workspace theme),
// for the tests that run one of the program's own frame loops on a real window under the test's X
// server. Whatever was opened is closed again, also after a failed assertion.
//
//   LoopWindow shell;
//   ASSERT_NO_FATAL_FAILURE(OpenLoopWindow(shell));
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <implot.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "app/screen_flow.h"
#include "files/saved_mission_state.h"
#include "mission/calendar_text.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "platform/png_writer.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "tests/platform/gl_test_window.h"
#include "tests/platform/scoped_environment.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "validation/validation_session.h"
#include "workspace/core/ui_state.h"
#include "platform/window_thread_mark.h"

namespace tavrin::app::testing {

struct LoopWindow {
    GLFWwindow* window = nullptr;
    WindowUserData data{};
    ImGuiContext* context = nullptr;
    bool glfwBackend = false, glBackend = false;

    ~LoopWindow() {
        if (glBackend) ImGui_ImplOpenGL3_Shutdown();
        if (glfwBackend) ImGui_ImplGlfw_Shutdown();
        if (context != nullptr) {
            ImPlot::DestroyContext();
            ImGui::DestroyContext(context);
        }
        tavrin::platform::testing::CloseGlTestWindow(window);
    }
};

// Opens the 1280 x 720 window and brings the interface up on it; a step that fails is a fatal failure
// of the calling test.
inline void OpenLoopWindow(LoopWindow& shell) {
    shell.window = tavrin::platform::testing::OpenGlTestWindow(1280, 720);
    ASSERT_NE(shell.window, nullptr);
    glfwSetWindowUserPointer(shell.window, &shell.data);
    InstallWindowCallbacks(shell.window);
    shell.context = ImGui::CreateContext();
    ImPlot::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    tavrin::ui::LoadFonts();
    tavrin::ui::ApplyWorkspaceTheme();
    shell.glfwBackend = ImGui_ImplGlfw_InitForOpenGL(shell.window, true);
    ASSERT_TRUE(shell.glfwBackend);
    shell.glBackend = ImGui_ImplOpenGL3_Init("#version 330");
    ASSERT_TRUE(shell.glBackend);
}

// A loop window for a test that runs as a user's program would in a home of its own: HOME is a
// scratch folder named after `homeName`, no configuration folder is named apart, no developer switch
// is set and `alsoUnset` are unset too. As the test ends the window is closed, then all put back.
//
//   ScratchHomeLoopWindow loop("tavrin_my_test");
//   ASSERT_NO_FATAL_FAILURE(OpenLoopWindow(loop.shell));
struct ScratchHomeLoopWindow {
    tavrin::platform::testing::ScratchHome home;
    LoopWindow shell;

    explicit ScratchHomeLoopWindow(const char* homeName, std::initializer_list<const char*> alsoUnset = {})
        : home(homeName, {"TAVRIN_DEV_CAPTURE", "TAVRIN_DEV_SCREEN"}) {
        for (const char* name : alsoUnset) home.environment.Unset(name);
    }
};

// The interface of the frame just drawn (the 3D view left out), as a PNG `name` in `folder` under the
// build folder: called when the frame's drawing is complete, before the loop draws it on the window.
inline void PictureInterface(GLFWwindow* window, const char* folder, const char* name) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.035f, 0.052f, 0.07f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const std::vector<uint8_t> rgba = platform::testing::ReadBackBufferTopFirst(width, height);
    const std::filesystem::path where = std::filesystem::path(TAVRIN_BINARY_DIR) / folder;
    std::filesystem::create_directories(where);
    char message[256];
    EXPECT_TRUE(platform::WritePng((where / name).string().c_str(), width, height, rgba.data(), message, sizeof message))
        << message;
}

// The pointer and the focus callbacks GLFW calls, on top the interface's chained with the shell's, taken
// over for the script. The X server is shared with whatever runs beside the test: another program's
// window mapped over this one sends it a leave and an enter (with the server's own pointer, parked
// mid-screen) and may take the focus, which clears the interface's mouse. One of those landing
// between the script's move and its press put the press elsewhere or dropped it. While the script runs,
// the window's own events from the server are dropped, and the script calls the taken callbacks (or
// gives the interface its events itself). Calling the taken enter callback first tells the interface
// the pointer is over the window, so it takes no position from the server's pointer either.
struct ScriptedPointer {
    GLFWwindow* window;
    GLFWcursorposfun move = nullptr;
    GLFWmousebuttonfun button = nullptr;
    GLFWcursorenterfun enter = nullptr;
    GLFWwindowfocusfun focus = nullptr;

    explicit ScriptedPointer(GLFWwindow* shellWindow) : window(shellWindow) {
        move = glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) {});
        button = glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) {});
        enter = glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) {});
        focus = glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) {});
    }
    ~ScriptedPointer() {
        glfwSetCursorPosCallback(window, move);
        glfwSetMouseButtonCallback(window, button);
        glfwSetCursorEnterCallback(window, enter);
        glfwSetWindowFocusCallback(window, focus);
    }
    ScriptedPointer(const ScriptedPointer&) = delete;
    ScriptedPointer& operator=(const ScriptedPointer&) = delete;
};

// A button of `window` pressed with the mouse as the engineer presses it, one step a frame as each frame
// starts (the pointer the script's, ScriptedPointer): the mouse goes to `at` until a frame draws the
// button `label` hovered, then goes down, and up the frame after. Step is true on the frame it goes up.
struct ScriptedPress {
    bool down = false;

    bool Step(const ImGuiWindow& window, const char* label, ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        if (down) {
            io.AddMouseButtonEvent(0, false);
            down = false;
            return true;
        }
        if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == ImHashStr(label, 0, window.ID)) {
            io.AddMouseButtonEvent(0, true);
            down = true;
            return false;
        }
        io.AddMousePosEvent(at.x, at.y);
        return false;
    }
    // The centre of a button on the last row of `window`: `left` pixels in from its padding, `width` wide.
    static ImVec2 LastRowButton(const ImGuiWindow& window, float left, float width) {
        const ImGuiStyle& style = ImGui::GetStyle();
        return ImVec2(window.Pos.x + style.WindowPadding.x + left + width * 0.5f,
                      window.Pos.y + window.Size.y - style.WindowPadding.y - 14.0f);
    }
};

// A test done with a screen closes its window as the engineer leaves it unsaved, once a frame as each
// frame starts until the screen's loop ends: a close request, and on a question that a close keeps, its
// own answer that quits unsaved, activated as the keyboard activates a button (so that no pointer of an
// X server shared with other programs puts it elsewhere): the workspace's "Exit Tavrin" its Discard &
// Quit, the Composer's "Discard the unsaved draft?" its DISCARD. The Composer turns its question into
// the one before Tavrin closes as it answers the close, before the frame that activates DISCARD.
// QuitUnsavedOnItsQuestion is the answer alone, for a question already up (a close too would be taken
// by the leave the answer begins): true once the question was drawn and its answer activated.
inline bool QuitUnsavedOnItsQuestion() {
    const auto shown = [](const char* name) {
        ImGuiWindow* found = ImGui::FindWindowByName(name);
        return found != nullptr && found->WasActive ? found : nullptr;
    };
    if (const ImGuiWindow* prompt = shown("###workspace_exit_prompt");
        prompt != nullptr && std::string_view(prompt->Name).substr(0, 11) == "Exit Tavrin") {
        ImGui::ActivateItemByID(ImHashStr("Discard & Quit", 0, prompt->ID));
        return true;
    }
    if (const ImGuiWindow* question = shown("##composer_discard_prompt")) {
        ImGui::ActivateItemByID(ImHashStr("##discard_drop", 0, question->ID));
        return true;
    }
    return false;
}
inline void CloseAndQuitUnsaved(GLFWwindow* window) {
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    QuitUnsavedOnItsQuestion();
}

// The loop's wall clock under a test: exactly `frameSeconds` on at each reading, so a frame is as long
// as the test means however long a loaded machine takes to draw it. The loop reads the clock once
// before its first frame (0 s) and once as each frame starts: frame n (from 1) starts at n frames.
struct ExactFrameClock {
    double frameSeconds;
    int64_t readings = 0;

    static double Read(void* user) {
        ExactFrameClock& clock = *static_cast<ExactFrameClock*>(user);
        return static_cast<double>(clock.readings++) * clock.frameSeconds;
    }
};

// The mission's own frame loop run on the shell's window on frames of exactly `frameSeconds` (the
// loop's injected frame clock, whatever the wall clock does). `saved` is the loop's saved-mission holder.
inline MissionLoopResult RunMissionLoopOnExactFrames(LoopWindow& shell, MissionRuntime& mission,
                                                     files::SavedMissionHolder& saved, double frameSeconds) {
    ExactFrameClock clock{frameSeconds};
    mission.frameClock = ExactFrameClock::Read;
    mission.frameClockUser = &clock;
    const MissionLoopResult left = RunMissionLoop(shell.window, mission, shell.data, saved);
    mission.frameClock = nullptr;
    mission.frameClockUser = nullptr;
    return left;
}

// A script of the test's on the shell's interface for its scope: the interface library calls
// script.OnFrameStart() as each frame starts (after the loop has read its clock) and
// script.OnRendered() once the frame's interface is rendered, whichever of the program's frame loops
// draws the frames. Both are the test's own code, inside the frame.
template <typename Script>
struct ScriptedFrames {
    ImGuiContext* context;
    ImGuiContextHook start{}, rendered{};
    ImGuiID startId = 0, renderedId = 0;

    ScriptedFrames(LoopWindow& shell, Script& script) : context(shell.context) {
        start.Type = ImGuiContextHookType_NewFramePost;
        start.Callback = [](ImGuiContext*, ImGuiContextHook* hook) {
            const tavrin::platform::TestCodeOnWindowThread test;
            static_cast<Script*>(hook->UserData)->OnFrameStart();
        };
        start.UserData = &script;
        rendered.Type = ImGuiContextHookType_RenderPost;
        rendered.Callback = [](ImGuiContext*, ImGuiContextHook* hook) {
            const tavrin::platform::TestCodeOnWindowThread test;
            static_cast<Script*>(hook->UserData)->OnRendered();
        };
        rendered.UserData = &script;
        startId = ImGui::AddContextHook(context, &start);
        renderedId = ImGui::AddContextHook(context, &rendered);
    }
    ~ScriptedFrames() {
        ImGui::RemoveContextHook(context, startId);
        ImGui::RemoveContextHook(context, renderedId);
    }
    ScriptedFrames(const ScriptedFrames&) = delete;
    ScriptedFrames& operator=(const ScriptedFrames&) = delete;
};

// The mission's own frame loop run on the shell's window under a script of the test's (ScriptedFrames),
// on frames of exactly `frameSeconds`; its 3D view is drawn after OnRendered. The window's close
// request is cleared when the loop returns.
template <typename Script>
MissionLoopResult RunScriptedMissionLoop(LoopWindow& shell, MissionRuntime& mission, Script& script,
                                         double frameSeconds) {
    files::SavedMissionHolder saved;
    MissionLoopResult left{};
    {
        const ScriptedFrames<Script> scripted(shell, script);
        left = RunMissionLoopOnExactFrames(shell, mission, saved, frameSeconds);
    }
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    return left;
}

// The "earth-orbit" template started as the shell starts its next mission, on a workspace state of its
// own. The mission keeps pointing at the description: they go together.
struct NextMission {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    mission::ScenarioDescription description;
    std::unique_ptr<MissionRuntime> flown;

    NextMission() {
        mission::InitScenarioDescription(description);
        engine::scene::SimulationScene scene =
            mission::BuildTemplateMission(mission::TemplateIndexFromText("earth-orbit"), mission::CurrentUtcDate());
        flown = StartNextMission(scene, description, *ui);
    }
    NextMission(const NextMission&) = delete;
    NextMission& operator=(const NextMission&) = delete;
};

// The shell's records as RunApplication keeps them for its screen flow on `shell`'s window, around the
// test's own recent list (`launcher`): the description, the launcher's and the Composer's screens, the
// leave reason, the saved-mission holder and the Validation Center's session.
struct ScreenFlowRecords {
    mission::ScenarioDescription description;
    std::unique_ptr<screens::LauncherScreenState> launcherScreen = std::make_unique<screens::LauncherScreenState>();
    std::unique_ptr<screens::composer::ComposerScreenState> composer =
        std::make_unique<screens::composer::ComposerScreenState>();
    int32_t leaveReason = 0;
    files::SavedMissionHolder saved;
    validation::ValidationSession validation;
    ScreenFlowContext context;

    ScreenFlowRecords(LoopWindow& shell, screens::LauncherState& launcher) {
        mission::InitScenarioDescription(description);
        screens::InitLauncherScreenState(*launcherScreen);
        validation::InitValidationSession(validation);
        context = InitScreenFlowContext(description, shell.window, launcher, *launcherScreen, leaveReason, saved,
                                        validation, *composer);
    }
    ScreenFlowRecords(const ScreenFlowRecords&) = delete;
    ScreenFlowRecords& operator=(const ScreenFlowRecords&) = delete;
};

}  // namespace tavrin::app::testing
