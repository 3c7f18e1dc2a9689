#include <gtest/gtest.h>

#include <vector>

#include "app/exit_prompt.h"
#include "app/main_window.h"
#include "app/window_close.h"
#include "tests/app/shell_key_window.h"
#include "ui/close_request.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::app;
namespace workspace = tavrin::workspace;

namespace {

// The real window under the test's X server, its key callbacks installed as the shell installs them
// (chained with the interface's), driven by injected keys; each frame reads the keys and carries out
// Esc and the close request with the mission loop's own functions.
TEST(ExitPrompt, EscOnTheOpenPromptClosesItAndTheWindowStays) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    tavrin::app::testing::ShellKeyWindow shell;
    ASSERT_NO_FATAL_FAILURE(tavrin::app::testing::OpenShellKeyWindow(shell));
    GLFWwindow* window = shell.window;
    WindowUserData& data = shell.data;
    const GLFWkeyfun keyCallback = shell.keyCallback;

    enum Input { Esc, CloseButton, Nothing };
    struct Frame { Input input; bool promptOpen; bool loopEnds; };
    struct Case { const char* name; bool presentation; std::vector<Frame> frames; bool quitForm; };
    const Case kCases[] = {
        {"Esc opens the prompt, Esc again closes it and the window stays",
         false, {{Esc, true, false}, {Esc, false, false}, {Nothing, false, false}}, false},
        {"Esc three times opens the prompt again", false, {{Esc, true, false}, {Esc, false, false}, {Esc, true, false}}, true},
        {"the close button opens the prompt, Esc closes it", false, {{CloseButton, true, false}, {Esc, false, false}}, false},
        {"the close button on the open prompt keeps it", false, {{Esc, true, false}, {CloseButton, true, false}, {Nothing, true, false}}, true},
        {"Esc in presentation leaves it, and does not open the prompt", true, {{Esc, false, false}}, false},
    };
    for (const Case& c : kCases) {
        workspace::WorkspaceUiState ui = workspace::MakeDefaultWorkspaceUiState();
        ui.mode = c.presentation ? workspace::WorkspaceMode_Presentation : workspace::WorkspaceMode_Engineering;
        ShortcutLatches latches{};
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        bool ended = false;
        for (size_t f = 0; f < c.frames.size() && !ended; ++f) {
            const Frame& frame = c.frames[f];
            if (frame.input == Esc) {  // a tap: pressed and released between two frames
                keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
                keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
            }
            if (frame.input == CloseButton) glfwSetWindowShouldClose(window, GLFW_TRUE);  // as the window manager asks
            glfwPollEvents();
            const ShortcutActions keys =
                DecideShortcuts(ReadShortcutKeys(window, false, ui, data.keyEvents, latches), latches);
            ClearKeyEvents(data.keyEvents);
            ApplyCloseKeys(window, ui, keys);
            if (keys.leavePresentation) ui.mode = workspace::WorkspaceMode_Engineering;
            EndFrameCloseRequest(window, ui, false);
            const ExitPromptState prompt{ui.exitPromptOpen, ui.quitAfterLeaving, ui.leaveReason, false, false};
            ended = FrameLoopShouldEnd(prompt, glfwWindowShouldClose(window));
            EXPECT_EQ(ui.exitPromptOpen, frame.promptOpen) << c.name << ", frame " << f + 1;
            EXPECT_EQ(ended, frame.loopEnds) << c.name << ", frame " << f + 1;
            // Nothing is left or saved by a key: only the prompt's own answers leave the mission.
            EXPECT_FALSE(prompt.leave) << c.name;
        }
        EXPECT_EQ(ui.quitAfterLeaving, c.quitForm) << c.name;
        if (c.presentation) {
            EXPECT_EQ(ui.mode, workspace::WorkspaceMode_Engineering) << c.name;
        }
    }
}

// What a close does to the prompt, by the box it finds (the rule of ui/close_request.h): it opens the
// prompt in its quit form, and a "Return to Launcher" form becomes that; on the quit form it stands and
// quits without saving; while the mission is being left the leave takes it.
TEST(ExitPrompt, ACloseOpensTheQuitFormOrStandsOnIt) {
    struct Case {
        const char* name;
        ExitPromptState before;
        int32_t box;          // ui::CloseBox
        int32_t meaning;      // ui::CloseMeaning
        bool promptOpen, quitForm;
        int32_t leaveReason;
    };
    const Case kCases[] = {
        {"no prompt: the quit form opens", {false, false, 0, false, false}, tavrin::ui::CloseBox_None,
         tavrin::ui::CloseMeaning_Ask, true, true, workspace::LeaveReason_Launcher},
        {"\"Return to Launcher\" becomes the quit form", {true, false, workspace::LeaveReason_Launcher, false, false},
         tavrin::ui::CloseBox_LeaveQuestion, tavrin::ui::CloseMeaning_Ask, true, true, workspace::LeaveReason_Launcher},
        {"so does its new-mission form, which forgets the request", {true, false, workspace::LeaveReason_NewMission, false, false},
         tavrin::ui::CloseBox_LeaveQuestion, tavrin::ui::CloseMeaning_Ask, true, true, workspace::LeaveReason_Launcher},
        {"on the quit form it stays, waiting for its answer", {true, true, 0, false, false}, tavrin::ui::CloseBox_QuitQuestion,
         tavrin::ui::CloseMeaning_Wait, true, true, workspace::LeaveReason_Launcher},
        {"while leaving the leave takes it", {false, false, workspace::LeaveReason_OpenScenario, true, false},
         tavrin::ui::CloseBox_EndWaits, tavrin::ui::CloseMeaning_End, false, false, workspace::LeaveReason_OpenScenario},
    };
    for (const Case& c : kCases) {
        ExitPromptState state = c.before;
        EXPECT_EQ(ExitPromptCloseBox(state), c.box) << c.name;
        const int32_t meaning = tavrin::ui::CloseMeaningIn(ExitPromptCloseBox(state), true);
        EXPECT_EQ(meaning, c.meaning) << c.name;
        AnswerCloseOnPrompt(state, meaning);
        EXPECT_EQ(state.promptOpen, c.promptOpen) << c.name;
        EXPECT_EQ(state.quitForm, c.quitForm) << c.name;
        EXPECT_EQ(state.leaveReason, c.leaveReason) << c.name;
        EXPECT_EQ(state.leave, c.before.leave) << c.name;  // nothing is saved or left by a close
    }
}

// The prompt's answers are the workspace's (tests/workspace); here, where a leave then goes.
TEST(ExitPrompt, WhereALeaveGoes) {
    struct Case { const char* name; bool leave, quitAfterLeaving, windowShouldClose; AfterMission after; };
    const Case kCases[] = {
        {"a leave from the quit form quits", true, true, false, AfterMission_Quit},
        {"a leave from the leave form returns to the launcher", true, false, false, AfterMission_ReturnToLauncher},
        {"a close request that stands quits", false, false, true, AfterMission_Quit},
    };
    for (const Case& c : kCases) {
        ExitPromptState state{};
        state.leave = c.leave;
        state.quitAfterLeaving = c.quitAfterLeaving;
        EXPECT_TRUE(FrameLoopShouldEnd(state, c.windowShouldClose)) << c.name;
        EXPECT_EQ(DecideAfterMission(state, c.windowShouldClose), c.after) << c.name;
    }
}

TEST(ExitPrompt, Texts) {
    struct Case { bool quitForm; int32_t reason; const char* title; const char* text; const char* save; const char* discard; };
    const Case kCases[] = {
        {true, 0, "Exit Tavrin", "Close Tavrin? Save the mission to take it up again where it stands.", "Save & Quit",
         "Discard & Quit"},
        {false, 1, "Return to Launcher",
         "Leave this mission to start a new one? Save it to take it up again where it stands.", "Save & Exit",
         "Discard & Exit"},
        {false, 2, "Return to Launcher",
         "Leave this mission to open another? Save it to take it up again where it stands.", "Save & Exit",
         "Discard & Exit"},
        {false, 7, "Return to Launcher",
         "Leave the mission and return to the Mission Launcher? Save it to take it up again where it stands.",
         "Save & Exit", "Discard & Exit"},
    };
    for (const Case& c : kCases) {
        EXPECT_STREQ(tavrin::workspace::ExitPromptTitle(c.quitForm), c.title);
        EXPECT_STREQ(tavrin::workspace::ExitPromptQuestion(c.quitForm, c.reason), c.text);
        EXPECT_STREQ(tavrin::workspace::ExitPromptSaveLabel(c.quitForm), c.save);
        EXPECT_STREQ(tavrin::workspace::ExitPromptDiscardLabel(c.quitForm), c.discard);
    }
}

}  // namespace
