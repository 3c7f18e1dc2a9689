// The per-frame pump against a hand-driven agent service, automatic application, and the context
// built from a workspace snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assist/action_plan.h"
#include "assist/assist_pump.h"
#include "assist_test_support.h"
#include "workspace/core/snapshot.h"

namespace tavrin::assist {
namespace {

using namespace workspace;
using real::agent::AgentReply;

// Replies only when the test hands it one; elapsed time is set by the test.
class ManualService final : public real::agent::AgentService {
public:
    const char* BackendName() const override { return "Manual"; }
    // Records what the pump handed over and answers nothing. The transcript's length is noted at
    // the moment of the call, which lets a test tell whether the prompt had been added to it by
    // then.
    void Submit(const AssistContext&, const AssistPolicy&, const Transcript& transcript, const char* prompt) override {
        prompts.push_back(prompt);
        transcriptCounts.push_back(transcript.count);
        busy = true;
    }
    // Gives out a reply once: ready is cleared, so the next poll returns false until Answer is
    // called again. It does not look at busy, so a test can have a reply delivered without
    // submitting a prompt first.
    bool Poll(AgentReply& out) override {
        if (!ready) return false;
        out = *reply;
        ready = false;
        busy = false;
        return true;
    }
    bool IsBusy() const override { return busy; }
    // Zero while idle, whatever elapsed was last set to, so a value left from an earlier question
    // does not show once the reply has been taken.
    double ElapsedSeconds() const override { return busy ? elapsed : 0.0; }
    void Cancel() override { busy = false; }

    // The reply object is reused, so it is initialised afresh each time; otherwise a plan from an
    // earlier answer would still be marked as present in one that has text alone. The plan is
    // copied, and the caller's need not outlive the call.
    void Answer(const char* text, const ActionPlan* plan = nullptr) {
        real::agent::InitAgentReply(*reply);
        engine::core::CopyTextField(reply->text, sizeof reply->text, text);
        if (plan) {
            reply->hasProposal = true;
            reply->plan = *plan;
        }
        ready = true;
    }

    std::unique_ptr<AgentReply> reply = std::make_unique<AgentReply>();
    bool ready = false;
    bool busy = false;
    double elapsed = 0.0;
    std::vector<std::string> prompts;
    std::vector<int32_t> transcriptCounts;
};

std::unique_ptr<AssistState> MakeStateWithContext() {
    auto state = std::make_unique<AssistState>();
    InitAssistState(*state);
    state->context = testing::MakeTestContext();
    return state;
}

// Leaves a prompt waiting for the next pump. Both the text and the flag are needed, and the pump
// clears both when it submits, as SubmitThenAnswer checks.
void Queue(AssistState& state, const char* prompt) {
    engine::core::CopyTextField(state.pendingPrompt, sizeof state.pendingPrompt, prompt);
    state.pendingSubmit = true;
}

// Makes a plan of the given number of identical requests, so despite its name it can hold more
// than one step. Under the default policy the plan waits for approval; a policy that allows it
// makes the plan automatic.
ActionPlan OneStepPlan(uint64_t id, const AssistContext& context, int32_t steps = 1,
                       const AssistPolicy& policy = AssistPolicy{}) {
    std::vector<ActionRequest> requests(steps, MakeActionRequest(ActionId_StartRecording));
    return BuildActionPlan(id, "", requests.data(), steps, context, policy);
}

TEST(PumpAssistService, SubmitThenAnswer) {
    auto state = MakeStateWithContext();
    ManualService service;
    // Puts one entry in the transcript beforehand, so that the length seen by Submit tells the
    // order: 1 if the prompt is added after the hand-over, 2 if it were added before.
    AppendAssistMessage(*state, TranscriptRole_Notice, "start-up notice");
    Queue(*state, "first question");
    PumpAssistService(*state, service);
    EXPECT_EQ(service.prompts, (std::vector<std::string>{"first question"}));
    EXPECT_EQ(service.transcriptCounts, (std::vector<int32_t>{1}));  // handed over before the prompt joined it
    EXPECT_EQ(state->transcript.count, 2);
    EXPECT_EQ(state->transcript.entries[1].role, TranscriptRole_User);
    EXPECT_STREQ(state->transcript.entries[1].text, "first question");
    EXPECT_FALSE(state->pendingSubmit);
    EXPECT_STREQ(state->pendingPrompt, "");
    EXPECT_STREQ(state->status, "Thinking...");

    // The seconds are left out at 0.5 and shown as a whole number later, 3.2 becoming 3. The
    // status is renewed by each pump while the service is busy, so it changes here without a new
    // prompt.
    service.elapsed = 0.5;
    PumpAssistService(*state, service);
    EXPECT_STREQ(state->status, "Thinking...");
    service.elapsed = 3.2;
    PumpAssistService(*state, service);
    EXPECT_STREQ(state->status, "Thinking... 3 s");

    service.Answer("Here you are.");
    PumpAssistService(*state, service);
    EXPECT_EQ(state->transcript.count, 3);
    EXPECT_EQ(state->transcript.entries[2].role, TranscriptRole_Assistant);
    EXPECT_STREQ(state->transcript.entries[2].text, "Here you are.");
    // Once the reply is in, the status names the service that answered, taken from BackendName.
    EXPECT_STREQ(state->status, "Manual");
    EXPECT_EQ(state->cardCount, 0);
}

// When a reply has a plan but no text, the transcript line is made from the plan, with the
// throttle of 0.25 written as 25%. Nothing was submitted, so that line is entry 0.
TEST(PumpAssistService, PlanWithoutTextIsDescribed) {
    auto state = MakeStateWithContext();
    ManualService service;
    ActionRequest request = MakeActionRequest(ActionId_SetThrottle);
    request.value = 0.25;
    const ActionPlan plan = BuildActionPlan(4, "", &request, 1, state->context, AssistPolicy{});
    service.Answer("", &plan);
    PumpAssistService(*state, service);
    EXPECT_STREQ(state->transcript.entries[0].text, "Suggested: Set throttle, 25%");
    ASSERT_EQ(state->cardCount, 1);
    EXPECT_EQ(state->cards[0].id, 4u);
}

// There is room for four cards. The fifth answer still puts its text in the transcript and is
// followed by the notice; what is dropped is the new card, and the four already waiting keep their
// places.
TEST(PumpAssistService, FifthProposalIsDroppedWithANotice) {
    auto state = MakeStateWithContext();
    ManualService service;
    for (uint64_t id = 1; id <= 5; ++id) {
        const ActionPlan plan = OneStepPlan(id, state->context);
        service.Answer("Another one.", &plan);
        PumpAssistService(*state, service);
    }
    EXPECT_EQ(state->cardCount, 4);
    EXPECT_EQ(state->cards[3].id, 4u);
    const int32_t last = state->transcript.count - 1;
    EXPECT_STREQ(state->transcript.entries[last - 1].text, "Another one.");
    EXPECT_EQ(state->transcript.entries[last].role, TranscriptRole_Notice);
    EXPECT_STREQ(state->transcript.entries[last].text, "There is no room for another suggestion. Dismiss one to see it.");
}

// The second prompt is submitted while the first is still unanswered. The wording is the same on
// purpose of the check: a repeated prompt must get its own transcript entry and its own Submit,
// not be merged with the one before.
TEST(PumpAssistService, BothPromptsAppearOneAnswerFollows) {
    auto state = MakeStateWithContext();
    ManualService service;
    Queue(*state, "SUGGEST the current mission.");
    PumpAssistService(*state, service);
    Queue(*state, "SUGGEST the current mission.");
    PumpAssistService(*state, service);
    service.Answer("Only the second is answered.");
    PumpAssistService(*state, service);
    EXPECT_EQ(service.prompts.size(), 2u);
    ASSERT_EQ(state->transcript.count, 3);
    EXPECT_EQ(state->transcript.entries[0].role, TranscriptRole_User);
    EXPECT_EQ(state->transcript.entries[1].role, TranscriptRole_User);
    EXPECT_STREQ(state->transcript.entries[2].text, "Only the second is answered.");
}

TEST(AutoApplyProposals, AppliesWhatFitsAndKeepsTheRest) {
    auto state = MakeStateWithContext();
    // 21 is 1 + 4 + 16, which puts 1 in each of the three two-bit fields of the policy, so the
    // plans built with it can apply themselves.
    const AssistPolicy automatic = DecodeAssistPolicy(21, 0);
    state->cards[0] = OneStepPlan(1, state->context, 1);  // asks
    state->cards[1] = OneStepPlan(2, state->context, 3, automatic);
    state->cards[2] = OneStepPlan(3, state->context, 2, automatic);
    state->cardCount = 3;
    // The rest of the test means nothing unless the policy really made this plan automatic, so it
    // stops here if not.
    ASSERT_EQ(state->cards[1].permission, ActionPermission_Automatic);
    ActionQueue queue;
    ResetActionQueue(queue);
    // Leaves room for the three-step card but not for the two-step one after it: 28 + 3 = 31 fits,
    // 31 + 2 = 33 does not. A card goes into the queue whole or stays, since half a plan would
    // leave the mission in a state nobody was shown.
    for (int i = 0; i < 28; ++i) PushActionRequest(queue, MakeActionRequest(ActionId_SetPaused));

    AutoApplyProposals(*state, queue);
    EXPECT_EQ(queue.count, 31);
    ASSERT_EQ(state->cardCount, 2);
    // The cards that remain close up in their old order. Card 1 stays because it asks first, card
    // 3 because it did not fit.
    EXPECT_EQ(state->cards[0].id, 1u);
    EXPECT_EQ(state->cards[1].id, 3u);
    EXPECT_STREQ(state->transcript.entries[0].text, "Applied 3 action(s) automatically, as your settings allow.");
    EXPECT_STREQ(state->status, "Applied automatically");

    // The next frame's queue has room for it.
    ResetActionQueue(queue);
    AutoApplyProposals(*state, queue);
    EXPECT_EQ(queue.count, 2);
    ASSERT_EQ(state->cardCount, 1);
    EXPECT_EQ(state->cards[0].id, 1u);
}

// Removing the first card moves the second into its place. A loop that went on to the next index
// after a removal would pass over it and leave one card behind.
TEST(AutoApplyProposals, NeighbouringCardsBothApply) {
    auto state = MakeStateWithContext();
    const AssistPolicy automatic = DecodeAssistPolicy(21, 0);
    state->cards[0] = OneStepPlan(1, state->context, 1, automatic);
    state->cards[1] = OneStepPlan(2, state->context, 1, automatic);
    state->cardCount = 2;
    ActionQueue queue;
    ResetActionQueue(queue);
    AutoApplyProposals(*state, queue);
    EXPECT_EQ(state->cardCount, 0);
    EXPECT_EQ(queue.count, 2);
}

// Zeroing the whole struct gives zero counts, null pointers and empty names, so a test sets just
// what it needs and AddRow starts at the first row. The time warp of 4 is what the context later
// reports as its time scale.
std::unique_ptr<WorkspaceSnapshot> MakeSnapshot() {
    auto snapshot = std::make_unique<WorkspaceSnapshot>();
    std::memset(snapshot.get(), 0, sizeof *snapshot);
    std::strcpy(snapshot->missionName, "Demo");
    std::strcpy(snapshot->clockText, "0:00:00:10");
    snapshot->paused = true;
    snapshot->timeWarp = 4;
    return snapshot;
}

// Takes the next free row and raises the count. It does not check the size of the array or of the
// name field, so callers must stay within both.
void AddRow(WorkspaceSnapshot& snapshot, uint64_t id, int32_t category, const char* name, bool propulsion = false,
            bool selected = false) {
    WorkspaceObjectRow& row = snapshot.objects[snapshot.objectCount++];
    row.id = id;
    row.category = category;
    row.propulsion = propulsion;
    row.selected = selected;
    std::strcpy(row.name, name);
    row.relativeSpeed = 7000;
    row.mass = 10;
}

// The mission and gravity model rows are not bodies and are not counted. Five named or unnamed
// bodies and 15 pieces of debris make 20, of which 16 are listed. The mission row is marked
// selected as well as the probe, yet the selection reported is the probe.
TEST(BuildAssistContext, ObjectsStepsAndSummaries) {
    auto snapshot = MakeSnapshot();
    AddRow(*snapshot, kMissionObjectId, ObjectCategory_Mission, "Demo", false, true);
    AddRow(*snapshot, kGravityModelObjectId, ObjectCategory_Environment, "Gravity Model");
    AddRow(*snapshot, 1, ObjectCategory_CelestialBody, "Earth");
    AddRow(*snapshot, 2, ObjectCategory_Spacecraft, "Probe", false, true);
    AddRow(*snapshot, 3, ObjectCategory_Spacecraft, "Tug", true);
    // A body without a name still counts among the 20 objects but is left out of bodyList, which
    // would otherwise show a separator with nothing between Earth and Moon.
    AddRow(*snapshot, 4, ObjectCategory_CelestialBody, "");
    AddRow(*snapshot, 5, ObjectCategory_CelestialBody, "Moon");
    for (int i = 0; i < 15; ++i) AddRow(*snapshot, 100 + i, ObjectCategory_Vehicle, "Debris");
    // The sequence holds the steps in the reverse of their starts' order.
    std::vector<engine::core::SequenceStep> sequence(14, engine::core::InitSequenceStep());
    // The snapshot holds a pointer to this vector, not a copy, so the vector must stay alive while
    // the context is built.
    snapshot->missionSequence = &sequence;
    snapshot->stepCount = 14;
    for (int i = 0; i < 14; ++i) {
        snapshot->steps[i].state = i == 0 ? 2 : 0;
        std::snprintf(snapshot->steps[i].title, sizeof snapshot->steps[i].title, "Step %d", i + 1);
        snapshot->steps[i].time = 60.0 * (i + 1);
        // The step shown first, at 60 s, lies last in the sequence at index 13, and the one shown
        // fourteenth lies at index 0. Code that mixed up the shown position and the sequence index
        // would pick the wrong step here.
        snapshot->steps[i].sequenceIndex = 13 - i;
        sequence[static_cast<size_t>(13 - i)].start = 60.0 * (i + 1);
    }
    snapshot->j2Enabled = true;
    snapshot->dragEnabled = true;
    snapshot->engineOn = false;

    AssistContext context;
    InitAssistContext(context);
    context.omittedObjects = 99;  // cleared, not kept
    BuildAssistContext(*snapshot, context);
    EXPECT_STREQ(context.missionName, "Demo");
    EXPECT_STREQ(context.headerMission, "Demo");
    EXPECT_EQ(context.timeScale, 4);
    EXPECT_EQ(context.objectCount, 16);
    EXPECT_EQ(context.omittedObjects, 4);  // 20 bodies, 16 listed
    EXPECT_EQ(context.objects[0].id, 1u);
    EXPECT_EQ(context.objects[0].parentSpeed, 7000);
    EXPECT_EQ(context.stepCount, 12);
    EXPECT_EQ(context.omittedSteps, 2);
    EXPECT_STREQ(context.steps[11].label, "Step 12");
    // Every step's place and content is kept, the omitted ones' too: an edit of step 14 that keeps
    // its start has its card state that start, and goes to that step's place.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(context.stepSequenceIndex[i], 13 - i) << i;
        EXPECT_EQ(context.sequenceSteps[i].start, 60.0 * (i + 1)) << i;
    }
    // Unused places hold -1, because 0 is a real sequence index and would point at a step.
    for (int i = 14; i < kMaxAssistKnownSteps; ++i) EXPECT_EQ(context.stepSequenceIndex[i], -1) << i;
    // Index 13 is step 14 as shown. The plan turns it into its sequence index, 13 - 13 = 0, and
    // keeps its start of 60 * 14 = 840 s. The expected step carries the content seen when the plan
    // was made.
    ActionRequest edit = MakeActionRequest(ActionId_EditSequenceStep);
    edit.stepIndex = 13;
    edit.startAfterLastStep = true;
    const ActionPlan plan = BuildActionPlan(1, "", &edit, 1, context, AssistPolicy{});
    EXPECT_TRUE(plan.valid) << plan.message;
    EXPECT_STREQ(plan.steps[0].title, "+14  Edit step");
    EXPECT_TRUE(std::string(plan.steps[0].detail).ends_with(", at T+840 s")) << plan.steps[0].detail;
    EXPECT_EQ(plan.steps[0].request.stepIndex, 0);
    EXPECT_EQ(plan.steps[0].request.expectedStep.start, 840.0);
    EXPECT_STREQ(context.selectedName, "Probe");
    EXPECT_STREQ(context.craftName, "Tug");  // propulsion replaces the first spacecraft
    EXPECT_STREQ(context.bodyList, "Earth · Moon");
    EXPECT_STREQ(context.forceModels, "Gravity · J2 · Drag");

    // Object checks of plans are skipped when objects were left out.
    ActionRequest select = MakeActionRequest(ActionId_SelectObject);
    // The 16 listed objects are the first five bodies and the debris 100 to 110, so 114 is among
    // the four left out. It must pass, code 0, because a short list cannot prove that an object
    // does not exist.
    select.object = 114;
    EXPECT_EQ(ValidateActionRequest(select, context).code, 0);
}

// Neither spacecraft has propulsion, so the first one becomes the craft and "Second" does not
// replace it. The context is not initialised beforehand, since BuildAssistContext clears it
// itself.
TEST(BuildAssistContext, CraftFallsBackToTheFirstSpacecraftAndListsStayWithinTheirFields) {
    auto snapshot = MakeSnapshot();
    AddRow(*snapshot, 2, ObjectCategory_Spacecraft, "Probe");
    AddRow(*snapshot, 3, ObjectCategory_Spacecraft, "Second");
    for (int i = 0; i < 10; ++i) AddRow(*snapshot, 10 + i, ObjectCategory_CelestialBody, "Planetesimal");  // 12 bytes
    snapshot->j2Enabled = snapshot->dragEnabled = snapshot->engineOn = true;
    AssistContext context;
    BuildAssistContext(*snapshot, context);
    EXPECT_STREQ(context.craftName, "Probe");
    // Each name and separator is added whole: 8 names of 12 bytes with 7 separators of 4 bytes (a ninth
    // would need 140 bytes).
    EXPECT_EQ(std::string(context.bodyList).size(), 8u * 12 + 7 * 4);
    EXPECT_STREQ(context.forceModels, "Gravity · J2 · Drag · Thrust");
}

}  // namespace
}  // namespace tavrin::assist
