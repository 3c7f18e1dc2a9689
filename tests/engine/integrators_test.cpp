#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/world_step.h"
#include "engine/ephemeris/orbital_elements.h"
#include "engine/gravity/forces.h"
#include "tests/engine/scene_fixture.h"
#include "tests/engine/engine_test_support.h"

using namespace tavrin::engine::core;
using tavrin::engine::gravity::GravitySource;
using tavrin::engine::gravity::MakeGravitySource;
namespace ephemeris = tavrin::engine::ephemeris;

namespace {

using tavrin::engine::test_scenes::kEarthGm;
using tavrin::engine::testing::kAllIntegrators;

// One free body in empty space: no uniform gravity, no ground, no collisions.
PhysicsWorld FreeBodyWorld(IntegratorType integrator) {
    PhysicsWorld world = MakeDefaultWorld();
    world.bodyCount = 1;
    world.settings.uniformGravity = {0, 0, 0};
    world.settings.collisions = false;
    world.settings.integrator = integrator;
    world.current[0] = world.initial[0] = RigidBodyState{};
    world.current[0].orientation = world.initial[0].orientation = IdentityQuat();
    return world;
}

GravitySource PointEarth() {
    WorldSettings settings{};
    settings.gravitationalConstant = 1.0;
    GravitySource earth = MakeGravitySource(1, {0, 0, 0}, kEarthGm, 6378137.0, 0.0, settings);
    return earth;
}

// Exact two-body state at time t from periapsis, by Kepler's equation solved here.
ephemeris::StateVector KeplerState(double a, double e, double t) {
    const double n = std::sqrt(kEarthGm / (a * a * a));
    const double m = n * t;
    double bigE = m;
    for (int k = 0; k < 50; ++k) bigE -= (bigE - e * std::sin(bigE) - m) / (1 - e * std::cos(bigE));
    const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(bigE / 2), std::sqrt(1 - e) * std::cos(bigE / 2));
    return ephemeris::ElementsToState({a, e, 0.4, 0.3, 0.2, nu}, kEarthGm);
}

PhysicsWorld OrbitWorld(IntegratorType integrator, const ephemeris::StateVector& start) {
    PhysicsWorld world = FreeBodyWorld(integrator);
    world.properties[0].mass = 500.0;
    world.properties[0].inverseMass = 1.0 / 500.0;
    world.current[0].position = start.position;
    world.current[0].velocity = start.velocity;
    return world;
}

}  // namespace

// A 1 s burn of 1,000 kg dry + 500 kg propellant at 10 kN and Isp 300 s gives exactly the rocket
// equation's velocity change, whatever the integrator: dv = Isp g0 ln(1500 / (1500 - mdot)).
TEST(Integrators, RocketEquation) {
    const double expected = 6.674231550456592;
    const double mdot = 10000.0 / (300.0 * 9.80665);
    EXPECT_NEAR(300.0 * 9.80665 * std::log(1500.0 / (1500.0 - mdot)), expected, 1e-14);
    for (IntegratorType integrator : kAllIntegrators) {
        PhysicsWorld world = FreeBodyWorld(integrator);
        world.hasEngine[0] = true;
        world.engineSpecs[0] = {10000.0, 300.0, 1000.0, 500.0, 0.0};
        world.engines[0].engineOn = true;
        world.engines[0].throttle = 1.0;
        world.engines[0].propellantKg = 500.0;
        world.engines[0].thrustDirection = {1, 0, 0};
        StepWorld(world, 1.0, nullptr, 0);
        const char* name = integrator == IntegratorType::SemiImplicitEuler ? "Euler"
                           : integrator == IntegratorType::Rk4             ? "RK4"
                           : integrator == IntegratorType::DormandPrince54 ? "DP54"
                                                                           : "RKF78";
        EXPECT_NEAR(world.current[0].velocity.x, expected, 1e-12) << name;
        EXPECT_NEAR(world.engines[0].propellantKg, 500.0 - mdot, 1e-12) << name;
        EXPECT_NEAR(world.properties[0].mass, 1500.0 - mdot, 1e-12) << name;
        EXPECT_NEAR(world.engines[0].thrustNewtons, 10000.0, 1e-9) << name;
        EXPECT_NEAR(world.engines[0].massFlow, mdot, 1e-12) << name;
    }
}

// With every step forced to the same length, the error of each pair falls as h^order.
TEST(Integrators, ConvergenceOrders) {
    struct Case { const char* name; IntegratorType integrator; double step; double order; };
    const Case kCases[] = {
        {"Dormand-Prince 5(4)", IntegratorType::DormandPrince54, 40.0, 5.0},
        {"Fehlberg 7(8)", IntegratorType::Fehlberg78, 480.0, 8.0},
        {"RK4 (fixed)", IntegratorType::Rk4, 60.0, 4.0},
    };
    const double a = 9000e3, e = 0.2, duration = 3840.0;
    const ephemeris::StateVector exact = KeplerState(a, e, duration);
    const GravitySource earth = PointEarth();
    for (const Case& c : kCases) {
        double errors[2];
        for (int k = 0; k < 2; ++k) {
            const double h = c.step / (1 << k);
            PhysicsWorld world = OrbitWorld(c.integrator, KeplerState(a, e, 0.0));
            world.propagator.initialStepSeconds = world.propagator.minStepSeconds = world.propagator.maxStepSeconds = h;
            world.propagator.accuracy = 1e30;  // accept every step as it is
            if (c.integrator == IntegratorType::Rk4) {
                for (double t = 0; t < duration - 1e-9; t += h) StepWorld(world, h, &earth, 1);
            } else {
                StepWorld(world, duration, &earth, 1);
            }
            errors[k] = Length(world.current[0].position - exact.position);
        }
        const double observed = std::log2(errors[0] / errors[1]);
        EXPECT_NEAR(observed, c.order, 0.5) << c.name << " errors " << errors[0] << " " << errors[1];
    }
}

// A 7,000 km circular orbit closes after one revolution under the adaptive pairs.
TEST(Integrators, CircularOrbitCloses) {
    struct Case { const char* name; IntegratorType integrator; double accuracy; double closureMetres; double subStep; };
    const Case kCases[] = {
        {"DP54 1e-10, one call", IntegratorType::DormandPrince54, 1e-10, 1.0, 0.0},
        {"RKF78 1e-12, one call", IntegratorType::Fehlberg78, 1e-12, 0.01, 0.0},
        {"DP54 1e-10, 5 s sub-steps", IntegratorType::DormandPrince54, 1e-10, 1.0, 5.0},
        {"RKF78 1e-12, 60 s sub-steps", IntegratorType::Fehlberg78, 1e-12, 0.01, 60.0},
    };
    const double r = 7000e3;
    const double period = 2 * std::numbers::pi * std::sqrt(r * r * r / kEarthGm);
    const ephemeris::StateVector start = ephemeris::ElementsToState({r, 0, 0.9, 0.5, 0, 0}, kEarthGm);
    const GravitySource earth = PointEarth();
    for (const Case& c : kCases) {
        PhysicsWorld world = OrbitWorld(c.integrator, start);
        world.propagator.accuracy = c.accuracy;
        if (c.subStep == 0.0) {
            StepWorld(world, period, &earth, 1);
        } else {
            const int steps = static_cast<int>(period / c.subStep);
            for (int k = 0; k < steps; ++k) StepWorld(world, c.subStep, &earth, 1);
            StepWorld(world, period - steps * c.subStep, &earth, 1);
        }
        EXPECT_LT(Length(world.current[0].position - start.position), c.closureMetres) << c.name;
        EXPECT_LT(Length(world.current[0].velocity - start.velocity), c.closureMetres * 1e-3) << c.name;
        EXPECT_FALSE(world.stepLimited) << c.name;
        EXPECT_NEAR(Length(world.current[0].velocity), std::sqrt(kEarthGm / r), 1e-3) << c.name;
    }
}
