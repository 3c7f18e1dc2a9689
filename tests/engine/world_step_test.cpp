#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/world_step.h"
#include "engine/gravity/forces.h"
#include "tests/engine/scene_fixture.h"
#include "tests/engine/engine_test_support.h"

using namespace tavrin::engine::core;
using tavrin::engine::gravity::GravitySource;
using tavrin::engine::gravity::MakeGravitySource;

namespace {

using tavrin::engine::test_scenes::kEarthGm;
using tavrin::engine::testing::kAllIntegrators;

PhysicsWorld EmptySpace(IntegratorType integrator) {
    PhysicsWorld world = MakeDefaultWorld();
    world.settings.uniformGravity = {0, 0, 0};
    world.settings.collisions = false;
    world.settings.integrator = integrator;
    return world;
}

void GiveEngine(PhysicsWorld& world, int i, double propellant) {
    world.hasEngine[i] = true;
    world.engineSpecs[i] = {10000.0, 300.0, 1000.0, propellant, 0.0};
    world.engines[i].engineOn = true;
    world.engines[i].throttle = 1.0;
    world.engines[i].propellantKg = propellant;
}

GravitySource Earth() {
    WorldSettings settings{};
    settings.gravitationalConstant = 1.0;
    return MakeGravitySource(1, {0, 0, 0}, kEarthGm, 6378137.0, 0.0, settings);
}

// `bodies` craft on near-circular orbits 7,000 km from the Earth's centre, a kilometre apart, with the
// step control held to `accuracy` and `minStep`, and attempts enough that only the step's budget of
// trial steps can stop it.
PhysicsWorld StrictCircularOrbits(IntegratorType integrator, int32_t bodies, double accuracy, double minStep) {
    PhysicsWorld world = EmptySpace(integrator);
    world.bodyCount = bodies;
    for (int32_t i = 0; i < bodies; ++i) {
        world.current[i].position = {7e6 + 1000.0 * i, 0, 0};
        world.current[i].velocity = {0, 0, -7546};
    }
    world.propagator.accuracy = accuracy;
    world.propagator.minStepSeconds = minStep;
    world.propagator.maxStepAttempts = 1000000;
    return world;
}

}  // namespace

TEST(WorldStep, ClockAndFreeMotion) {
    for (IntegratorType integrator : kAllIntegrators) {
        const int id = static_cast<int>(integrator);
        // No sources, no uniform gravity, no engine: every integrator moves by dt x velocity.
        PhysicsWorld world = EmptySpace(integrator);
        world.current[0].velocity = {3.0, -1.5, 0.25};
        world.settings.timeScale = 2.0;
        StepWorld(world, 1.0, nullptr, 0);
        EXPECT_DOUBLE_EQ(world.current[0].position.x, 3.0) << id;
        EXPECT_DOUBLE_EQ(world.current[0].position.y, 5.5) << id;
        EXPECT_DOUBLE_EQ(world.current[0].position.z, 0.25) << id;
        EXPECT_EQ(world.settings.time, 2.0) << id;  // time scale 2: the clock runs twice as fast
        EXPECT_EQ(world.settings.lastStep, 1.0) << id;
        EXPECT_EQ(world.settings.stepCount, 1u) << id;

        // dt 0: nothing moves, masses refreshed, the step still counts.
        PhysicsWorld still = EmptySpace(integrator);
        still.properties[1].mass = 0.0;
        still.properties[0].restitution = 0.9;
        const Vec3 before = still.current[0].position;
        StepWorld(still, 0.0, nullptr, 0);
        EXPECT_TRUE(still.current[0].position == before) << id;
        EXPECT_EQ(still.properties[1].mass, 1.0) << id;
        EXPECT_EQ(still.properties[1].inverseMass, 1.0) << id;
        EXPECT_EQ(still.properties[0].restitution, 0.3) << id;
        EXPECT_EQ(still.settings.stepCount, 1u) << id;
        EXPECT_EQ(still.settings.lastStep, 0.0) << id;
        EXPECT_EQ(still.settings.time, 0.0) << id;

        // No bodies: nothing to touch, and a damaged count never runs past capacity.
        PhysicsWorld none = EmptySpace(integrator);
        none.bodyCount = 0;
        StepWorld(none, 1.0, nullptr, 0);
        EXPECT_TRUE(none.current[0].position == (Vec3{0, 7, 0})) << id;
        PhysicsWorld damaged = EmptySpace(integrator);
        damaged.bodyCount = 999;
        StepWorld(damaged, 0.5, nullptr, 0);
        EXPECT_EQ(damaged.settings.stepCount, 1u) << id;
    }
}

TEST(WorldStep, CopyLeavesOriginalAlone) {
    PhysicsWorld world = MakeDefaultWorld();
    world.terrain[0].heights = std::make_shared<const std::vector<float>>(4, 0.5f);
    const PhysicsWorld original = world;
    PhysicsWorld copy = world;
    StepWorld(copy, 0.5, nullptr, 0);
    EXPECT_EQ(std::memcmp(&world.current, &original.current, sizeof world.current), 0);
    EXPECT_EQ(world.settings.time, 0.0);
    EXPECT_EQ(world.contactCount, 0);
    EXPECT_GT(copy.contactCount, 0);  // the default spheres reach below the ground plane
    EXPECT_EQ(copy.terrain[0].heights.get(), world.terrain[0].heights.get());
}

// A burn that empties the tank within the step.
TEST(WorldStep, TankRunsDry) {
    const double mdot = 10000.0 / (300.0 * 9.80665);
    const double propellant = mdot * 0.25;  // a quarter of a 1 s step's worth
    for (IntegratorType integrator : kAllIntegrators) {
        const int id = static_cast<int>(integrator);
        PhysicsWorld world = EmptySpace(integrator);
        world.bodyCount = 1;
        world.current[0].velocity = {0, 0, 0};
        GiveEngine(world, 0, propellant);
        StepWorld(world, 1.0, nullptr, 0);
        EXPECT_EQ(world.engines[0].propellantKg, 0.0) << id;
        EXPECT_NEAR(world.engines[0].thrustNewtons, 2500.0, 1e-9) << id;  // averaged over the step
        EXPECT_NEAR(world.engines[0].massFlow, mdot * 0.25, 1e-12) << id;
        EXPECT_EQ(world.properties[0].mass, 1000.0) << id;
        // The velocity change is the rocket equation's for the propellant there was.
        EXPECT_NEAR(world.current[0].velocity.x, 300.0 * 9.80665 * std::log((1000.0 + propellant) / 1000.0), 1e-9)
            << id;
    }
}

TEST(WorldStep, StepThatUsesTheRestOfTheTankLeavesItExactlyEmpty) {
    // 2 kg at 10 kN and Isp 300 s burns for 0.588 s. Subtracting step after step once left a
    // rounding residue (2.2e-16 kg) that kept the engine firing, and the burn's end came about 21
    // steps late. The step that uses the rest of the tank must leave exactly nothing.
    const double mdot = 10000.0 / (300.0 * 9.80665);
    const double burnSeconds = 2.0 / mdot;
    for (IntegratorType integrator : kAllIntegrators) {
        // Steps that divide the burn into a whole number of steps (where the residue appears), and
        // steps that do not.
        struct Steps { double dt; int lastBurningStep; };
        const Steps kSteps[] = {{burnSeconds / 20, 20}, {burnSeconds / 21, 21}, {burnSeconds / 29, 29}, {burnSeconds / 58, 58},
                                {burnSeconds / 100, 100}, {burnSeconds / 7, 7}, {0.01, 59}, {1.0 / 60.0, 36}, {0.1, 6}};
        for (const Steps& steps : kSteps) {
            const double dt = steps.dt;
            const int id = static_cast<int>(integrator);
            PhysicsWorld world = EmptySpace(integrator);
            world.bodyCount = 1;
            GiveEngine(world, 0, 2.0);
            const int lastBurningStep = steps.lastBurningStep;
            int emptyAfter = 0;
            for (int step = 1; step <= lastBurningStep + 30 && emptyAfter == 0; ++step) {
                StepWorld(world, dt, nullptr, 0);
                if (world.engines[0].propellantKg == 0.0) emptyAfter = step;
            }
            EXPECT_EQ(emptyAfter, lastBurningStep) << "integrator " << id << ", dt " << dt;
            StepWorld(world, dt, nullptr, 0);
            EXPECT_EQ(world.engines[0].thrustNewtons, 0.0) << "integrator " << id << ", dt " << dt;
            EXPECT_EQ(world.properties[0].mass, 1000.0) << "integrator " << id << ", dt " << dt;
        }
    }
}

TEST(WorldStep, AdaptiveStepControl) {
    const GravitySource earth = Earth();
    struct Case {
        const char* name;
        double accuracy;
        int32_t maxAttempts;
        double minStep;
        double dt;
        bool limited;
    };
    const Case kCases[] = {
        {"accuracy 0 uses 1e-11", 0.0, 50, 0.001, 60.0, false},
        {"no attempts left: first accepted", 1e-30, 0, 0.001, 60.0, true},
        {"stretch shorter than the minimum step", 1e-30, 50, 10.0, 5.0, true},
        {"plain", 1e-10, 50, 0.001, 600.0, false},
    };
    for (const Case& c : kCases) {
        PhysicsWorld world = EmptySpace(IntegratorType::DormandPrince54);
        world.bodyCount = 1;
        world.current[0].position = {7e6, 0, 0};
        world.current[0].velocity = {0, 0, -7546};
        world.propagator.accuracy = c.accuracy;
        world.propagator.maxStepAttempts = c.maxAttempts;
        world.propagator.minStepSeconds = c.minStep;
        StepWorld(world, c.dt, &earth, 1);
        EXPECT_EQ(world.stepLimited, c.limited) << c.name;
        EXPECT_GT(world.nextStep[0], 0.0) << c.name;
        // The next call clears the flag before it starts.
        world.propagator.accuracy = 1.0;
        StepWorld(world, 1.0, &earth, 1);
        EXPECT_FALSE(world.stepLimited) << c.name;
    }
    // An error norm of exactly 0 (straight line, no forces) grows the step five-fold up to the maximum.
    PhysicsWorld free = EmptySpace(IntegratorType::Fehlberg78);
    free.propagator.initialStepSeconds = 10.0;
    free.propagator.maxStepSeconds = 30.0;
    StepWorld(free, 20.0, nullptr, 0);
    EXPECT_EQ(free.nextStep[0], 30.0);
    StepWorld(free, 5.0, nullptr, 0);  // each call starts afresh; cut short to the end, the step stays
    EXPECT_EQ(free.nextStep[0], 10.0);
    // A body without inverse mass is not moved by the adaptive path, and no proposal is written.
    RigidBodyState state{};
    state.velocity = {1, 0, 0};
    RigidBodyProperties massless{};
    double next = -1.0;
    bool limited = false;
    IntegrateAdaptive(state, massless, free.settings, nullptr, 0, StretchDrive{}, 1.0, IntegratorType::DormandPrince54,
                      free.propagator, next, limited);
    EXPECT_TRUE(state.position == (Vec3{0, 0, 0}));
    EXPECT_EQ(next, -1.0);
}

// Whatever the propagator settings, one step's work is bounded: an accuracy of 1e-300 with no minimum
// step once took 22 s for one tick. Counted in trial steps of the pair, not timed. The orbit checks
// that a capped step still flies the whole stretch: a 5 s step of a 7000 km circular orbit turns it by
// 5 x 7546 / 7e6 rad.
TEST(WorldStep, TrialStepsOfOneStepAreCapped) {
    const GravitySource earth = Earth();
    struct Case {
        const char* name;
        IntegratorType integrator;
        int32_t bodies;
        double accuracy;
        double minStep;
        bool capped;
    } kCases[] = {
        {"plain settings", IntegratorType::DormandPrince54, 1, 1e-10, 0.001, false},
        {"1e-300, no minimum step", IntegratorType::DormandPrince54, 1, 1e-300, 0.0, true},
        {"1e-300, Fehlberg, eight bodies", IntegratorType::Fehlberg78, 8, 1e-300, 0.0, true},
        {"1e-30, 1 ms steps, three bodies", IntegratorType::DormandPrince54, 3, 1e-30, 0.001, true},
    };
    for (const Case& c : kCases) {
        PhysicsWorld world = StrictCircularOrbits(c.integrator, c.bodies, c.accuracy, c.minStep);
        StepWorld(world, 5.0, &earth, 1);
        EXPECT_EQ(world.stepCapped, c.capped) << c.name;
        EXPECT_LE(world.trialSteps, kMaxTrialStepsPerStep + 2 * c.bodies) << c.name;
        EXPECT_GT(world.trialSteps, 0) << c.name;
        EXPECT_EQ(world.settings.time, 5.0) << c.name;
        const double turned = std::atan2(-world.current[0].position.z, world.current[0].position.x);
        EXPECT_NEAR(turned, 5.0 * 7546.0 / 7e6, 1e-6) << c.name;
        EXPECT_TRUE(world.stepLimited || !c.capped) << c.name;
    }
}

// The work of one step, counted outside it: every evaluation of the forces reads the Earth, which
// counts them. However many bodies share the step, its trial steps (each of one evaluation a stage)
// stay within the step's budget; a body given the whole budget for itself would multiply the work
// by the number of bodies.
TEST(WorldStep, AStepsWorkStaysWithinItsBudgetWhateverTheBodies) {
    struct Case {
        const char* name;
        IntegratorType integrator;
        const ButcherTableau& tableau;
        int32_t bodies;
        double accuracy;
        double minStep;
    } kCases[] = {
        {"one body, 1e-300", IntegratorType::DormandPrince54, DormandPrince54Tableau(), 1, 1e-300, 0.0},
        {"three bodies, 1e-300", IntegratorType::DormandPrince54, DormandPrince54Tableau(), 3, 1e-300, 0.0},
        {"eight bodies, 1e-300, Fehlberg", IntegratorType::Fehlberg78, Fehlberg78Tableau(), 8, 1e-300, 0.0},
        {"three bodies, 1e-30, 1 ms steps", IntegratorType::DormandPrince54, DormandPrince54Tableau(), 3, 1e-30,
         0.001},
    };
    for (const Case& c : kCases) {
        PhysicsWorld world = StrictCircularOrbits(c.integrator, c.bodies, c.accuracy, c.minStep);
        int64_t evaluations = 0;
        GravitySource earth = Earth();
        earth.evaluations = &evaluations;
        StepWorld(world, 5.0, &earth, 1);
        ASSERT_TRUE(world.stepCapped) << c.name;
        // Each body may finish its stretch with one step more than its share.
        const int64_t most = (int64_t{kMaxTrialStepsPerStep} + 2 * c.bodies) * c.tableau.stages;
        EXPECT_LE(evaluations, most) << c.name;
        // Nearly the whole budget is spent: the count sees the step's work at all.
        EXPECT_GE(evaluations, int64_t{kMaxTrialStepsPerStep - c.bodies} * c.tableau.stages) << c.name;
    }
}

TEST(WorldStep, DragNeverReversesTheFlow) {
    WorldSettings settings{};
    settings.gravitationalConstant = 1.0;
    GravitySource earth = MakeGravitySource(1, {0, 0, 0}, 0.0, 6378137.0, 0.0, settings);
    earth.hasAtmosphere = true;
    PhysicsWorld world = EmptySpace(IntegratorType::SemiImplicitEuler);
    world.bodyCount = 1;
    world.settings.atmosphericDrag = true;
    world.properties[0].pressureDragCoefficient = 2.2;
    world.properties[0].crossSectionArea = 50.0;
    world.current[0].position = {6378137.0 + 100.0, 0, 0};
    world.current[0].velocity = {0, 0, -7500};
    StepWorld(world, 1000.0, &earth, 1);
    EXPECT_LT(world.current[0].velocity.z, 0.0);
    EXPECT_GT(world.current[0].velocity.z, -7500.0);
    EXPECT_GT(Length(world.current[0].dragAcceleration), 0.0);
}
