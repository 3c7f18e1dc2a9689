// The body a body flies about: the innermost sphere of influence that holds it, checked on a Sun,
// Earth and Moon of the real masses and distances, against the radii the textbooks give.
#include "engine/scene/flight_parent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/predict/trajectory_prediction.h"
#include "tests/engine/scene_fixture.h"

namespace tavrin::engine::scene {
namespace {

using core::Vec3;
using namespace test_scenes;

constexpr double kMetresPerUnit = 1.0e6;
constexpr double kAstronomicalUnit = 149597870700.0;  // m
constexpr double kMoonDistance = 384400.0e3;          // m, mean
constexpr double kSunMass = 1.98847e30;               // kg
constexpr double kEarthMass = 5.9722e24;
constexpr double kMoonMass = 7.342e22;

uint64_t AddBody(SimulationScene& s, const char* name, double mass, Vec3 positionMetres, double radiusMetres) {
    SceneBody body = MakeSceneBody(s.nextBodyId++);
    std::strncpy(body.name, name, sizeof body.name - 1);
    body.gravitating = true;
    body.mass = mass;
    body.radius = radiusMetres / kMetresPerUnit;
    body.position = positionMetres / kMetresPerUnit;
    s.bodies.push_back(body);
    return body.id;
}

// As the built-in Earth-Moon mission has them: the Earth spinning but not orbiting anything on rails,
// the Moon on rails about the Earth, and the Sun, placed by the ephemeris, on rails about the Earth
// too. Along +X from the Earth lies the Moon, along -X the Sun.
struct SunEarthMoon {
    SimulationScene scene = EmptyTestScene(kMetresPerUnit);
    uint64_t earth = 0, moon = 0, sun = 0, craft = 0;

    SunEarthMoon() {
        earth = AddBody(scene, "Earth", kEarthMass, {0, 0, 0}, 6371000.0);
        SceneBody& e = scene.bodies.back();
        e.onRails = e.railsEnabled = e.spins = true;
        moon = AddBody(scene, "Moon", kMoonMass, {kMoonDistance, 0, 0}, 1737400.0);
        SceneBody& m = scene.bodies.back();
        m.onRails = m.railsEnabled = m.ephemerisRails = true;
        m.railsParentId = earth;
        sun = AddBody(scene, "Sun", kSunMass, {-kAstronomicalUnit, 0, 0}, 695700000.0);
        SceneBody& s = scene.bodies.back();
        s.onRails = s.railsEnabled = s.ephemerisRails = true;
        s.railsParentId = earth;
        s.emitsLight = true;
        craft = AddTestCraft(scene, "Craft", {7.0e6, 0, 0}, {0, 0, 7500.0});
    }

    SceneBody& Body(uint64_t id) { return *FindSceneBody(scene, id); }
    void PlaceCraft(Vec3 metres) { Body(craft).position = metres / kMetresPerUnit; }
    std::string FlightParentName(uint64_t id) {
        const SceneBody* parent = FindFlightParent(scene, Body(id));
        return parent ? parent->name : "(none)";
    }
};

// The radii of the spheres against the published ones (Earth 924,000 km at 1 AU, Moon 66,100 km),
// and the formula itself by hand.
TEST(SphereOfInfluence, LaplaceRadiiOfTheEarthAndTheMoon) {
    SunEarthMoon f;
    EXPECT_NEAR(SphereOfInfluenceRadius(f.scene, f.earth) * kMetresPerUnit / 1000.0, 926500.0, 2500.0);
    EXPECT_NEAR(SphereOfInfluenceRadius(f.scene, f.moon) * kMetresPerUnit / 1000.0, 66100.0, 200.0);
    EXPECT_EQ(SphereOfInfluenceRadius(f.scene, f.sun), std::numeric_limits<double>::infinity())
        << "the most massive body is the root, even on rails about the Earth";
    EXPECT_EQ(SphereOfInfluenceRadius(f.scene, f.craft), 0.0) << "a craft is no gravity source";
    EXPECT_EQ(SphereOfInfluenceRadius(f.scene, 999), 0.0) << "no such body";

    EXPECT_DOUBLE_EQ(LaplaceRadius(1000.0, 1.0, 1.0), 1000.0);
    EXPECT_NEAR(LaplaceRadius(1000.0, 1.0, 32.0), 1000.0 / std::pow(32.0, 0.4), 1e-9);  // 1000 / 4
    EXPECT_NEAR(LaplaceRadius(1000.0, 1.0, 32.0), 250.0, 1e-9);
    EXPECT_EQ(LaplaceRadius(1000.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(LaplaceRadius(1000.0, 1.0, -1.0), 0.0);
    EXPECT_EQ(LaplaceRadius(std::nan(""), 1.0, 1.0), 0.0);
    EXPECT_EQ(LaplaceRadius(-1.0, 1.0, 1.0), 0.0);
}

// A free craft flies about the innermost sphere that holds it: the Earth out to about 925,000 km
// (the Sun's pull is the larger beyond 259,000 km), the Moon within about 66,000 km of it (the Earth
// is the nearer body beyond 192,000 km from it), the Sun beyond.
TEST(FlightParent, FreeCraftByTheSphereThatHoldsIt) {
    struct Case { const char* name; Vec3 position; const char* body; };
    const double toMoon = kMoonDistance;
    const Case kCases[] = {
        {"low Earth orbit", {7.0e6, 0, 0}, "Earth"},
        {"250,000 km from the Earth toward the Moon (nearer the Moon)", {250.0e6, 0, 0}, "Earth"},
        {"300,000 km from the Earth across the Sun line (the Sun pulls harder)", {0, 0, 300.0e6}, "Earth"},
        {"55,000 km from the Moon", {toMoon - 55.0e6, 0, 0}, "Moon"},
        {"60,000 km beyond the Moon", {toMoon + 60.0e6, 0, 0}, "Moon"},
        {"70,000 km from the Moon, outside its sphere", {toMoon - 70.0e6, 0, 0}, "Earth"},
        {"900,000 km from the Earth", {0, 900.0e6, 0}, "Earth"},
        {"950,000 km from the Earth", {0, 950.0e6, 0}, "Sun"},
        {"2,000,000 km from the Earth", {0, 0, 2000.0e6}, "Sun"},
    };
    for (const Case& c : kCases) {
        SunEarthMoon f;
        f.PlaceCraft(c.position);
        EXPECT_EQ(f.FlightParentName(f.craft), c.body) << c.name;
        // The prediction and the trails take the same body into their samples.
        const predict::PathSample sample = predict::MakePredictionSample(f.scene, f.Body(f.craft));
        ASSERT_TRUE(sample.hasCentral) << c.name;
        EXPECT_STREQ(FindSceneBody(f.scene, sample.centralBodyId)->name, c.body) << c.name;
        EXPECT_STREQ(FindSphereBody(f.scene, f.Body(f.craft).position, f.craft)->name, c.body) << c.name;
    }
}

// Rails and carriers come first; a craft released from its carrier flies free; bodies without a
// positive mass are no spheres; gravity sources have their parents in the hierarchy.
TEST(FlightParent, RailsCarriersAndTheHierarchy) {
    struct Case { const char* name; void (*arrange)(SunEarthMoon&); const char* whose; const char* body; };
    const Case kCases[] = {
        {"craft on circular rails about the Moon, far from it",
         [](SunEarthMoon& f) {
             SceneBody& c = f.Body(f.craft);
             c.onRails = c.railsEnabled = c.onCircularOrbit = true;
             c.railsParentId = f.moon;
         },
         "craft", "Moon"},
        {"rails switched off: flies free",
         [](SunEarthMoon& f) {
             SceneBody& c = f.Body(f.craft);
             c.onRails = c.onCircularOrbit = true;
             c.railsParentId = f.moon;
         },
         "craft", "Earth"},
        {"carried by the Moon while near the Earth",
         [](SunEarthMoon& f) {
             SceneBody& c = f.Body(f.craft);
             c.attached = c.attachmentEnabled = true;
             c.attachParentId = f.moon;
         },
         "craft", "Moon"},
        {"released from its pad on the Earth, now 55,000 km from the Moon",
         [](SunEarthMoon& f) {
             SceneBody& c = f.Body(f.craft);
             c.attached = c.attachmentEnabled = c.released = true;
             c.attachParentId = f.earth;
             f.PlaceCraft({kMoonDistance - 55.0e6, 0, 0});
         },
         "craft", "Moon"},
        {"a massless gravity source beside the craft is no sphere",
         [](SunEarthMoon& f) { AddBody(f.scene, "Dust", 0.0, {7.001e6, 0, 0}, 1.0); },
         "craft", "Earth"},
        {"a gravity source of negative mass is no sphere",
         [](SunEarthMoon& f) { AddBody(f.scene, "Dust", -1.0e20, {7.001e6, 0, 0}, 1.0); },
         "craft", "Earth"},
        {"the Earth, on no orbit rails, orbits the Sun", [](SunEarthMoon&) {}, "Earth", "Sun"},
        {"the Moon orbits its rails parent", [](SunEarthMoon&) {}, "Moon", "Earth"},
        {"the Sun keeps its rails parent", [](SunEarthMoon&) {}, "Sun", "Earth"},
        {"the Sun off its rails is the root",
         [](SunEarthMoon& f) { f.Body(f.sun).railsEnabled = false; }, "Sun", "(none)"},
        {"a free moon inside the Earth's sphere orbits the Earth",
         [](SunEarthMoon& f) { f.Body(f.moon).onRails = false; }, "Moon", "Earth"},
        {"a free moon beyond the Earth's sphere orbits the Sun",
         [](SunEarthMoon& f) {
             f.Body(f.moon).onRails = false;
             f.Body(f.moon).position = Vec3{0, 0, 2000.0e6} / kMetresPerUnit;
         },
         "Moon", "Sun"},
        {"a craft inside a free moon's sphere flies about the moon",
         [](SunEarthMoon& f) {
             f.Body(f.moon).onRails = false;
             f.Body(f.moon).position = Vec3{0, 0, 2000.0e6} / kMetresPerUnit;
             f.PlaceCraft({0, 0, 2050.0e6});
         },
         "craft", "Moon"},
    };
    for (const Case& c : kCases) {
        SunEarthMoon f;
        c.arrange(f);
        const std::string whose = c.whose;
        const uint64_t id = whose == "craft" ? f.craft : whose == "Earth" ? f.earth : whose == "Moon" ? f.moon : f.sun;
        EXPECT_EQ(f.FlightParentName(id), c.body) << c.name;
        const SceneBody* central = predict::FindCentralBody(f.scene, f.Body(id));
        EXPECT_EQ(central ? std::string(central->name) : "(none)", c.body) << c.name << " (central body)";
    }
}

TEST(FlightParent, NoGravitySourceNamesNoBody) {
    SimulationScene scene = EmptyTestScene(kMetresPerUnit);
    const uint64_t craft = AddTestCraft(scene, "Craft", {7.0e6, 0, 0}, {0, 0, 7500.0});
    AddBody(scene, "Dust", 0.0, {0, 0, 0}, 1.0);
    EXPECT_EQ(FindFlightParent(scene, *FindSceneBody(scene, craft)), nullptr);
    EXPECT_EQ(FindSphereBody(scene, {0, 0, 0}, 0), nullptr);
    EXPECT_FALSE(predict::MakePredictionSample(scene, *FindSceneBody(scene, craft)).hasCentral);
}

// Past 256 bodies the spheres live on the heap; the answer is the same. Moonlets of 1e15 kg on the
// Moon's orbit have spheres of about 46 km, 8,000 km apart.
TEST(FlightParent, ManyMoonsOnRails) {
    SunEarthMoon f;
    for (int i = 0; i < 300; ++i) {
        const double angle = 2.0 * 3.141592653589793 * (i + 0.5) / 300.0;
        AddBody(f.scene, "Moonlet", 1.0e15, {kMoonDistance * std::cos(angle), 0, kMoonDistance * std::sin(angle)},
                1000.0);
        SceneBody& m = f.scene.bodies.back();
        m.onRails = m.railsEnabled = m.onCircularOrbit = true;
        m.railsParentId = f.earth;
    }
    const SceneBody& moonlet = f.scene.bodies[f.scene.bodies.size() - 150];  // across the Earth from the Moon
    EXPECT_NEAR(SphereOfInfluenceRadius(f.scene, moonlet.id) * kMetresPerUnit / 1000.0, 46.0, 2.0);
    f.PlaceCraft(moonlet.position * kMetresPerUnit + Vec3{10.0e3, 0, 0});
    EXPECT_EQ(FindFlightParent(f.scene, f.Body(f.craft)), &moonlet);
    f.PlaceCraft(moonlet.position * kMetresPerUnit + Vec3{100.0e3, 0, 0});
    EXPECT_EQ(f.FlightParentName(f.craft), "Earth");
    f.PlaceCraft({0, 200.0e6, 0});
    EXPECT_EQ(f.FlightParentName(f.craft), "Earth");
}

}  // namespace
}  // namespace tavrin::engine::scene
