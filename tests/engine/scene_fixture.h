// Small scenes for the prediction and closest-approach tests and benchmarks, built by hand the way
// the mission model builds them: bodies in SI turned into world units of `metresPerUnit`.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::test_scenes {

constexpr double kEarthGm = 3.986004418e14;       // m^3/s^2
constexpr double kEarthRadiusMetres = 6371000.0;
constexpr double kGravitationalConstant = 6.6743e-11;

// A scene with no bodies: no uniform gravity, no ground plane, Dormand-Prince 5(4) at 1e-10.
inline scene::SimulationScene EmptyTestScene(double metresPerUnit) {
    core::WorldSettings settings = core::MakeDefaultWorld().settings;
    settings.metresPerUnit = metresPerUnit;
    settings.gravitationalConstant = kGravitationalConstant / (metresPerUnit * metresPerUnit * metresPerUnit);
    settings.uniformGravity = {0.0, 0.0, 0.0};
    settings.groundHeight = -1e9;
    scene::SimulationScene s = scene::MakeSimulationScene(settings);
    s.world.settings.integrator = core::IntegratorType::DormandPrince54;
    s.world.propagator.accuracy = 1e-10;
    return s;
}

// The Earth as a gravitating, spinning body at the origin (id returned).
inline uint64_t AddTestEarth(scene::SimulationScene& s) {
    const double scale = s.world.settings.metresPerUnit;
    scene::SceneBody earth = scene::MakeSceneBody(s.nextBodyId++);
    std::strncpy(earth.name, "Earth", sizeof earth.name - 1);
    earth.gravitating = true;
    earth.mass = kEarthGm / kGravitationalConstant;
    earth.radius = kEarthRadiusMetres / scale;
    earth.referenceRadius = earth.radius;
    earth.onRails = earth.railsEnabled = earth.spins = true;
    earth.spinRate = 7.2921159e-5;
    s.bodies.push_back(earth);
    return earth.id;
}

// A rigid craft of 1000 kg (500 kg of it propellant, 400 N engine) in the next world slot.
inline uint64_t AddTestCraft(scene::SimulationScene& s, const char* name, core::Vec3 positionMetres,
                             core::Vec3 velocityMetres) {
    const double scale = s.world.settings.metresPerUnit;
    const int32_t index = s.world.bodyCount++;
    core::PhysicsWorld& w = s.world;
    w.properties[index] = core::RigidBodyProperties{};
    w.properties[index].mass = 1000.0;
    w.properties[index].inverseMass = 1.0 / 1000.0;
    w.properties[index].crossSectionArea = 4.0;
    w.properties[index].reservedOne = 1.0;
    core::RigidBodyState state{};
    state.position = positionMetres / scale;
    state.orientation = core::IdentityQuat();
    state.velocity = velocityMetres / scale;
    w.initial[index] = state;
    w.current[index] = state;
    w.shapes[index] = core::CollisionShape{};
    w.shapes[index].kind = core::ShapeKind_Sphere;
    w.shapes[index].radius = 2.0 / scale;
    w.shapes[index].localOrientation = core::IdentityQuat();
    w.shapes[index].semiAxes = {2.0 / scale, 2.0 / scale, 2.0 / scale};
    w.hasEngine[index] = true;
    w.engineSpecs[index] = {400.0, 300.0, 500.0, 500.0, 0.0};
    core::EngineState engine{};
    engine.thrustDirection = {1.0, 0.0, 0.0};
    engine.propellantKg = 500.0;
    w.initialEngines[index] = engine;
    w.engines[index] = engine;
    w.attitude[index] = core::AttitudeCommand{};
    w.attitude[index].referenceBodyIndex = -1;
    core::ResetWorld(w);

    scene::SceneBody craft = scene::MakeSceneBody(s.nextBodyId++);
    std::strncpy(craft.name, name, sizeof craft.name - 1);
    craft.position = state.position;
    craft.velocity = state.velocity;
    craft.mass = w.properties[index].mass;
    craft.physicsLinked = craft.engineLinked = true;
    craft.physicsIndex = craft.engineIndex = index;
    s.bodies.push_back(craft);
    return craft.id;
}

// Earth and one craft on a circular equatorial orbit at `altitudeMetres`; the craft is the target.
inline scene::SimulationScene CircularOrbitScene(double altitudeMetres, double metresPerUnit = 1.0e6) {
    scene::SimulationScene s = EmptyTestScene(metresPerUnit);
    s.centralBodyId = AddTestEarth(s);
    const double r = kEarthRadiusMetres + altitudeMetres;
    s.targetBodyId = AddTestCraft(s, "Craft", {r, 0.0, 0.0}, {0.0, 0.0, -std::sqrt(kEarthGm / r)});
    return s;
}

// The shape of the built-in Earth-orbit missions: a dated scene at 1,000,000 m per unit with the
// Earth (J2, spinning), the Moon on ephemeris rails, the Sun as an ephemeris point source, a craft on
// a 400 km orbit (the target) and a station 30 km ahead of it on a slightly different orbit.
inline scene::SimulationScene EarthOrbitScene() {
    scene::SimulationScene s = CircularOrbitScene(400000.0);
    s.epochJulianDate = 2461041.5;  // 2026-01-01 00:00 UTC
    s.dated = true;
    s.bodies[0].zonalEnabled = true;
    s.bodies[0].j2 = 1.08262668e-3;
    scene::SceneBody moon = scene::MakeSceneBody(s.nextBodyId++);
    std::strncpy(moon.name, "Moon", sizeof moon.name - 1);
    moon.gravitating = true;
    moon.mass = 4.9048695e12 / kGravitationalConstant;
    moon.radius = 1737400.0 / 1.0e6;
    moon.referenceRadius = moon.radius;
    moon.onRails = moon.railsEnabled = moon.ephemerisRails = true;
    moon.railsParentId = s.bodies[0].id;
    moon.ephemerisBody = 4;
    moon.ephemerisCentre = 3;
    moon.railsEpochJulianDate = s.epochJulianDate;
    s.bodies.push_back(moon);
    s.ephemerisMask = 1u;  // the Sun
    s.ephemerisCentralBodyId = s.bodies[0].id;
    s.ephemerisCentralBody = 3;
    const double r = kEarthRadiusMetres + 400000.0;
    const double v = std::sqrt(kEarthGm / r) * 1.0001;
    const double angle = 30000.0 / r;
    AddTestCraft(s, "Station", {r * std::cos(angle), 0.0, -r * std::sin(angle)},
                 {-v * std::sin(angle), 0.0, -v * std::cos(angle)});
    scene::UpdateBodiesOnRails(s, 0.0);
    return s;
}

}  // namespace tavrin::engine::test_scenes
