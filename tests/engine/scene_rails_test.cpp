// Rails, attachments, gravity sources and the small helpers of the simulation scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/ephemeris/ephemeris.h"
#include "engine/scene/simulation_scene.h"
#include "tests/engine/engine_test_support.h"
#include "tests/engine/scene_fixture.h"

namespace {

using namespace tavrin::engine;
using core::Quat;
using core::Vec3;
using scene::SceneBody;
using scene::SimulationScene;

constexpr double kPi = std::numbers::pi;

using tavrin::engine::testing::ExpectNear;

SimulationScene EmptyScene(double metresPerUnit = 1.0) {
    core::WorldSettings settings = core::MakeDefaultWorld().settings;
    settings.metresPerUnit = metresPerUnit;
    return scene::MakeSimulationScene(settings);
}

SceneBody& AddBody(SimulationScene& s, const char* name) {
    SceneBody body = scene::MakeSceneBody(s.nextBodyId++);
    std::strncpy(body.name, name, sizeof body.name - 1);
    s.bodies.push_back(body);
    return s.bodies.back();
}

SceneBody CircularBody(uint64_t id, uint64_t parent, double radius, double rate, double phase, Vec3 normal,
                       Vec3 reference) {
    SceneBody body = scene::MakeSceneBody(id);
    body.onRails = body.railsEnabled = body.onCircularOrbit = true;
    body.railsParentId = parent;
    body.orbitRadius = radius;
    body.orbitRate = rate;
    body.orbitPhase = phase;
    body.orbitNormal = normal;
    body.orbitReferenceDirection = reference;
    return body;
}

TEST(SceneRails, CircularOrbitFollowsTheClosedForm) {
    // Parent moving at constant velocity; the child's orbit is tilted and phased. Closed form:
    // position = P + r (cos th R + sin th N), N = normalise(normal x R), th = rate t + phase.
    struct Case { const char* name; double t; };
    const Case kCases[] = {{"t 0", 0.0}, {"quarter", kPi}, {"t 2 pi", 2.0 * kPi}, {"long", 12345.678}, {"negative", -7.5}};
    const Vec3 normal{0.0, 0.8, 0.6};
    const Vec3 reference{1.0, 0.0, 0.0};
    for (const Case& c : kCases) {
        SimulationScene s = EmptyScene();
        SceneBody& parent = AddBody(s, "parent");
        parent.position = {10.0 + 0.5 * c.t, -3.0, 2.0};
        parent.velocity = {0.5, 0.0, 0.0};
        s.bodies.push_back(CircularBody(s.nextBodyId++, 1, 2.0, 0.5, 0.3, normal, reference));
        scene::UpdateBodiesOnRails(s, c.t);
        const double angle = 0.5 * c.t + 0.3;
        const Vec3 side = core::Cross(normal, reference) / core::Length(core::Cross(normal, reference));
        const Vec3 expected = s.bodies[0].position + 2.0 * (std::cos(angle) * reference + std::sin(angle) * side);
        const Vec3 expectedVelocity = Vec3{0.5, 0.0, 0.0} + 2.0 * 0.5 * (std::cos(angle) * side - std::sin(angle) * reference);
        ExpectNear(s.bodies[1].position, expected, 1e-12 * (1.0 + std::fabs(c.t)), c.name);
        ExpectNear(s.bodies[1].velocity, expectedVelocity, 1e-12, c.name);
    }

    // The worked example: radius 2, rate 0.5 about a parent at rest at the origin.
    SimulationScene s = EmptyScene();
    AddBody(s, "parent");
    s.bodies.push_back(CircularBody(2, 1, 2.0, 0.5, 0.0, {0, 1, 0}, {1, 0, 0}));
    scene::UpdateBodiesOnRails(s, 0.0);
    ExpectNear(s.bodies[1].position, {2, 0, 0}, 1e-15, "t 0");
    ExpectNear(s.bodies[1].velocity, {0, 0, -1}, 1e-15, "t 0 velocity");
    scene::UpdateBodiesOnRails(s, 2.0 * kPi);
    ExpectNear(s.bodies[1].position, {-2, 0, 0}, 1e-14, "t 2 pi");
}

TEST(SceneRails, SpinFollowsTheClosedForm) {
    struct Case { const char* name; double rate; double phase; Vec3 axis; Quat base; double t; };
    const Quat tilt = core::QuatFromAxisAngle({1, 0, 0}, 0.4);
    const Case kCases[] = {
        {"quarter turn", kPi / 2, 0.0, {0, 1, 0}, core::IdentityQuat(), 1.0},
        {"earth day", 7.2921159e-5, 1.2, {0, 1, 0}, core::IdentityQuat(), 86400.0 * 3.25},
        {"tilted base, odd axis", 0.1, -0.5, {1, 2, 2}, tilt, 17.0},
        {"zero axis spins about y", 0.2, 0.0, {0, 0, 0}, core::IdentityQuat(), 5.0},
    };
    for (const Case& c : kCases) {
        SimulationScene s = EmptyScene();
        SceneBody& body = AddBody(s, "spinner");
        body.onRails = body.railsEnabled = body.spins = true;
        body.spinAxis = c.axis;
        body.spinRate = c.rate;
        body.spinPhase = c.phase;
        body.spinBaseOrientation = c.base;
        scene::UpdateBodiesOnRails(s, c.t);
        const double axisLength = core::Length(c.axis);
        const Vec3 u = axisLength > 0 ? c.axis / axisLength : Vec3{0, 1, 0};
        const double a = c.rate * c.t + c.phase;
        // A point fixed on the body turns by angle a about u from where the base orientation puts it.
        const Vec3 probe{0.3, -0.7, 0.2};
        const Vec3 based = core::RotateByQuat(c.base, probe);
        const Vec3 expected = std::cos(a) * based + std::sin(a) * core::Cross(u, based) +
                              (1.0 - std::cos(a)) * core::Dot(u, based) * u;  // Rodrigues
        ExpectNear(core::RotateByQuat(s.bodies[0].orientation, probe), expected, 1e-12, c.name);
        ExpectNear(s.bodies[0].angularVelocity, c.rate * c.axis, 0.0, c.name);
    }
    SimulationScene s = EmptyScene();
    SceneBody& body = AddBody(s, "spinner");
    body.onRails = body.railsEnabled = body.spins = true;
    body.spinRate = kPi / 2;
    scene::UpdateBodiesOnRails(s, 1.0);
    EXPECT_NEAR(s.bodies[0].orientation.w, std::cos(kPi / 4), 1e-15);
    EXPECT_NEAR(s.bodies[0].orientation.y, std::sin(kPi / 4), 1e-15);
}

TEST(SceneRails, ParentsFirstAndCyclesCut) {
    // Child first in the list, parent on rails after it: the child still sees the parent at time t.
    SimulationScene s = EmptyScene();
    s.bodies.push_back(CircularBody(1, 2, 1.0, 0.0, 0.0, {0, 1, 0}, {1, 0, 0}));   // moon of body 2
    s.bodies.push_back(CircularBody(2, 3, 10.0, 1.0, 0.0, {0, 1, 0}, {1, 0, 0}));  // planet of body 3
    s.bodies.push_back(scene::MakeSceneBody(3));                                    // sun at the origin
    scene::UpdateBodiesOnRails(s, kPi / 2);
    ExpectNear(s.bodies[1].position, {0, 0, -10}, 1e-12, "planet");
    ExpectNear(s.bodies[0].position, {1, 0, -10}, 1e-12, "moon placed after its planet");

    // A cycle: A (first) and B name each other. B is placed first, relative to A's state before the
    // call; then A relative to B's new state. Each is placed once.
    SimulationScene c = EmptyScene();
    c.bodies.push_back(CircularBody(1, 2, 1.0, 0.0, 0.0, {0, 1, 0}, {1, 0, 0}));  // A: 1 along +x of B
    c.bodies.push_back(CircularBody(2, 1, 5.0, 0.0, 0.0, {0, 1, 0}, {0, 0, 1}));  // B: 5 along +z of A
    c.bodies[0].position = {100, 0, 0};
    scene::UpdateBodiesOnRails(c, 1.0);
    ExpectNear(c.bodies[1].position, {100, 0, 5}, 1e-12, "B from A's old state");
    ExpectNear(c.bodies[0].position, {101, 0, 5}, 1e-12, "A from B's new state");

    // Rails that are not enabled do not move; a parent id that names no body counts as the origin.
    SimulationScene d = EmptyScene();
    d.bodies.push_back(CircularBody(1, 99, 3.0, 0.0, 0.0, {0, 1, 0}, {1, 0, 0}));
    d.bodies.push_back(CircularBody(2, 0, 3.0, 0.0, 0.0, {0, 1, 0}, {1, 0, 0}));
    d.bodies[1].railsEnabled = false;
    d.bodies[1].position = {7, 7, 7};
    scene::UpdateBodiesOnRails(d, 0.0);
    ExpectNear(d.bodies[0].position, {3, 0, 0}, 0.0, "missing parent");
    ExpectNear(d.bodies[1].position, {7, 7, 7}, 0.0, "rails disabled");
}

TEST(SceneRails, EphemerisRailsAndWorldLink) {
    SimulationScene s = EmptyScene(1.0e6);
    s.world.bodyCount = 1;
    SceneBody& earth = AddBody(s, "Earth");
    earth.position = {5, 6, 7};
    earth.velocity = {0.001, 0, 0};
    SceneBody& moon = AddBody(s, "Moon");
    moon.onRails = moon.railsEnabled = moon.ephemerisRails = true;
    moon.railsParentId = 1;
    moon.ephemerisBody = ephemeris::EphemerisBody_Moon;
    moon.ephemerisCentre = ephemeris::EphemerisBody_Earth;
    moon.railsEpochJulianDate = 2461041.5;
    moon.physicsLinked = true;
    moon.physicsIndex = 0;
    scene::UpdateBodiesOnRails(s, 3600.0);
    Vec3 relative{}, relativeVelocity{};
    ASSERT_TRUE(ephemeris::RelativePosition(4, 3, 2461041.5 + 3600.0 / 86400.0, relative));
    ASSERT_TRUE(ephemeris::RelativeVelocity(4, 3, 2461041.5 + 3600.0 / 86400.0, relativeVelocity));
    ExpectNear(s.bodies[1].position, relative / 1.0e6 + Vec3{5, 6, 7}, 1e-12, "moon position");
    ExpectNear(s.bodies[1].velocity, relativeVelocity / 1.0e6 + Vec3{0.001, 0, 0}, 1e-15, "moon velocity");
    ExpectNear(s.world.current[0].position, s.bodies[1].position, 0.0, "written into its world slot");
    ExpectNear(s.world.current[0].velocity, s.bodies[1].velocity, 0.0, "written into its world slot");

    // An index beyond bodyCount is never written.
    s.bodies[1].physicsIndex = 1;
    s.world.current[1].position = {9, 9, 9};
    scene::UpdateBodiesOnRails(s, 7200.0);
    ExpectNear(s.world.current[1].position, {9, 9, 9}, 0.0, "outside bodyCount");
}

TEST(SceneAttachment, CarriedWithTheParent) {
    SimulationScene s = EmptyScene();
    s.world.bodyCount = 2;
    SceneBody& planet = AddBody(s, "planet");
    planet.onRails = planet.railsEnabled = planet.spins = true;
    planet.spinRate = 0.1;
    SceneBody& pad = AddBody(s, "pad");
    pad.position = {0, 0, 10};
    SceneBody& rocket = AddBody(s, "rocket");
    rocket.position = {0, 1, 10};
    rocket.physicsLinked = true;
    rocket.physicsIndex = 1;

    EXPECT_FALSE(scene::AttachBody(s, 2, 2, true, false)) << "equal ids";
    EXPECT_FALSE(scene::AttachBody(s, 2, 42, true, false)) << "unknown parent";
    EXPECT_FALSE(scene::AttachBody(s, 42, 1, true, false)) << "unknown child";
    EXPECT_FALSE(s.bodies[1].attached);

    ASSERT_TRUE(scene::AttachBody(s, 3, 2, true, false));  // rocket on the pad, attached first
    ASSERT_TRUE(scene::AttachBody(s, 2, 1, false, false));  // pad on the planet
    const double t = 5.0;
    scene::UpdateBodiesOnRails(s, t);
    scene::UpdateAttachedBodies(s);
    // The planet turned by 0.5 rad about +Y: (0, 0, 10) goes to (10 sin 0.5, 0, 10 cos 0.5).
    const Vec3 padExpected{10.0 * std::sin(0.5), 0.0, 10.0 * std::cos(0.5)};
    ExpectNear(s.bodies[1].position, padExpected, 1e-12, "pad");
    ExpectNear(s.bodies[2].position, padExpected + Vec3{0, 1, 0}, 1e-12, "rocket after its parent");
    ExpectNear(s.bodies[2].velocity, core::Cross({0, 0.1, 0}, padExpected + Vec3{0, 1, 0}), 1e-12, "rocket velocity");
    ExpectNear(s.world.current[1].position, s.bodies[2].position, 0.0, "synced into the world");
}

TEST(SceneAttachment, ReleasedWhenItsOwnEngineFires) {
    struct Case { const char* name; bool engineOn; double throttle; bool released; };
    const Case kCases[] = {{"throttle 1e-4 stays", true, 1e-4, false},
                           {"throttle 2e-4 releases", true, 2e-4, true},
                           {"engine off stays", false, 1.0, false}};
    for (const Case& c : kCases) {
        SimulationScene s = EmptyScene();
        s.world.bodyCount = 1;
        AddBody(s, "parent");
        SceneBody& craft = AddBody(s, "craft");
        craft.position = {1, 0, 0};
        craft.physicsLinked = craft.engineLinked = true;
        craft.physicsIndex = craft.engineIndex = 0;
        s.world.hasEngine[0] = true;
        ASSERT_TRUE(scene::AttachBody(s, 2, 1, true, true));
        s.world.engines[0].engineOn = c.engineOn;
        s.world.engines[0].throttle = c.throttle;
        s.bodies[0].position = {0, 50, 0};
        scene::UpdateAttachedBodies(s);
        EXPECT_EQ(s.bodies[1].released, c.released) << c.name;
        ExpectNear(s.bodies[1].position, c.released ? Vec3{1, 0, 0} : Vec3{1, 50, 0}, 1e-12, c.name);
        // Released is one-way: switching the engine off again does not re-attach.
        s.world.engines[0].engineOn = false;
        scene::UpdateAttachedBodies(s);
        EXPECT_EQ(s.bodies[1].released, c.released) << c.name;
    }
}

TEST(SceneGravity, SourcesFromBodiesAndEphemeris) {
    const double scale = 1.0e6;
    SimulationScene s = EmptyScene(scale);
    s.world.settings.gravitationalConstant = 6.674e-11 / (scale * scale * scale);
    SceneBody& earth = AddBody(s, "Earth");
    earth.gravitating = true;
    earth.mass = 5.972e24;
    earth.radius = 6.371;
    earth.position = {1, 2, 3};
    earth.zonalEnabled = true;
    earth.j2 = 1.08263e-3;
    earth.hasVisual = true;
    char message[128];
    ASSERT_TRUE(scene::SetScenePath(earth.textures[scene::SceneTextureSlot_Displacement], "assets/earth_height.png",
                                    message, sizeof message));
    earth.displacementStrength = 0.002f;
    SceneBody& massless = AddBody(s, "massless");
    massless.gravitating = true;
    AddBody(s, "craft");

    s.ephemerisMask = 0b1011;  // sun, mercury, earth
    s.ephemerisCentralBodyId = 1;
    s.ephemerisCentralBody = ephemeris::EphemerisBody_Earth;
    s.epochJulianDate = 2461041.5;
    s.world.settings.time = 600.0;
    scene::RebuildGravitySources(s);

    ASSERT_EQ(s.gravitySources.size(), 3u) << "earth, then sun and mercury; the centre's bit is skipped";
    EXPECT_EQ(s.gravitySources[0].id, 1u);
    EXPECT_NEAR(s.gravitySources[0].gm, 5.972e24 * s.world.settings.gravitationalConstant, 1e-20);
    EXPECT_TRUE(s.gravitySources[0].zonalEnabled);
    EXPECT_TRUE(s.gravitySources[0].hasTerrain);
    EXPECT_STREQ(s.gravitySources[0].heightMapPath, "assets/earth_height.png");
    EXPECT_FALSE(s.gravitySources[0].emitsLight);

    const uint64_t kBase = scene::kEphemerisSourceIdBase;
    EXPECT_EQ(s.gravitySources[1].id, kBase + 0);
    EXPECT_EQ(s.gravitySources[2].id, kBase + 1);
    EXPECT_TRUE(s.gravitySources[1].emitsLight);
    EXPECT_FALSE(s.gravitySources[2].emitsLight);
    EXPECT_DOUBLE_EQ(s.gravitySources[1].gm, 1.32712440018e20 / (scale * scale * scale));
    EXPECT_DOUBLE_EQ(s.gravitySources[1].radius, 695700000.0 / scale);
    Vec3 sun{};
    ASSERT_TRUE(ephemeris::RelativePosition(0, 3, 2461041.5 + 600.0 / 86400.0, sun));
    ExpectNear(s.gravitySources[1].position, sun / scale + Vec3{1, 2, 3}, 1e-9, "sun about the centre body");

    // A gravitating body on the Sun's ephemeris rails is its own source; no point source is added.
    SceneBody& sunBody = AddBody(s, "Sun");
    sunBody.gravitating = sunBody.onRails = sunBody.ephemerisRails = true;
    sunBody.ephemerisBody = ephemeris::EphemerisBody_Sun;
    sunBody.mass = 1.989e30;
    scene::RebuildGravitySources(s);
    ASSERT_EQ(s.gravitySources.size(), 3u);
    EXPECT_EQ(s.gravitySources[1].id, 4u);
    EXPECT_EQ(s.gravitySources[2].id, kBase + 1);

    // Without the centre body no ephemeris source is added.
    s.ephemerisCentralBodyId = 77;
    scene::RebuildGravitySources(s);
    EXPECT_EQ(s.gravitySources.size(), 2u);
}

TEST(SceneHelpers, EquirectangularCoordinates) {
    struct Case { const char* name; Vec3 d; float u; float v; };
    const Case kCases[] = {
        {"same point", {0, 0, 0}, 0.0f, 0.0f},       {"north pole", {0, 1, 0}, 0.0f, 0.0f},
        {"south pole", {0, -2, 0}, 0.0f, 1.0f},      {"+x wraps to 0", {1, 0, 0}, 0.0f, 0.5f},
        {"+z", {0, 0, 1}, 0.75f, 0.5f},              {"-x", {-3, 0, 0}, 0.5f, 0.5f},
        {"-z", {0, 0, -1}, 0.25f, 0.5f},
    };
    for (const Case& c : kCases) {
        const Vec3 centre{10, -4, 2};
        float u = -1.0f, v = -1.0f;
        scene::DirectionToEquirectUv(centre + c.d, centre, u, v);
        EXPECT_NEAR(u, c.u, 1e-6f) << c.name;
        EXPECT_NEAR(v, c.v, 1e-6f) << c.name;
    }
}

TEST(SceneHelpers, PathsThatDoNotFitAreRefused) {
    scene::ScenePath slot{};
    char message[160];
    ASSERT_TRUE(scene::SetScenePath(slot, "assets/textures/earth.jpg", message, sizeof message));
    const std::string fits(259, 'a');
    EXPECT_TRUE(scene::SetScenePath(slot, fits.c_str(), message, sizeof message));
    EXPECT_EQ(std::string(slot.path), fits);
    const std::string tooLong(260, 'b');
    EXPECT_FALSE(scene::SetScenePath(slot, tooLong.c_str(), message, sizeof message));
    EXPECT_STREQ(message, "The file path is 260 bytes long; at most 259 bytes fit.");
    EXPECT_EQ(std::string(slot.path), fits) << "a refused path leaves the slot as it was";
    EXPECT_TRUE(scene::SetScenePath(slot, "", message, sizeof message));
    EXPECT_FALSE(slot.present);
}

TEST(SceneHelpers, ConstructAndMove) {
    core::WorldSettings settings = core::MakeDefaultWorld().settings;
    settings.metresPerUnit = 1000.0;
    settings.gravitationalConstant = 6.674e-20;
    settings.time = 55.0;  // the clock is not part of the head
    SimulationScene s = scene::MakeSimulationScene(settings);
    EXPECT_EQ(s.world.bodyCount, 0);
    EXPECT_EQ(s.world.settings.metresPerUnit, 1000.0);
    EXPECT_EQ(s.world.settings.gravitationalConstant, 6.674e-20);
    EXPECT_EQ(s.world.settings.time, 0.0);
    EXPECT_EQ(s.world.propagator.accuracy, 1e-11);
    EXPECT_EQ(s.world.propagator.maxStepSeconds, 2700.0);
    EXPECT_EQ(s.nextBodyId, 1u);
    EXPECT_EQ(s.ephemerisCentralBody, 3);
    EXPECT_TRUE(s.realWorld);
    EXPECT_EQ(s.defaultViewDistance, 10.0f);

    AddBody(s, "one");
    s.sequence.push_back(core::InitSequenceStep());
    SimulationScene moved{};
    scene::MoveSimulationScene(moved, s);
    EXPECT_EQ(moved.bodies.size(), 1u);
    EXPECT_EQ(moved.sequence.size(), 1u);
    EXPECT_EQ(moved.world.settings.metresPerUnit, 1000.0);
    EXPECT_TRUE(s.bodies.empty());
    EXPECT_TRUE(s.sequence.empty());
}

}  // namespace

namespace {

TEST(SceneAdvance, OneStepInTheOrderOfTheScene) {
    // Rails and the sources of the scene's bodies are placed at the end of the step; the ephemeris
    // point sources at the world's present time (before its clock moves); linked bodies follow the world.
    scene::SimulationScene s = tavrin::engine::test_scenes::EarthOrbitScene();
    const double epoch = s.epochJulianDate;
    s.world.settings.time = 120.0;
    scene::AdvanceScene(s, 60.0);
    EXPECT_EQ(s.world.settings.time, 180.0);

    const scene::SceneBody& earth = s.bodies[0];
    const scene::SceneBody& moon = s.bodies[2];
    Vec3 moonAtEnd{}, sunAtStart{};
    ASSERT_TRUE(ephemeris::RelativePosition(4, 3, epoch + 180.0 / 86400.0, moonAtEnd));
    ASSERT_TRUE(ephemeris::RelativePosition(0, 3, epoch + 120.0 / 86400.0, sunAtStart));
    ExpectNear(moon.position, moonAtEnd / 1e6 + earth.position, 1e-12, "moon on its rails at the end");
    ASSERT_EQ(s.gravitySources.size(), 3u) << "earth, moon, then the sun's point source";
    EXPECT_EQ(s.gravitySources[1].id, moon.id);
    ExpectNear(s.gravitySources[1].position, moon.position, 0.0, "moon source placed for the end of the step");
    EXPECT_EQ(s.gravitySources[2].id, scene::kEphemerisSourceIdBase + 0);
    ExpectNear(s.gravitySources[2].position, sunAtStart / 1e6 + earth.position, 1e-9, "sun at the present time");
    EXPECT_NEAR(earth.orientation.y, std::sin(7.2921159e-5 * 180.0 / 2.0), 1e-15) << "earth turned for 180 s";

    const scene::SceneBody& craft = s.bodies[1];
    ExpectNear(craft.position, s.world.current[0].position, 0.0, "craft synchronised from the world");
    EXPECT_EQ(craft.mass, s.world.properties[0].mass);
    const Vec3 start = tavrin::engine::test_scenes::CircularOrbitScene(400000.0).bodies[1].position;
    EXPECT_GT(core::Length(craft.position - start), 0.4) << "the craft moved about 450 km in 60 s";
}

}  // namespace

// A body is found by its id wherever it stands in the list: the slot of the builder's numbering
// (id - 1) is tried first, bodies numbered otherwise are searched for.
TEST(SceneHelpers, BodiesAreFoundByIdWhereverTheyStand) {
    struct Case { const char* name; std::vector<uint64_t> ids; uint64_t wanted; int expectedIndex; };
    const Case kCases[] = {
        {"numbered by the builder", {1, 2, 3, 4}, 3, 2},
        {"another body in the id's slot", {4, 3, 2, 1}, 2, 2},
        {"the id past the list's end", {9, 7, 5}, 7, 1},
        {"ids with a gap", {1, 2, 5, 6}, 5, 2},
        {"no such id", {1, 2, 3}, 8, -1},
        {"id 0 is never a body", {0, 1}, 0, -1},
    };
    for (const Case& c : kCases) {
        SimulationScene s = EmptyScene();
        for (const uint64_t id : c.ids) s.bodies.push_back(scene::MakeSceneBody(id));
        const SceneBody* found = scene::FindSceneBody(s, c.wanted);
        if (c.expectedIndex < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(found, &s.bodies[static_cast<size_t>(c.expectedIndex)]) << c.name;
    }
}
