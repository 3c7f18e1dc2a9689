#include "app/exit_prompt.h"

namespace tavrin::app {

void InterceptCloseRequest(ExitPromptState& state, bool& windowShouldClose) {
    if (!windowShouldClose || state.promptOpen || state.leave) return;
    windowShouldClose = false;
    state.promptOpen = true;
    state.quitForm = true;
}

bool FrameLoopShouldEnd(const ExitPromptState& state, bool windowShouldClose) {
    return windowShouldClose || state.leave;
}

AfterMission DecideAfterMission(const ExitPromptState& state, bool windowShouldClose) {
    if (windowShouldClose || (state.leave && state.quitAfterLeaving)) return AfterMission_Quit;
    return AfterMission_ReturnToLauncher;
}

}  // namespace tavrin::app
