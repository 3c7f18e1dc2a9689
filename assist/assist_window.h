// The Mission Assist tool window: what the assistant knows of the mission, the conversation with a
// prompt box, and the proposal cards with their apply and reject buttons. It changes only the
// AssistState and, when a proposal is applied, the frame's ActionQueue; it never talks to the agent
// service (the pump submits what the window queues).
//
// The buttons' effects are plain functions over the state, so they are tested without a window.
#pragma once
#include <cstdint>

#include "assist/assist_state.h"

namespace tavrin::workspace {
struct ToolWindowContext;
}

namespace tavrin::assist {

constexpr float kAssistThreeColumnMinWidth = 540.0f;

// [SECTION] What the buttons do
// Queues the text for the pump: pending prompt, submit flag, prompt box emptied, "Thinking...".
void SubmitAssistPrompt(AssistState& state, const char* text);
// "+  New request": empties the prompt box; status "Ready".
void StartNewAssistRequest(AssistState& state);
// "Clear": empties the transcript, the cards and the prompt box; status "Ready".
void ClearAssistConversation(AssistState& state);
// "Apply all": newest card first; stops at the first card the queue cannot take. Returns how many applied.
int32_t ApplyAllProposals(AssistState& state, workspace::ActionQueue& queue);
// APPLY on one card; sets `indexToRemove` when the card was queued.
void ApplyProposalCard(AssistState& state, int32_t index, workspace::ActionQueue& queue, int32_t& indexToRemove);
// REJECT on one card.
void RejectProposalCard(AssistState& state, int32_t index, int32_t& indexToRemove);
// Whether any card may be applied.
bool AnyValidProposal(const AssistState& state);

// [SECTION] Drawing
// The tool window's draw function; nothing without an AssistState.
void DrawAssistWindow(workspace::ToolWindowContext& context);
void DrawAssistToolbar(AssistState& state, workspace::ActionQueue& queue);
void DrawAssistAwareness(const AssistState& state);
void DrawAssistConversation(AssistState& state);
void DrawProposalCard(AssistState& state, int32_t index, workspace::ActionQueue& queue, int32_t& indexToRemove);
void DrawAssistStatusStrip(const AssistState& state);

// The status strip's two texts in `width` pixels: the status at the left and the settings source at
// the right, `gap` apart. Both whole when they fit; otherwise the source keeps its whole width when
// the status leaves it that, else 65 % of the strip, and the status takes the rest (each cut
// with an ellipsis, whole on hover).
struct AssistStripRooms {
    float status;
    float source;
};
AssistStripRooms ShareAssistStrip(float width, float statusWidth, float sourceWidth, float gap);
// A 1-pixel line at x from top to bottom (screen pixels).
void DrawColumnDivider(float x, float top, float bottom);

}  // namespace tavrin::assist
