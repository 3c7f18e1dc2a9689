#include "workspace/overlays/orbit_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "tests/workspace/overlays_fixture.h"

namespace tavrin::workspace {
namespace {

using namespace testing;
using engine::core::Vec3;

void ExpectNear(Vec3 actual, Vec3 expected, double tolerance, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << name;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << name;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << name;
}

std::unique_ptr<OrbitOverlaySet> FreshSet() {
    auto set = std::make_unique<OrbitOverlaySet>();
    ResetOrbitOverlaySet(*set);
    return set;
}

std::unique_ptr<render::PredictionView> FreshPredictionView() {
    auto view = std::make_unique<render::PredictionView>();
    std::memset(static_cast<void*>(view.get()), 0, sizeof *view);
    return view;
}

TEST(RailOrbitPosition, CircularOrbitsWorkedByHand) {
    // Equatorial: normal +Y, reference +X, so the orbit turns from +X towards -Z (n x u = -Z).
    // Polar: normal +X, reference +Z, so it turns from +Z towards -Y.
    // Inclined 30 degrees (normal (0, cos 30, sin 30), reference +X): positions from numpy by
    // Rodrigues' rotation of the reference direction about the normal by rate t + phase.
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    struct Case { const char* name; Vec3 normal, reference; double phase, time; Vec3 expected; };
    const Case kCases[] = {
        {"equatorial at phase 0", {0, 1, 0}, {1, 0, 0}, 0.0, 0.0, {7000, 0, 0}},
        {"equatorial a quarter period on", {0, 1, 0}, {1, 0, 0}, 0.0, std::numbers::pi / 2 / 0.001, {0, 0, -7000}},
        {"equatorial with unnormalised axes", {0, 5, 0}, {3, 0, 0}, std::numbers::pi, 0.0, {-7000, 0, 0}},
        {"polar a quarter period on", {1, 0, 0}, {0, 0, 1}, std::numbers::pi / 2, 0.0, {0, -7000, 0}},
        {"zero normal and reference fall back to +Y and +X", {0, 0, 0}, {0, 0, 0}, std::numbers::pi / 2, 0.0,
         {0, 0, -7000}},
        {"inclined at 0 s", {0, c30, s30}, {1, 0, 0}, 0.3, 0.0,
         {6687.355423879242, 1034.3207233146882, -1791.4960441024314}},
        {"inclined at 500 s", {0, c30, s30}, {1, 0, 0}, 0.3, 500.0,
         {4876.946965430157, 2510.7463181483295, -4348.7401879494}},
        {"inclined at 2000 s", {0, c30, s30}, {1, 0, 0}, 0.3, 2000.0,
         {-4663.932148958769, 2609.9682426185204, -4520.597602356534}},
    };
    for (const Case& c : kCases) {
        SimulationScene scene = MakeEmptyScene();
        AddPlanet(scene, 1, "Earth", {100, 200, 300}, 5.97e24, 6378.0);
        AddRailMoon(scene, 2, 1, 7000.0, 0.001, c.phase, c.normal, c.reference);
        RailVisitList visiting{};
        const Vec3 p = RailOrbitPositionAt(scene, 2, c.time, visiting);
        ExpectNear(p, c.expected + Vec3{100, 200, 300}, 1e-8, c.name);
        EXPECT_EQ(visiting.count, 0) << c.name << ": the list is left as it was given";
    }
}

TEST(RailOrbitPosition, MoonOfAMovingParentAndBrokenChains) {
    SimulationScene scene = MakeEmptyScene();
    AddPlanet(scene, 1, "Sun", {0, 0, 0}, 2e30, 7e5);
    AddRailMoon(scene, 2, 1, 1000.0, 0.01, 0.0, {0, 1, 0}, {1, 0, 0});   // planet about the Sun
    AddRailMoon(scene, 3, 2, 10.0, 0.1, 0.0, {0, 1, 0}, {1, 0, 0});      // moon about the planet
    AddRailMoon(scene, 4, 5, 1.0, 1.0, 0.0, {0, 1, 0}, {1, 0, 0});       // a cycle: 4 -> 5 -> 4
    AddRailMoon(scene, 5, 4, 1.0, 1.0, 0.0, {0, 1, 0}, {1, 0, 0});
    AddRailMoon(scene, 6, 99, 5.0, 1.0, 0.0, {0, 1, 0}, {1, 0, 0});      // parent missing

    const double t = std::numbers::pi / 2 / 0.01;  // the planet a quarter round; the moon 2.5 rounds
    RailVisitList visiting{};
    const Vec3 moon = RailOrbitPositionAt(scene, 3, t, visiting);
    ExpectNear(moon, Vec3{0, 0, -1000} + Vec3{-10, 0, 0}, 1e-9, "moon follows its parent");

    // 4 asks for 5, which asks for 4 again: the repeated body sits at the origin, so 5 is one unit
    // from the origin and 4 one unit from 5, both at angle t.
    visiting = {};
    const Vec3 cyclic = RailOrbitPositionAt(scene, 4, 0.0, visiting);
    ExpectNear(cyclic, {2, 0, 0}, 1e-12, "cycle ends at the origin");
    visiting = {};
    ExpectNear(RailOrbitPositionAt(scene, 6, 0.0, visiting), {5, 0, 0}, 1e-12, "missing parent is the origin");
    visiting = {};
    ExpectNear(RailOrbitPositionAt(scene, 42, 0.0, visiting), {0, 0, 0}, 0.0, "unknown id");
    scene.bodies[0].position = {7, 8, 9};
    visiting = {};
    ExpectNear(RailOrbitPositionAt(scene, 1, 0.0, visiting), {7, 8, 9}, 0.0, "no rails: present position");
}

TEST(RailOrbitPath, OnePeriodFromNowClosesOnItself) {
    SimulationScene scene = MakeEmptyScene();
    scene.world.settings.time = 1234.5;
    AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378.0);
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    SceneBody& moon = AddRailMoon(scene, 2, 1, 7000.0, -0.002, 0.7, {0, c30, s30}, {1, 0, 0});
    struct Case { const char* name; int32_t asked; int32_t points; };
    const Case kCases[] = {{"the shell's 384", 384, 384}, {"raised to 16", 3, 16}, {"cut to 1024", 5000, 1024}};
    for (const Case& c : kCases) {
        OrbitOverlay overlay = MakeOrbitOverlay();
        BuildRailOrbitPath(scene, moon, c.asked, overlay);
        ASSERT_EQ(overlay.pathCount, c.points) << c.name;
        EXPECT_TRUE(overlay.pathValid) << c.name;
        EXPECT_EQ(overlay.pathKind, OverlayPathKind_RailOrbit) << c.name;
        EXPECT_DOUBLE_EQ(overlay.pathColor[0], 0.95) << c.name;
        ExpectNear(overlay.path[c.points - 1], overlay.path[0], 1e-6, c.name);
        RailVisitList visiting{};
        ExpectNear(overlay.path[0], RailOrbitPositionAt(scene, 2, 1234.5, visiting), 0.0, c.name);
        // Every point lies on the circle, in the plane normal to the orbit normal.
        for (int32_t i = 0; i < overlay.pathCount; ++i) {
            ASSERT_NEAR(engine::core::Length(overlay.path[i]), 7000.0, 1e-6) << c.name;
            ASSERT_NEAR(engine::core::Dot(overlay.path[i], {0, c30, s30}), 0.0, 1e-6) << c.name;
        }
    }
    struct Refusal { const char* name; double rate; double radius; uint64_t parent; };
    const Refusal kRefusals[] = {{"rate 0", 0.0, 7000.0, 1}, {"radius 0", 0.001, 0.0, 1}, {"no parent", 0.001, 7000.0, 0}};
    for (const Refusal& r : kRefusals) {
        moon.orbitRate = r.rate;
        moon.orbitRadius = r.radius;
        moon.railsParentId = r.parent;
        OrbitOverlay overlay = MakeOrbitOverlay();
        BuildRailOrbitPath(scene, moon, 384, overlay);
        EXPECT_EQ(overlay.pathCount, 0) << r.name;
        EXPECT_EQ(overlay.pathKind, OverlayPathKind_None) << r.name;
        EXPECT_FALSE(overlay.pathValid) << r.name;
    }
}

TEST(OrbitOverlaysBuild, EntriesClassesAndPaths) {
    SimulationScene scene = MakeEmptyScene(1000.0);
    scene.world.settings.time = 60.0;
    SceneBody& sun = AddPlanet(scene, 1, "Sun", {-1e8, 0, 0}, 2e30, 7e5);
    sun.emitsLight = true;
    SceneBody& earth = AddPlanet(scene, 2, "Earth", {0, 0, 0}, 5.97e24, 6378.0);
    earth.color[0] = 0.2f;
    AddRailMoon(scene, 3, 2, 384400.0, 2.66e-6, 0.0, {0, 1, 0}, {1, 0, 0});
    AddCraft(scene, 4, "Craft", {7000, 0, 0});
    AddCraft(scene, 5, "Hidden", {8000, 0, 0}, false);
    AddCraft(scene, 6, "Chaser", {7100, 0, 0});
    SceneBody marker = engine::scene::MakeSceneBody(7);
    marker.hasVisual = true;
    scene.bodies.push_back(marker);

    auto prediction = FreshPredictionView();
    prediction->hasPath = true;
    prediction->count = 1500;
    prediction->pathColor[0] = 0.15;
    for (int32_t i = 0; i < prediction->count; ++i) {
        prediction->samples[i].position = {7000.0 + i, 0, 0};
        prediction->positions[i] = {-1, -1, -1};  // display-frame points must not be used
    }
    const int32_t railSamples = kRailOrbitSampleCount;
    auto set = FreshSet();
    set->closestApproachShown = true;
    BuildOrbitOverlays(scene, 4, *prediction, railSamples, *set);

    ASSERT_EQ(set->count, 6) << "the body without a visual has no entry";
    EXPECT_DOUBLE_EQ(set->time, 60.0);
    EXPECT_DOUBLE_EQ(set->lengthScale, 1000.0);
    EXPECT_FALSE(set->closestApproachShown) << "rebuilt from a fresh set";
    struct Row { uint64_t object; int32_t overlayClass; float marker; int32_t pathKind; int32_t pathCount; };
    const Row kRows[] = {
        {1, OverlayClass_Body, 7.0f, OverlayPathKind_None, 0},
        {2, OverlayClass_Body, 6.0f, OverlayPathKind_None, 0},
        {3, OverlayClass_Body, 6.0f, OverlayPathKind_RailOrbit, 384},
        {4, OverlayClass_Vehicle, 5.5f, OverlayPathKind_Predicted, 1024},
        {6, OverlayClass_Vehicle, 5.5f, OverlayPathKind_None, 0},
        {7, OverlayClass_Other, 4.5f, OverlayPathKind_None, 0},
    };
    for (int32_t i = 0; i < 6; ++i) {
        const OrbitOverlay& e = set->entries[i];
        EXPECT_EQ(e.object, kRows[i].object) << i;
        EXPECT_EQ(e.overlayClass, kRows[i].overlayClass) << i;
        EXPECT_FLOAT_EQ(e.markerSize, kRows[i].marker) << i;
        EXPECT_EQ(e.pathKind, kRows[i].pathKind) << i;
        EXPECT_EQ(e.pathCount, kRows[i].pathCount) << i;
        EXPECT_EQ(e.pathValid, kRows[i].pathCount >= 2) << i;
    }
    EXPECT_STREQ(set->entries[1].name, "Earth");
    EXPECT_STREQ(set->entries[5].name, "");
    EXPECT_NEAR(set->entries[1].color[0], 0.2, 1e-7);
    const OrbitOverlay& craft = set->entries[3];
    EXPECT_DOUBLE_EQ(craft.pathColor[0], 0.15);
    ExpectNear(craft.path[0], {7000, 0, 0}, 0.0, "first predicted point");
    ExpectNear(craft.path[1023], {8023, 0, 0}, 0.0, "cut to the first 1,024");
}

TEST(OrbitOverlaysBuild, SeventeenthDrawnBodyAndUnflownCraft) {
    SimulationScene scene = MakeEmptyScene();
    for (uint64_t id = 1; id <= 17; ++id) AddPlanet(scene, id, "Rock", {static_cast<double>(id), 0, 0}, 1.0, 1.0);
    SceneBody& craft = scene.bodies[0];
    craft.gravitating = false;   // the controlled craft, but not flown by the physics world
    auto prediction = FreshPredictionView();
    prediction->hasPath = true;
    prediction->count = 10;
    auto set = FreshSet();
    BuildOrbitOverlays(scene, 1, *prediction, kRailOrbitSampleCount, *set);
    EXPECT_EQ(set->count, kMaxOrbitOverlays);
    EXPECT_EQ(set->entries[15].object, 16u);
    EXPECT_EQ(set->entries[0].overlayClass, OverlayClass_Vehicle);
    EXPECT_EQ(set->entries[0].pathKind, OverlayPathKind_None);
    EXPECT_EQ(set->entries[0].pathCount, 0);
}

TEST(OrbitOverlaysBuild, FreshSetDefaults) {
    auto set = FreshSet();
    EXPECT_EQ(set->count, 0);
    EXPECT_EQ(set->lengthScale, 1.0);
    const OrbitOverlay fresh = MakeOrbitOverlay();
    const OrbitOverlay* kEntries[] = {&set->entries[0], &set->entries[15], &fresh};
    for (const OrbitOverlay* e : kEntries) {
        EXPECT_DOUBLE_EQ(e->color[1], 0.8);
        EXPECT_DOUBLE_EQ(e->pathColor[2], 0.9);
        EXPECT_FLOAT_EQ(e->markerSize, 5.0f);
        EXPECT_EQ(e->pathKind, OverlayPathKind_None);
    }
}

}  // namespace
}  // namespace tavrin::workspace
