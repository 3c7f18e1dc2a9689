// The open mission's frame loop run for real on a GL window under the test's X server: a close request
// (the window's close button, or Esc) must open the exit prompt, never end the loop by itself. The
// requests come from inside the loop's own frames, through a hook the interface library calls at the
// start of each frame. The close button pressed again while the prompt is open keeps it (an impatient
// double click throws nothing away), and the prompt says that it waits for its answer; the loop ends
// only on that answer, Save & Quit or Discard & Quit pressed with the mouse. Esc pressed on the open
// prompt cancels it, as its Cancel does, and the loop runs on.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>
#include <implot.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "files/saved_mission_state.h"
#include "mission/calendar_text.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "tests/app/loop_window.h"
#include "tests/platform/gl_test_window.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/ui_state.h"
#include "files/session_path.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/palette.h"
#include "platform/window_thread_mark.h"

using namespace tavrin;

namespace {

enum CloseRoad { CloseRoad_Button = 0, CloseRoad_Escape, CloseRoad_EscapeThenEscape };

constexpr const char* kExitPrompt = "###workspace_exit_prompt";

// What the frames of one loop do and see, frame by frame.
struct CloseScript {
    GLFWwindow* window = nullptr;
    GLFWkeyfun keyCallback = nullptr;  // the callback on top, the one GLFW calls for a key
    const workspace::WorkspaceUiState* ui = nullptr;
    int32_t road = CloseRoad_Button;
    int32_t closeAgainAfter = 1;       // frames the prompt is open before the close button again
    bool save = false;                 // then Save & Quit, else Discard & Quit
    int32_t frame = 0;
    int32_t promptOpenedAt = -1;       // the first frame that began with the prompt open
    int32_t cancelledAt = -1;          // Esc again: the first frame that began with the prompt closed
    int32_t reopenedAt = -1;           // after the cancel, the first frame that began with it open again
    int32_t closedAgainAt = -1;        // the frame the close button was pressed again
    int32_t framesKept = 0;            // frames begun with the prompt open after that close
    int32_t answeredAt = -1;           // the frame the answer's button was let go
    std::string saidDrawn;             // what the prompt said in its warning colour after the close again
    app::testing::ScriptedPress press;
    int32_t scan = 0;                  // the mouse's steps down the button's column
    const char* picture = nullptr;     // the kept prompt, kept as a picture under this name
    bool gaveUp = false;               // the loop ran on past any sane end

    static constexpr int32_t kRequestFrame = 4;
    static constexpr int32_t kCancelAfter = 2;   // frames the prompt is open before Esc again
    static constexpr int32_t kFramesKept = 12;   // frames the kept prompt stands before it is answered
    static constexpr int32_t kLastFrame = 3000;

    void PressEscape(int32_t pressFrame) {
        if (frame == pressFrame) keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        if (frame == pressFrame + 1) keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    }

    // The frame the prompt that is answered opened: on the cancelling road, the second one.
    int32_t AnsweredPromptOpenedAt() const { return road == CloseRoad_EscapeThenEscape ? reopenedAt : promptOpenedAt; }

    void OnFrame() {
        frame += 1;
        if (promptOpenedAt < 0 && ui->exitPromptOpen) promptOpenedAt = frame;
        // Closed before its answer (the answer closes it too, and the leave may last frames).
        if (promptOpenedAt > 0 && cancelledAt < 0 && answeredAt < 0 && !ui->exitPromptOpen) cancelledAt = frame;
        if (cancelledAt > 0 && reopenedAt < 0 && ui->exitPromptOpen) reopenedAt = frame;
        if (road == CloseRoad_Button && frame == kRequestFrame) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (road != CloseRoad_Button) PressEscape(kRequestFrame);
        if (road == CloseRoad_EscapeThenEscape && promptOpenedAt > 0) {
            PressEscape(promptOpenedAt + kCancelAfter);
            if (cancelledAt > 0 && frame == cancelledAt + kCancelAfter) glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        const int32_t opened = AnsweredPromptOpenedAt();
        if (closedAgainAt < 0 && opened > 0 && frame == opened + closeAgainAfter) {
            closedAgainAt = frame;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        if (closedAgainAt > 0 && frame > closedAgainAt && answeredAt < 0 && ui->exitPromptOpen) framesKept += 1;
        if (framesKept >= kFramesKept && answeredAt < 0) Answer();
        if (frame >= kLastFrame && !gaveUp) {
            gaveUp = true;
            ADD_FAILURE() << "the loop ran on past its last frame: the prompt was never answered";
        }
        // Past its last frame the loop is left as a test done with it leaves it.
        if (gaveUp) app::testing::CloseAndQuitUnsaved(window);
    }
    // The answer's button pressed with the mouse as the engineer presses it.
    void Answer() {
        const ImGuiWindow* prompt = ImGui::FindWindowByName(kExitPrompt);
        if (prompt == nullptr || !prompt->WasActive) return;
        const float left = save ? 0.0f : 140.0f + ImGui::GetStyle().ItemSpacing.x;
        const char* label = save ? workspace::ExitPromptSaveLabel(true) : workspace::ExitPromptDiscardLabel(true);
        // The prompt's sentence stands under the buttons: the mouse goes down the button's column until
        // the button is under it.
        ImVec2 at = app::testing::ScriptedPress::LastRowButton(*prompt, left, 140.0f);
        at.y = prompt->Pos.y + 4.0f * static_cast<float>(scan++ % static_cast<int32_t>(prompt->Size.y / 4.0f + 1.0f));
        if (press.Step(*prompt, label, at)) answeredAt = frame;
    }
    void OnRendered() {
        if (closedAgainAt < 0 || frame <= closedAgainAt || answeredAt > 0) return;
        // The sentence is read once its letters are drawn (a frame that bakes them may draw them stale).
        const std::string said = tavrin::testing::SpelledInWindows("Exit Tavrin", ui::ToU32Color(ui::WarningColor(1.0f)));
        if (said.size() > saidDrawn.size()) saidDrawn = said;
        if (picture != nullptr && framesKept == kFramesKept - 1)
            app::testing::PictureInterface(window, "mission_loop_close_pictures", picture);
    }
};

void CallCloseScript(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
    static_cast<CloseScript*>(hook->UserData)->OnFrame();
}
void CallRenderedScript(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;
    static_cast<CloseScript*>(hook->UserData)->OnRendered();
}

TEST(MissionLoopClose, ACloseRequestOpensTheExitPromptAndACloseAgainKeepsIt) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_loop_close");
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const GLFWkeyfun keyCallback = glfwSetKeyCallback(shell.window, nullptr);
    glfwSetKeyCallback(shell.window, keyCallback);
    ASSERT_NE(keyCallback, nullptr);
    // The presses on the prompt go in whole, whatever another program's window does.
    const app::testing::ScriptedPointer pointer(shell.window);
    pointer.enter(shell.window, GLFW_TRUE);

    struct Case { const char* name; int32_t road; int32_t closeAgainAfter; bool save; const char* picture; };
    const Case kCases[] = {
        // A double click on the title bar's close: the second close in the prompt's first frame.
        {"the window's close button twice in a row, then Save & Quit", CloseRoad_Button, 1, true, "closed_twice.png"},
        {"the window's close button, again 0.3 s later, then Discard & Quit", CloseRoad_Button, 18, false, nullptr},
        {"Esc, then the close button, then Discard & Quit", CloseRoad_Escape, 6, false, nullptr},
        {"Esc, Esc again on the prompt, then the close button twice, then Discard & Quit", CloseRoad_EscapeThenEscape, 6,
         false, nullptr},
    };
    const std::string session = files::SessionPath("earth-orbit");
    for (const Case& c : kCases) {
        std::filesystem::remove(session);
        app::testing::NextMission next;
        files::SavedMissionHolder saved;
        CloseScript script;
        script.window = shell.window;
        script.keyCallback = keyCallback;
        script.ui = next.ui.get();
        script.road = c.road;
        script.closeAgainAfter = c.closeAgainAfter;
        script.save = c.save;
        script.picture = c.picture;
        ImGuiContextHook hook{}, rendered{};
        hook.Type = ImGuiContextHookType_NewFramePost;
        hook.Callback = CallCloseScript;
        hook.UserData = &script;
        rendered.Type = ImGuiContextHookType_RenderPost;
        rendered.Callback = CallRenderedScript;
        rendered.UserData = &script;
        const ImGuiID hookId = ImGui::AddContextHook(shell.context, &hook);
        const ImGuiID renderedId = ImGui::AddContextHook(shell.context, &rendered);
        const app::MissionLoopResult left = app::testing::RunMissionLoopOnExactFrames(shell, *next.flown, saved, 1.0 / 60.0);
        ImGui::RemoveContextHook(shell.context, renderedId);
        ImGui::RemoveContextHook(shell.context, hookId);
        glfwSetWindowShouldClose(shell.window, GLFW_FALSE);

        ASSERT_FALSE(script.gaveUp) << c.name;
        // The request opened the prompt at once, and the loop ran on with it open...
        EXPECT_EQ(script.promptOpenedAt, CloseScript::kRequestFrame + 1) << c.name;
        if (c.road == CloseRoad_EscapeThenEscape) {
            // Esc on the open prompt closed it in the frame it was pressed, and the loop ran on; the
            // close button then opened it again.
            EXPECT_EQ(script.cancelledAt, script.promptOpenedAt + CloseScript::kCancelAfter + 1) << c.name;
            EXPECT_EQ(script.reopenedAt, script.cancelledAt + CloseScript::kCancelAfter + 1) << c.name;
        } else {
            EXPECT_EQ(script.cancelledAt, -1) << c.name;
        }
        // ...and the close button again kept it, saying so, until its answer ended the loop and the program.
        EXPECT_GE(script.framesKept, CloseScript::kFramesKept) << c.name;
        EXPECT_EQ(script.saidDrawn, tavrin::testing::WithoutSpaces(workspace::kExitPromptClosedAgain)) << c.name;
        ASSERT_GT(script.answeredAt, 0) << c.name;
        EXPECT_LE(script.frame, script.answeredAt + 600) << c.name << ": the loop ended long after the answer";
        EXPECT_TRUE(left.quit) << c.name;
        // Save & Quit saved the mission as it stood; Discard & Quit left the session as it was (none).
        EXPECT_EQ(std::filesystem::exists(session), c.save) << c.name << ": " << session;
    }
}

}  // namespace
