// The effects of the Mission Assist window's buttons on the assistant's state.
#include <cstdio>
#include <cstring>

#include "assist/action_plan.h"
#include "assist/assist_window.h"
#include "assist/planned_sequence.h"
#include "engine/core/text_field.h"

namespace tavrin::assist {

void SubmitAssistPrompt(AssistState& state, const char* text) {
    engine::core::CopyTextField(state.pendingPrompt, sizeof state.pendingPrompt, text ? text : "");
    state.pendingSubmit = true;
    std::memset(state.promptInput, 0, sizeof state.promptInput);
    SetAssistStatus(state, "Thinking...");
}

void StartNewAssistRequest(AssistState& state) {
    std::memset(state.promptInput, 0, sizeof state.promptInput);
    SetAssistStatus(state, "Ready");
}

void ClearAssistConversation(AssistState& state) {
    InitTranscript(state.transcript);
    for (ActionPlan& card : state.cards) InitActionPlan(card);
    state.cardCount = 0;
    std::memset(state.promptInput, 0, sizeof state.promptInput);
    SetAssistStatus(state, "Ready");
}

bool AnyValidProposal(const AssistState& state) {
    for (int32_t i = 0; i < state.cardCount; ++i)
        if (state.cards[i].valid) return true;
    return false;
}

int32_t ApplyAllProposals(AssistState& state, workspace::ActionQueue& queue) {
    int32_t applied = 0;
    for (int32_t i = state.cardCount - 1; i >= 0; --i) {
        if (WithdrawOutdatedCard(state.cards[i], state.context))
            AppendAssistMessage(state, TranscriptRole_Notice, state.cards[i].message);
        if (!state.cards[i].valid) continue;
        const uint8_t result = EnqueueActionPlan(state.cards[i], queue);
        if (result == EnqueuePlan_Applied) {
            RemoveProposalCard(state, i);  // older cards keep their places
            applied += 1;
        } else if (result == EnqueuePlan_NoRoom) {
            SetAssistStatus(state, "The workspace was busy this frame; apply the rest again.");
            break;
        }
    }
    if (applied > 0) {
        char notice[96];
        std::snprintf(notice, sizeof notice, "Applied %d suggestion(s) on your confirmation.", applied);
        AppendAssistMessage(state, TranscriptRole_Notice, notice);
        SetAssistStatus(state, "Applied");
    }
    return applied;
}

void ApplyProposalCard(AssistState& state, int32_t index, workspace::ActionQueue& queue, int32_t& indexToRemove) {
    if (index < 0 || index >= state.cardCount) return;
    const ActionPlan& card = state.cards[index];
    if (WithdrawOutdatedCard(state.cards[index], state.context))
        AppendAssistMessage(state, TranscriptRole_Notice, card.message);
    switch (EnqueueActionPlan(card, queue)) {
    case EnqueuePlan_Applied: {
        char notice[96];
        std::snprintf(notice, sizeof notice, "Applied %d action(s) on your confirmation.", card.stepCount);
        AppendAssistMessage(state, TranscriptRole_Notice, notice);
        SetAssistStatus(state, "Applied");
        indexToRemove = index;
        break;
    }
    case EnqueuePlan_NotValid: SetAssistStatus(state, "This suggestion cannot be applied."); break;
    default: SetAssistStatus(state, "The workspace was busy this frame, so nothing was applied."); break;
    }
}

void RejectProposalCard(AssistState& state, int32_t index, int32_t& indexToRemove) {
    if (index < 0 || index >= state.cardCount) return;
    indexToRemove = index;
    AppendAssistMessage(state, TranscriptRole_Notice, "Suggestion dismissed.");
}

}  // namespace tavrin::assist
