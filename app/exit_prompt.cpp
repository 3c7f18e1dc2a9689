#include "app/exit_prompt.h"

#include "ui/close_request.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app {

int32_t ExitPromptCloseBox(const ExitPromptState& state) {
    if (state.leave) return ui::CloseBox_EndWaits;
    if (!state.promptOpen) return ui::CloseBox_None;
    return state.quitForm ? ui::CloseBox_QuitQuestion : ui::CloseBox_LeaveQuestion;
}

void AnswerCloseOnPrompt(ExitPromptState& state, int32_t meaning) {
    if (meaning != ui::CloseMeaning_Ask) return;
    state.promptOpen = true;
    state.quitForm = true;
    state.leaveReason = workspace::LeaveReason_Launcher;  // no launcher request is left behind a quit
}

bool FrameLoopShouldEnd(const ExitPromptState& state, bool windowShouldClose) {
    return windowShouldClose || state.leave;
}

AfterMission DecideAfterMission(const ExitPromptState& state, bool windowShouldClose) {
    if (windowShouldClose || (state.leave && state.quitAfterLeaving)) return AfterMission_Quit;
    return AfterMission_ReturnToLauncher;
}

}  // namespace tavrin::app
