// The step number an assistant names, the whole way: a built-in mission whose sequence holds its
// steps in another order than their starts, the context made from its real snapshot, a provider's
// reply calling the tool, the call read, the plan checked, the card shown, the card applied and the
// executor changing the mission sequence. "Step 1" is the step the context lists first, on the card
// and in the sequence; a sequence changed after the card was made never lets it change another step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assist/assist_prompt.h"
#include "assist/assist_pump.h"
#include "assist/assist_window.h"
#include "assist_test_support.h"
#include "engine/core/text_field.h"
#include "tests/workspace/mission_fixture.h"

namespace tavrin::assist {
namespace {

using engine::core::SequenceStep;
using real::agent::AgentReply;
using testing::CallsReply;
using testing::ToolCallText;
using workspace::ActionQueue;
using workspace::ActionRequest;

SequenceStep Step(const char* label, double start) {
    SequenceStep step = engine::core::InitSequenceStep();
    step.start = start;
    engine::core::CopyTextField(step.label, sizeof step.label, label);
    return step;
}

// The Earth orbit mission with three steps added out of their starts' order: the context lists
// Climb (T+100 s) as step 1, Turn (T+200 s) as 2 and Coast (T+300 s) as 3, while the sequence holds
// Coast, Climb, Turn.
struct Road {
    workspace::fixtures::MissionFixture mission{"earth-orbit"};
    std::unique_ptr<AssistState> state = std::make_unique<AssistState>();

    Road() {
        mission.scenario.missionSequence = {Step("Coast", 300.0), Step("Climb", 100.0), Step("Turn", 200.0)};
        mission.sources.scenario = &mission.scenario;
        engine::scene::BuildEventSchedule(mission.scenario.missionSequence, mission.schedule, mission.statuses);
        InitAssistState(*state);
        Refresh();
    }
    // The context of this frame, as the shell builds it every frame.
    void Refresh() { BuildAssistContext(*mission.Build(), state->context); }
    // Carries out the queue as the end of the frame does, and makes the next frame's context.
    void Execute(const ActionQueue& queue) {
        workspace::ActionHostCallbacks host{};
        workspace::ExecuteActionQueue(queue, mission.targets, host);
        Refresh();
    }
    // Each step of the sequence in its order, as "label@start".
    std::string Sequence() const {
        std::string text;
        for (const SequenceStep& step : mission.scenario.missionSequence) {
            if (!text.empty()) text += " ";
            text += std::string(step.label) + "@" + std::to_string(static_cast<int>(step.start));
        }
        return text;
    }
};

// The provider calls the tools, then says "Done."; the plan comes back as the card to show.
std::unique_ptr<AgentReply> Ask(int32_t provider, const std::vector<ToolCallText>& calls, const AssistContext& context) {
    return testing::AskOnce(provider, CallsReply(provider, calls), context);
}

const char* ProviderName(int32_t provider) { return provider == AssistProvider_Anthropic ? "messages" : "chat"; }

TEST(StepNumberRoad, TheContextListsStepsByStartAndKnowsTheirPlaces) {
    Road road;
    const AssistContext& context = road.state->context;
    ASSERT_EQ(context.stepCount, 3);
    const char* const labels[3] = {"Climb", "Turn", "Coast"};
    const int32_t places[3] = {1, 2, 0};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(context.steps[i].label, labels[i]) << i;
        EXPECT_EQ(context.stepSequenceIndex[i], places[i]) << i;
        EXPECT_STREQ(context.sequenceSteps[i].label, labels[i]) << i;
    }
    const std::string text = BuildMissionContext(context);
    EXPECT_NE(text.find(std::string("- step 1 at ") + context.steps[0].timeText + ":"), std::string::npos) << text;
}

struct NumberCase {
    const char* name;
    std::vector<ToolCallText> calls;
    std::vector<std::string> cards;  // each step's "title | detail"
    std::string check;               // the last step's check sentence; "" when the card may be applied
    std::string sequence;            // after the card is applied (or left alone when it may not be)
};

std::vector<NumberCase> NumberCases() {
    const std::string unchanged = "Coast@300 Climb@100 Turn@200";
    return {
        {"edit step 1, keeping its start",
         {{"\"edit_sequence_step\"", R"({"step_index":1,"engine_on":true,"label":"Climb hot"})"}},
         {"+01  Climb hot | Prograde + engine on + throttle 0% + latched, at T+100 s"},
         "",
         "Coast@300 Climb hot@100 Turn@200"},
        {"edit step 3 with its own start",
         {{"\"edit_sequence_step\"", R"({"step_index":3,"start_time_seconds":400,"label":"Late coast"})"}},
         {"+03  Late coast | Prograde + engine off + throttle 0% + latched, at T+400 s"},
         "",
         "Late coast@400 Climb@100 Turn@200"},
        {"remove step 1",
         {{"\"remove_sequence_step\"", R"({"step_index":1})"}},
         {"+01  Remove step | Removes step 1"},
         "",
         "Coast@300 Turn@200"},
        {"remove step 2",
         {{"\"remove_sequence_step\"", R"({"step_index":2})"}},
         {"+02  Remove step | Removes step 2"},
         "",
         "Coast@300 Climb@100"},
        // Removing Coast first moves Climb down a place: the second removal follows it there.
        {"remove step 3, then step 1",
         {{"\"remove_sequence_step\"", R"({"step_index":3})"}, {"\"remove_sequence_step\"", R"({"step_index":1})"}},
         {"+03  Remove step | Removes step 3", "+01  Remove step | Removes step 1"},
         "",
         "Turn@200"},
        {"remove step 1, then step 2",
         {{"\"remove_sequence_step\"", R"({"step_index":1})"}, {"\"remove_sequence_step\"", R"({"step_index":2})"}},
         {"+01  Remove step | Removes step 1", "+02  Remove step | Removes step 2"},
         "",
         "Coast@300"},
        {"edit step 2, then remove it",
         {{"\"edit_sequence_step\"", R"({"step_index":2,"label":"Turn later"})"},
          {"\"remove_sequence_step\"", R"({"step_index":2})"}},
         {"+02  Turn later | Prograde + engine off + throttle 0% + latched, at T+200 s",
          "+02  Remove step | Removes step 2"},
         "",
         "Coast@300 Climb@100"},
        {"remove step 1 twice",
         {{"\"remove_sequence_step\"", R"({"step_index":1})"}, {"\"remove_sequence_step\"", R"({"step_index":1})"}},
         {"+01  Remove step | Removes step 1", "+01  Remove step | Removes step 1"},
         "remove_sequence_step names step 1, which this plan removes before it.",
         unchanged},
    };
}

TEST(StepNumberRoad, AStepNumberChangesTheStepListedUnderIt) {
    for (const int32_t provider : {AssistProvider_Anthropic, AssistProvider_Groq}) {
        for (const NumberCase& c : NumberCases()) {
            const std::string name = std::string(ProviderName(provider)) + ": " + c.name;
            Road road;
            const auto reply = Ask(provider, c.calls, road.state->context);
            ASSERT_TRUE(reply->hasProposal) << name << ": " << reply->text;
            const ActionPlan& plan = reply->plan;
            ASSERT_EQ(plan.stepCount, static_cast<int32_t>(c.cards.size())) << name;
            for (int32_t i = 0; i < plan.stepCount; ++i)
                EXPECT_EQ(std::string(plan.steps[i].title) + " | " + plan.steps[i].detail, c.cards[i]) << name;
            EXPECT_EQ(std::string(plan.steps[plan.stepCount - 1].checkMessage), c.check) << name;
            EXPECT_EQ(plan.valid, c.check.empty()) << name << ": " << plan.message;

            road.state->cards[0] = plan;
            road.state->cardCount = 1;
            ActionQueue queue;
            workspace::ResetActionQueue(queue);
            int32_t applied = -1;
            ApplyProposalCard(*road.state, 0, queue, applied);
            EXPECT_EQ(applied, c.check.empty() ? 0 : -1) << name;
            road.Execute(queue);
            EXPECT_EQ(road.Sequence(), c.sequence) << name;
        }
    }
}

// A step listed from a schedule the sequence has changed since (the sequence edited, its schedule
// not yet rebuilt) has no place: naming it is refused, never pointed at a place by its number.
TEST(StepNumberRoad, AListedStepTheSequenceNoLongerHoldsIsRefused) {
    Road road;
    engine::core::CopyTextField(road.mission.scenario.missionSequence[1].label,
                                sizeof road.mission.scenario.missionSequence[1].label, "Climb renamed");
    road.Refresh();
    EXPECT_EQ(road.state->context.stepSequenceIndex[0], -1);
    for (const char* tool : {"edit_sequence_step", "remove_sequence_step"}) {
        const auto reply =
            Ask(AssistProvider_Groq, {{std::string("\"") + tool + "\"", R"({"step_index":1})"}}, road.state->context);
        ASSERT_TRUE(reply->hasProposal) << tool;
        EXPECT_FALSE(reply->plan.valid) << tool;
        EXPECT_EQ(std::string(reply->plan.steps[0].checkMessage),
                  std::string(tool) + " names step 1, which is not in the mission sequence any more.");
        EXPECT_EQ(reply->plan.steps[0].request.stepIndex, -1) << tool;
    }
}

// What the engineer does to the sequence after the card "+01 Climb hot" was made: through the
// executor, as the Mission Sequence window does. `sameFrame` queues it just before the card's
// request, as a click in the window drawn before Mission Assist would.
struct ChangeCase {
    const char* name;
    ActionRequest change;
    bool sameFrame;
    std::string notice;   // the assistant's notice on applying; "" when the card applies
    std::string status;   // the workspace's status line after the frame
    std::string sequence;
};

ActionRequest RemovePlace(int32_t place) {
    ActionRequest request = workspace::MakeActionRequest(workspace::ActionId_RemoveSequenceStep);
    request.stepIndex = place;
    return request;
}

ActionRequest EditPlace(int32_t place, const SequenceStep& step) {
    ActionRequest request = workspace::MakeActionRequest(workspace::ActionId_EditSequenceStep);
    request.stepIndex = place;
    request.step = step;
    return request;
}

ActionRequest Add(const SequenceStep& step) {
    ActionRequest request = workspace::MakeActionRequest(workspace::ActionId_AddSequenceStep);
    request.step = step;
    return request;
}

std::vector<ChangeCase> ChangeCases() {
    const std::string withdrawn =
        "Step 1 has changed in the mission sequence since this was suggested, so this cannot be applied.";
    const std::string notEdited = "The step at T+100 s is no longer in the mission sequence as it was proposed, so it was not edited.";
    SequenceStep hotter = Step("Climb", 100.0);
    hotter.setThrottle = true;
    hotter.throttle = 0.5;
    return {
        {"Climb removed", RemovePlace(1), false, withdrawn, "", "Coast@300 Turn@200"},
        // Turn now stands where Climb stood.
        {"Coast removed before it", RemovePlace(0), false, withdrawn, "", "Climb@100 Turn@200"},
        {"Climb edited", EditPlace(1, hotter), false, withdrawn, "", "Coast@300 Climb@100 Turn@200"},
        {"Climb removed in the same frame", RemovePlace(1), true, "", notEdited, "Coast@300 Turn@200"},
        {"Coast removed before it in the same frame", RemovePlace(0), true, "", notEdited, "Climb@100 Turn@200"},
        {"Climb edited in the same frame", EditPlace(1, hotter), true, "", notEdited, "Coast@300 Climb@100 Turn@200"},
        // Nothing the card names changed: it still edits Climb, even now that Climb is listed second.
        {"a later step added", Add(Step("Late", 500.0)), false, "", "", "Coast@300 Climb hot@100 Turn@200 Late@500"},
        {"an earlier step added", Add(Step("Early", 50.0)), false, "", "", "Coast@300 Climb hot@100 Turn@200 Early@50"},
        {"an earlier step added in the same frame", Add(Step("Early", 50.0)), true, "", "",
         "Coast@300 Climb hot@100 Turn@200 Early@50"},
    };
}

TEST(StepNumberRoad, ASequenceChangedAfterTheCardNeverLetsItChangeAnotherStep) {
    for (const ChangeCase& c : ChangeCases()) {
        Road road;
        const auto reply = Ask(AssistProvider_Anthropic,
                               {{"\"edit_sequence_step\"", R"({"step_index":1,"engine_on":true,"label":"Climb hot"})"}},
                               road.state->context);
        ASSERT_TRUE(reply->hasProposal && reply->plan.valid) << c.name << ": " << reply->plan.message;
        road.state->cards[0] = reply->plan;
        road.state->cardCount = 1;

        ActionQueue queue;
        workspace::ResetActionQueue(queue);
        workspace::PushActionRequest(queue, c.change);
        if (!c.sameFrame) {
            road.Execute(queue);
            workspace::ResetActionQueue(queue);
        }
        const int32_t noticesBefore = road.state->transcript.count;
        int32_t applied = -1;
        ApplyProposalCard(*road.state, 0, queue, applied);
        road.Execute(queue);

        EXPECT_EQ(road.Sequence(), c.sequence) << c.name;
        EXPECT_EQ(std::string(road.mission.ui.statusText), c.status) << c.name;
        const Transcript& transcript = road.state->transcript;
        ASSERT_GT(transcript.count, noticesBefore) << c.name;
        const std::string said = transcript.entries[transcript.count - 1].text;
        if (c.notice.empty()) {
            EXPECT_EQ(applied, 0) << c.name;
            EXPECT_EQ(said, "Applied 1 action(s) on your confirmation.") << c.name;
        } else {
            EXPECT_EQ(applied, -1) << c.name;
            EXPECT_EQ(said, c.notice) << c.name;
            EXPECT_FALSE(road.state->cards[0].valid) << c.name;
            EXPECT_EQ(std::string(road.state->cards[0].message), c.notice) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrin::assist
