// A lander set down on a height-mapped planet: a planet of radius 10 whose whole map reads 1.0
// (bias 0.5, strength 0.1), so its surface lies at 10 + 0.5 x 0.1 x 10 = 10.5 everywhere.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/terrain_setup.h"
#include "engine/core/text_field.h"

using namespace tavrin;
using namespace tavrin::app;
using engine::core::Vec3;

namespace {

engine::scene::SimulationScene PlanetAndLander(Vec3 landerAt, float strength) {
    engine::scene::SimulationScene scene;
    engine::scene::SceneBody planet = engine::scene::MakeSceneBody(1);
    planet.gravitating = true;
    planet.radius = 10.0;
    scene.bodies.push_back(planet);
    engine::scene::SceneBody lander = engine::scene::MakeSceneBody(2);
    lander.physicsLinked = true;
    lander.physicsIndex = 0;
    lander.position = landerAt;
    scene.bodies.push_back(lander);
    engine::core::PhysicsWorld& world = scene.world;
    world.bodyCount = 1;
    world.settings.groundHeight = 0.0;
    world.current[0].position = world.initial[0].position = landerAt;
    world.current[0].orientation = {1, 0, 0, 0};
    world.shapes[0].kind = engine::core::ShapeKind_Sphere;
    world.shapes[0].radius = 0.2;
    engine::core::DisplacementMap& map = world.terrain[0];
    map.heights = std::make_shared<const std::vector<float>>(std::vector<float>(8 * 4, 1.0f));
    map.width = 8, map.height = 4, map.strength = strength, map.bias = 0.5f, map.loaded = true, map.bodyId = 1;
    world.terrainCount = 1;
    return scene;
}

TEST(TerrainSetup, LanderSetDownOnTheSampledSurface) {
    struct Case { const char* name; Vec3 at; float strength; Vec3 expected; };
    const Case kCases[] = {
        {"just above the relief", {10.6, 0, 0}, 0.1f, {10.7, 0, 0}},
        {"sunk below the mean surface", {0, -9.9, 0}, 0.1f, {0, -10.7, 0}},
        {"far above keeps its place", {50, 0, 0}, 0.1f, {50, 0, 0}},
        {"a flat map is no terrain", {10.6, 0, 0}, 0.0f, {10.6, 0, 0}},
    };
    for (const Case& c : kCases) {
        engine::scene::SimulationScene scene = PlanetAndLander(c.at, c.strength);
        PlaceOnTerrain(scene, 2, 1);
        const Vec3 p = scene.world.current[0].position;
        EXPECT_NEAR(p.x, c.expected.x, 1e-6) << c.name;  // the map holds floats
        EXPECT_NEAR(p.y, c.expected.y, 1e-6) << c.name;  // the map holds floats
        EXPECT_NEAR(scene.world.initial[0].position.x, c.expected.x, 1e-6) << c.name;  // the map holds floats
        EXPECT_NEAR(scene.bodies[1].position.y, c.expected.y, 1e-6) << c.name;  // the map holds floats
    }
    // Unknown bodies and a parent without gravity change nothing.
    engine::scene::SimulationScene scene = PlanetAndLander({10.6, 0, 0}, 0.1f);
    PlaceOnTerrain(scene, 2, 9);
    PlaceOnTerrain(scene, 9, 1);
    scene.bodies[0].gravitating = false;
    PlaceOnTerrain(scene, 2, 1);
    EXPECT_EQ(scene.world.current[0].position.x, 10.6);
}

}  // namespace
