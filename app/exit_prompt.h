// How a close request becomes the exit prompt and how leaving ends the mission
// loop. A close request (the window's close button, the system's close, or Esc
// outside presentation mode) never quits at once: it opens the prompt. Esc on the
// open prompt closes it, as its Cancel does (app/window_close.h): quitting without
// saving is the prompt's own answer. The window's close button pressed again while
// the prompt is open quits without saving. The prompt itself
// (its texts and answers) is the workspace's (workspace/core/exit_prompt.h).
#pragma once
#include <cstdint>

namespace tavrin::app {

struct ExitPromptState {
    bool promptOpen;
    bool quitForm;          // "Exit Tavrin" (quit) rather than "Return to Launcher"
    int32_t leaveReason;    // workspace::LeaveReason, the launcher's pending request after leaving
    bool leave;             // set by an answer; ends the frame loop
    bool quitAfterLeaving;  // the answer came from the quit form
};

enum AfterMission : int32_t { AfterMission_Quit = 0, AfterMission_ReturnToLauncher };

// End of every frame: a close request while no prompt is open and the mission
// is not being left is cancelled and opens the prompt in its quit form.
void InterceptCloseRequest(ExitPromptState& state, bool& windowShouldClose);

bool FrameLoopShouldEnd(const ExitPromptState& state, bool windowShouldClose);

AfterMission DecideAfterMission(const ExitPromptState& state, bool windowShouldClose);

}  // namespace tavrin::app
