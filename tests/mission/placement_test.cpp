#include "mission/placement.h"

#include <gtest/gtest.h>

#include "tests/mission/mission_test_support.h"

#include <cmath>

#include "engine/core/quat.h"
#include "engine/ephemeris/orbital_elements.h"
#include "mission/angles.h"

using namespace tavrin::mission;
using tavrin::mission::testing::ExpectNearVec;
using tavrin::engine::core::Cross;
using tavrin::engine::core::Dot;
using tavrin::engine::core::Length;
using tavrin::engine::core::RotateByQuat;

// Against the closed forms: speed sqrt(GM/r), velocity perpendicular to the radius, the angular momentum
// along the orbit's normal (the +Y pole turned by the inclination), and the elements read back.
TEST(Placement, CircularOrbitClosedForm) {
    const double gm = 6.674e-11 * 5.972e24;
    struct Case { const char* name; double altitude, inclination, phase; };
    const Case kCases[] = {
        {"equatorial", 400000.0, 0.0, 0.3},
        {"station", 600000.0, 51.6 * kPi / 180.0, kPi / 2.0},
        {"polar", 800000.0, kPi / 2.0, 2.0},
        {"retrograde", 1000000.0, 98.0 * kPi / 180.0, 5.5},
    };
    for (const Case& c : kCases) {
        const StateVector s = CircularOrbitState(5.972e24, 6.674e-11, 6371000.0, c.altitude, c.inclination, c.phase);
        const double r = 6371000.0 + c.altitude;
        EXPECT_NEAR(Length(s.position), r, 1e-6) << c.name;
        EXPECT_NEAR(Length(s.velocity), std::sqrt(gm / r), 1e-9) << c.name;
        EXPECT_NEAR(Dot(s.position, s.velocity), 0.0, 1e-3) << c.name;
        // Inclination measured from the world pole +Y; i = 0 turns about +Y.
        const Vec3 h = Cross(s.position, s.velocity);
        EXPECT_NEAR(std::acos(h.y / Length(h)), c.inclination, 1e-12) << c.name;
        tavrin::engine::ephemeris::OrbitalElements elements{};
        ASSERT_TRUE(tavrin::engine::ephemeris::StateToElements(s.position, s.velocity, gm, elements)) << c.name;
        EXPECT_NEAR(elements.semiMajorAxis, r, 1e-3) << c.name;
        EXPECT_LT(elements.eccentricity, 1e-12) << c.name;
        EXPECT_NEAR(elements.inclination, c.inclination, 1e-12) << c.name;
    }
    // The fixed points of the formula.
    const StateVector zero = CircularOrbitState(5.972e24, 6.674e-11, 6371000.0, 600000.0, 0.7, 0.0);
    ExpectNearVec(zero.position, Vec3{6971000.0, 0.0, 0.0}, 1e-6, "phase 0 position");
    const double v = std::sqrt(gm / 6971000.0);
    ExpectNearVec(zero.velocity, Vec3{0.0, v * std::sin(0.7), -v * std::cos(0.7)}, 1e-9, "phase 0 velocity");
    const StateVector quarter = CircularOrbitState(5.972e24, 6.674e-11, 6371000.0, 600000.0, 0.0, kPi / 2.0);
    ExpectNearVec(quarter.position, Vec3{0.0, 0.0, -6971000.0}, 1e-6, "quarter turn");
    // The station orbit of the example missions, to the published digits.
    const StateVector station =
        CircularOrbitState(5.972e24, 6.674e-11, 6371000.0, 600000.0, 0.9005898940290741, kPi / 2.0);
    EXPECT_NEAR(station.position.y, 5463127.09101843, 1e-6);
    EXPECT_NEAR(station.position.z, -4330021.176320101, 1e-6);
    EXPECT_NEAR(station.velocity.x, -7561.456521797143, 1e-9);
}

TEST(Placement, SurfaceDirection) {
    ExpectNearVec(SurfaceDirection(0.0, 0.0), Vec3{-1.0, 0.0, 0.0}, 1e-15, "equator, longitude 0");
    ExpectNearVec(SurfaceDirection(kPi / 2.0, 1.3), Vec3{0.0, 1.0, 0.0}, 1e-15, "north pole");
    const Vec3 pad = SurfaceDirection(0.4974188368183839, -1.4067353771074296);
    ExpectNearVec(pad, Vec3{-0.1435336505599197, 0.4771587602596084, -0.8670164984961107}, 1e-15, "launch site");
    EXPECT_NEAR(Length(pad), 1.0, 1e-15);
}

TEST(Placement, Rotations) {
    ExpectNearVec(RotateVectorAboutAxis(Vec3{1, 0, 0}, Vec3{0, 0, 1}, kPi / 2.0), Vec3{0, 1, 0}, 1e-15, "quarter about Z");
    // The axis is not normalised: (0, 0, 2) scales the along-axis part by 4.
    ExpectNearVec(RotateVectorAboutAxis(Vec3{0, 0, 1}, Vec3{0, 0, 2}, kPi / 2.0), Vec3{0, 0, 4}, 1e-15, "unnormalised");
    ExpectNearVec(RotateAboutAxis(Vec3{1, 1, 0}, Vec3{0, 1, 0}, kPi, Vec3{2, 5, 0}), Vec3{0, 5, 0}, 1e-15, "about a line");

    struct QuatCase { const char* name; Vec3 c0, c1, c2; Quat expected; };
    const QuatCase kQuats[] = {
        {"identity", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0, 0}},
        {"half turn about Y", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1, 0}},
        {"zero vectors", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const QuatCase& c : kQuats) {
        const Quat q = QuatFromBasis(c.c0, c.c1, c.c2);
        EXPECT_NEAR(q.w, c.expected.w, 1e-15) << c.name;
        EXPECT_NEAR(q.x, c.expected.x, 1e-15) << c.name;
        EXPECT_NEAR(q.y, c.expected.y, 1e-15) << c.name;
        EXPECT_NEAR(q.z, c.expected.z, 1e-15) << c.name;
    }
    // A rotation from an arbitrary orthonormal basis turns the body axes onto it.
    const Vec3 u = SurfaceDirection(0.4974188368183839, -1.4067353771074296);
    const Vec3 east = Vec3{u.z, 0.0, -u.x} / Length(Vec3{u.z, 0.0, -u.x});
    const Vec3 south = Cross(u, -east) / Length(Cross(u, -east));
    const Quat astronaut = QuatFromBasis(south, u, -east);
    ExpectNearVec(RotateByQuat(astronaut, Vec3{1, 0, 0}), south, 1e-12, "+X south");
    ExpectNearVec(RotateByQuat(astronaut, Vec3{0, 1, 0}), u, 1e-12, "+Y up");
    EXPECT_NEAR(astronaut.w, 0.5558552834048998, 1e-12);
    EXPECT_NEAR(astronaut.z, -0.33069914240899895, 1e-12);

    // The shortest turn of +X onto a direction.
    const Quat upright = RotationFromUnitXTo(u);
    ExpectNearVec(RotateByQuat(upright, Vec3{1, 0, 0}), u, 1e-12, "vehicle nose up");
    EXPECT_NEAR(upright.w, 0.6543952740660954, 1e-12);
    const Quat flipped = RotationFromUnitXTo(Vec3{-1, 0, 0});
    EXPECT_EQ(flipped.y, 1.0);
    const Quat pole = RotationFromUnitXTo(Vec3{0, 1, 0});
    EXPECT_NEAR(pole.w, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(pole.z, std::sqrt(0.5), 1e-15);
    const Quat none = RotationFromUnitXTo(Vec3{0, 0, 0});
    EXPECT_EQ(none.w, 1.0);
}
