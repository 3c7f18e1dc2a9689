#include "app/exit_prompt.h"

namespace tavrin::app {

void InterceptCloseRequest(ExitPromptState& state, bool& windowShouldClose) {
    if (!windowShouldClose || state.promptOpen || state.leave) return;
    windowShouldClose = false;
    state.promptOpen = true;
    state.quitForm = true;
}

void AnswerExitPrompt(ExitPromptState& state, ExitAnswer answer) {
    switch (answer) {
    case ExitAnswer_Save:
    case ExitAnswer_Discard:
        state.promptOpen = false;
        state.leave = true;
        state.quitAfterLeaving = state.quitForm;
        break;
    case ExitAnswer_Cancel:
        state.promptOpen = false;
        state.quitForm = false;
        state.leaveReason = LeaveReason_None;
        break;
    case ExitAnswer_CloseBox:
        state.promptOpen = false;
        state.leaveReason = LeaveReason_None;
        break;
    }
}

bool FrameLoopShouldEnd(const ExitPromptState& state, bool windowShouldClose) {
    return windowShouldClose || state.leave;
}

AfterMission DecideAfterMission(const ExitPromptState& state, bool windowShouldClose) {
    if (windowShouldClose || (state.leave && state.quitAfterLeaving)) return AfterMission_Quit;
    return AfterMission_ReturnToLauncher;
}

const char* ExitPromptTitle(const ExitPromptState& state) {
    return state.quitForm ? "Exit Tavrin" : "Return to Launcher";
}

const char* ExitPromptText(const ExitPromptState& state) {
    if (state.quitForm) return "Close Tavrin? Save the mission to take it up again where it stands.";
    switch (state.leaveReason) {
    case LeaveReason_NewMission:
        return "Leave this mission to start a new one? Save it to take it up again where it stands.";
    case LeaveReason_OpenScenario:
        return "Leave this mission to open another? Save it to take it up again where it stands.";
    default:
        return "Leave the mission and return to the Mission Launcher? Save it to take it up again where it stands.";
    }
}

const char* ExitPromptSaveLabel(const ExitPromptState& state) {
    return state.quitForm ? "Save & Quit" : "Save & Exit";
}

const char* ExitPromptDiscardLabel(const ExitPromptState& state) {
    return state.quitForm ? "Discard & Quit" : "Discard & Exit";
}

}  // namespace tavrin::app
