/*
 * Checks the atmosphere density model and the force terms on a single craft against closed-form
 * results and table values, working in plain SI units. The helpers build world settings, an Earth
 * at the origin and a craft of a given mass; a test then switches on the effect it is about, calls
 * the matching force function on a value-initialised state and reads the force left in that state.
 * The pole of the Earth is taken along +Y, so the equator lies in the X-Z plane and eastward
 * motion at +X points along -Z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/gravity/atmosphere.h"
#include "engine/gravity/forces.h"
#include "tests/engine/scene_fixture.h"

using namespace tavrin::engine::gravity;
using namespace tavrin::engine::core;

namespace {
using tavrin::engine::test_scenes::kEarthGm;
constexpr double kEarthRadius = 6378137.0;

// One unit is one metre, so positions, radii and gm can be compared with hand formulas without
// conversion. Tests that need drag, radiation pressure or relativity set those switches on their
// own copy.
WorldSettings SiSettings() {
    WorldSettings s{};
    s.metresPerUnit = 1.0;
    s.gravitationalConstant = 6.6743e-11;
    s.speedOfLight = 299792458.0;
    return s;
}

// Dividing by G and multiplying back can change the last bits, so gm is set again to the exact
// constant that the expected values use. The id 1 matters too: the relativity test names it as the
// reference body.
GravitySource Earth(const WorldSettings& settings) {
    GravitySource earth = MakeGravitySource(1, {0, 0, 0}, kEarthGm / settings.gravitationalConstant, kEarthRadius, 0, settings);
    earth.gm = kEarthGm;
    return earth;
}

// The mass must not be zero, and inverseMass has to agree with it. The area of 1 m2 is the factor
// 1.0 in the expected radiation pressure; the drag test sets its own area and coefficient.
RigidBodyProperties Craft(double mass) {
    RigidBodyProperties p{};
    p.mass = mass;
    p.inverseMass = 1.0 / mass;
    p.crossSectionArea = 1.0;
    return p;
}
}  // namespace

// US Standard Atmosphere 1976, published table (geometric altitude): density and its digits.
TEST(Atmosphere, StandardTable) {
    struct Case { const char* name; double altitude; double rho0; int32_t model; double expected; double relative; };
    // Density scales with rho0 / 1.225, hence the doubled rows at 2.45, while the 400 km row
    // expects a rho0 of 0 to leave the table value unscaled. The last row lies 268 km above 1000
    // km, one scale height of the top band, so the density there falls by a factor e.
    const Case kCases[] = {
        {"US1976 0 km", 0, 1.225, 1, 1.2250, 1e-4},
        {"US1976 5 km", 5000, 1.225, 1, 7.3643e-1, 1e-4},
        {"US1976 10 km", 10000, 1.225, 1, 4.1351e-1, 1e-4},
        {"US1976 40 km", 40000, 1.225, 1, 3.9957e-3, 1e-4},
        {"US1976 sea level from constants", 0, 1.225, 1, 1.2249991558877, 1e-12},
        {"table sea level", 0, 1.225, 0, 1.225, 0},
        {"US1976 doubled", 0, 2.45, 1, 2.4499983117754, 1e-12},
        {"table doubled", 0, 2.45, 0, 2.45, 0},
        {"negative altitude is 0 m", -500, 1.225, 1, 1.2249991558877, 1e-12},
        {"US1976 100 km uses the table", 100000, 1.225, 1, 5.297e-7, 1e-12},
        {"table band 400 km", 400000, 0, 7, 3.725e-12, 1e-12},
        {"beyond 1000 km continues last band", 1268000, 1.225, 0, 3.019e-15 * std::exp(-1.0), 1e-12},
    };
    for (const Case& c : kCases) {
        const double rho = AtmosphereDensity(c.altitude, c.rho0, c.model);
        // The tiny absolute term keeps the bound above zero; a row with relative 0 still has to
        // match exactly.
        EXPECT_NEAR(rho, c.expected, c.expected * c.relative + 1e-300) << c.name;
    }
    EXPECT_EQ(AtmosphereDensity(std::numeric_limits<double>::infinity(), 1.225, 0), 0.0);
    EXPECT_EQ(AtmosphereDensity(std::numeric_limits<double>::quiet_NaN(), 1.225, 1), 0.0);
}

TEST(Forces, PointMassAndSoftening) {
    const WorldSettings settings = SiSettings();
    GravitySource source = Earth(settings);
    source.softeningLength = 1000.0;
    const RigidBodyProperties craft = Craft(2.0);
    struct Case { const char* name; Vec3 position; double softening; double expectedMagnitude; };
    const double r = 7e6;
    // The craft weighs 2 kg so that force and acceleration differ, and a lost mass factor would
    // show.
    const Case kCases[] = {
        {"outside: plain point mass", {r, 0, 0}, 1000.0, 2.0 * kEarthGm / (r * r)},
        {"at the centre with softening", {0, 0, 0}, 1000.0, 0.0},
        {"at the centre without softening", {0, 0, 0}, 0.0, 0.0},
        {"on the surface softening vanishes", {0, kEarthRadius, 0}, 1000.0, 2.0 * kEarthGm / (kEarthRadius * kEarthRadius)},
    };
    for (const Case& c : kCases) {
        source.softeningLength = c.softening;
        RigidBodyState state{};
        state.position = c.position;
        PointMassGravity(state, craft, source);
        // For the rows at the centre the tolerance is itself zero, so the force must be exactly
        // zero; a NaN from dividing by zero distance fails as well.
        EXPECT_NEAR(Length(state.force), c.expectedMagnitude, 1e-12 * c.expectedMagnitude) << c.name;
    }
    // Inside, the force falls smoothly to zero towards the centre (linearly near it) and joins the
    // point-mass force continuously at the surface.
    source.softeningLength = 1e6;
    auto magnitudeAt = [&](double d) {
        RigidBodyState state{};
        state.position = {d, 0, 0};
        PointMassGravity(state, craft, source);
        return Length(state.force);
    };
    // One and two metres are tiny beside the softening length of 1e6 m, so the ratio shows the
    // linear part alone.
    EXPECT_NEAR(magnitudeAt(2.0) / magnitudeAt(1.0), 2.0, 1e-6);
    EXPECT_LT(magnitudeAt(1.0), 1e-3 * magnitudeAt(kEarthRadius));
    // The two points lie about 6 mm either side of the surface. The inverse square changes by only
    // some 4e-9 between them, so a jump where the two formulas meet would stand out.
    EXPECT_NEAR(magnitudeAt(kEarthRadius * (1 - 1e-9)) / magnitudeAt(kEarthRadius * (1 + 1e-9)), 1.0, 1e-6);
    // No sources at all: nothing.
    RigidBodyState state{};
    state.position = {r, 0, 0};
    // Either a null array or a count of zero must mean no sources; the null pointer has to win
    // even though the count says 3.
    ComputeForces(state, craft, settings, nullptr, 3, 0.0);
    ComputeForces(state, craft, settings, &source, 0, 0.0);
    EXPECT_TRUE(state.force == (Vec3{0, 0, 0}));
}

TEST(Forces, ZonalTerms) {
    const WorldSettings settings = SiSettings();
    GravitySource earth = Earth(settings);
    earth.zonalEnabled = true;
    earth.j2 = 1.08263e-3;
    const RigidBodyProperties craft = Craft(1.0);
    const double r = 7e6;
    // The J2 acceleration scale, J2 GM R^2 / r^4. ZonalGravity yields the correction without the
    // point-mass pull, so the expected vectors are 1.5 k inwards on the equator and 3 k outwards
    // at the poles.
    const double k = earth.j2 * kEarthGm * kEarthRadius * kEarthRadius / std::pow(r, 4);
    struct Case { const char* name; Vec3 position; Vec3 expected; };
    const Case kCases[] = {
        {"equator: extra pull inwards", {r, 0, 0}, {-1.5 * k, 0, 0}},
        {"equator on world Z", {0, 0, r}, {0, 0, -1.5 * k}},
        {"north pole: weaker by 3 J2", {0, r, 0}, {0, 3.0 * k, 0}},
        {"south pole", {0, -r, 0}, {0, -3.0 * k, 0}},
    };
    for (const Case& c : kCases) {
        RigidBodyState state{};
        state.position = c.position;
        ZonalGravity(state, craft, earth);
        EXPECT_LT(Length(state.force - c.expected), 1e-13 * k) << c.name;
    }
    // Disabled forms add nothing.
    struct Off { const char* name; double j2; Vec3 pole; bool enabled; };
    const Off kOff[] = {{"all J zero", 0, {0, 1, 0}, true}, {"zero pole", 1e-3, {0, 0, 0}, true},
                        {"switch off", 1e-3, {0, 1, 0}, false}};
    for (const Off& c : kOff) {
        GravitySource s = earth;
        s.j2 = c.j2; s.poleAxis = c.pole; s.zonalEnabled = c.enabled;
        RigidBodyState state{};
        // Off both the equator and the axis, where a term applied by mistake would show up.
        state.position = {r, 1e6, 0};
        ZonalGravity(state, craft, s);
        EXPECT_TRUE(state.force == (Vec3{0, 0, 0})) << c.name;
    }
    // J3 and J4 on the pole: radial (n + 1) Pn(1) + Pn'(1) minus Pn'(1) along the pole = (n + 1) Jn.
    GravitySource higher = earth;
    // J2 is over 400 times larger than J3 here, so it is zeroed to leave the small terms visible.
    higher.j2 = 0; higher.j3 = -2.5e-6; higher.j4 = -1.6e-6;
    RigidBodyState state{};
    state.position = {0, r, 0};
    ZonalGravity(state, craft, higher);
    const double rho = kEarthRadius / r, u = kEarthGm / (r * r);
    EXPECT_NEAR(state.force.y, 4 * higher.j3 * std::pow(rho, 3) * u + 5 * higher.j4 * std::pow(rho, 4) * u, 1e-20);
}

TEST(Forces, Drag) {
    WorldSettings settings = SiSettings();
    settings.atmosphericDrag = true;
    GravitySource earth = Earth(settings);
    earth.hasAtmosphere = true;
    earth.angularVelocity = {0, 7.292115e-5, 0};
    RigidBodyProperties craft = Craft(100.0);
    craft.pressureDragCoefficient = 2.2;
    craft.crossSectionArea = 2.0;
    const double altitude = 400e3, r = kEarthRadius + altitude;
    RigidBodyState state{};
    state.position = {r, 0, 0};
    state.velocity = {0, 0, -7670.0};
    // The air turns with the Earth: at this radius it moves at about 494 m/s along -Z, the way the
    // craft is going, so the relative speed is about 7176 m/s and not 7670.
    const Vec3 air = Cross(earth.angularVelocity, state.position);
    const Vec3 relative = state.velocity - air;
    const double rho = AtmosphereDensity(altitude, 1.225, 1);
    // Half rho Cd A v^2 / m, directed against the relative velocity. With a density of 3.725e-12
    // at 400 km this is about 4.2e-6 m/s2.
    const Vec3 expected = relative * (-rho * 0.5 * 2.2 * 2.0 * Length(relative) / 100.0);
    // A step of zero leaves out the implicit damping, so the plain formula applies.
    DragForce(state, craft, settings, earth, 0.0);
    EXPECT_LT(Length(state.dragAcceleration - expected), 1e-12 * Length(expected));
    EXPECT_LT(Length(state.force - expected * 100.0), 1e-12 * Length(expected) * 100.0);

    // Cases where drag does not act.
    struct Case { const char* name; double altitude; double top; bool worldDrag; double cd; double area; };
    // Each row spoils one condition and keeps the others fit for drag, so a failure points at a
    // single check. A top of 0 stands for the default ceiling of 1000 km.
    const Case kCases[] = {
        {"above 1000 km by default", 1100e3, 0, true, 2.2, 2.0},
        {"above a set top", 300e3, 200e3, true, 2.2, 2.0},
        {"world switch off", 300e3, 0, false, 2.2, 2.0},
        {"no coefficient", 300e3, 0, true, 0.0, 2.0},
        {"no area", 300e3, 0, true, 2.2, 0.0},
    };
    for (const Case& c : kCases) {
        WorldSettings s = settings;
        s.atmosphericDrag = c.worldDrag;
        GravitySource e = earth;
        e.atmosphereTop = c.top;
        RigidBodyProperties p = craft;
        p.pressureDragCoefficient = c.cd;
        p.crossSectionArea = c.area;
        RigidBodyState st{};
        st.position = {kEarthRadius + c.altitude, 0, 0};
        st.velocity = {0, 0, -7500};
        DragForce(st, p, s, e, 0.0);
        EXPECT_TRUE(st.force == (Vec3{0, 0, 0})) << c.name;
    }
    // With a top set higher, the last band continues the density above 1000 km.
    earth.atmosphereTop = 2000e3;
    RigidBodyState high{};
    high.position = {kEarthRadius + 1100e3, 0, 0};
    high.velocity = {0, 0, -7000};
    DragForce(high, craft, settings, earth, 0.0);
    EXPECT_GT(Length(high.force), 0.0);
    // Implicit damping: one enormous step never removes more than the whole relative velocity.
    RigidBodyState low{};
    low.position = {kEarthRadius + 1000.0, 0, 0};
    low.velocity = {0, 0, -7500};
    const Vec3 relativeLow = low.velocity - Cross(earth.angularVelocity, low.position);
    // At 1 km the plain formula gives roughly 1.2e6 m/s2, which over 1e6 s would remove some 1e12
    // m/s from a relative speed of about 7035 m/s. The damping has to hold the change below that
    // speed.
    DragForce(low, craft, settings, earth, 1e6);
    EXPECT_LT(Length(low.dragAcceleration) * 1e6, Length(relativeLow));
}

TEST(Forces, RadiationPressureAndShadow) {
    WorldSettings settings = SiSettings();
    settings.solarRadiationPressure = true;
    const double au = 1.495978707e11;
    GravitySource sun = MakeGravitySource(10, {au, 0, 0}, 1.989e30, 6.96e8, 0, settings);
    sun.emitsLight = true;
    const GravitySource earth = Earth(settings);
    const RigidBodyProperties craft = Craft(50.0);
    // Pressure times coefficient times area over mass, about 1.64e-7 m/s2. The rows scale it by
    // the inverse square of the distance to the Sun.
    const double expected = 4.56e-6 * 1.8 * 1.0 / 50.0;  // at 1 AU
    struct Case { const char* name; Vec3 position; double magnitude; };
    // The shadow is a cylinder of the Earth's radius: 6.5e6 m to the side clears 6378137 m and
    // stays lit. In the last row the craft is on the far side of the Sun, in line with the Earth,
    // which must not count as an occluder.
    const Case kCases[] = {
        {"sunlit, sunward of Earth", {7e6, 0, 0}, expected * std::pow(au / (au - 7e6), 2)},
        {"behind Earth: shadow", {-7e6, 0, 0}, 0.0},
        {"beside the shadow cylinder", {-7e6, 0, 6.5e6}, expected * std::pow(au / Length(Vec3{au + 7e6, 0, -6.5e6}), 2)},
        {"beyond the light: Earth not between", {au + 1e9, 0, 0}, expected * std::pow(au / 1e9, 2)},
    };
    const GravitySource sources[] = {earth, sun};
    for (const Case& c : kCases) {
        RigidBodyState state{};
        state.position = c.position;
        RadiationPressure(state, craft, settings, sources, 2);
        EXPECT_NEAR(Length(state.force) / craft.mass, c.magnitude, 1e-12 * expected) << c.name;
        // In shadow the force is zero and has no direction to check.
        if (c.magnitude > 0) {
            EXPECT_LT(Dot(state.force, sun.position - c.position), 0.0) << c.name;  // pushed away
        }
    }
}

TEST(Forces, RelativityAndIndirect) {
    WorldSettings settings = SiSettings();
    settings.relativisticCorrection = true;
    settings.referenceBodyId = 1;
    const GravitySource earth = Earth(settings);
    const RigidBodyProperties craft = Craft(1.0);
    const double r = 7e6, v = std::sqrt(kEarthGm / r), c = 299792458.0;
    RigidBodyState state{};
    state.position = {r, 0, 0};
    state.velocity = {0, 0, -v};
    RelativisticCorrection(state, craft, settings, &earth, 1);
    // Circular orbit: r.v = 0 and (4 mu/r - v^2) = 3 mu/r, outward.
    EXPECT_NEAR(state.force.x, 3.0 * kEarthGm * kEarthGm / (c * c * r * r * r), 1e-24);
    // The correction grows steeply towards the source, so half a metre from the centre it is
    // expected to be dropped altogether.
    RigidBodyState centre{};
    centre.position = {0.5, 0, 0};
    centre.velocity = {0, 0, 1000};
    RelativisticCorrection(centre, craft, settings, &earth, 1);
    EXPECT_TRUE(centre.force == (Vec3{0, 0, 0}));

    // Indirect term: a world centred on Earth feels minus the Moon's pull on the Earth.
    GravitySource moon = MakeGravitySource(2, {3.844e8, 0, 0}, 7.342e22, 1.7374e6, 0, settings);
    const GravitySource sources[] = {earth, moon};
    RigidBodyState body{};
    body.position = {0, 7e6, 0};
    // The Moon pulls the Earth towards +X, so in a frame that moves with the Earth a body gains
    // the opposite acceleration, about 3.3e-5 m/s2 along -X, whatever its own position.
    IndirectAcceleration(body, craft, settings, sources, 2);
    EXPECT_NEAR(body.force.x, -moon.gm / (3.844e8 * 3.844e8), 1e-18);
    settings.referenceBodyId = 99;  // no such source
    RigidBodyState none{};
    IndirectAcceleration(none, craft, settings, sources, 2);
    EXPECT_TRUE(none.force == (Vec3{0, 0, 0}));
}
