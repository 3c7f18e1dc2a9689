// Checking the assistant's requests, gathering them into plans and queuing them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "assist/action_plan.h"
#include "engine/core/physics_world.h"
#include "assist_test_support.h"

namespace tavrin::assist {
namespace {

using namespace workspace;
using testing::MakeTestContext;

// Checks how the assistant's requests are validated, turned into plans, described as text and
// queued. Small builders fill in one argument of a default request, and the tests pass the result
// to ValidateActionRequest or BuildActionPlan with a workspace context from MakeTestContext. A
// plan carries its steps' verdicts onward: its validity decides whether EnqueueActionPlan accepts
// it, and its titles and details are what DescribeActionPlan prints. Most sentences are compared
// word for word, so a change of wording in the assist code has to be made here too.
ActionRequest Request(int32_t action) { return MakeActionRequest(action); }

// Sets the object alone. An action that also takes a number needs its value filled in afterwards,
// as DetailsByArgumentKind does for the cross-sectional area.
ActionRequest WithObject(int32_t action, uint64_t object) {
    ActionRequest request = MakeActionRequest(action);
    request.object = object;
    return request;
}

ActionRequest WithValue(int32_t action, double value) {
    ActionRequest request = MakeActionRequest(action);
    request.value = value;
    return request;
}

// The index in a request counts from 0 while titles and messages count from 1, so index 2 is
// reported as step 3. Nothing is range-checked here, which lets the tests pass -1 or 40.
ActionRequest WithStepIndex(int32_t action, int32_t index) {
    ActionRequest request = MakeActionRequest(action);
    request.stepIndex = index;
    return request;
}

ActionRequest WithChoice(int32_t choice) {
    ActionRequest request = MakeActionRequest(ActionId_SetCameraMode);
    request.choice = choice;
    return request;
}

// An acceptable request has code 0 and an empty message. The codes are written as plain numbers,
// so renumbering the check codes breaks this table even if the behaviour stays the same.
TEST(ValidateActionRequest, Cases) {
    AssistContext all = MakeTestContext();
    AssistContext partial = MakeTestContext();
    // With objects left out of the list, an unknown id cannot be ruled out: 999 is accepted in
    // this context but gets code 4 in the complete one.
    partial.omittedObjects = 3;
    AssistContext empty = MakeTestContext();
    // With no steps there is no range to quote, so removing index 0 must give the "has no steps"
    // sentence instead of "from 1 to 0".
    empty.stepCount = 0;
    struct Case {
        const char* name;
        ActionRequest request;
        const AssistContext* context;
        uint8_t code;
        const char* message;
    };
    // The step rows rely on the test context having two steps: index 1 is the last and passes,
    // index 2 is reported as 3 and refused. Ids outside the known set, 34 and -5, share code 1,
    // while delete_run is recognised and gets its own code 2.
    const Case kCases[] = {
        {"select without object", Request(ActionId_SelectObject), &all, 3,
         "This action needs an object, and none was given."},
        {"select unknown object", WithObject(ActionId_SelectObject, 999), &all, 4, "That object is not in this workspace."},
        {"select unknown object, list partial", WithObject(ActionId_SelectObject, 999), &partial, 0, ""},
        {"select listed object", WithObject(ActionId_SelectObject, 21), &all, 0, ""},
        {"time scale at the minimum", WithValue(ActionId_SetTimeScale, 0.125), &all, 0, ""},
        {"time scale at the maximum", WithValue(ActionId_SetTimeScale, 32768), &all, 0, ""},
        {"time scale below", WithValue(ActionId_SetTimeScale, 0.1), &all, 5,
         "set_time_scale's \"value\" is 0.1, outside 0.125 to 32768."},
        {"time scale not a number", WithValue(ActionId_SetTimeScale, std::nan("")), &all, 5,
         "set_time_scale's \"value\" is not a number, outside 0.125 to 32768."},
        {"camera mode 8", WithChoice(8), &all, 0, ""},
        {"camera mode 9", WithChoice(9), &all, 5, "set_camera_mode's \"mode\" is 9; it must be a whole number from 0 to 8."},
        {"camera mode -1", WithChoice(-1), &all, 5,
         "set_camera_mode's \"mode\" is -1; it must be a whole number from 0 to 8."},
        {"edit a step that is not there", WithStepIndex(ActionId_EditSequenceStep, 2), &all, 6,
         "edit_sequence_step's \"step_index\" is 3; it must be a whole number from 1 to 2."},
        {"remove step -1", WithStepIndex(ActionId_RemoveSequenceStep, -1), &all, 6,
         "remove_sequence_step's \"step_index\" is 0; it must be a whole number from 1 to 2."},
        {"remove from an empty sequence", WithStepIndex(ActionId_RemoveSequenceStep, 0), &empty, 6,
         "remove_sequence_step's \"step_index\" is 1; the mission sequence has no steps."},
        {"edit the last step", WithStepIndex(ActionId_EditSequenceStep, 1), &all, 0, ""},
        {"add never checks the index", WithStepIndex(ActionId_AddSequenceStep, 40), &all, 0, ""},
        {"delete_run is not offered", Request(ActionId_DeleteRun), &all, 2,
         "Removing a run cannot be undone; the engineer chooses that themselves."},
        {"id 34", Request(34), &all, 1, "That is not a workspace command."},
        {"negative id", Request(-5), &all, 1, "That is not a workspace command."},
    };
    for (const Case& c : kCases) {
        const ActionCheck check = ValidateActionRequest(c.request, *c.context);
        EXPECT_EQ(check.code, c.code) << c.name;
        EXPECT_STREQ(check.message, c.message) << c.name;
    }
}

// A suggested step is held to the Mission Sequence window's ranges: each number just inside its
// range passes, just outside (or not a number) makes the card invalid with a sentence naming it.
TEST(ValidateActionRequest, StepFieldsJustInsideAndJustOutsideTheirRanges) {
    const AssistContext context = MakeTestContext();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // These sentences serve twice: each is the expected end of a message and, further down, the
    // key that tells which argument the message must name.
    const char* const kStart = "The step's start time must be a number of seconds from 0 to 1e13.";
    const char* const kDuration = "The step's duration must be a number of seconds above 0 and at most 1e13.";
    const char* const kAttitude = "The step's direction must be one of those the Mission Sequence window offers.";
    const char* const kDirection = "The step's custom direction must be three numbers from -1e15 to 1e15.";
    const char* const kThrottle = "The step's throttle must be from 0 to 100%.";
    struct Case {
        const char* name;
        // A plain function pointer works because the lambdas below capture nothing; one with a
        // capture would no longer convert.
        void (*change)(engine::core::SequenceStep& step, double value);
        double value;
        const char* refusal;  // nullptr: acceptable
    };
    const auto start = [](engine::core::SequenceStep& s, double v) { s.start = v; };
    // The flag is set with the value because a duration is not checked while hasDuration is false,
    // and the rows expecting a refusal would then fail.
    const auto duration = [](engine::core::SequenceStep& s, double v) { s.hasDuration = true; s.duration = v; };
    // The value is cut to an integer, so the attitude rows keep to whole numbers; converting a NaN
    // or an infinity this way is undefined.
    const auto attitude = [](engine::core::SequenceStep& s, double v) { s.setAttitude = true; s.attitude = static_cast<int32_t>(v); };
    // Only the middle component varies, which is why a refusal here names customDirY. The fixed
    // 1.0 keeps the vector from being all zeros.
    const auto custom = [](engine::core::SequenceStep& s, double v) {
        s.setAttitude = true;
        s.attitude = engine::core::AttitudeMode_Custom;
        s.direction = {1.0, v, 0.0};
    };
    const auto throttle = [](engine::core::SequenceStep& s, double v) { s.setThrottle = true; s.throttle = v; };
    // The lower bounds differ: start 0 passes, while duration 0 is refused and 1e-9 is the first
    // accepted. Upper bounds are included, so 1e13 passes and 1e14 does not. The NaN rows matter
    // because every ordered comparison with NaN is false, so a test such as "v < 0 or v > 1" would
    // let it through.
    const Case kCases[] = {
        {"start 0", start, 0.0, nullptr},
        {"start just below 0", start, -1e-9, kStart},
        {"start -50", start, -50.0, kStart},
        {"start not a number", start, nan, kStart},
        {"start infinite", start, inf, kStart},
        {"start 1e13, the latest a file holds", start, 1e13, nullptr},
        {"start 1e14", start, 1e14, kStart},
        {"duration 0", duration, 0.0, kDuration},
        {"duration just above 0", duration, 1e-9, nullptr},
        {"duration just below 0", duration, -1e-9, kDuration},
        {"duration -10", duration, -10.0, kDuration},
        {"duration infinite", duration, inf, kDuration},
        {"duration 1e13", duration, 1e13, nullptr},
        {"duration 1e14", duration, 1e14, kDuration},
        {"attitude prograde", attitude, 0, nullptr},
        {"attitude surface prograde", attitude, 7, nullptr},
        {"attitude -1", attitude, -1, kAttitude},
        {"attitude 8", attitude, 8, kAttitude},
        {"custom direction -1e15", custom, -1e15, nullptr},
        {"custom direction -1e16", custom, -1e16, kDirection},
        {"custom direction -1e300", custom, -1e300, kDirection},
        {"custom direction infinite", custom, -inf, kDirection},
        {"custom direction not a number", custom, nan, kDirection},
        {"throttle 0", throttle, 0.0, nullptr},
        {"throttle 1", throttle, 1.0, nullptr},
        {"throttle just below 0", throttle, -1e-9, kThrottle},
        {"throttle just above 1", throttle, 1.0 + 1e-9, kThrottle},
        {"throttle 1.5", throttle, 1.5, kThrottle},
        {"throttle not a number", throttle, nan, kThrottle},
    };
    // Adding and editing must agree on the ranges, so each row runs for both. Index 0 is an
    // existing step, which keeps the edit from being refused for its index instead.
    for (int32_t action : {ActionId_AddSequenceStep, ActionId_EditSequenceStep}) {
        for (const Case& c : kCases) {
            ActionRequest request = WithStepIndex(action, 0);
            // If this were true, an added step would ignore its start time and the rows expecting
            // a refused start would fail.
            request.startAfterLastStep = false;
            c.change(request.step, c.value);
            const ActionCheck check = ValidateActionRequest(request, context);
            EXPECT_EQ(check.code, c.refusal ? ActionCheck_StepOutOfRange : ActionCheck_Acceptable) << c.name;
            // The refusal names the tool, the argument as the assistant spells it (the custom
            // direction, which no tool takes, as the file does) and the value, then gives the range's
            // sentence.
            const std::string message = check.message;
            if (c.refusal) {
                const std::string refusal = c.refusal;
                // The comparison is by text, since refusal is a std::string. A new sentence needs
                // its own branch, or it falls through to throttle.
                const char* key = refusal == kStart      ? "start_time_seconds"
                                  : refusal == kDuration  ? "duration_seconds"
                                  : refusal == kAttitude  ? "attitude"
                                  : refusal == kDirection ? "customDirY"
                                                          : "throttle";
                const std::string named = std::string(FindActionById(action)->name) + "'s \"" + key + "\" is ";
                // Searching backwards from position 0 can match only at the very start, so a
                // result of 0 means the message begins with the tool and argument names.
                EXPECT_EQ(message.rfind(named, 0), 0u) << c.name << ": " << message;
            }
            EXPECT_TRUE(c.refusal ? message.ends_with(c.refusal) : message.empty()) << c.name << ": " << message;
            // The same request goes through a one-step plan to show that the check's message
            // reaches the card unchanged and that one bad step makes the whole plan invalid.
            const ActionPlan plan = BuildActionPlan(1, "", &request, 1, context, AssistPolicy{});
            EXPECT_EQ(plan.valid, c.refusal == nullptr) << c.name;
            if (c.refusal) {
                EXPECT_EQ(plan.steps[0].checkMessage, message) << c.name;
                EXPECT_STREQ(plan.message, "One of these steps is not valid for this workspace.") << c.name;
            }
        }
    }
    // A step placed after the last one ignores its own start, so that start is not held against it;
    // a field the step does not use is not looked at either.
    ActionRequest later = Request(ActionId_AddSequenceStep);
    later.startAfterLastStep = true;
    // In use, each of these numbers would be refused: -50 as a start, 7 as a throttle, -10 as a
    // duration. Only the flags make the step acceptable.
    later.step.start = -50.0;
    later.step.setThrottle = false;
    later.step.throttle = 7.0;
    later.step.hasDuration = false;
    later.step.duration = -10.0;
    EXPECT_EQ(ValidateActionRequest(later, context).code, ActionCheck_Acceptable);
}

// A plan keeps at most 8 steps and counts the rest in omittedSteps. Each request is acceptable by
// itself, yet the plan is invalid, because applying it would carry out only part of the
// suggestion.
TEST(BuildActionPlan, NineRequestsKeepEightAndCannotApply) {
    const AssistContext context = MakeTestContext();
    ActionRequest requests[9];
    for (ActionRequest& request : requests) request = Request(ActionId_StartRecording);
    const ActionPlan plan = BuildActionPlan(7, "summary", requests, 9, context, AssistPolicy{});
    EXPECT_EQ(plan.id, 7u);
    EXPECT_STREQ(plan.summary, "summary");
    EXPECT_EQ(plan.stepCount, 8);
    EXPECT_EQ(plan.omittedSteps, 1);
    EXPECT_FALSE(plan.valid);
    EXPECT_STREQ(plan.message, "This plan has 1 more steps than can be shown, so it cannot be applied as a whole.");
}

TEST(BuildActionPlan, NewStepsAreNumberedAfterTheExistingOnes) {
    AssistContext context = MakeTestContext();
    // Four listed steps and one left out make five in the sequence, so the additions become steps
    // 6 and 7. Counting only the listed ones would give 5 and 6.
    context.stepCount = 4;
    context.omittedSteps = 1;
    for (int32_t i = 0; i < 5; ++i) context.stepSequenceIndex[i] = i;
    ActionRequest requests[3] = {Request(ActionId_AddSequenceStep), Request(ActionId_AddSequenceStep),
                                 WithStepIndex(ActionId_RemoveSequenceStep, 2)};
    // A label replaces the words "Add step" in the title but leaves the number in front of it.
    engine::core::CopyTextField(requests[1].step.label, sizeof requests[1].step.label, "Circularise");
    // This flag gives the first card its "starts when you apply this". The second has a start time
    // instead, shown in whole seconds, so 120.4 reads T+120.
    requests[0].startAfterLastStep = true;
    requests[1].step.start = 120.4;
    // Having a duration changes the wording from "latched" to "hold 30 s".
    requests[1].step.hasDuration = true;
    requests[1].step.duration = 30;
    requests[1].step.setEngine = true;
    requests[1].step.engineOn = true;
    const ActionPlan plan = BuildActionPlan(1, nullptr, requests, 3, context, AssistPolicy{});
    ASSERT_EQ(plan.stepCount, 3);
    // Labelled or not, every card says which step it makes or takes away.
    EXPECT_STREQ(plan.steps[0].title, "+06  Add step");
    EXPECT_STREQ(plan.steps[1].title, "+07  Circularise");
    // Index 2 refers to the existing steps, so the removal is numbered 3 whatever the two
    // additions before it do.
    EXPECT_STREQ(plan.steps[2].title, "+03  Remove step");
    EXPECT_STREQ(plan.steps[0].detail, "Prograde + engine off + throttle 0% + latched, starts when you apply this");
    EXPECT_STREQ(plan.steps[1].detail, "Prograde + engine on + throttle 0% + hold 30 s, at T+120 s");
    EXPECT_STREQ(plan.steps[2].detail, "Removes step 3");
    EXPECT_TRUE(plan.valid) << plan.message;
    EXPECT_EQ(plan.permission, ActionPermission_Ask);
    EXPECT_EQ(plan.highestRisk, ActionRisk_ChangesRun);
}

// Each kind of argument has its own wording: a throttle fraction of 0.4 becomes 40%, an object is
// shown by its name, and a flag reads On.
TEST(BuildActionPlan, DetailsByArgumentKind) {
    const AssistContext context = MakeTestContext();
    ActionRequest requests[6] = {WithValue(ActionId_SetThrottle, 0.4), WithValue(ActionId_SetTimeScale, 0.125),
                                 Request(ActionId_SetCameraMode), WithObject(ActionId_SetCrossSectionalArea, 21),
                                 WithObject(ActionId_SelectObject, 12), Request(ActionId_SetPaused)};
    // This action takes an object and a number, and the detail shows only the number.
    requests[3].value = 3;
    requests[5].flag = true;
    const ActionPlan plan = BuildActionPlan(1, "", requests, 6, context, AssistPolicy{});
    // Rows pair with the requests above by position, so both lists must be kept in the same order.
    const char* const expected[6][2] = {{"Set throttle", "40%"},          {"Set time scale", "0.125"},
                                        {"Set camera mode", "Camera view"}, {"Set cross-sectional area", "3"},
                                        {"Select object", "Moon"},          {"Pause or resume", "On"}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(plan.steps[i].title, expected[i][0]) << i;
        EXPECT_STREQ(plan.steps[i].detail, expected[i][1]) << i;
    }
}

TEST(BuildActionPlan, Verdicts) {
    const AssistContext context = MakeTestContext();
    // Under this policy showing the trajectory and starting a recording are automatic, while
    // resetting the run still asks.
    const AssistPolicy automatic = DecodeAssistPolicy(21, 0);
    // The second argument is addressed as two bits per action id. Shifting by twice the id reaches
    // the pair for SetPaused, and setting both bits bars that action.
    AssistPolicy noPause = DecodeAssistPolicy(21, 3ull << (2 * ActionId_SetPaused));
    struct Case {
        const char* name;
        std::vector<ActionRequest> requests;
        const AssistPolicy* policy;
        bool valid;
        uint8_t permission;
        uint8_t highestRisk;
        const char* message;
    };
    const AssistPolicy defaults{};
    // The strictest permission among the steps becomes the plan's: automatic with ask gives ask.
    // Validity is separate, so a throttle of 1.5 leaves the permission automatic but the plan
    // invalid. Id 77 is both barred and failed, and the sentence about settings wins.
    const Case kCases[] = {
        {"empty", {}, &defaults, false, ActionPermission_Ask, 0, "This suggestion contains nothing to apply."},
        {"read-only and destructive ask", {Request(ActionId_ShowTrajectory), Request(ActionId_ResetRun)}, &automatic,
         true, ActionPermission_Ask, ActionRisk_Destructive, ""},
        {"all automatic", {Request(ActionId_ShowTrajectory), Request(ActionId_StartRecording)}, &automatic, true,
         ActionPermission_Automatic, ActionRisk_ChangesRun, ""},
        {"not allowed", {Request(ActionId_ShowTrajectory), Request(ActionId_SetPaused)}, &noPause, false,
         ActionPermission_NotAllowed, ActionRisk_ChangesRun,
         "Your settings do not allow the assistant to take one of these actions."},
        {"failed check", {WithValue(ActionId_SetThrottle, 1.5)}, &automatic, false, ActionPermission_Automatic,
         ActionRisk_ChangesRun, "One of these steps is not valid for this workspace."},
        {"unknown id", {Request(77)}, &automatic, false, ActionPermission_NotAllowed, 0,
         "Your settings do not allow the assistant to take one of these actions."},
    };
    for (const Case& c : kCases) {
        // For the empty row data() may be null, so a count of 0 must keep the requests from being
        // read.
        const ActionPlan plan = BuildActionPlan(3, "s", c.requests.data(), static_cast<int32_t>(c.requests.size()),
                                                context, *c.policy);
        EXPECT_EQ(plan.valid, c.valid) << c.name;
        EXPECT_EQ(plan.permission, c.permission) << c.name;
        EXPECT_EQ(plan.highestRisk, c.highestRisk) << c.name;
        EXPECT_STREQ(plan.message, c.message) << c.name;
    }
    // The plan's message speaks only of settings here, so the reason particular to the unknown id
    // is looked for on the step itself.
    const ActionRequest unknown = Request(77);
    const ActionPlan plan = BuildActionPlan(3, "s", &unknown, 1, context, automatic);
    EXPECT_STREQ(plan.steps[0].title, "Unrecognised action");
    EXPECT_STREQ(plan.steps[0].checkMessage, "That is not a workspace command.");
}

// One step is written on a single line, several as a list. Resetting the run has no detail, so its
// line carries no comma.
TEST(DescribeActionPlan, OneStepTwoStepsAndSmallBuffers) {
    const AssistContext context = MakeTestContext();
    ActionRequest one = WithValue(ActionId_SetThrottle, 0.5);
    const ActionPlan single = BuildActionPlan(1, "", &one, 1, context, AssistPolicy{});
    char text[2048];
    DescribeActionPlan(single, text, sizeof text);
    EXPECT_STREQ(text, "Suggested: Set throttle, 50%");

    ActionRequest two[2] = {Request(ActionId_ResetRun), WithObject(ActionId_SelectObject, 21)};
    const ActionPlan pair = BuildActionPlan(2, "", two, 2, context, AssistPolicy{});
    DescribeActionPlan(pair, text, sizeof text);
    EXPECT_STREQ(text, "Suggested:\n- Reset run\n- Select object, ISS");

    // Fourteen bytes hold 13 characters and the terminator: 10 for "Suggested:", 1 for the line
    // feed and 2 for the dash and space. The text is cut there.
    char small[14];
    DescribeActionPlan(pair, small, sizeof small);
    EXPECT_STREQ(small, "Suggested:\n- ");
    // One byte has room only for the terminator; starting from 'x' shows that it really gets
    // written.
    char one_byte[1] = {'x'};
    DescribeActionPlan(pair, one_byte, 1);
    EXPECT_EQ(one_byte[0], '\0');
    DescribeActionPlan(pair, nullptr, 10);  // nothing, no crash
}

TEST(EnqueueActionPlan, AllOrNothing) {
    const AssistContext context = MakeTestContext();
    ActionRequest requests[3] = {Request(ActionId_StartRecording), Request(ActionId_ShowTrajectory),
                                 Request(ActionId_StopRecording)};
    const ActionPlan plan = BuildActionPlan(1, "", requests, 3, context, AssistPolicy{});
    ASSERT_TRUE(plan.valid);
    ActionQueue queue;
    ResetActionQueue(queue);
    // Thirty waiting requests leave two places out of 32, one too few for three steps. The refused
    // plan must not queue its first two, so the count stays at 30.
    for (int i = 0; i < 30; ++i) PushActionRequest(queue, Request(ActionId_SetPaused));
    EXPECT_EQ(EnqueueActionPlan(plan, queue), EnqueuePlan_NoRoom);
    EXPECT_EQ(queue.count, 30);
    // Lowering the count by hand frees one more place, and 29 + 3 fills the queue exactly. The
    // steps then sit at 29 to 31 in plan order.
    queue.count = 29;
    EXPECT_EQ(EnqueueActionPlan(plan, queue), EnqueuePlan_Applied);
    EXPECT_EQ(queue.count, 32);
    EXPECT_EQ(queue.requests[29].action, ActionId_StartRecording);
    EXPECT_EQ(queue.requests[31].action, ActionId_StopRecording);
    EXPECT_EQ(queue.overflow, 0);

    // Changing only the flag on a good plan, with the queue emptied, leaves validity as the sole
    // reason for the refusal.
    ActionPlan invalid = plan;
    invalid.valid = false;
    queue.count = 0;
    EXPECT_EQ(EnqueueActionPlan(invalid, queue), EnqueuePlan_NotValid);
    EXPECT_EQ(queue.count, 0);
}

}  // namespace
}  // namespace tavrin::assist
