/*
 * Copies a running scene's engine records into a plain capture and puts them back into a scene of
 * the same layout. A restore first compares the capture with the scene, then writes clock, body
 * records and flags, and finally updates the scene bodies from them. Capture and restore must
 * change together: both rely on the same clock block and on the order of the scene's bodies.
 */
#include "files/saved_mission_state.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace tavrin::files {

using engine::scene::SceneBody;
using engine::scene::SimulationScene;

void InitEngineStateCapture(EngineStateCapture& capture) {
    std::memset(capture.clock, 0, sizeof capture.clock);
    // The time scale of a fresh world's clock: a scale of 0 is a clock that never runs, which no
    // world has and no session may hold.
    const double timeScale = 1.0;
    // The capture's clock block begins at `time`, not at the start of WorldSettings, so the
    // field's place is the difference of the two offsets: with `time` at 8 and `timeScale` at 24
    // it would be byte 16.
    std::memcpy(capture.clock + (offsetof(engine::core::WorldSettings, timeScale) -
                                 offsetof(engine::core::WorldSettings, time)),
                &timeScale, sizeof timeScale);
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
    state.scenarioDigest.clear();
    state.sequence.clear();
    InitEngineStateCapture(state.engine);
    state.stepStates.clear();
    state.controls = engine::core::PilotControls{};
    // Must follow the reset of the controls, which would overwrite it.
    state.controls.thrustDirection[0] = 1.0;
    state.run = RunSoFar{};
}

EngineStateCapture CaptureEngineState(const SimulationScene& scene) {
    EngineStateCapture capture;
    InitEngineStateCapture(capture);
    const engine::core::PhysicsWorld& world = scene.world;
    std::memcpy(capture.clock, &world.settings.time, sizeof capture.clock);
    capture.bodyCount = world.bodyCount;
    const int32_t count = engine::core::ActiveBodyCount(world);
    // Stops at the eight records the capture has room for; entries past the last copied body keep
    // the zeros set by InitEngineStateCapture.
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
        // False for a body that is no gravity source, whatever its own flag says; the restore
        // therefore leaves such a body's flag alone.
        capture.j2Enabled.push_back(body.gravitating && body.zonalEnabled);
    }
    return capture;
}

namespace {

// Why the capture does not fit the scene, or empty when it does.
std::string CaptureMisfit(const SimulationScene& scene, const EngineStateCapture& capture) {
    const engine::core::PhysicsWorld& world = scene.world;
    char text[160] = "";
    // Comes first because the loop below indexes the fixed arrays by this count: nine bodies on
    // both sides agree, yet are refused since the capture holds eight.
    if (world.bodyCount != capture.bodyCount || capture.bodyCount < 0 || capture.bodyCount > kCaptureBodies) {
        std::snprintf(text, sizeof text, "it holds %d physics bodies where the mission has %d", capture.bodyCount,
                      world.bodyCount);
        return text;
    }
    // Both lists are checked, as the restore indexes each by scene body.
    if (scene.bodies.size() != capture.attachmentReleased.size() || scene.bodies.size() != capture.j2Enabled.size()) {
        std::snprintf(text, sizeof text, "it holds %zu bodies where the mission has %zu",
                      capture.attachmentReleased.size(), scene.bodies.size());
        return text;
    }
    for (int32_t i = 0; i < capture.bodyCount; ++i) {
        // The restore does not write `hasEngine`, so the two layouts have to agree already.
        // Messages count bodies from 1: index 0 is reported as body 1.
        if (world.hasEngine[i] != capture.hasEngine[i]) {
            std::snprintf(text, sizeof text,
                          capture.hasEngine[i] ? "its body %d has an engine where the mission's has none"
                                               : "its body %d has no engine where the mission's has one",
                          i + 1);
            return text;
        }
        // Propellant only burns: more than the tank held at the start came from elsewhere.
        const double tank = world.engineSpecs[i].propellantCapacityKg;
        // A full tank passes: 500 kg fits a 500 kg tank, 501 kg does not. Bodies without an engine
        // are not held to a tank.
        if (capture.hasEngine[i] && capture.engines[i].propellantKg > tank) {
            std::snprintf(text, sizeof text, "its body %d holds %g kg of propellant for a tank of %g kg", i + 1,
                          capture.engines[i].propellantKg, tank);
            return text;
        }
    }
    return {};
}

}  // namespace

bool RestoreEngineState(SimulationScene& scene, const EngineStateCapture& capture, std::string* misfit) {
    engine::core::PhysicsWorld& world = scene.world;
    // The whole capture is checked before the first write, so a refusal never leaves the scene
    // half restored. `misfit` is written only on refusal.
    const std::string why = CaptureMisfit(scene, capture);
    if (!why.empty()) {
        if (misfit != nullptr) *misfit = why;
        return false;
    }
    // Mirror of the copy in CaptureEngineState: the same number of bytes from `time` onward, so
    // time and time scale return together.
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
    // These updates come after all the writes above, because they work from the restored scene;
    // bodies on rails are placed for the restored time, not the time the scene had before.
    engine::scene::SyncSceneBodiesFromWorld(scene);
    engine::scene::UpdateBodiesOnRails(scene, world.settings.time);
    engine::scene::UpdateAttachedBodies(scene);
    return true;
}

void MoveSavedMissionState(SavedMissionHolder& holder, SavedMissionState&& state) {
    // Allocates only when the holder is empty; otherwise the existing record is overwritten in
    // place and keeps its address.
    if (!holder) holder = std::make_unique<SavedMissionState>();
    *holder = std::move(state);
}

void ResetSavedMissionState(SavedMissionHolder& holder) { holder.reset(); }

}  // namespace tavrin::files
