// Action plans: what the assistant wants done, as up to eight workspace requests checked against the
// action table and the mission context, titled for the engineer, and judged as a whole (permission
// and whether it may be applied). Applying a plan only queues its requests for the executor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "assist/assist_state.h"

namespace tavrin::assist {

enum ActionCheckCode : uint8_t {
    ActionCheck_Acceptable = 0,
    ActionCheck_NotAnAction = 1,      // the id is not 0..33
    ActionCheck_NotOffered = 2,       // the row's reason is the message
    ActionCheck_NoObject = 3,
    ActionCheck_UnknownObject = 4,
    ActionCheck_OutOfRange = 5,       // a number or camera mode outside the row's range; names the argument
    ActionCheck_NoSuchStep = 6,       // "step_index" names no step of the context's sequence
    ActionCheck_StepOutOfRange = 7,   // a step field outside the Mission Sequence window's range; the
                                      // message names the tool's argument
};

struct ActionCheck {
    uint8_t code;                              // ActionCheckCode
    const workspace::WorkspaceAction* action;  // the request's row, null when the id is no action
    char message[160];                         // one sentence; "" for code 0
};

enum EnqueuePlanResult : uint8_t {
    EnqueuePlan_Applied = 0,
    EnqueuePlan_NotValid = 1,   // not valid, or no steps
    EnqueuePlan_NoRoom = 2,     // the queue cannot take every step this frame
};

// An edit or a removal names its step as the context numbers it (stepIndex 0 is the context's step 1).
ActionCheck ValidateActionRequest(const workspace::ActionRequest& request, const AssistContext& context);
// Checks every request, titles and describes each step and judges the plan. Requests beyond the
// eighth are only counted in omittedSteps (and make the plan invalid). The requests name steps as the
// context numbers them; in the plan an edit or a removal points at the step's place in the mission
// sequence (after the plan's earlier removals) with the step expected there, which the executor
// checks, and the card keeps the number. A step the sequence no longer holds, or one an earlier
// request of the plan removes, is refused.
ActionPlan BuildActionPlan(uint64_t planNumber, const char* summary, const workspace::ActionRequest* requests,
                           int32_t count, const AssistContext& context, const AssistPolicy& policy);
// "Suggested: title, detail" for one step; "Suggested:" and one "- " line per step otherwise.
void DescribeActionPlan(const ActionPlan& plan, char* buffer, size_t size);
// The name of the listed object with that id; "" when none has it.
const char* ActionObjectName(const AssistContext& context, uint64_t objectId);
// Appends every step's request to the queue, all or nothing.
uint8_t EnqueueActionPlan(const ActionPlan& plan, workspace::ActionQueue& queue);

}  // namespace tavrin::assist
