#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/attitude.h"
#include "engine/core/world_step.h"
#include "engine/gravity/gravity_source.h"
#include "tests/engine/engine_test_support.h"

using namespace tavrin::engine::core;

namespace {
using tavrin::engine::testing::kHalfPi;

double ForwardAngleTo(Quat q, Vec3 target) {
    const Vec3 f = RotateByQuat(q, {1, 0, 0});
    return std::atan2(Length(Cross(f, target)), Dot(f, target));
}
}  // namespace

TEST(Attitude, TurnLaw) {
    struct Case { const char* name; Vec3 target; double gain; double maxRate; double dt; double expectedTurn; Vec3 axis; };
    const double fullRateTime = (kHalfPi - 0.1) / 0.1;
    const Case kCases[] = {
        {"already pointing: no turn", {1, 0, 0}, 1.0, 0.1, 1.0, 0.0, {0, 0, 0}},
        {"90 deg in 1 s at 0.1 rad/s", {0, 0, 1}, 1.0, 0.1, 1.0, 0.1, {0, -1, 0}},
        {"90 deg in 20 s: full rate then decay", {0, 0, 1}, 1.0, 0.1, 20.0,
         kHalfPi - 0.1 * std::exp(-(20.0 - fullRateTime)), {0, -1, 0}},
        {"straight behind: about body +Y", {-1, 0, 0}, 1.0, 0.1, 1.0, 0.1, {0, 1, 0}},
        {"small angle: exponential", {std::cos(0.05), std::sin(0.05), 0}, 1.0, 0.1, 2.0, 0.05 * (1 - std::exp(-2.0)), {0, 0, 1}},
        {"zero gain: no turn", {0, 0, 1}, 0.0, 0.1, 1.0, 0.0, {0, 0, 0}},
        {"zero dt: no turn", {0, 0, 1}, 1.0, 0.1, 0.0, 0.0, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        Quat q = IdentityQuat();
        const TurnResult r = TurnTowards(q, c.target, c.gain, c.maxRate, c.dt);
        EXPECT_NEAR(r.angleTurned, c.expectedTurn, 1e-12) << c.name;
        EXPECT_NEAR(Length(r.axis - c.axis), 0.0, 1e-12) << c.name;
        EXPECT_NEAR(ForwardAngleTo(q, c.target), ForwardAngleTo(IdentityQuat(), c.target) - c.expectedTurn, 1e-9) << c.name;
    }
}

TEST(Attitude, TargetDirections) {
    AttitudeReference earth{{0, 0, 0}, {0, 0, 0}, {0, 7.292115e-5, 0}, true};
    const Vec3 position{7e6, 0, 0}, velocity{0, 0, -7500};
    struct Case { const char* name; int32_t mode; Vec3 expected; bool found; };
    const Case kCases[] = {
        {"prograde", AttitudeMode_Prograde, {0, 0, -1}, true},
        {"retrograde", AttitudeMode_Retrograde, {0, 0, 1}, true},
        {"normal", AttitudeMode_Normal, {0, 1, 0}, true},   // r x v of an eastward equatorial orbit: north
        {"anti-normal", AttitudeMode_AntiNormal, {0, -1, 0}, true},
        {"radial out", AttitudeMode_RadialOut, {1, 0, 0}, true},
        {"radial in", AttitudeMode_RadialIn, {-1, 0, 0}, true},
        {"custom", AttitudeMode_Custom, {0, 0.6, 0.8}, true},
        {"mode 8", 8, {0, 0, 0}, false},
        {"mode -1", -1, {0, 0, 0}, false},
    };
    for (const Case& c : kCases) {
        AttitudeCommand command{};
        command.active = true;
        command.mode = c.mode;
        command.customDirection = {0, 3, 4};
        Vec3 direction{};
        EXPECT_EQ(AttitudeTargetDirection(command, earth, position, velocity, 0.0, 1.0, direction), c.found) << c.name;
        if (c.found) {
            EXPECT_LT(Length(direction - c.expected), 1e-12) << c.name;
        }
    }
    // Surface prograde at rest on the turning surface points radially out (a craft on the pad points up).
    AttitudeCommand surface{};
    surface.mode = AttitudeMode_SurfacePrograde;
    const Vec3 pad{6378137.0, 0, 0};
    const Vec3 padVelocity = Cross(earth.angularVelocity, pad);
    Vec3 direction{};
    ASSERT_TRUE(AttitudeTargetDirection(surface, earth, pad, padVelocity, 0.0, 1.0, direction));
    EXPECT_LT(Length(direction - Vec3{1, 0, 0}), 1e-12);
    // A source reference is moved back by the time offset before the relative position is taken.
    AttitudeReference moving{{10, 0, 0}, {5, 0, 0}, {0, 0, 0}, true};
    AttitudeCommand radial{};
    radial.mode = AttitudeMode_RadialOut;
    ASSERT_TRUE(AttitudeTargetDirection(radial, moving, {6, 0, 0}, {0, 0, 0}, 2.0, 1.0, direction));
    EXPECT_LT(Length(direction - Vec3{1, 0, 0}), 1e-12);  // reference at 0, not 10
}

TEST(Attitude, StepSteering) {
    struct Case { const char* name; int32_t mode; uint64_t sourceId; int32_t bodyIndex; bool steered; };
    const Case kCases[] = {
        {"custom needs no reference", AttitudeMode_Custom, 0, -1, true},
        {"source reference", AttitudeMode_RadialOut, 1, -1, true},
        {"unknown source id: not steered", AttitudeMode_RadialOut, 77, 0, false},
        {"body reference", AttitudeMode_RadialOut, 0, 1, true},
        {"body index outside the world", AttitudeMode_RadialOut, 0, 5, false},
    };
    tavrin::engine::core::WorldSettings gSettings{};
    gSettings.gravitationalConstant = 1.0;
    const tavrin::engine::gravity::GravitySource source =
        tavrin::engine::gravity::MakeGravitySource(1, {0, -100, 0}, 0.0, 1.0, 0.0, gSettings);
    for (const Case& c : kCases) {
        PhysicsWorld world = MakeDefaultWorld();
        world.settings.collisions = false;
        world.settings.uniformGravity = {0, 0, 0};
        world.current[1].position = {0, -100, 0};
        world.current[0].angularVelocity = {0, 0, 0.5};  // spin kept when not steered
        AttitudeCommand& command = world.attitude[0];
        command.active = true;
        command.mode = c.mode;
        command.customDirection = {0, 1, 0};
        command.referenceSourceId = c.sourceId;
        command.referenceBodyIndex = c.bodyIndex;
        command.gain = 1.0;
        command.maxRate = 0.1;
        StepWorld(world, 1.0, &source, 1);
        if (c.steered) {
            // Every steered case aims at world +Y from the identity: a 0.1 rad turn about +Z.
            EXPECT_NEAR(world.current[0].angularVelocity.z, 0.1, 1e-12) << c.name;
            EXPECT_NEAR(ForwardAngleTo(world.current[0].orientation, {0, 1, 0}), kHalfPi - 0.1, 1e-9) << c.name;
        } else {
            EXPECT_EQ(world.current[0].angularVelocity.z, 0.5) << c.name;
        }
    }
    // Mode 8 with a reference: no direction, so the body stops turning.
    PhysicsWorld world = MakeDefaultWorld();
    world.attitude[0] = AttitudeCommand{true, 8, 0, 1, {1, 0, 0}, 0.1, 1.0};
    world.current[0].angularVelocity = {0, 0, 0.5};
    StepWorld(world, 1.0, nullptr, 0);
    EXPECT_TRUE(world.current[0].angularVelocity == (Vec3{0, 0, 0}));
}

// While the engine fires under an adaptive integrator, the steering is integrated inside the pair
// and the thrust follows the turning nose.
TEST(Attitude, AdaptiveSteeringDuringBurn) {
    for (IntegratorType integrator : {IntegratorType::DormandPrince54, IntegratorType::Fehlberg78}) {
        PhysicsWorld world = MakeDefaultWorld();
        world.bodyCount = 1;
        world.settings.collisions = false;
        world.settings.uniformGravity = {0, 0, 0};
        world.settings.integrator = integrator;
        world.current[0].velocity = {0, 0, 0};
        world.hasEngine[0] = true;
        world.engineSpecs[0] = {1000.0, 300.0, 1000.0, 100.0, 0.0};
        world.engines[0] = EngineState{true, {}, 1.0, {1, 0, 0}, 100.0, 0, 0};
        world.attitude[0] = AttitudeCommand{true, AttitudeMode_Custom, 0, -1, {0, 1, 0}, 0.1, 1.0};
        StepWorld(world, 1.0, nullptr, 0);
        EXPECT_NEAR(ForwardAngleTo(world.current[0].orientation, {0, 1, 0}), kHalfPi - 0.1, 1e-8);
        EXPECT_GT(world.current[0].velocity.y, 0.0);  // the nose came up while thrusting
        EXPECT_NEAR(world.current[0].angularVelocity.z, 0.1, 1e-9);
    }
}
