// The window's side of the exit prompt, as the mission loop carries it out every frame: the shortcut
// keys read from the window, Esc and the window's close request turned into the prompt, and the end of
// the loop. Kept apart from the loop so that a real window driven by injected keys runs this very code.
#pragma once
#include "app/exit_prompt.h"
#include "app/key_events.h"
#include "app/shortcuts.h"

struct GLFWwindow;

namespace tavrin::workspace {
struct WorkspaceUiState;
}

namespace tavrin::app {

// This frame's shortcut keys: the key state polled now, with the presses queued since the last frame
// folded in (a tap between two frames still acts); the exit prompt's state from `ui`.
ShortcutInput ReadShortcutKeys(GLFWwindow* window, bool wantsKeyboard, const workspace::WorkspaceUiState& ui,
                               const KeyEventQueue& events, ShortcutLatches& latches);

// Start of the frame: Esc asks the window to close (the frame's end turns that into the prompt), or,
// on the open prompt, closes it as its Cancel does.
void ApplyCloseKeys(GLFWwindow* window, workspace::WorkspaceUiState& ui, const ShortcutActions& keys);

// End of the frame, after the events were polled: the window's close request, when one came, answered
// as the box up means it (ui::AnswerCloseRequest): with no prompt open, or on the prompt's "Return to
// Launcher" form, it is taken back and the prompt is open in its quitting form; on that form (the
// window's close button again) it is taken back too and the prompt stays, saying that it waits for
// its answer. `leaving`: the mission is being left, or an answer leaves it
// this frame; the request is then taken back and the meaning (ui::CloseMeaning_End) returned for the
// loop to carry out. Returns the meaning; the loop ends when FrameLoopShouldEnd says so.
int32_t EndFrameCloseRequest(GLFWwindow* window, workspace::WorkspaceUiState& ui, bool leaving);

}  // namespace tavrin::app
