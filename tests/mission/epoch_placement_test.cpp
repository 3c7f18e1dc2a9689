#include "mission/epoch_placement.h"

#include <gtest/gtest.h>

#include "tests/mission/mission_test_support.h"

#include <cmath>

#include "engine/ephemeris/ephemeris.h"
#include "mission/catalog.h"
#include "mission/scene_builder.h"

using namespace tavrin::mission;
using tavrin::mission::testing::ExpectNearVec;
using tavrin::engine::core::Length;
using tavrin::engine::ephemeris::CalendarToJulianDate;
using tavrin::engine::ephemeris::RelativePosition;
using tavrin::engine::ephemeris::RelativeVelocity;

namespace {

const CalendarTime kDate{2026, 3, 20, 12, 0, 0, 0.0};

BodySpec Named(const char* name, const char* ephemerisName, const char* row) {
    BodySpec spec{};
    if (row != nullptr) MakeBodySpec(spec, *FindCatalogEntry(row), name);
    spec.name = name;
    spec.ephemerisName = ephemerisName;
    return spec;
}


}  // namespace

TEST(EpochPlacement, SunAndMoonAtTheirPlacesAndRidersMoveAlong) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.dated = true;
    setup.epoch = kDate;
    setup.centralBodyName = "Earth";
    setup.bodies.push_back(Named("Earth", "earth", "earth"));
    BodySpec sun = Named("Sun", "sun", "sun");
    sun.position = Vec3{-1.5e11, 0, 0};
    setup.bodies.push_back(sun);
    BodySpec moon = Named("Moon", "moon", "moon");
    moon.position = Vec3{3.844e8, 0, 0};
    setup.bodies.push_back(moon);
    BodySpec rider{};
    rider.name = "Lunar craft";
    rider.body.rigidBody = true;
    rider.body.initialPositionMeters = Vec3{3.844e8 + 2e6, 0, 0};
    rider.body.velocityRelativeTo = "Moon";
    setup.bodies.push_back(rider);

    WorldSetup placed = setup;
    const EpochPlacement result = PlaceAtEpoch(placed);
    const double jd = CalendarToJulianDate(kDate);
    EXPECT_TRUE(result.placed);
    EXPECT_EQ(result.centralIndex, 0);
    EXPECT_EQ(result.centralEphemerisId, 3);
    EXPECT_EQ(result.julianDate, jd);
    Vec3 sunAt{}, moonAt{};
    ASSERT_TRUE(RelativePosition(0, 3, jd, sunAt));
    ASSERT_TRUE(RelativePosition(4, 3, jd, moonAt));
    EXPECT_EQ(placed.bodies[1].position, sunAt);
    EXPECT_EQ(placed.bodies[1].body.lightOffsetMeters, sunAt);  // the light moves with the Sun
    EXPECT_EQ(placed.bodies[2].position, moonAt);
    ExpectNearVec(placed.bodies[3].body.initialPositionMeters, moonAt + Vec3{2e6, 0, 0}, 1e-6, "rider");

    // Built: the Moon rides the ephemeris, and a craft given relative to it carries its velocity.
    const BuiltWorld built = BuildWorldFromScenario(setup);
    const auto& moonBody = built.core.bodies[2];
    EXPECT_TRUE(moonBody.ephemerisRails && moonBody.onRails);
    Vec3 moonVelocity{};
    ASSERT_TRUE(RelativeVelocity(4, 3, jd, moonVelocity));
    ExpectNearVec(moonBody.velocity, moonVelocity, 1e-9, "Moon's velocity");
    EXPECT_GT(Length(moonVelocity), 900.0);
    ExpectNearVec(built.core.bodies[3].velocity, moonVelocity, 1e-9, "rider's velocity");
    EXPECT_FALSE(built.core.bodies[0].ephemerisRails);  // the central body stays put
}

TEST(EpochPlacement, NoPlacementCases) {
    // Undated: the central body climbs its chain of circular orbits.
    WorldSetup chain{};
    InitWorldSetup(chain);
    chain.centralBodyName = "Moonlet";
    BodySpec star{};
    star.name = "Star";
    BodySpec planet{};
    planet.name = "Planet";
    planet.onCircularOrbit = true;
    planet.orbitParentName = "Star";
    BodySpec moonlet{};
    moonlet.name = "Moonlet";
    moonlet.onCircularOrbit = true;
    moonlet.orbitParentName = "Planet";
    chain.bodies = {star, planet, moonlet};
    EpochPlacement result = PlaceAtEpoch(chain);
    EXPECT_EQ(result.centralIndex, 0);
    EXPECT_FALSE(result.placed);

    // A central name that matches nothing: no placement even when dated.
    WorldSetup dated{};
    InitWorldSetup(dated);
    dated.dated = true;
    dated.epoch = kDate;
    dated.centralBodyName = "Nowhere";
    dated.bodies.push_back(Named("Sun", "sun", nullptr));
    result = PlaceAtEpoch(dated);
    EXPECT_EQ(result.centralIndex, -1);
    EXPECT_EQ(dated.bodies[0].position, (Vec3{0, 0, 0}));
}

TEST(EpochPlacement, CarryAttachedWithEarth) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.dated = true;
    setup.epoch = kDate;
    setup.earthBodyName = "Earth";
    BodySpec earth{};
    earth.name = "Earth";
    earth.spins = true;
    BodySpec pad{};
    pad.name = "Pad";
    pad.position = Vec3{6371000.0, 0, 0};
    pad.body.rigidBody = true;
    pad.body.initialPositionMeters = Vec3{6371000.0, 0, 0};
    setup.bodies = {earth, pad};
    setup.attachments = {AttachmentRequest{"Pad", "Earth", true, true, true}};

    // The Earth spec already carrying the whole angle: nothing turns.
    const double theta = tavrin::engine::ephemeris::GmstFromCalendar(kDate) + 3.141592653589793;
    WorldSetup still = setup;
    still.bodies[0].spinPhaseRad = theta;
    CarryAttachedWithEarth(still);
    ExpectNearVec(still.bodies[1].position, Vec3{6371000.0, 0, 0}, 1e-6, "theta 0");
    // Without a spin axis nothing happens.
    WorldSetup axisless = setup;
    axisless.bodies[0].spinAxis = Vec3{0, 0, 0};
    CarryAttachedWithEarth(axisless);
    EXPECT_EQ(axisless.bodies[1].position, (Vec3{6371000.0, 0, 0}));
    // Otherwise the pad turns about +Y by theta, orientation with it.
    CarryAttachedWithEarth(setup);
    ExpectNearVec(setup.bodies[1].position, Vec3{6371000.0 * std::cos(theta), 0, -6371000.0 * std::sin(theta)}, 1e-6, "turned");
    ExpectNearVec(setup.bodies[1].body.initialPositionMeters, setup.bodies[1].position, 1e-9, "rigid start turned");
    EXPECT_NEAR(setup.bodies[1].orientation.w, std::cos(theta / 2.0), 1e-12);
}

TEST(EpochPlacement, RailsSetUp) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    BodySpec parent{};
    parent.name = "Parent";
    BodySpec child{};
    child.name = "Child";
    setup.bodies = {parent, child};
    BuiltWorld built = BuildWorldFromScenario(setup);
    // Zero normal: (0, 1, 0). Child on its parent, no reference direction, normal +X: phase 0 along +Z.
    BodyRails rails{};
    rails.onCircularOrbit = true;
    rails.parentId = 1;
    rails.orbitNormal = Vec3{1, 0, 0};
    rails.referenceDirection = Vec3{0, 0, 0};
    rails.orbitRadius = 2.0;
    ASSERT_TRUE(SetBodyRails(built.core, 2, rails));
    EXPECT_EQ(built.core.bodies[1].orbitReferenceDirection, (Vec3{0, 0, 1}));
    ExpectNearVec(built.core.bodies[1].position, Vec3{0, 0, 2}, 1e-15, "on its rails at once");
    rails.orbitNormal = Vec3{0, 0, 0};
    ASSERT_TRUE(SetBodyRails(built.core, 2, rails));
    EXPECT_EQ(built.core.bodies[1].orbitNormal, (Vec3{0, 1, 0}));
    EXPECT_FALSE(SetBodyRails(built.core, 99, rails));
    EXPECT_EQ(PhaseZeroDirection(Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 5, 0}), (Vec3{0, 0, -1}));
}
