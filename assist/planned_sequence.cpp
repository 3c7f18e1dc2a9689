// Pointing the assistant's step numbers at places of the mission sequence.
#include "assist/planned_sequence.h"

#include "engine/core/text_field.h"
#include "engine/scene/event_schedule.h"

namespace tavrin::assist {

namespace {

// What the request does to the sequence, for the requests after it.
void CarryStepRequest(PlannedSequence& planned, int32_t number, const workspace::ActionRequest& request) {
    if (request.action == workspace::ActionId_EditSequenceStep) {
        engine::core::SequenceStep edited = request.step;
        // The executor keeps the replaced step's start when the edit gives none.
        if (request.startAfterLastStep) edited.start = planned.held[number].start;
        planned.held[number] = edited;
        return;
    }
    const int32_t removed = planned.place[number];
    planned.place[number] = -1;
    planned.removedByPlan[number] = true;
    for (int32_t i = 0; i < planned.known; ++i)
        if (planned.place[i] > removed) planned.place[i] -= 1;
}

bool NamesAPlace(const workspace::ActionRequest& request) {
    return request.action == workspace::ActionId_EditSequenceStep ||
           request.action == workspace::ActionId_RemoveSequenceStep;
}

}  // namespace

void PlanFromContext(const AssistContext& context, PlannedSequence& planned) {
    const int64_t known = static_cast<int64_t>(context.stepCount) + context.omittedSteps;
    planned.known = static_cast<int32_t>(known < 0 ? 0 : (known < kMaxAssistKnownSteps ? known : kMaxAssistKnownSteps));
    for (int32_t i = 0; i < kMaxAssistKnownSteps; ++i) {
        planned.place[i] = i < planned.known ? context.stepSequenceIndex[i] : -1;
        planned.removedByPlan[i] = false;
        planned.held[i] = context.sequenceSteps[i];
    }
}

bool PlaceStepRequest(PlannedSequence& planned, workspace::ActionRequest& request, const char* tool,
                      std::string& sentence) {
    const int32_t number = request.stepIndex;
    request.stepIndex = -1;
    request.expectsStep = false;
    if (!NamesAPlace(request)) return false;
    const bool numbered = number >= 0 && number < planned.known;
    if (!numbered || planned.place[number] < 0) {
        sentence = std::string(tool) + " names step " + std::to_string(static_cast<int64_t>(number) + 1) +
                   (numbered && planned.removedByPlan[number] ? ", which this plan removes before it."
                                                              : ", which is not in the mission sequence any more.");
        return false;
    }
    request.stepIndex = planned.place[number];
    request.expectsStep = true;
    request.expectedStep = planned.held[number];
    CarryStepRequest(planned, number, request);
    return true;
}

bool PlanStillFindsItsSteps(const ActionPlan& plan, const AssistContext& context, std::string& sentence) {
    PlannedSequence planned;
    PlanFromContext(context, planned);
    for (int32_t s = 0; s < plan.stepCount && s < kMaxPlanSteps; ++s) {
        const PlanStep& step = plan.steps[s];
        if (!NamesAPlace(step.request) || !step.request.expectsStep) continue;
        int32_t number = -1;
        for (int32_t i = 0; i < planned.known && number < 0; ++i)
            if (planned.place[i] == step.request.stepIndex) number = i;
        if (number < 0 || !engine::scene::SameSequenceStep(planned.held[number], step.request.expectedStep)) {
            sentence = "Step " + std::to_string(step.stepNumber) +
                       " has changed in the mission sequence since this was suggested, so this cannot be applied.";
            return false;
        }
        CarryStepRequest(planned, number, step.request);
    }
    return true;
}

bool WithdrawOutdatedCard(ActionPlan& card, const AssistContext& context) {
    std::string sentence;
    if (!card.valid || PlanStillFindsItsSteps(card, context, sentence)) return false;
    card.valid = false;
    engine::core::CopyTextField(card.message, sizeof card.message, sentence);
    return true;
}

}  // namespace tavrin::assist
