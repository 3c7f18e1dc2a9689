#include "files/saved_mission_state.h"

#include <cstring>

namespace tavrin::files {

using engine::scene::SceneBody;
using engine::scene::SimulationScene;

void InitEngineStateCapture(EngineStateCapture& capture) {
    std::memset(capture.clock, 0, sizeof capture.clock);
    capture.bodyCount = 0;
    std::memset(capture.states, 0, sizeof capture.states);
    std::memset(capture.masses, 0, sizeof capture.masses);
    std::memset(capture.inverseMasses, 0, sizeof capture.inverseMasses);
    std::memset(capture.inertia, 0, sizeof capture.inertia);
    std::memset(capture.hasEngine, 0, sizeof capture.hasEngine);
    std::memset(capture.engines, 0, sizeof capture.engines);
    capture.atmosphericDrag = false;
    capture.attachmentReleased.clear();
    capture.j2Enabled.clear();
}

void AssignEngineStateCapture(EngineStateCapture& destination, const EngineStateCapture& source) {
    destination = source;  // the flag lists are copied, never shared
}

void InitSavedMissionState(SavedMissionState& state) {
    state.catalogId.clear();
    state.missionName.clear();
    state.hasStartDate = false;
    state.startDate = engine::ephemeris::CalendarTime{2000, 1, 1, 0, 0, 0, 0.0};
    state.composerFile.clear();
    state.sequence.clear();
    InitEngineStateCapture(state.engine);
    state.stepStates.clear();
    state.controls = engine::core::PilotControls{};
    state.controls.thrustDirection[0] = 1.0;
}

EngineStateCapture CaptureEngineState(const SimulationScene& scene) {
    EngineStateCapture capture;
    InitEngineStateCapture(capture);
    const engine::core::PhysicsWorld& world = scene.world;
    std::memcpy(capture.clock, &world.settings.time, sizeof capture.clock);
    capture.bodyCount = world.bodyCount;
    const int32_t count = engine::core::ActiveBodyCount(world);
    for (int32_t i = 0; i < count && i < kCaptureBodies; ++i) {
        capture.states[i] = world.current[i];
        capture.masses[i] = world.properties[i].mass;
        capture.inverseMasses[i] = world.properties[i].inverseMass;
        std::memcpy(capture.inertia[i], world.properties[i].inertiaB, sizeof capture.inertia[i]);
        capture.hasEngine[i] = world.hasEngine[i];
        capture.engines[i] = world.engines[i];
    }
    capture.atmosphericDrag = world.settings.atmosphericDrag;
    for (const SceneBody& body : scene.bodies) {
        capture.attachmentReleased.push_back(body.released);
        capture.j2Enabled.push_back(body.gravitating && body.zonalEnabled);
    }
    return capture;
}

bool RestoreEngineState(SimulationScene& scene, const EngineStateCapture& capture) {
    engine::core::PhysicsWorld& world = scene.world;
    if (world.bodyCount != capture.bodyCount || capture.bodyCount < 0 || capture.bodyCount > kCaptureBodies) return false;
    if (scene.bodies.size() != capture.attachmentReleased.size() || scene.bodies.size() != capture.j2Enabled.size()) {
        return false;
    }
    for (int32_t i = 0; i < capture.bodyCount; ++i) {
        if (world.hasEngine[i] != capture.hasEngine[i]) return false;
    }
    std::memcpy(&world.settings.time, capture.clock, sizeof capture.clock);
    for (int32_t i = 0; i < capture.bodyCount; ++i) {
        world.current[i] = capture.states[i];
        world.properties[i].mass = capture.masses[i];
        world.properties[i].inverseMass = capture.inverseMasses[i];
        std::memcpy(world.properties[i].inertiaB, capture.inertia[i], sizeof capture.inertia[i]);
        world.engines[i] = capture.engines[i];
    }
    world.settings.atmosphericDrag = capture.atmosphericDrag;
    for (size_t j = 0; j < scene.bodies.size(); ++j) {
        SceneBody& body = scene.bodies[j];
        body.released = capture.attachmentReleased[j];
        if (body.gravitating) body.zonalEnabled = capture.j2Enabled[j];
    }
    engine::scene::SyncSceneBodiesFromWorld(scene);
    engine::scene::UpdateBodiesOnRails(scene, world.settings.time);
    engine::scene::UpdateAttachedBodies(scene);
    return true;
}

void MoveSavedMissionState(SavedMissionHolder& holder, SavedMissionState&& state) {
    if (!holder) holder = std::make_unique<SavedMissionState>();
    *holder = std::move(state);
}

void ResetSavedMissionState(SavedMissionHolder& holder) { holder.reset(); }

}  // namespace tavrin::files
