#include <gtest/gtest.h>

#include "app/exit_prompt.h"
#include "workspace/core/exit_prompt.h"

using namespace tavrin::app;

namespace {

TEST(ExitPrompt, CloseOpensThePromptThenASecondCloseQuitsWithoutSaving) {
    ExitPromptState state{};
    bool shouldClose = true;  // Esc or the close button
    InterceptCloseRequest(state, shouldClose);
    EXPECT_FALSE(shouldClose);
    EXPECT_TRUE(state.promptOpen);
    EXPECT_TRUE(state.quitForm);
    EXPECT_STREQ(tavrin::workspace::ExitPromptTitle(state.quitForm), "Exit Tavrin");
    EXPECT_FALSE(FrameLoopShouldEnd(state, shouldClose));

    shouldClose = true;  // again while the prompt is open
    InterceptCloseRequest(state, shouldClose);
    EXPECT_TRUE(shouldClose);
    EXPECT_TRUE(FrameLoopShouldEnd(state, shouldClose));
    EXPECT_FALSE(state.leave);  // nothing was saved
    EXPECT_EQ(DecideAfterMission(state, shouldClose), AfterMission_Quit);
}

// The prompt's answers are the workspace's (tests/workspace); here, where a leave then goes.
TEST(ExitPrompt, WhereALeaveGoes) {
    struct Case { const char* name; bool leave, quitAfterLeaving, windowShouldClose; AfterMission after; };
    const Case kCases[] = {
        {"a leave from the quit form quits", true, true, false, AfterMission_Quit},
        {"a leave from the leave form returns to the launcher", true, false, false, AfterMission_ReturnToLauncher},
        {"a second close request quits", false, false, true, AfterMission_Quit},
    };
    for (const Case& c : kCases) {
        ExitPromptState state{};
        state.leave = c.leave;
        state.quitAfterLeaving = c.quitAfterLeaving;
        EXPECT_TRUE(FrameLoopShouldEnd(state, c.windowShouldClose)) << c.name;
        EXPECT_EQ(DecideAfterMission(state, c.windowShouldClose), c.after) << c.name;
    }
}

TEST(ExitPrompt, NoPromptWhileLeaving) {
    ExitPromptState state{};
    state.leave = true;
    bool shouldClose = true;
    InterceptCloseRequest(state, shouldClose);
    EXPECT_TRUE(shouldClose);
    EXPECT_FALSE(state.promptOpen);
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
