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

// End of the frame: a close request with no prompt open and no leave under way is cancelled and
// opens the prompt in its quitting form; one that comes while the prompt is open (the window's close
// button again) stands. Returns the prompt's state; the loop ends when FrameLoopShouldEnd says so.
ExitPromptState EndFrameCloseRequest(GLFWwindow* window, workspace::WorkspaceUiState& ui, bool leave, bool quit,
                                     bool& windowShouldClose);

}  // namespace tavrin::app
