// The exit prompt: stands between the engineer and leaving the mission. Opened by a close request
// of the window or Esc (quitting), or by leaving from a menu or a tool; its answers are action
// requests that the executor carries out after the frame.
#pragma once
#include <cstdint>

namespace tavrin::workspace {

struct ActionQueue;
struct WorkspaceSnapshot;
struct WorkspaceUiState;

// Texts by the prompt's form: quitting the application, or leaving for the launcher with a reason
// (LeaveReason: 1 new mission, 2 open another, anything else the launcher).
const char* ExitPromptTitle(bool quitting);
const char* ExitPromptQuestion(bool quitting, int32_t leaveReason);
const char* ExitPromptSaveLabel(bool quitting);
const char* ExitPromptDiscardLabel(bool quitting);
inline constexpr const char* kExitPromptSaveHint = "Saves the mission file, and the mission as it stands now.";
// Under the buttons once the window was closed again on the quitting form: the close is no answer.
inline constexpr const char* kExitPromptClosedAgain =
    "Closing the window again keeps this question: Discard & Quit closes Tavrin without saving.";

// The prompt's answers on the UI state and the queue: Save and Discard push their request and close
// the prompt; Cancel and the close box also forget the quitting form and the reason.
enum ExitPromptAnswer : int32_t {
    ExitPromptAnswer_Save = 0,
    ExitPromptAnswer_Discard,
    ExitPromptAnswer_Cancel,
    ExitPromptAnswer_CloseBox,
};
void AnswerExitPrompt(WorkspaceUiState& uiState, ActionQueue& queue, int32_t answer);
// The Cancel answer, also Esc's on the open prompt: closes it and forgets the quitting form and reason.
void CancelExitPrompt(WorkspaceUiState& uiState);

// Draws the prompt while its flag is set.
void DrawExitPrompt(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue);

}  // namespace tavrin::workspace
