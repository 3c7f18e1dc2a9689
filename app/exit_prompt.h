// How a close request becomes the exit prompt and how the prompt's answers end
// the mission. A close request (the window's close button, the system's close,
// or Esc outside presentation mode) never quits at once: it opens the prompt.
// A second close request while the prompt is open quits without saving.
#pragma once
#include <cstdint>

namespace tavrin::app {

// Why the engineer is leaving the mission, as the launcher's pending request.
enum LeaveReason : int32_t { LeaveReason_None = 0, LeaveReason_NewMission = 1, LeaveReason_OpenScenario = 2 };

struct ExitPromptState {
    bool promptOpen;
    bool quitForm;          // "Exit Tavrin" (quit) rather than "Return to Launcher"
    int32_t leaveReason;    // LeaveReason; other values return to the launcher plainly
    bool leave;             // set by an answer; ends the frame loop
    bool quitAfterLeaving;  // the answer came from the quit form
};

enum ExitAnswer : int32_t {
    ExitAnswer_Save = 0,    // the mission is saved first by the caller
    ExitAnswer_Discard,
    ExitAnswer_Cancel,
    ExitAnswer_CloseBox,    // the modal's own close button
};

enum AfterMission : int32_t { AfterMission_Quit = 0, AfterMission_ReturnToLauncher };

// End of every frame: a close request while no prompt is open and the mission
// is not being left is cancelled and opens the prompt in its quit form.
void InterceptCloseRequest(ExitPromptState& state, bool& windowShouldClose);

void AnswerExitPrompt(ExitPromptState& state, ExitAnswer answer);

bool FrameLoopShouldEnd(const ExitPromptState& state, bool windowShouldClose);

AfterMission DecideAfterMission(const ExitPromptState& state, bool windowShouldClose);

const char* ExitPromptTitle(const ExitPromptState& state);
const char* ExitPromptText(const ExitPromptState& state);
const char* ExitPromptSaveLabel(const ExitPromptState& state);
const char* ExitPromptDiscardLabel(const ExitPromptState& state);

}  // namespace tavrin::app
