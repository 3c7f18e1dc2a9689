// Small hand-built scenes for the ground-track and orbit-overlay tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/physics_world.h"
#include "engine/core/quat.h"
#include "engine/scene/simulation_scene.h"
#include "render/scene/render_scene.h"

namespace tavrin::workspace::testing {

using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// Builders that put together a scene by hand, one body at a time, so a test states just the values
// it cares about. A test starts from an empty scene with the default world's settings, then the
// Add functions append bodies to it and hand back the stored one for further changes. Render
// scenes, path samples and trails are built apart from it and are tied to its bodies by id or
// count alone.
inline SimulationScene MakeEmptyScene(double metresPerUnit = 1.0) {
    engine::core::WorldSettings settings = engine::core::MakeDefaultWorld().settings;
    settings.metresPerUnit = metresPerUnit;
    return engine::scene::MakeSimulationScene(settings);
}

// The reference is to the scene's own copy, so edits through it reach the scene. Finish them
// before adding another body, since growing the list may move its elements.
inline SceneBody& AddPlanet(SimulationScene& scene, uint64_t id, const char* name, Vec3 position, double mass,
                            double radius, bool drawn = true) {
    SceneBody body = engine::scene::MakeSceneBody(id);
    // A longer name is cut to fit, and the last byte stays as MakeSceneBody left it.
    std::strncpy(body.name, name, sizeof body.name - 1);
    body.position = position;
    body.mass = mass;
    body.radius = radius;
    body.gravitating = true;
    body.hasVisual = drawn;
    scene.bodies.push_back(body);
    return scene.bodies.back();
}

inline SceneBody& AddCraft(SimulationScene& scene, uint64_t id, const char* name, Vec3 position, bool drawn = true) {
    SceneBody body = engine::scene::MakeSceneBody(id);
    std::strncpy(body.name, name, sizeof body.name - 1);
    body.position = position;
    body.mass = 1000.0;
    body.hasVisual = drawn;
    body.physicsLinked = true;
    scene.bodies.push_back(body);
    return scene.bodies.back();
}

inline SceneBody& AddRailMoon(SimulationScene& scene, uint64_t id, uint64_t parent, double radius, double rate,
                              double phase, Vec3 normal, Vec3 reference) {
    SceneBody body = engine::scene::MakeSceneBody(id);
    std::snprintf(body.name, sizeof body.name, "Moon %llu", static_cast<unsigned long long>(id));
    body.hasVisual = true;
    body.gravitating = true;
    body.mass = 7e22;
    body.radius = 1.0;
    // The body is marked both as on rails and as on a circular orbit about its parent; its
    // position is not worked out here.
    body.onRails = true;
    body.railsEnabled = true;
    body.onCircularOrbit = true;
    body.railsParentId = parent;
    body.orbitRadius = radius;
    body.orbitRate = rate;
    body.orbitPhase = phase;
    body.orbitNormal = normal;
    body.orbitReferenceDirection = reference;
    scene.bodies.push_back(body);
    return scene.bodies.back();
}

// A quaternion turning body axes into world axes by `angle` about world +Y.
inline engine::core::Quat SpinAboutY(double angle) {
    // Scalar part first, with half the angle: a quarter turn gives about {0.707, 0, 0.707, 0}.
    return {std::cos(angle / 2.0), 0.0, std::sin(angle / 2.0), 0.0};
}

inline std::unique_ptr<render::RenderScene> MakeRenderScene(int32_t bodyViews) {
    auto scene = std::make_unique<render::RenderScene>();
    // Clears default member values too, so it must come before the count is set.
    std::memset(static_cast<void*>(scene.get()), 0, sizeof *scene);
    scene->bodyCount = bodyViews;
    return scene;
}

inline engine::predict::PathSample MakePathSample(uint64_t central, Vec3 rotating, Vec3 world = {}) {
    engine::predict::PathSample sample{};
    sample.centralBodyId = central;
    // Id 0 stands for no central body.
    sample.hasCentral = central != 0;
    sample.rotatingPosition = rotating;
    sample.relativePosition = rotating;
    sample.position = world;
    return sample;
}

// Writes the sample the way the renderer's ring does (count grows, head moves on).
inline void PushTrail(render::TrailRing& trail, const engine::predict::PathSample& sample) {
    trail.samples[trail.head] = sample;
    // Once the trail is full, head is the oldest sample's slot, so the next push overwrites it.
    trail.head = (trail.head + 1) % render::kTrailCapacity;
    if (trail.count < render::kTrailCapacity) trail.count += 1;
}

}  // namespace tavrin::workspace::testing
