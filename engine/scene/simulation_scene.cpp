#include "engine/scene/simulation_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/scene/visit_marks.h"

namespace tavrin::engine::scene {

const EphemerisBodyConstants kEphemerisBodyConstants[10] = {
    {1.32712440018e20, 695700000.0},  // sun
    {2.2032e13, 2439700.0},           // mercury
    {3.24859e14, 6051800.0},          // venus
    {3.986004418e14, 6371000.0},      // earth
    {4.9048695e12, 1737400.0},        // moon
    {4.282837e13, 3389500.0},         // mars
    {1.26686534e17, 69911000.0},      // jupiter
    {3.7931187e16, 58232000.0},       // saturn
    {5.793939e15, 25362000.0},        // uranus
    {6.836529e15, 24622000.0},        // neptune
};

SceneBody MakeSceneBody(uint64_t id) {
    SceneBody body{};
    body.id = id;
    body.orientation = core::IdentityQuat();
    body.reservedOne = 1.0;
    body.drawnShape = {1.0, 1.0, 1.0};
    body.specularStrength = 1.0f;
    body.specularPower = 64.0f;
    body.nightLightStrength = 1.0f;
    body.displacementBias = 0.5f;
    body.modelScale = 1.0f;
    body.poleAxis = {0.0, 1.0, 0.0};
    body.seaLevelDensity = 1.225;
    body.densityScale = 1.0;
    body.atmosphereModel = gravity::AtmosphereModel_UsStandard1976;
    body.spinAxis = {0.0, 1.0, 0.0};
    body.spinBaseOrientation = core::IdentityQuat();
    body.orbitNormal = {0.0, 1.0, 0.0};
    body.orbitReferenceDirection = {1.0, 0.0, 0.0};
    body.attachOrientation = core::IdentityQuat();
    return body;
}

void CopySettingsHead(const core::WorldSettings& from, core::WorldSettings& to) {
    // Assign whole, then put the clock and integrator back: robust to fields added before `time`.
    const double time = to.time, lastStep = to.lastStep, fixedStep = to.fixedStep, timeScale = to.timeScale;
    const uint64_t stepCount = to.stepCount;
    const core::IntegratorType integrator = to.integrator;
    to = from;
    to.time = time;
    to.lastStep = lastStep;
    to.fixedStep = fixedStep;
    to.timeScale = timeScale;
    to.stepCount = stepCount;
    to.integrator = integrator;
}

SimulationScene MakeSimulationScene(const core::WorldSettings& settings) {
    SimulationScene scene{};
    scene.settingsHead = core::WorldSettings{};
    CopySettingsHead(settings, scene.settingsHead);
    scene.world = core::MakeDefaultWorld();
    CopySettingsHead(scene.settingsHead, scene.world.settings);
    // The default world's two bodies stay in slots 0 and 1, beyond bodyCount.
    scene.world.bodyCount = 0;
    core::ResetWorld(scene.world);
    return scene;
}

void MoveSimulationScene(SimulationScene& destination, SimulationScene& source) {
    if (&destination == &source) return;
    destination = std::move(source);
    // A moved-from vector is valid but unspecified; the scene's contract is "left empty".
    source.bodies.clear();
    source.gravitySources.clear();
    source.stars.clear();
    source.views.clear();
    source.attachments.clear();
    source.sequence.clear();
}

SceneBody* FindSceneBody(SceneEnginePart& scene, uint64_t id) {
    const int64_t index = FindBodyIndex(scene.bodies, id);
    return index >= 0 ? &scene.bodies[static_cast<size_t>(index)] : nullptr;
}

const SceneBody* FindSceneBody(const SceneEnginePart& scene, uint64_t id) {
    return FindSceneBody(const_cast<SceneEnginePart&>(scene), id);
}

bool IsWorldBodyIndex(const core::PhysicsWorld& world, int32_t index) {
    return index >= 0 && index < core::ActiveBodyCount(world);
}

core::EngineState* FindSceneEngine(SceneEnginePart& scene, uint64_t bodyId) {
    const SceneBody* body = FindSceneBody(scene, bodyId);
    if (body == nullptr || !body->engineLinked || !IsWorldBodyIndex(scene.world, body->engineIndex)) return nullptr;
    if (!scene.world.hasEngine[body->engineIndex]) return nullptr;
    return &scene.world.engines[body->engineIndex];
}

bool SetScenePath(ScenePath& slot, const char* path, char* message, size_t messageSize) {
    if (message != nullptr && messageSize > 0) message[0] = '\0';
    if (path == nullptr || path[0] == '\0') {
        slot = ScenePath{};
        return true;
    }
    const size_t length = std::strlen(path);
    if (length >= kScenePathBytes) {
        if (message != nullptr && messageSize > 0)
            std::snprintf(message, messageSize, "The file path is %zu bytes long; at most %zu bytes fit.", length,
                          kScenePathBytes - 1);
        return false;
    }
    slot = ScenePath{};
    slot.present = true;
    std::memcpy(slot.path, path, length);
    return true;
}

}  // namespace tavrin::engine::scene
