// How a close request becomes the exit prompt and how leaving ends the mission
// loop. A close request (the window's close button, the system's close, or Esc
// outside presentation mode) never quits at once: it opens the prompt in its quit
// form, and turns the prompt's "Return to Launcher" form into it (the engineer asked
// to quit, not to return). Esc on the open prompt closes it, as its Cancel does
// (app/window_close.h): quitting without saving is the prompt's own answer. The
// window's close button pressed again on the quit form keeps it (it then says so);
// while the mission is being left, the leave takes a close as its own (it quits once left).
// What a close means in each box is the rule of ui/close_request.h. The prompt itself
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

// The box a close request finds (ui::CloseBox): while the mission is being left (or an
// answer leaves it this frame) the end's; else the prompt by its form; else none.
int32_t ExitPromptCloseBox(const ExitPromptState& state);

// Carries out on the prompt what a close means (ui::CloseMeaning): asked, the prompt is
// open in its quit form, which a "Return to Launcher" form becomes; any other meaning
// leaves it as it is.
void AnswerCloseOnPrompt(ExitPromptState& state, int32_t meaning);

bool FrameLoopShouldEnd(const ExitPromptState& state, bool windowShouldClose);

AfterMission DecideAfterMission(const ExitPromptState& state, bool windowShouldClose);

}  // namespace tavrin::app
