// One scene step and the copy of the world's bodies back into the scene.
#include "engine/core/world_step.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::scene {

void SyncSceneBodiesFromWorld(SceneEnginePart& scene) {
    const int32_t count = core::ActiveBodyCount(scene.world);
    for (SceneBody& body : scene.bodies) {
        if (!body.physicsLinked || body.physicsIndex < 0 || body.physicsIndex >= count) continue;
        const core::RigidBodyState& state = scene.world.current[body.physicsIndex];
        body.position = state.position;
        body.orientation = state.orientation;
        body.velocity = state.velocity;
        body.angularVelocity = state.angularVelocity;
        body.mass = scene.world.properties[body.physicsIndex].mass;
    }
}

void AdvanceScene(SceneEnginePart& scene, double dt) {
    const core::WorldSettings& settings = scene.world.settings;
    UpdateBodiesOnRails(scene, settings.time + dt * settings.timeScale);
    UpdateAttachedBodies(scene);
    RebuildGravitySources(scene);
    core::StepWorld(scene.world, dt, scene.gravitySources.data(), static_cast<int32_t>(scene.gravitySources.size()));
    SyncSceneBodiesFromWorld(scene);
    UpdateBodiesOnRails(scene, scene.world.settings.time);
    UpdateAttachedBodies(scene);
}

}  // namespace tavrin::engine::scene
