// The look-aheads flown on the worker: the frame shows exactly what the same call would have
// given on the scene as it was when the job was posted, and never a result from before a reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/mission_runtime.h"
#include "tests/app/no_keys.h"

using namespace tavrin::app;
namespace predict = tavrin::engine::predict;

namespace {

using tavrin::app::testing::kNoKeys;
constexpr double kFrame = 1.0 / 60.0;

struct Expected {
    std::unique_ptr<predict::TrajectoryPrediction> prediction;
    predict::ClosestApproach approach{};
};

// What the look-aheads give, flown in this thread on a copy of the scene as it stands.
Expected FlyHere(const MissionRuntime& mission) {
    Expected out;
    out.prediction = std::make_unique<predict::TrajectoryPrediction>();
    predict::ResetPrediction(*out.prediction);
    out.prediction->horizonUsed = mission.prediction->horizonUsed;
    const tavrin::engine::scene::SceneEnginePart copy = mission.scene;
    predict::PredictTrajectory(copy, mission.controlledCraftId, 0.0, mission.predictionSettings, *out.prediction);
    predict::ResetClosestApproach(out.approach);
    predict::FindClosestApproach(copy, mission.controlledCraftId, mission.referenceBodyId, 0.0, mission.closestApproachSettings,
                                 mission.schedule, mission.statuses, out.approach);
    return out;
}

void ExpectSameLookAheads(const MissionRuntime& mission, const Expected& expected) {
    const predict::TrajectoryPrediction& got = *mission.prediction;
    ASSERT_EQ(got.count, expected.prediction->count);
    EXPECT_EQ(got.status, expected.prediction->status);
    EXPECT_EQ(got.generatedAt, expected.prediction->generatedAt);
    EXPECT_EQ(got.endTime, expected.prediction->endTime);
    EXPECT_EQ(got.horizonUsed, expected.prediction->horizonUsed);
    EXPECT_EQ(0, std::memcmp(got.positions, expected.prediction->positions, sizeof(got.positions[0]) * static_cast<size_t>(got.count)));
    const predict::ClosestApproach& approach = mission.closestApproach;
    EXPECT_EQ(approach.status, expected.approach.status);
    EXPECT_EQ(approach.hasResult, expected.approach.hasResult);
    EXPECT_EQ(approach.otherId, expected.approach.otherId);
    EXPECT_EQ(approach.missDistance, expected.approach.missDistance);
    EXPECT_EQ(approach.closestTime, expected.approach.closestTime);
    EXPECT_EQ(approach.relativeSpeed, expected.approach.relativeSpeed);
}

// Flying on: the job is posted by the first frame, the craft flies on while it runs, and the
// result the frame takes later is the one of the scene at posting, bit for bit.
TEST(LookAheadWorker, ResultsEqualTheSameCallOnTheSceneAtPosting) {
    for (const char* id : {"conjunction-demo", "earth-orbit"}) {
        SCOPED_TRACE(id);
        auto mission = StartMission(id);
        StartMissionLookAheads(*mission);
        ASSERT_TRUE(mission->lookAhead);
        SetMissionPaused(*mission, false);
        AdvanceMissionFrame(*mission, kNoKeys, kFrame);  // a new run is asked for at the start: posted here
        const Expected expected = FlyHere(*mission);
        EXPECT_EQ(mission->prediction->count, 0);  // nothing shown before the worker is done
        for (int i = 0; i < 5; ++i) AdvanceMissionFrame(*mission, kNoKeys, kFrame);  // not due again yet
        WaitForLookAheadsIdle(*mission->lookAhead);
        AdvanceMissionFrame(*mission, kNoKeys, kFrame);
        EXPECT_GT(mission->scene.world.settings.time, mission->prediction->generatedAt);
        ExpectSameLookAheads(*mission, expected);
        EXPECT_TRUE(mission->prediction->hasPath);
        StopMissionLookAheads(*mission);
    }
}

// A reset between posting and taking drops the result: the frame after shows nothing, and the
// next result is the one of the scene after the reset.
TEST(LookAheadWorker, NoResultFromBeforeAReset) {
    struct Case {
        const char* name;
        void (*reset)(MissionRuntime&);
    };
    const Case cases[] = {
        {"run reset", [](MissionRuntime& m) { ResetMissionRun(m); }},
        {"prediction off and on", [](MissionRuntime& m) { TogglePrediction(m); AdvanceMissionFrame(m, kNoKeys, kFrame); TogglePrediction(m); }},
        {"look-aheads reset by the workspace",
         [](MissionRuntime& m) { predict::ResetPrediction(*m.prediction); predict::ResetClosestApproach(m.closestApproach); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mission = StartMission("conjunction-demo");
        StartMissionLookAheads(*mission);
        SetMissionPaused(*mission, false);
        for (int i = 0; i < 30; ++i) AdvanceMissionFrame(*mission, kNoKeys, kFrame);
        WaitForLookAheadsIdle(*mission->lookAhead);
        AdvanceMissionFrame(*mission, kNoKeys, kFrame);
        ASSERT_TRUE(mission->prediction->hasPath);
        // Let the next run be posted and finish, then reset before the frame takes it.
        mission->prediction->refreshNow = true;
        mission->closestApproach.refreshNow = true;
        AdvanceMissionFrame(*mission, kNoKeys, kFrame);
        WaitForLookAheadsIdle(*mission->lookAhead);
        c.reset(*mission);
        SetMissionPaused(*mission, true);
        AdvanceMissionFrame(*mission, kNoKeys, kFrame);
        EXPECT_FALSE(mission->prediction->hasPath);
        EXPECT_EQ(mission->prediction->count, 0);
        EXPECT_FALSE(mission->closestApproach.hasResult);

        // A lane still busy with a dropped job posts the new one a frame later: two rounds settle both.
        const Expected expected = FlyHere(*mission);
        for (int round = 0; round < 2; ++round) {
            WaitForLookAheadsIdle(*mission->lookAhead);
            AdvanceMissionFrame(*mission, kNoKeys, kFrame);
        }
        ExpectSameLookAheads(*mission, expected);
    }
}

// Stopping joins the worker even with a job under way; the frame then flies the look-aheads itself.
TEST(LookAheadWorker, StoppingJoinsAndTheFrameTakesOver) {
    auto mission = StartMission("conjunction-demo");
    StartMissionLookAheads(*mission);
    AdvanceMissionFrame(*mission, kNoKeys, kFrame);
    StopMissionLookAheads(*mission);
    EXPECT_FALSE(mission->lookAhead);
    mission->prediction->refreshNow = true;
    AdvanceMissionFrame(*mission, kNoKeys, kFrame);
    EXPECT_TRUE(mission->prediction->hasPath);
}

}  // namespace
