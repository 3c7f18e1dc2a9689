#include "mission/example_missions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ephemeris/ephemeris.h"
#include "mission/calendar_text.h"
#include "mission/placement.h"
#include "tests/mission/mission_test_support.h"

using namespace tavrin::mission;
using tavrin::engine::core::Cross;
using tavrin::engine::core::Dot;
using tavrin::engine::core::Length;
using tavrin::engine::core::RotateByQuat;
using tavrin::mission::testing::kFixedDate;

namespace {

// Every dated mission of these tests is built on one fixed date (kFixedDate, passed in).
class ExampleMissions : public ::testing::Test {};

std::vector<std::string> BodyNames(const MissionWorld& world) {
    std::vector<std::string> names;
    for (const auto& body : world.core.bodies) names.emplace_back(body.name);
    return names;
}

const tavrin::engine::scene::SceneBody& Body(const MissionWorld& world, const char* name) {
    for (const auto& body : world.core.bodies) {
        if (std::strcmp(body.name, name) == 0) return body;
    }
    ADD_FAILURE() << "no body " << name;
    return world.core.bodies.front();
}

std::vector<std::string> ViewLabels(const MissionWorld& world) {
    std::vector<std::string> labels;
    for (const auto& view : world.views) labels.emplace_back(view.label);
    return labels;
}

TEST_F(ExampleMissions, EarthOrbit) {
    const MissionWorld world = BuildEarthOrbitMission(kFixedDate);
    EXPECT_EQ(BodyNames(world), (std::vector<std::string>{"Earth", "Craft", "Sun", "Moon"}));
    EXPECT_TRUE(world.dated);
    EXPECT_EQ(world.epoch.day, 20);
    const auto& sun = Body(world, "Sun");
    EXPECT_EQ(sun.mass, 1.9885e30);
    EXPECT_TRUE(sun.ephemerisRails);
    EXPECT_TRUE(sun.emitsLight);
    const auto& craft = Body(world, "Craft");
    ASSERT_TRUE(craft.physicsLinked);
    const auto& start = world.core.world.initial[craft.physicsIndex];
    EXPECT_NEAR(Length(start.position) * 1e6, 6971000.0, 1e-6);
    EXPECT_NEAR(Length(start.velocity) * 1e6, 7561.456521797143, 1e-8);
    EXPECT_EQ(world.controlledCraftId, craft.id);
    EXPECT_EQ(world.steps.size(), 5u);
    // Views: the craft at 545 m (current), then the builder's, each sized to its body.
    EXPECT_EQ(ViewLabels(world), (std::vector<std::string>{"Craft", "Earth", "Sun", "Moon"}));
    EXPECT_EQ(world.views[0].distance, 0.000545f);
    EXPECT_EQ(world.currentView, 0);
    EXPECT_NEAR(world.views[1].distance, 4.0 * 6.371, 1e-5);      // outside the Earth, not 15
    EXPECT_NEAR(world.views[2].distance, 4.0 * 696.34, 1e-3);     // outside the Sun
    EXPECT_NEAR(world.views[3].distance, 4.0 * 1.737, 1e-5);
    EXPECT_EQ(world.stars.size(), 1400u);
    EXPECT_EQ(world.core.world.settings.referenceBodyId, Body(world, "Earth").id);
}

TEST_F(ExampleMissions, EarthMoon) {
    const MissionWorld world = BuildEarthMoonMission(kFixedDate);
    EXPECT_EQ(BodyNames(world), (std::vector<std::string>{"Earth", "Moon", "Craft", "Sun"}));
    const auto& earth = Body(world, "Earth");
    EXPECT_FALSE(earth.zonalEnabled);
    EXPECT_FALSE(earth.hasAtmosphere);
    EXPECT_FALSE(world.core.world.settings.atmosphericDrag);
    const auto& craft = Body(world, "Craft");
    const auto& start = world.core.world.initial[craft.physicsIndex];
    EXPECT_EQ(world.core.world.properties[craft.physicsIndex].crossSectionArea, 0.0);
    const Vec3 relative = start.position - earth.position;
    EXPECT_NEAR(Length(relative) * 1e6, 6771000.0, 1e-6);
    EXPECT_NEAR(Length(start.velocity) * 1e6, 7672.317977748072, 1e-8);  // the Earth stands still
    EXPECT_NEAR(Dot(relative, start.velocity) / (Length(relative) * Length(start.velocity)), 0.0, 1e-12);
    // The Moon stands where the ephemeris has it, relative to the displaced Earth.
    Vec3 moonAt{};
    ASSERT_TRUE(tavrin::engine::ephemeris::RelativePosition(
        4, 3, tavrin::engine::ephemeris::CalendarToJulianDate(kFixedDate), moonAt));
    const Vec3 moonOffset = (Body(world, "Moon").position - earth.position) * 1e6;
    EXPECT_NEAR(Length(moonOffset - moonAt), 0.0, 1e-3);
    // The craft's orbit lies one degree off the Moon's orbital plane.
    Vec3 moonVelocity{};
    tavrin::engine::ephemeris::RelativeVelocity(4, 3, tavrin::engine::ephemeris::CalendarToJulianDate(kFixedDate),
                                                moonVelocity);
    const Vec3 moonNormal = Cross(moonAt, moonVelocity) / Length(Cross(moonAt, moonVelocity));
    const Vec3 craftNormal = Cross(relative, start.velocity) / Length(Cross(relative, start.velocity));
    EXPECT_NEAR(std::acos(Dot(moonNormal, craftNormal)) * 180.0 / 3.141592653589793, 1.0, 1e-6);
    EXPECT_EQ(world.currentView, 0);
    EXPECT_STREQ(world.views[0].label, "Craft");
    EXPECT_EQ(world.views[0].distance, 54.168f);
    // The sky is centred on the Earth, not on the origin.
    const double lightYear = 9.4607e15 / 1e6;
    for (const auto& star : world.stars) {
        const double distance = Length(star.position - Vec3{-192.2, 0.0, 0.0});
        EXPECT_GE(distance, 0.6 * lightYear * (1.0 - 1e-12));
        EXPECT_LE(distance, 14.6 * lightYear * (1.0 + 1e-12));
    }
}

TEST_F(ExampleMissions, SurfaceLaunch) {
    const MissionWorld world = BuildSurfaceLaunchMission(kFixedDate);
    EXPECT_EQ(BodyNames(world), (std::vector<std::string>{"Earth", "Craft", "Astronaut", "Sun", "Moon"}));
    EXPECT_EQ(world.core.world.bodyCount, 1);
    EXPECT_EQ(ViewLabels(world), (std::vector<std::string>{"Astronaut", "Craft", "Earth", "Sun", "Moon"}));
    EXPECT_EQ(world.currentView, 0);
    ASSERT_EQ(world.attachments.size(), 2u);
    EXPECT_TRUE(world.attachments[0].releaseWhenEngineFires);
    ASSERT_EQ(world.steps.size(), 9u);
    EXPECT_STREQ(world.steps[5].label, "Above the air: prograde at half thrust");  // whole in its field
    EXPECT_FALSE(world.steps[3].setAttitude);

    // Whatever the date turned them by, the pad geometry holds: the vehicle's nose points up the local
    // vertical, and the astronaut stands 5 m to the side and 34.05 m lower along it.
    const auto& craft = Body(world, "Craft");
    const auto& astronaut = Body(world, "Astronaut");
    const auto& state = world.core.world.initial[craft.physicsIndex];
    const Vec3 up = state.position / Length(state.position);
    EXPECT_NEAR(Length(state.position) * 1000.0, 6371035.0, 1e-6);
    const Vec3 nose = RotateByQuat(state.orientation, Vec3{1, 0, 0});
    EXPECT_NEAR(Dot(nose, up), 1.0, 1e-12);
    const Vec3 apart = (astronaut.position - state.position) * 1000.0;
    EXPECT_NEAR(Dot(apart, up), -34.05, 1e-6);
    EXPECT_NEAR(Length(apart - up * Dot(apart, up)), 5.0, 1e-6);
    // The astronaut faces the vehicle: its +Z points west, back towards the axis.
    const Vec3 facing = RotateByQuat(astronaut.orientation, Vec3{0, 0, 1});
    EXPECT_NEAR(Dot(facing, apart - up * Dot(apart, up)) / 5.0, -1.0, 1e-9);
    EXPECT_EQ(world.core.world.engineSpecs[0].maxThrustNewtons, 7600000.0);
    EXPECT_EQ(Body(world, "Sun").lightIntensity, 0.625f);
    EXPECT_EQ(Body(world, "Earth").sphereStacks, 5400);
}

TEST_F(ExampleMissions, Conjunction) {
    const MissionWorld world = BuildConjunctionMission(kFixedDate);
    EXPECT_EQ(BodyNames(world), (std::vector<std::string>{"Earth", "Craft", "Target", "Sun", "Moon"}));
    EXPECT_FALSE(world.dated);
    EXPECT_EQ(world.epoch.year, 2000);
    EXPECT_EQ(world.core.world.bodyCount, 2);
    const auto& craft = world.core.world.initial[0];
    const auto& target = world.core.world.initial[1];
    EXPECT_NEAR(Length(craft.position - target.position) * 1e6, 608194.13, 0.01);
    EXPECT_NEAR(Length(target.position) * 1e6, 6971000.0, 1e-6);
    EXPECT_FALSE(world.core.world.hasEngine[1]);
    EXPECT_EQ(ViewLabels(world), (std::vector<std::string>{"Craft", "Target", "Earth", "Sun", "Moon"}));
    EXPECT_TRUE(Body(world, "Moon").ephemerisRails);
}

// The check case's own reference data: the first row of NASA's simulation 1 of check case 9.
TEST_F(ExampleMissions, CannonballStartsAsTheCheckCase) {
    const std::string path = std::string(TAVRIN_DATA_DIR) + "/checkcases/nasa/atmos_09/Atmos_09_sim_01.csv";
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path;
    std::string header, row;
    std::getline(file, header);
    std::getline(file, row);
    std::vector<double> values;
    std::stringstream cells(row);
    for (std::string cell; std::getline(cells, cell, ',');) values.push_back(std::stod(cell));
    // Columns: time, gePosition_ft X Y Z, feVelocity_ft_s X Y Z (north, east, down), altitudeMsl_ft.
    const double radiusFt = values[1];
    const double northFt = values[4], eastFt = values[5], downFt = values[6], altitudeFt = values[7];

    const MissionWorld world = BuildCannonballMission(kFixedDate);
    EXPECT_EQ(BodyNames(world), (std::vector<std::string>{"Earth", "Cannonball", "Light"}));
    EXPECT_FALSE(world.dated);
    EXPECT_EQ(world.core.ephemerisMask, 0u);
    for (const auto& body : world.core.bodies) EXPECT_FALSE(body.ephemerisRails) << body.name;
    EXPECT_DOUBLE_EQ(world.core.world.settings.gravitationalConstant, 6.6743e-11 / 1e9);
    const auto& earth = Body(world, "Earth");
    EXPECT_NEAR(earth.mass * 6.6743e-11, 3.986004418e14, 1e2);
    EXPECT_EQ(world.core.world.settings.integrator, tavrin::engine::core::IntegratorType::Fehlberg78);

    const auto& state = world.core.world.initial[0];
    const Vec3 r = state.position * 1000.0;
    const Vec3 v = state.velocity * 1000.0;
    EXPECT_NEAR(Length(r), radiusFt * 0.3048, 1e-3);      // on the WGS-84 equator
    EXPECT_NEAR(altitudeFt, 0.0, 1e-9);
    EXPECT_NEAR(r.y, 0.0, 1e-9);
    // Velocity over the turning ground, in the local north-east-up axes at longitude 0.
    const Vec3 ground = v - Cross(Vec3{0, 7.292115e-5, 0}, r);
    const Vec3 upAxis = r / Length(r), eastAxis{0, 0, 1}, northAxis{0, 1, 0};
    EXPECT_NEAR(Dot(ground, eastAxis), eastFt * 0.3048, 1e-3);
    EXPECT_NEAR(Dot(ground, upAxis), -downFt * 0.3048, 1e-3);
    EXPECT_NEAR(Dot(ground, northAxis), northFt * 0.3048, 1e-9);
    EXPECT_NEAR(Length(ground), 431.0522938113194, 1e-9);
    EXPECT_NEAR(Length(v), std::hypot(304.8, 769.9010848975499), 1e-9);
    // Its +X axis points 45 degrees above the eastern horizon.
    const Vec3 axis = RotateByQuat(state.orientation, Vec3{1, 0, 0});
    EXPECT_NEAR(Dot(axis, ground / Length(ground)), 1.0, 1e-12);
    EXPECT_EQ(world.core.world.properties[0].mass, 14.59390294);
    EXPECT_NEAR(world.core.world.properties[0].crossSectionArea, 3.141592653589793 * 0.0762 * 0.0762, 1e-15);
    EXPECT_TRUE(world.steps.empty());
}

}  // namespace
