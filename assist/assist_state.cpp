// Presets of the assistant's records and the small operations on transcript, cards and status.
#include "assist/assist_state.h"

#include <cstring>

#include "engine/core/text_field.h"

namespace tavrin::assist {

// Gives the assistant's records their starting values and later keeps the transcript, cards and
// status in order. InitAssistState builds on the smaller presets and has to run before the state
// is used. Some fields need more than zeros: a sequence place of 0 would mean the first step, so
// -1 stands for none.
void InitAssistContext(AssistContext& context) {
    context = AssistContext{};
    for (int32_t& place : context.stepSequenceIndex) place = -1;
    context.paused = true;
    context.timeScale = 1.0;
}

void InitPlanSteps(PlanStep* steps, int32_t n) {
    if (!steps) return;
    for (int32_t i = 0; i < n; ++i) {
        steps[i] = PlanStep{};
        // Set after the step is cleared, since the clearing would overwrite it.
        steps[i].request = workspace::MakeDefaultActionRequest();
    }
}

void InitActionPlan(ActionPlan& plan) {
    plan = ActionPlan{};
    InitPlanSteps(plan.steps, kMaxPlanSteps);
}

void InitAssistState(AssistState& state) {
    InitAssistContext(state.context);
    state.policy = AssistPolicy{};
    InitTranscript(state.transcript);
    for (ActionPlan& card : state.cards) InitActionPlan(card);
    state.cardCount = 0;
    std::memset(state.promptInput, 0, sizeof state.promptInput);
    std::memset(state.pendingPrompt, 0, sizeof state.pendingPrompt);
    state.pendingSubmit = false;
    std::memset(state.status, 0, sizeof state.status);
    std::memset(state.settingsSource, 0, sizeof state.settingsSource);
}

void AppendAssistMessage(AssistState& state, uint8_t role, const char* text) {
    AppendTranscriptEntry(state.transcript, role, text);
}

void RemoveProposalCard(AssistState& state, int32_t index) {
    if (index < 0 || index >= state.cardCount) return;
    // With 4 cards and index 1, cards 2 and 3 move to places 1 and 2, and place 3 is then preset
    // again.
    for (int32_t i = index; i + 1 < state.cardCount; ++i) state.cards[i] = state.cards[i + 1];
    state.cardCount -= 1;
    InitActionPlan(state.cards[state.cardCount]);
}

void SetAssistStatus(AssistState& state, const char* text) {
    engine::core::CopyTextField(state.status, sizeof state.status, text ? text : "");
}

}  // namespace tavrin::assist
