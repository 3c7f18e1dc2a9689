// The mission sequence as a plan's requests leave it, seen through the context's step numbers. The
// context numbers steps by start time, the sequence holds them in the order they were added, and a
// plan's removal moves every later step down a place: an edit or a removal the assistant names by
// number is pointed here at the place its step has when the request runs, with the step expected
// there, and a card is checked here again when it is applied.
#pragma once
#include <cstdint>
#include <string>

#include "assist/assist_state.h"

namespace tavrin::assist {

struct PlannedSequence {
    int32_t known;                                   // numbered steps, at most kMaxAssistKnownSteps
    int32_t place[kMaxAssistKnownSteps];             // in the mission sequence; -1: held nowhere
    bool removedByPlan[kMaxAssistKnownSteps];
    engine::core::SequenceStep held[kMaxAssistKnownSteps];  // what the place holds
};

// The sequence as the context saw it: each numbered step at its place, holding its step.
void PlanFromContext(const AssistContext& context, PlannedSequence& planned);

// Points an edit or a removal, whose stepIndex is its step as the context numbers it (from 0), at
// that step's place with the step expected there (expectsStep), and carries its effect onto the
// requests after it: a removal moves the later places down, an edit changes what its place holds.
// False with a sentence naming the tool and the number when the sequence holds that step nowhere at
// this point of the plan (the request then names no place: stepIndex -1).
bool PlaceStepRequest(PlannedSequence& planned, workspace::ActionRequest& request, const char* tool,
                      std::string& sentence);

// Whether the sequence the context sees now still holds, at each place the plan's edits and removals
// point at, the step they expect there (each after the plan's earlier requests). False with a sentence
// naming the card's step number when one place holds another step, or none.
bool PlanStillFindsItsSteps(const ActionPlan& plan, const AssistContext& context, std::string& sentence);

// A valid card whose steps the sequence no longer holds (PlanStillFindsItsSteps) becomes one that
// cannot be applied, its message saying which step changed. True when it was made so.
bool WithdrawOutdatedCard(ActionPlan& card, const AssistContext& context);

}  // namespace tavrin::assist
