#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/ephemeris/orbital_elements.h"

using namespace tavrin::engine::ephemeris;
using tavrin::engine::core::EquatorialToWorld;
using tavrin::engine::core::Length;
using tavrin::engine::core::Vec3;

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kMuEarth = 3.986004418e14;
}  // namespace

// Vallado, Fundamentals of Astrodynamics and Applications, example 2-5 (RV2COE), entered in world
// axes: the equatorial vectors go through the axis swap first, so a wrong swap shows at once.
TEST(OrbitalElements, ValladoExample2_5) {
    const Vec3 r = EquatorialToWorld({6524.834e3, 6862.875e3, 6448.296e3});
    const Vec3 v = EquatorialToWorld({4.901327e3, 5.533756e3, -1.976341e3});
    OrbitalElements e{};
    ASSERT_TRUE(StateToElements(r, v, 3.986004418e14, e));
    // The published inputs are rounded to 1 mm and 1 mm/s; on this eccentric orbit that alone
    // moves a by up to ~30 m, so lengths are held to 20 m and the angles to their printed digits.
    EXPECT_NEAR(e.semiMajorAxis, 36127.343e3, 20.0);
    EXPECT_NEAR(e.semiMajorAxis * (1 - e.eccentricity * e.eccentricity), 11067.790e3, 20.0);
    EXPECT_NEAR(e.eccentricity, 0.832853, 2e-6);
    EXPECT_NEAR(e.inclination / kDeg, 87.870, 1e-3);
    EXPECT_NEAR(e.raan / kDeg, 227.898, 1e-3);
    EXPECT_NEAR(e.argumentOfPeriapsis / kDeg, 53.38, 0.01);
    EXPECT_NEAR(e.trueAnomaly / kDeg, 92.335, 1e-3);

    // And back: the state is reproduced.
    const StateVector state = ElementsToState(e, kMuEarth);
    EXPECT_NEAR(Length(state.position - r), 0.0, 1e-4);
    EXPECT_NEAR(Length(state.velocity - v), 0.0, 1e-7);
}

TEST(OrbitalElements, CircularOrbitSpeedAndPeriod) {
    struct Case { const char* name; double radius; double inclination; double anomaly; };
    const Case kCases[] = {
        {"equatorial LEO", 7000e3, 0.0, 30 * kDeg},
        {"polar", 7000e3, 90 * kDeg, 200 * kDeg},
        {"GEO", 42164e3, 0.0, 0.0},
    };
    for (const Case& c : kCases) {
        OrbitalElements in{c.radius, 0.0, c.inclination, 0.0, 0.0, c.anomaly};
        const StateVector s = ElementsToState(in, kMuEarth);
        EXPECT_NEAR(Length(s.position), c.radius, 1e-6) << c.name;
        EXPECT_NEAR(Length(s.velocity), std::sqrt(kMuEarth / c.radius), 1e-9) << c.name;
        EXPECT_NEAR(OrbitalPeriod(in, kMuEarth), 2 * std::numbers::pi * std::sqrt(std::pow(c.radius, 3) / kMuEarth),
                    1e-9) << c.name;
        OrbitalElements out{};
        ASSERT_TRUE(StateToElements(s.position, s.velocity, kMuEarth, out)) << c.name;
        EXPECT_NEAR(out.semiMajorAxis, c.radius, 1e-3) << c.name;
        EXPECT_LT(out.eccentricity, 1e-9) << c.name;
        EXPECT_NEAR(out.inclination, c.inclination, 1e-12) << c.name;
        if (c.inclination == 0.0) {
            // Equatorial and circular: node and periapsis 0, anomaly measured from +X.
            EXPECT_EQ(out.raan, 0.0) << c.name;
            EXPECT_EQ(out.argumentOfPeriapsis, 0.0) << c.name;
            EXPECT_NEAR(out.trueAnomaly, c.anomaly, 1e-9) << c.name;
        }
    }
    EXPECT_NEAR(OrbitalPeriod({7000e3, 0, 0, 0, 0, 0}, kMuEarth), 5828.5, 0.1);
    EXPECT_EQ(OrbitalPeriod({7000e3, 0, 0, 0, 0, 0}, 0.0), 0.0);
    EXPECT_EQ(OrbitalPeriod({-1.0, 0, 0, 0, 0, 0}, kMuEarth), 0.0);
    // The world's +Y is the equatorial pole: an equatorial orbit has its momentum along world +Y.
    const StateVector s = ElementsToState({7000e3, 0, 0, 0, 0, 0}, kMuEarth);
    EXPECT_GT(tavrin::engine::core::Cross(s.position, s.velocity).y, 0.0);
}

TEST(OrbitalElements, Failures) {
    struct Case { const char* name; Vec3 r; Vec3 v; double mu; };
    const Case kCases[] = {
        {"zero mu", {7e6, 0, 0}, {0, 0, -7.5e3}, 0.0},
        {"zero position", {0, 0, 0}, {0, 0, -7.5e3}, kMuEarth},
        {"hyperbolic", {7e6, 0, 0}, {0, 0, -12e3}, kMuEarth},
        {"radial fall", {7e6, 0, 0}, {-1e3, 0, 0}, kMuEarth},
    };
    for (const Case& c : kCases) {
        OrbitalElements out{1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(StateToElements(c.r, c.v, c.mu, out)) << c.name;
        EXPECT_EQ(out.semiMajorAxis, 1.0) << c.name;  // untouched
    }
    const OrbitalElements apsides = ElementsFromApsides(400e3, 200e3, 6371e3, 0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(apsides.semiMajorAxis, 6671e3);
    EXPECT_DOUBLE_EQ(apsides.eccentricity, 200.0 / 13342.0);
    EXPECT_DOUBLE_EQ(ApoapsisRadius(apsides), 6771e3);
    EXPECT_DOUBLE_EQ(PeriapsisRadius(apsides), 6571e3);
}
