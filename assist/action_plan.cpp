// Checking the assistant's requests and gathering them into one plan.
#include "assist/action_plan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "assist/planned_sequence.h"
#include "assist/tool_arguments.h"
#include "engine/core/text_field.h"
#include "mission/sequence_step_ranges.h"
#include "mission/value_table.h"
#include "workspace/core/snapshot.h"

namespace tavrin::assist {

using engine::core::CopyTextField;
using workspace::ActionRequest;
using workspace::WorkspaceAction;

namespace {

// Appends `text` at the end of the zero-terminated text in `buffer`, cut on a whole character.
void AppendCut(char* buffer, size_t size, const char* text) {
    // Counts what is already there first, so calls can be chained on one buffer. With size 8 and 7
    // characters used, only the terminator's byte is left and nothing is added.
    const size_t used = std::strlen(buffer);
    if (used + 1 >= size) return;
    CopyTextField(buffer + used, size - used, text);
}

// The more restrictive of two permissions: not allowed above ask above automatic.
uint8_t MoreRestrictive(uint8_t a, uint8_t b) {
    // The ranks are spelled out here, so the comparison does not lean on the numeric order of the
    // permission values.
    auto rank = [](uint8_t p) { return p == ActionPermission_NotAllowed ? 2 : (p == ActionPermission_Ask ? 1 : 0); };
    return rank(a) >= rank(b) ? a : b;
}

// Needs step.stepNumber to be filled in already for an edit or a removal. `newStepCounter` is
// shared by all steps of one plan: it starts at the number of steps the context knows, so with 5
// known steps two additions are titled +06 and +07. An addition that failed its check still takes
// a number, because refused steps are titled too.
void TitleStep(PlanStep& step, const WorkspaceAction& row, int32_t& newStepCounter) {
    const ActionRequest& request = step.request;
    const char* label = request.step.label;
    const bool hasLabel = label[0] != '\0';
    switch (row.id) {
    case workspace::ActionId_AddSequenceStep:
        newStepCounter += 1;
        // The number always shows, labelled or not: it says which step the card makes.
        std::snprintf(step.title, sizeof step.title, "+%02d  %s", newStepCounter, hasLabel ? label : "Add step");
        break;
    case workspace::ActionId_EditSequenceStep:
    case workspace::ActionId_RemoveSequenceStep: {
        // ...and which step an edit overwrites or a removal takes away.
        const char* unlabelled = row.id == workspace::ActionId_EditSequenceStep ? "Edit step" : "Remove step";
        std::snprintf(step.title, sizeof step.title, "+%02d  %s", step.stepNumber, hasLabel ? label : unlabelled);
        break;
    }
    default: CopyTextField(step.title, sizeof step.title, row.title ? row.title : ""); break;
    }
}

// Reads stepNumber, expectsStep and expectedStep, so it has to run after BuildActionPlan has tried
// to place the request in the planned sequence. Called earlier, an edit without a start could not
// state the time it keeps.
void DetailStep(PlanStep& step, const WorkspaceAction& row, const AssistContext& context) {
    const ActionRequest& request = step.request;
    char* detail = step.detail;
    const size_t size = sizeof step.detail;
    detail[0] = '\0';
    if (row.id == workspace::ActionId_AddSequenceStep || row.id == workspace::ActionId_EditSequenceStep) {
        workspace::DescribeStepCommands(request.step, detail, size);
        char suffix[64];
        // An edit without a start keeps the start of the step it replaces (the executor copies it), so
        // that is the time the card states; only a new step waits for the engineer's click.
        const bool keepsStart = row.id == workspace::ActionId_EditSequenceStep && request.startAfterLastStep;
        // The two edit cases come before the general startAfterLastStep case, since an edit that
        // keeps its start has that flag set as well and would otherwise read "starts when you
        // apply this". Without an expected step, as after a refused check, the card names the step
        // instead of a time.
        if (keepsStart && request.expectsStep)
            std::snprintf(suffix, sizeof suffix, ", at T+%.0f s", request.expectedStep.start);
        else if (keepsStart)
            std::snprintf(suffix, sizeof suffix, ", keeps the start of step %d", step.stepNumber);
        else if (request.startAfterLastStep)
            std::snprintf(suffix, sizeof suffix, ", starts when you apply this");
        else
            std::snprintf(suffix, sizeof suffix, ", at T+%.0f s", request.step.start);
        // The suffix goes in whole or not at all, because a start time cut in the middle would
        // read as a different time. The strict comparison keeps one byte for the terminator.
        if (std::strlen(detail) + std::strlen(suffix) < size) std::strcat(detail, suffix);
    } else if (row.id == workspace::ActionId_RemoveSequenceStep) {
        std::snprintf(detail, size, "Removes step %d", step.stepNumber);
    } else if (row.argumentKind == workspace::ActionArgument_Boolean) {
        CopyTextField(detail, size, request.flag ? "On" : "Off");
    } else if (row.argumentKind == workspace::ActionArgument_Number) {
        // Throttle is held as a fraction and shown as a percentage: 0.45 becomes "45%". Other
        // numbers are printed as they are, so 0.25 stays "0.25".
        if (row.id == workspace::ActionId_SetThrottle)
            std::snprintf(detail, size, "%.0f%%", request.value * 100.0);
        else
            std::snprintf(detail, size, "%g", request.value);
    } else if (row.argumentKind == workspace::ActionArgument_CameraMode) {
        CopyTextField(detail, size, "Camera view");
    } else if (row.needsObject) {
        // The name can be empty even for an accepted request: when the context left objects out,
        // the check lets an unlisted id through, and the card then falls back to the general
        // wording.
        const char* name = ActionObjectName(context, request.object);
        CopyTextField(detail, size, name[0] != '\0' ? name : "Selected object");
    }
}

}  // namespace

// Hands back the context's own name without copying it, so the result is to be used while the
// context lives.
const char* ActionObjectName(const AssistContext& context, uint64_t objectId) {
    const int32_t count = context.objectCount < kMaxAssistObjects ? context.objectCount : kMaxAssistObjects;
    for (int32_t i = 0; i < count; ++i)
        if (context.objects[i].id == objectId) return context.objects[i].name;
    return "";
}

// Changes neither the request nor the context. The checks go from the id to the row, the object,
// the value and last the step, and the first one that fails decides the code and the message. Step
// numbers are read as the context counts them, so this has to run before PlaceStepRequest rewrites
// stepIndex.
ActionCheck ValidateActionRequest(const ActionRequest& request, const AssistContext& context) {
    ActionCheck check{ActionCheck_Acceptable, nullptr, {}};
    // The cast covers both ends of the range with one comparison: -1 turns into 4294967295 and is
    // refused like 34.
    if (static_cast<uint32_t>(request.action) > 33u) {
        check.code = ActionCheck_NotAnAction;
        CopyTextField(check.message, sizeof check.message, "That is not a workspace command.");
        return check;
    }
    const WorkspaceAction* row = workspace::FindActionById(request.action);
    // Set before the remaining checks, so that every later refusal still carries its row.
    check.action = row;
    if (!row->offered) {
        check.code = ActionCheck_NotOffered;
        CopyTextField(check.message, sizeof check.message, row->reason ? row->reason : "");
        return check;
    }
    if (row->needsObject) {
        if (request.object == 0) {
            check.code = ActionCheck_NoObject;
            CopyTextField(check.message, sizeof check.message, "This action needs an object, and none was given.");
            return check;
        }
        // With objects left out of the context an unknown id may still be real: it is not looked up.
        if (context.omittedObjects == 0) {
            bool listed = false;
            for (int32_t i = 0; i < context.objectCount && i < kMaxAssistObjects; ++i)
                listed = listed || context.objects[i].id == request.object;
            if (!listed) {
                check.code = ActionCheck_UnknownObject;
                CopyTextField(check.message, sizeof check.message, "That object is not in this workspace.");
                return check;
            }
        }
    }
    // The same checks a tool call's arguments meet (tool_arguments.h), so whichever road a request
    // came by it is refused with the sentence that names the argument.
    std::string sentence;
    if (row->argumentKind == workspace::ActionArgument_Number) {
        // "value" is the argument's name as the refusal sentence gives it. Rows that take whole
        // numbers go through the other check, since a range alone would let 2.5 pass between 1 and
        // 3.
        const mission::ValueRange value{"value", request.value, row->minimum, row->maximum};
        const bool fits = ValueIsWholeNumber(*row)
                              ? WholeNumberInRange(request.value, row->minimum, row->maximum, row->name, "value", sentence)
                              : mission::ValuesInRange(&value, 1, row->name, sentence);
        if (!fits) {
            check.code = ActionCheck_OutOfRange;
            CopyTextField(check.message, sizeof check.message, sentence);
            return check;
        }
    }
    if (row->argumentKind == workspace::ActionArgument_CameraMode &&
        !WholeNumberInRange(request.choice, row->minimum, row->maximum, row->name, "mode", sentence)) {
        check.code = ActionCheck_OutOfRange;
        CopyTextField(check.message, sizeof check.message, sentence);
        return check;
    }
    if (row->argumentKind == workspace::ActionArgument_SequenceStep && row->id != workspace::ActionId_AddSequenceStep) {
        // Steps left out of the context for room still count: with 40 listed and 10 omitted, step
        // 50 can be named. An addition is exempt because it names no existing step.
        const int64_t known = static_cast<int64_t>(context.stepCount) + context.omittedSteps;
        // The index counts from 0 and the sentence from 1. Adding the one in double keeps the
        // largest index from overflowing.
        if (!StepNumberNamesAStep(static_cast<double>(request.stepIndex) + 1.0, known, row->name, sentence)) {
            check.code = ActionCheck_NoSuchStep;
            CopyTextField(check.message, sizeof check.message, sentence);
            return check;
        }
    }
    if (row->id == workspace::ActionId_AddSequenceStep || row->id == workspace::ActionId_EditSequenceStep) {
        // The engine would clamp an out-of-range value and fly something other than the card says.
        const char* keys[mission::StepField_Count] = {};
        // Maps each step field to the tool argument that fills it, so a refusal uses the name the
        // model wrote. Arguments that fill no step field are skipped, and fields without an
        // argument keep a null key.
        for (const ToolArgument& argument : ToolArguments(*row))
            if (argument.stepField >= 0 && argument.stepField < mission::StepField_Count)
                keys[argument.stepField] = argument.name;
        // The start is only put forward for checking when the request gives one; with
        // startAfterLastStep set, request.step.start is not the time that will be used.
        if (!mission::StepInRange(request.step, !request.startAfterLastStep, keys, row->name, sentence)) {
            check.code = ActionCheck_StepOutOfRange;
            CopyTextField(check.message, sizeof check.message, sentence);
            return check;
        }
    }
    return check;
}

// Works in two passes: each request is copied, checked, placed, titled and described, then the
// plan is judged as a whole. A refused step does not end the loop, so the card can show every step
// with its own message. Null `requests` or a count of zero ends as a plan with nothing to apply.
ActionPlan BuildActionPlan(uint64_t planNumber, const char* summary, const ActionRequest* requests, int32_t count,
                           const AssistContext& context, const AssistPolicy& policy) {
    ActionPlan plan;
    InitActionPlan(plan);
    plan.id = planNumber;
    CopyTextField(plan.summary, sizeof plan.summary, summary ? summary : "");
    int32_t newStepCounter = context.stepCount + context.omittedSteps;
    PlannedSequence planned;
    // Kept across the whole loop, because each removal shifts the steps behind it. If the mission
    // still matches the context, removing step 2 and then editing step 4 points the edit at place
    // 2 (counted from 0), not 3.
    PlanFromContext(context, planned);
    bool allChecksPass = true;
    for (int32_t i = 0; requests && i < count; ++i) {
        // Tested before a slot is taken, so the array is never overrun. Ten requests give eight
        // steps and omittedSteps 2.
        if (plan.stepCount == kMaxPlanSteps) {
            plan.omittedSteps += 1;
            continue;
        }
        PlanStep& step = plan.steps[plan.stepCount++];
        step.request = requests[i];
        const ActionCheck check = ValidateActionRequest(step.request, context);
        step.check = check.code;
        if (check.code != ActionCheck_Acceptable) {
            CopyTextField(step.checkMessage, sizeof step.checkMessage, check.message);
            allChecksPass = false;
        }
        const WorkspaceAction* row = workspace::FindActionById(step.request.action);
        // Everything below reads the row, so an unknown action gets its title here and goes no
        // further. Its check has already failed.
        if (!row) {
            CopyTextField(step.title, sizeof step.title, "Unrecognised action");
            step.risk = 0;
            continue;
        }
        step.risk = row->risk;
        if (row->risk > plan.highestRisk) plan.highestRisk = row->risk;
        if (row->argumentKind == workspace::ActionArgument_SequenceStep && row->id != workspace::ActionId_AddSequenceStep) {
            // The engineer reads the number; the executor goes by the place. Mapped here, at the
            // check, so the card and what runs come from the one context the model was shown.
            step.stepNumber = step.request.stepIndex + 1;
            std::string sentence;
            if (check.code == ActionCheck_Acceptable && !PlaceStepRequest(planned, step.request, row->name, sentence)) {
                step.check = ActionCheck_NoSuchStep;
                CopyTextField(step.checkMessage, sizeof step.checkMessage, sentence);
                allChecksPass = false;
            } else if (check.code != ActionCheck_Acceptable) {
                // A refused request is left pointing at no step. The card is unaffected, since
                // stepNumber was taken from the index beforehand.
                step.request.stepIndex = -1;
            }
        }
        TitleStep(step, *row, newStepCounter);
        DetailStep(step, *row, context);
    }
    // Automatic is the weakest permission, so one step that asks makes the whole plan ask, and one
    // that is not allowed blocks it.
    uint8_t permission = ActionPermission_Automatic;
    for (int32_t i = 0; i < plan.stepCount; ++i)
        permission = MoreRestrictive(permission, GetActionPermission(policy, plan.steps[i].request.action));
    plan.permission = permission;
    // Only the first matching case sets the message, so the order here is the order of importance.
    // An empty plan needs its permission set by hand: the loop above had nothing to tighten and
    // left it at automatic.
    if (plan.stepCount == 0) {
        plan.permission = ActionPermission_Ask;
        plan.valid = false;
        CopyTextField(plan.message, sizeof plan.message, "This suggestion contains nothing to apply.");
    } else if (plan.omittedSteps > 0) {
        plan.valid = false;
        std::snprintf(plan.message, sizeof plan.message,
                      "This plan has %d more steps than can be shown, so it cannot be applied as a whole.",
                      plan.omittedSteps);
    } else if (plan.permission == ActionPermission_NotAllowed) {
        plan.valid = false;
        CopyTextField(plan.message, sizeof plan.message,
                      "Your settings do not allow the assistant to take one of these actions.");
    } else if (!allChecksPass) {
        // The plan's message stays general; which step failed and why is in that step's
        // checkMessage.
        plan.valid = false;
        CopyTextField(plan.message, sizeof plan.message, "One of these steps is not valid for this workspace.");
    } else {
        // Valid means the plan can be applied, not that it may run unasked: a plan whose
        // permission is Ask is valid too.
        plan.valid = true;
    }
    return plan;
}

// The result is terminated for any size above zero, and text that does not fit is cut. One step
// gives, for example, "Suggested: Remove step, Removes step 3" on a single line if so titled,
// while a plan without steps gives just "Suggested:".
void DescribeActionPlan(const ActionPlan& plan, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    if (size < 2) return;
    const int32_t count = plan.stepCount < kMaxPlanSteps ? plan.stepCount : kMaxPlanSteps;
    AppendCut(buffer, size, count == 1 ? "Suggested: " : "Suggested:");
    for (int32_t i = 0; i < count; ++i) {
        const PlanStep& step = plan.steps[i];
        if (count > 1) AppendCut(buffer, size, "\n- ");
        AppendCut(buffer, size, step.title);
        if (step.detail[0] != '\0') {
            AppendCut(buffer, size, ", ");
            AppendCut(buffer, size, step.detail);
        }
    }
}

uint8_t EnqueueActionPlan(const ActionPlan& plan, workspace::ActionQueue& queue) {
    if (!plan.valid || plan.stepCount <= 0) return EnqueuePlan_NotValid;
    // Tested before the first push, which is what makes this all or nothing. A plan that fills the
    // queue exactly still goes in.
    if (queue.count + plan.stepCount > workspace::kMaxActionRequests) return EnqueuePlan_NoRoom;
    // Plan order must be kept: the places of later edits and removals were worked out as if the
    // earlier removals had already run.
    for (int32_t i = 0; i < plan.stepCount && i < kMaxPlanSteps; ++i)
        workspace::PushActionRequest(queue, plan.steps[i].request);
    return EnqueuePlan_Applied;
}

}  // namespace tavrin::assist
