// The open mission's frame loop run for real on a GL window under the test's X server: a close request
// (the window's close button, or Esc) must open the exit prompt, never end the loop by itself. The
// requests come from inside the loop's own frames, through a hook the interface library calls at the
// start of each frame; the loop ends only on the prompt's answer, here the close button pressed again
// while the prompt is open (quit without saving). Esc pressed on the open prompt cancels it, as its
// Cancel does, and the loop runs on.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>
#include <implot.h>

#include <memory>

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
#include "workspace/core/ui_state.h"
#include "platform/window_thread_mark.h"

using namespace tavrin;

namespace {

enum CloseRoad { CloseRoad_Button = 0, CloseRoad_Escape, CloseRoad_EscapeThenEscape };

// What the frames of one loop do and see, frame by frame.
struct CloseScript {
    GLFWwindow* window;
    GLFWkeyfun keyCallback;            // the callback on top, the one GLFW calls for a key
    const workspace::WorkspaceUiState* ui;
    int32_t road;                      // CloseRoad
    int32_t frame = 0;
    int32_t promptOpenedAt = -1;       // the first frame that began with the prompt open
    int32_t cancelledAt = -1;          // Esc again: the first frame that began with the prompt closed
    int32_t reopenedAt = -1;           // after the cancel, the first frame that began with it open again
    int32_t answeredAt = -1;           // the frame the close button was pressed again
    bool gaveUp = false;               // the loop ran on past any sane end: it is ended by force

    static constexpr int32_t kRequestFrame = 4;
    static constexpr int32_t kFramesWithThePrompt = 6;
    static constexpr int32_t kCancelAfter = 2;   // frames the prompt is open before Esc again
    static constexpr int32_t kLastFrame = 120;

    void PressEscape(int32_t pressFrame) {
        if (frame == pressFrame) keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        if (frame == pressFrame + 1) keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    }

    // The frame the prompt that ends the loop opened: on the cancelling road, the second one.
    int32_t AnsweredPromptOpenedAt() const { return road == CloseRoad_EscapeThenEscape ? reopenedAt : promptOpenedAt; }

    void OnFrame() {
        frame += 1;
        if (promptOpenedAt < 0 && ui->exitPromptOpen) promptOpenedAt = frame;
        if (promptOpenedAt > 0 && cancelledAt < 0 && !ui->exitPromptOpen) cancelledAt = frame;
        if (cancelledAt > 0 && reopenedAt < 0 && ui->exitPromptOpen) reopenedAt = frame;
        if (road == CloseRoad_Button && frame == kRequestFrame) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (road != CloseRoad_Button) PressEscape(kRequestFrame);
        if (road == CloseRoad_EscapeThenEscape && promptOpenedAt > 0) {
            PressEscape(promptOpenedAt + kCancelAfter);
            if (cancelledAt > 0 && frame == cancelledAt + kCancelAfter) glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        const int32_t opened = AnsweredPromptOpenedAt();
        if (answeredAt < 0 && opened > 0 && frame == opened + kFramesWithThePrompt) {
            answeredAt = frame;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        if (frame >= kLastFrame) {
            gaveUp = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
    }
};

void CallCloseScript(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
    static_cast<CloseScript*>(hook->UserData)->OnFrame();
}

TEST(MissionLoopClose, ACloseRequestOpensTheExitPromptInsteadOfEndingTheLoop) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_loop_close");
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const GLFWkeyfun keyCallback = glfwSetKeyCallback(shell.window, nullptr);
    glfwSetKeyCallback(shell.window, keyCallback);
    ASSERT_NE(keyCallback, nullptr);

    struct Case { const char* name; int32_t road; };
    const Case kCases[] = {{"the window's close button", CloseRoad_Button},
                           {"Esc", CloseRoad_Escape},
                           {"Esc, Esc again on the prompt, then the close button", CloseRoad_EscapeThenEscape}};
    for (const Case& c : kCases) {
        app::testing::NextMission next;
        files::SavedMissionHolder saved;
        CloseScript script{shell.window, keyCallback, next.ui.get(), c.road};
        ImGuiContextHook hook{};
        hook.Type = ImGuiContextHookType_NewFramePost;
        hook.Callback = CallCloseScript;
        hook.UserData = &script;
        const ImGuiID hookId = ImGui::AddContextHook(shell.context, &hook);
        const app::MissionLoopResult left = app::testing::RunMissionLoopOnExactFrames(shell, *next.flown, saved, 1.0 / 60.0);
        ImGui::RemoveContextHook(shell.context, hookId);
        glfwSetWindowShouldClose(shell.window, GLFW_FALSE);

        EXPECT_FALSE(script.gaveUp) << c.name << ": the loop did not end on the prompt's answer";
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
        // ...until the close button, pressed again on the open prompt, ended it and the program.
        EXPECT_EQ(script.frame, script.answeredAt) << c.name << ": the loop ended on frame " << script.frame;
        EXPECT_TRUE(left.quit) << c.name;
    }
}

}  // namespace
