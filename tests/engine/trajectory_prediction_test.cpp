// Trajectory prediction: orbit, horizons, sample plan, throttle, contacts, trim and names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "engine/predict/trajectory_prediction.h"
#include "tests/engine/scene_fixture.h"

namespace {

using namespace tavrin::engine;
using predict::PredictionSettings;
using predict::TrajectoryPrediction;
namespace fixture = tavrin::engine::test_scenes;

// The record is large (about 250 kB): keep it off the stack.
std::unique_ptr<TrajectoryPrediction> NewPrediction() {
    auto prediction = std::make_unique<TrajectoryPrediction>();
    // ResetPrediction does not clear everything: it keeps horizonUsed, which the throttle reads.
    // The zeros must therefore be there before the reset. After it the next call makes a run even
    // when it is given no elapsed time, and the tests below rely on that when they pass 0.0.
    std::memset(prediction.get(), 0, sizeof(TrajectoryPrediction));
    predict::ResetPrediction(*prediction);
    return prediction;
}

TEST(TrajectoryPrediction, CircularOrbitStaysOnItsOrbit) {
    const scene::SimulationScene s = fixture::CircularOrbitScene(600000.0);
    const scene::SimulationScene before = s;
    auto p = NewPrediction();
    const PredictionSettings settings = predict::DefaultPredictionSettings();
    predict::PredictTrajectory(s, s.targetBodyId, 0.016, settings, *p);

    EXPECT_EQ(p->status, predict::PredictionStatus_HorizonReached);
    EXPECT_STREQ(predict::PredictionStatusName(p->status), "Horizon reached");
    EXPECT_DOUBLE_EQ(p->span, 10800.0);
    // The horizon depends on the orbit, and this one takes under two hours, so 0.6 of its period
    // stays well below the three hours set.
    EXPECT_DOUBLE_EQ(p->horizonUsed, 10800.0) << "a low orbit keeps the set horizon";
    EXPECT_EQ(p->fineCount, 60);
    EXPECT_DOUBLE_EQ(p->coarseStep, 30.0);
    EXPECT_TRUE(p->hasPath);
    // The start, 60 fine samples over the first 120 s and then 30 s steps over the remaining 10680
    // s make about 417 samples.
    ASSERT_GT(p->count, 400);

    const double r0 = fixture::kEarthRadiusMetres + 600000.0;
    double worst = 0.0;
    for (int32_t i = 0; i < p->count; ++i) {
        const predict::PathSample& sample = p->samples[i];
        // The scene's length unit is a million metres, so the factor brings the length back to
        // metres before it is compared with the radius.
        worst = std::max(worst, std::fabs(core::Length(sample.relativePosition) * 1e6 - r0));
        ASSERT_TRUE(sample.hasCentral);
        EXPECT_EQ(sample.centralBodyId, 1u);
        // The positions stand a second time in an array of their own, which has to stay in step
        // with the samples.
        EXPECT_TRUE(p->positions[i] == sample.position);
        if (i > 0) {
            EXPECT_GT(sample.time, p->samples[i - 1].time);
        }
        if (i > 0 && i <= 60) {
            // Samples 1 to 60 lie 2 s apart; index 0 is the start, so the fine part has 60 steps.
            EXPECT_NEAR(sample.time - p->samples[i - 1].time, 2.0, 1e-9) << "fine samples";
        }
    }
    EXPECT_LT(worst, 1.0) << "worst radius error " << worst << " m";
    EXPECT_DOUBLE_EQ(p->samples[p->count - 1].time, 10800.0);

    // The live scene is untouched.
    EXPECT_TRUE(s.world.current[0].position == before.world.current[0].position);
    // The flight runs on a copy. A run on the scene itself would have moved its clock on by three
    // hours.
    EXPECT_EQ(s.world.settings.time, 0.0);
    EXPECT_EQ(s.world.settings.integrator, before.world.settings.integrator);
}

TEST(TrajectoryPrediction, HorizonFromTheOrbit) {
    // Apoapsis beyond the limit lengthens the horizon to 0.6 of the period, at most a week; an escape
    // gets at least a week. Periapsis 7000 km; apoapsis chosen for the period.
    const double mu = fixture::kEarthGm;
    struct Case { const char* name; double periodDays; bool escape; double horizon; };
    // The 15-day orbit would get 0.6 of 1296000 s, which is 777600 s, and is cut to the 604800 s
    // of a week. The 5-day orbit gets 0.6 of 432000 s, which is 259200 s. The escape has no
    // period, so its 0.0 is not used.
    const Case kCases[] = {
        {"15-day orbit: capped at a week", 15.0, false, 604800.0},
        {"5-day orbit: 0.6 of the period", 5.0, false, 259200.0},
        {"escape", 0.0, true, 604800.0},
    };
    for (const Case& c : kCases) {
        scene::SimulationScene s = fixture::EmptyTestScene(1.0e6);
        s.centralBodyId = fixture::AddTestEarth(s);
        const double rp = 7.0e6;
        // One per cent above the escape speed at this distance, so the path is open and has no
        // apoapsis.
        double speed = std::sqrt(2.0 * mu / rp) * 1.01;
        if (!c.escape) {
            const double period = c.periodDays * 86400.0;
            // Kepler's third law solved for the semi-major axis; the next line turns that into the
            // speed at distance rp.
            const double a = std::cbrt(mu * period * period / (4.0 * std::numbers::pi * std::numbers::pi));
            speed = std::sqrt(mu * (2.0 / rp - 1.0 / a));
        }
        // The velocity is at right angles to the position and faster than a circular orbit needs,
        // which makes the start the periapsis.
        s.targetBodyId = fixture::AddTestCraft(s, "Craft", {rp, 0, 0}, {0, 0, -speed});
        PredictionSettings settings = predict::DefaultPredictionSettings();
        settings.sampleCount = 2;  // the horizon is decided before the flight; keep the flight short
        auto p = NewPrediction();
        predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *p);
        EXPECT_NEAR(p->horizonUsed, c.horizon, 1e-3 * c.horizon) << c.name;
    }
}

TEST(TrajectoryPrediction, SampleCountsAndThrottle) {
    const scene::SimulationScene s = fixture::CircularOrbitScene(400000.0);
    struct Case { const char* name; int32_t wanted; int32_t limit; };
    // The coarse step is planned so that the samples last to the horizon: with 2 samples they are
    // the start and the horizon.
    const Case kCases[] = {{"3000 counts as 2048", 3000, 2048}, {"1 counts as 2", 1, 2}, {"100", 100, 100}};
    for (const Case& c : kCases) {
        PredictionSettings settings = predict::DefaultPredictionSettings();
        settings.sampleCount = c.wanted;
        auto p = NewPrediction();
        predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *p);
        EXPECT_LE(p->count, c.limit) << c.name;
        EXPECT_EQ(p->status, predict::PredictionStatus_HorizonReached) << c.name;
        if (c.limit == 2) {
            EXPECT_EQ(p->count, 2) << c.name;
            EXPECT_EQ(p->samples[1].time, 10800.0) << c.name;
        }
    }

    // Throttle: a run, then nothing until the interval has passed or a reset asks for one.
    PredictionSettings settings = predict::DefaultPredictionSettings();
    settings.sampleCount = 50;
    auto p = NewPrediction();
    predict::PredictTrajectory(s, s.targetBodyId, 0.1, settings, *p);
    ASSERT_NE(p->status, 0);
    // The value is no real status, so any run would overwrite it.
    p->status = 99;  // marks "not rerun"
    predict::PredictTrajectory(s, s.targetBodyId, 0.1, settings, *p);
    predict::PredictTrajectory(s, s.targetBodyId, 0.1, settings, *p);
    // Elapsed time adds up over the calls, and a run starts the count again: had the first call's
    // 0.1 s stayed in it, the sum would be 0.3 s and a run would have happened.
    EXPECT_EQ(p->status, 99) << "0.2 s is below the 0.25 s interval";
    // 0.1 + 0.1 + 0.06 is 0.26 s, just over the interval.
    predict::PredictTrajectory(s, s.targetBodyId, 0.06, settings, *p);
    EXPECT_NE(p->status, 99);
    // The wait grows with the horizon of the last run, since a longer flight costs more to
    // compute. The 2.7 s given below is far over the plain 0.25 s and still too little.
    p->horizonUsed = 604800.0;  // a week: 2.8 s of wall time between runs
    p->status = 99;
    predict::PredictTrajectory(s, s.targetBodyId, 2.7, settings, *p);
    EXPECT_EQ(p->status, 99);
    predict::ResetPrediction(*p);
    EXPECT_EQ(p->horizonUsed, 604800.0) << "a reset keeps the last horizon";
    // With no elapsed time at all, only the request left by the reset can start this run.
    predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *p);
    EXPECT_NE(p->status, 0);

    settings.enabled = false;
    predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *p);
    // Switching the prediction off takes the old path away at once, without waiting for the
    // interval, and leaves no request for a run pending.
    EXPECT_EQ(p->count, 0);
    EXPECT_EQ(p->status, 0);
    EXPECT_FALSE(p->refreshNow);
}

TEST(TrajectoryPrediction, InvalidSourcesAndBoundedWork) {
    const scene::SimulationScene s = fixture::CircularOrbitScene(400000.0);
    struct Case { const char* name; uint64_t craft; double horizon; double spacing; int32_t status; double span; };
    // In this scene the earth has id 1 and the craft id 2. A step of 1e-6 s over 3600 s would call
    // for 3.6 billion samples; the step is widened to fit the sample count, so the path still
    // reaches its horizon. An infinite horizon is shortened, but one that is zero or not a number
    // is refused, with a span of 0.
    const Case kCases[] = {
        {"unknown craft", 42, 10800.0, 30.0, predict::PredictionStatus_InvalidSource, 0.0},
        {"the earth has no physics link", 1, 10800.0, 30.0, predict::PredictionStatus_InvalidSource, 0.0},
        {"zero horizon", 2, 0.0, 30.0, predict::PredictionStatus_InvalidSource, 0.0},
        {"horizon not a number", 2, std::nan(""), 30.0, predict::PredictionStatus_InvalidSource, 0.0},
        // Work stays bounded: a micro-second step and an endless horizon still finish.
        {"step of 1e-6 s", 2, 3600.0, 1e-6, predict::PredictionStatus_HorizonReached, 3600.0},
        {"infinite horizon is cut to a year", 2, INFINITY, 30.0, predict::PredictionStatus_HorizonReached,
         predict::kMaxPredictionHorizonSeconds},
    };
    for (const Case& c : kCases) {
        PredictionSettings settings = predict::DefaultPredictionSettings();
        settings.horizon = c.horizon;
        settings.sampleSpacing = c.spacing;
        // Without this the orbit could lengthen the horizon, and the span would no longer depend
        // on the row alone.
        settings.orbitHorizon = false;
        auto p = NewPrediction();
        predict::PredictTrajectory(s, c.craft, 0.0, settings, *p);
        EXPECT_EQ(p->status, c.status) << c.name;
        EXPECT_DOUBLE_EQ(p->span, c.span) << c.name;
    }
}

// A timed mission step holds the engine until T+25 s: the modes that keep the craft's engine burn on
// the copy until then and coast after it, against the same flight flown by hand; coasting ignores it.
TEST(TrajectoryPrediction, ATimedBurnEndsWhereItsStepHandsTheEngineBack) {
    scene::SimulationScene s = fixture::EmptyTestScene(1.0);
    s.targetBodyId = fixture::AddTestCraft(s, "Craft", {0, 0, 0}, {10, 0, 0});
    s.world.engines[0].engineOn = true;
    s.world.engines[0].throttle = 1.0;
    // The mode that continues the burn takes its throttle from the delivered thrust. 400 N is the
    // engine's full thrust, so it comes to the same throttle of 1.0 as the current controls, and
    // one flight by hand serves both modes.
    s.world.engines[0].thrustNewtons = 400.0;  // delivered over the last step: the craft burns now
    PredictionSettings settings = predict::DefaultPredictionSettings();
    settings.horizon = 600.0;
    settings.orbitHorizon = false;
    constexpr double kEngineOff = 25.0;  // between the fine samples at 24 and 26 s

    // The reference is flown in two parts, with the engine on up to 25 s and off from there. It is
    // copied for each mode, so both start from the same state at the cut.
    scene::SimulationScene byHand = s;
    scene::AdvanceScene(byHand, kEngineOff);
    byHand.world.engines[0].engineOn = false;
    for (const int32_t mode :
         {predict::PredictionControlMode_ContinueBurn, predict::PredictionControlMode_CurrentControls}) {
        settings.controlMode = mode;
        auto p = NewPrediction();
        predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *p, kEngineOff);
        ASSERT_EQ(p->status, predict::PredictionStatus_HorizonReached) << mode;
        const predict::PathSample& last = p->samples[p->count - 1];
        scene::SimulationScene reference = byHand;
        scene::AdvanceScene(reference, last.time - kEngineOff);
        // A cut moved to the fine sample at 24 or 26 s would leave a different speed, and the
        // error would grow over the whole coast to 600 s, far past this tolerance.
        EXPECT_NEAR(core::Length(last.position - reference.bodies[0].position), 0.0, 0.01) << mode;
    }

    settings.controlMode = predict::PredictionControlMode_Coast;
    auto coast = NewPrediction();
    auto plain = NewPrediction();
    predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *coast, kEngineOff);
    predict::PredictTrajectory(s, s.targetBodyId, 0.0, settings, *plain);
    // The engine time must not even add a sample to a coasting path, so the counts and then each
    // time and position are compared exactly. Equal counts also keep the index valid for both.
    ASSERT_EQ(coast->count, plain->count);
    for (int32_t i = 0; i < coast->count; ++i) {
        EXPECT_EQ(coast->samples[i].time, plain->samples[i].time) << i;
        EXPECT_TRUE(coast->samples[i].position == plain->samples[i].position) << i;
    }
}

TEST(TrajectoryPrediction, GroundPlaneContactEndsThePath) {
    scene::SimulationScene s = fixture::EmptyTestScene(1.0);
    s.world.settings.uniformGravity = {0.0, -9.81, 0.0};
    s.world.settings.groundHeight = 0.0;
    const uint64_t craft = fixture::AddTestCraft(s, "Lander", {0, 100, 0}, {1, 0, 0});
    auto p = NewPrediction();
    predict::PredictTrajectory(s, craft, 0.0, predict::DefaultPredictionSettings(), *p);
    EXPECT_EQ(p->status, predict::PredictionStatus_SurfaceContact);
    // The ground plane is not a body, so -1 stands where a body would otherwise be named.
    EXPECT_EQ(p->contactWith, -1);
    EXPECT_LE(p->span, 6.0) << "falls 100 m in about 4.5 s, within the fine step from 4 to 6 s";
    // The craft touches while its centre is still about 2 m above the plane, so it falls 98 m,
    // which takes about 4.5 s at 9.81 m/s².
    EXPECT_NEAR(p->samples[p->count - 1].position.y, 2.0, 0.5) << "the contact point is the last sample";
}

TEST(TrajectoryPrediction, ASurfaceContactOfAnotherBodyIsNotTheCraftsContact) {
    // Body 0 (a lander) strikes the planet, whose source id is 1; the craft is body 1 far away. The
    // contact names source id 1 in `other`: it must not be read as body index 1.
    scene::SimulationScene s = fixture::EmptyTestScene(1.0);
    // The planet takes the first id, so its id 1 equals the body index of the craft added last.
    // That clash is what the test needs, and adding the bodies in another order would lose it.
    scene::SceneBody planet = scene::MakeSceneBody(s.nextBodyId++);  // id 1
    planet.gravitating = true;
    planet.mass = 1.0e15;
    planet.radius = 1000.0;
    planet.referenceRadius = 1000.0;
    s.bodies.push_back(planet);
    fixture::AddTestCraft(s, "Lander", {0, 1001.5, 0}, {0, -5, 0});                    // index 0
    // At 10 m/s the craft moves 6 km in the 600 s and stays far from the surface, so any contact
    // reported for it must be the lander's.
    const uint64_t craft = fixture::AddTestCraft(s, "Craft", {0, 50000, 0}, {10, 0, 0});  // index 1
    PredictionSettings settings = predict::DefaultPredictionSettings();
    settings.horizon = 600.0;
    settings.orbitHorizon = false;
    auto p = NewPrediction();
    predict::PredictTrajectory(s, craft, 0.0, settings, *p);
    EXPECT_EQ(p->status, predict::PredictionStatus_HorizonReached);
}

TEST(TrajectoryPrediction, EngineControlsOnTheCopy) {
    struct Case { const char* name; int32_t mode; bool on; double throttle; double thrust; bool expectOn; double expectThrottle; };
    // Full thrust is 400 N. Continuing the burn therefore turns a delivered 200 N into a throttle
    // of 0.5 and drops the commanded 0.8, while 0.5 N counts as no thrust and switches the engine
    // off. A mode outside the known ones is treated as coasting, so a bad value cannot leave the
    // engine running.
    const Case kCases[] = {
        {"coast switches off", 0, true, 0.8, 320.0, false, 0.0},
        {"continue keeps the delivered share", 1, true, 0.8, 200.0, true, 0.5},
        {"continue without thrust coasts", 1, true, 0.8, 0.5, false, 0.0},
        {"current controls untouched", 2, true, 0.8, 320.0, true, 0.8},
        {"unknown mode coasts", 7, true, 0.8, 320.0, false, 0.0},
    };
    for (const Case& c : kCases) {
        scene::SimulationScene s = fixture::CircularOrbitScene(400000.0);
        s.world.engines[0].engineOn = c.on;
        s.world.engines[0].throttle = c.throttle;
        s.world.engines[0].thrustNewtons = c.thrust;
        predict::ApplyPredictionControls(s, s.targetBodyId, c.mode);
        EXPECT_EQ(s.world.engines[0].engineOn, c.expectOn) << c.name;
        EXPECT_DOUBLE_EQ(s.world.engines[0].throttle, c.expectThrottle) << c.name;
    }
    scene::SimulationScene s = fixture::CircularOrbitScene(400000.0);
    EXPECT_FALSE(predict::SetEngineControls(s, 1, {true, 1.0, {0, 1, 0}})) << "the earth has no engine";
    EXPECT_TRUE(predict::SetEngineControls(s, 2, {true, 3.0, {0, 0, 0}}));
    // A throttle of 3.0 is brought down to 1.0 and the call still succeeds; the zero direction in
    // the same call does not make it fail either.
    EXPECT_EQ(s.world.engines[0].throttle, 1.0);
    EXPECT_TRUE(s.world.engines[0].thrustDirection == (core::Vec3{1, 0, 0})) << "a zero direction is ignored";
}

TEST(TrajectoryPrediction, Names) {
    struct Case { int32_t value; const char* mode; const char* status; };
    // Each value goes to both functions, although modes end at 2 and statuses at 4. Values past
    // the end and -1 must give the fallback text, so neither function may use its argument as an
    // index unchecked.
    const Case kCases[] = {{0, "Coast", "Not generated"},        {1, "Continue current burn", "Horizon reached"},
                           {2, "Current controls", "Sample limit"}, {3, "Unknown", "Surface contact"},
                           {4, "Unknown", "Invalid source"},     {5, "Unknown", "Not generated"},
                           {7, "Unknown", "Not generated"},      {-1, "Unknown", "Not generated"}};
    for (const Case& c : kCases) {
        EXPECT_STREQ(predict::PredictionModeName(c.value), c.mode);
        EXPECT_STREQ(predict::PredictionStatusName(c.value), c.status);
    }
}

}  // namespace
