// The road of one question on a built-in mission: the context from the real workspace snapshot, the
// fallback answering on the worker thread, the proposal card applied, and the executor adding the
// step to the mission sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "assist/assist_prompt.h"
#include "assist/assist_pump.h"
#include "assist/assist_window.h"
#include "assist/scripted_agent.h"
#include "tests/platform/bounded_wait.h"
#include "tests/workspace/mission_fixture.h"

namespace tavrin::assist {
namespace {

using namespace workspace;

TEST(AssistOnAMission, ContextFromTheSnapshot) {
    fixtures::MissionFixture mission("earth-orbit");
    const auto snapshot = mission.Build();
    AssistContext context;
    BuildAssistContext(*snapshot, context);
    EXPECT_STREQ(context.missionName, snapshot->missionName);
    ASSERT_GT(context.objectCount, 0);
    for (int32_t i = 0; i < context.objectCount; ++i)
        EXPECT_EQ(context.objects[i].id & kWorkspaceObjectIdBit, 0u) << context.objects[i].name;
    const WorkspaceObjectRow* craftRow = FindObjectRow(*snapshot, mission.scene.targetBodyId);
    ASSERT_NE(craftRow, nullptr);
    EXPECT_STREQ(context.craftName, craftRow->name);
    EXPECT_STRNE(context.bodyList, "");
    const std::string text = BuildMissionContext(context);
    EXPECT_NE(text.find(std::string("Mission: ") + snapshot->missionName + "\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("Controlled craft: ") + craftRow->name + "\n"), std::string::npos);
}

// The assistant is told where each body is in the Inspector's own words: the astronaut and the
// launcher stand on the pad (they turn with the Earth, which is no orbit), the Sun orbits nothing, the
// Moon goes round the Earth and the station is in orbit.
TEST(AssistOnAMission, BodiesAreDescribedAsTheInspectorDescribesThem) {
    struct Case { const char* mission; const char* body; const char* situation; };
    const Case kCases[] = {
        {"earth-surface-launch", "Astronaut", "on the surface of Earth."},
        {"earth-surface-launch", "Craft", "Powered spacecraft on the surface of Earth."},
        {"earth-surface-launch", "Sun", "Gravity source orbiting no body of this scenario."},
        {"earth-surface-launch", "Earth", "Central gravity body for this scenario."},
        {"earth-surface-launch", "Moon", "Gravity source orbiting Earth."},
        {"iss-from-tle", "ISS", "in low orbit around Earth, about "},
    };
    for (const Case& c : kCases) {
        fixtures::MissionFixture mission(c.mission);
        const auto snapshot = mission.Build();
        AssistContext context;
        BuildAssistContext(*snapshot, context);
        const std::string text = BuildMissionContext(context);
        const WorkspaceObjectRow* row = nullptr;
        for (int32_t i = 0; i < snapshot->objectCount; ++i)
            if (std::string(snapshot->objects[i].name).rfind(c.body, 0) == 0) row = &snapshot->objects[i];
        ASSERT_NE(row, nullptr) << c.mission << " " << c.body;
        EXPECT_NE(std::string(row->description).find(c.situation), std::string::npos) << c.body << ": " << row->description;
        // The line names the body and carries the Inspector's sentence whole.
        const std::string line = std::string("- ") + row->name + " (";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << c.body << "\n" << text;
        const std::string own = text.substr(at, text.find('\n', at) - at);
        EXPECT_NE(own.find(std::string(": ") + row->description + " Mass "), std::string::npos) << own;
    }
}

TEST(AssistOnAMission, FallbackBurnBecomesASequenceStep) {
    fixtures::MissionFixture mission("earth-orbit");
    const size_t stepsBefore = mission.scenario.missionSequence.size();
    auto state = std::make_unique<AssistState>();
    InitAssistState(*state);
    real::agent::ThreadedAgentService service(new real::agent::ScriptedAgentService(), real::agent::kAgentTimeoutSeconds);

    BuildAssistContext(*mission.Build(), state->context);
    SubmitAssistPrompt(*state, "Burn prograde at T+60 for 30");
    platform::testing::WaitUntil([&] {
        PumpAssistService(*state, service);
        return !service.IsBusy();
    }, platform::testing::kHangSeconds);
    ASSERT_FALSE(service.IsBusy());
    ASSERT_EQ(state->cardCount, 1);
    EXPECT_TRUE(state->cards[0].valid) << state->cards[0].message;
    EXPECT_STREQ(state->status, "Built-in fallback");

    ActionQueue queue;
    ResetActionQueue(queue);
    int32_t remove = -1;
    ApplyProposalCard(*state, 0, queue, remove);
    ASSERT_EQ(queue.count, 1);
    RemoveProposalCard(*state, remove);
    ActionHostCallbacks host{};
    ExecuteActionQueue(queue, mission.targets, host);

    ASSERT_EQ(mission.scenario.missionSequence.size(), stepsBefore + 1);
    const engine::core::SequenceStep& step = mission.scenario.missionSequence.back();
    EXPECT_EQ(step.start, 60.0);
    EXPECT_TRUE(step.hasDuration);
    EXPECT_EQ(step.duration, 30.0);
    EXPECT_TRUE(step.engineOn);
    BuildAssistContext(*mission.Build(), state->context);
    EXPECT_EQ(state->context.stepCount + state->context.omittedSteps, static_cast<int32_t>(stepsBefore + 1));
}

}  // namespace
}  // namespace tavrin::assist
