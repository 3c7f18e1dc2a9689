#include <gtest/gtest.h>

#include "app/exit_prompt.h"

using namespace tavrin::app;

namespace {

TEST(ExitPrompt, CloseOpensThePromptThenASecondCloseQuitsWithoutSaving) {
    ExitPromptState state{};
    bool shouldClose = true;  // Esc or the close button
    InterceptCloseRequest(state, shouldClose);
    EXPECT_FALSE(shouldClose);
    EXPECT_TRUE(state.promptOpen);
    EXPECT_TRUE(state.quitForm);
    EXPECT_STREQ(ExitPromptTitle(state), "Exit Tavrin");
    EXPECT_FALSE(FrameLoopShouldEnd(state, shouldClose));

    shouldClose = true;  // again while the prompt is open
    InterceptCloseRequest(state, shouldClose);
    EXPECT_TRUE(shouldClose);
    EXPECT_TRUE(FrameLoopShouldEnd(state, shouldClose));
    EXPECT_FALSE(state.leave);  // nothing was saved
    EXPECT_EQ(DecideAfterMission(state, shouldClose), AfterMission_Quit);
}

TEST(ExitPrompt, Answers) {
    struct Case {
        const char* name;
        bool quitForm;
        int32_t reason;
        ExitAnswer answer;
        bool leave;
        AfterMission after;
        int32_t reasonAfter;
    };
    const Case kCases[] = {
        {"save from the quit form quits", true, 0, ExitAnswer_Save, true, AfterMission_Quit, 0},
        {"discard from the quit form quits", true, 0, ExitAnswer_Discard, true, AfterMission_Quit, 0},
        {"save from the leave form returns to the launcher", false, LeaveReason_NewMission, ExitAnswer_Save, true,
         AfterMission_ReturnToLauncher, LeaveReason_NewMission},
        {"discard from the leave form returns", false, LeaveReason_OpenScenario, ExitAnswer_Discard, true,
         AfterMission_ReturnToLauncher, LeaveReason_OpenScenario},
        {"cancel clears the reason and stays", false, LeaveReason_NewMission, ExitAnswer_Cancel, false,
         AfterMission_ReturnToLauncher, 0},
        {"the close box clears the reason", true, LeaveReason_NewMission, ExitAnswer_CloseBox, false,
         AfterMission_ReturnToLauncher, 0},
    };
    for (const Case& c : kCases) {
        ExitPromptState state{};
        state.promptOpen = true;
        state.quitForm = c.quitForm;
        state.leaveReason = c.reason;
        AnswerExitPrompt(state, c.answer);
        EXPECT_FALSE(state.promptOpen) << c.name;
        EXPECT_EQ(state.leave, c.leave) << c.name;
        EXPECT_EQ(FrameLoopShouldEnd(state, false), c.leave) << c.name;
        if (c.leave) {
            EXPECT_EQ(DecideAfterMission(state, false), c.after) << c.name;
        }
        EXPECT_EQ(state.leaveReason, c.reasonAfter) << c.name;
    }
    for (const ExitAnswer answer : {ExitAnswer_Cancel, ExitAnswer_CloseBox}) {
        ExitPromptState declined{};
        declined.promptOpen = true;
        declined.quitForm = true;
        AnswerExitPrompt(declined, answer);
        EXPECT_FALSE(declined.quitForm) << answer;
        // A leave from the menus afterwards returns to the launcher.
        declined.leave = true;
        EXPECT_EQ(DecideAfterMission(declined, false), AfterMission_ReturnToLauncher) << answer;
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
        ExitPromptState state{};
        state.quitForm = c.quitForm;
        state.leaveReason = c.reason;
        EXPECT_STREQ(ExitPromptTitle(state), c.title);
        EXPECT_STREQ(ExitPromptText(state), c.text);
        EXPECT_STREQ(ExitPromptSaveLabel(state), c.save);
        EXPECT_STREQ(ExitPromptDiscardLabel(state), c.discard);
    }
}

}  // namespace
