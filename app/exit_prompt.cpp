#include "app/exit_prompt.h"

#include "workspace/core/exit_prompt.h"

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
    case ExitAnswer_CloseBox:  // declining, as Cancel: no quit form is left for a later leave
        state.promptOpen = false;
        state.quitForm = false;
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

// The texts are the workspace's prompt's own; the shell's record only chooses the form.
const char* ExitPromptTitle(const ExitPromptState& state) { return workspace::ExitPromptTitle(state.quitForm); }

const char* ExitPromptText(const ExitPromptState& state) {
    return workspace::ExitPromptQuestion(state.quitForm, state.leaveReason);
}

const char* ExitPromptSaveLabel(const ExitPromptState& state) { return workspace::ExitPromptSaveLabel(state.quitForm); }

const char* ExitPromptDiscardLabel(const ExitPromptState& state) {
    return workspace::ExitPromptDiscardLabel(state.quitForm);
}

}  // namespace tavrin::app
