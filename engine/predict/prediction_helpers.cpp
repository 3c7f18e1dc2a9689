// The small operations around the predictor: names, central body, samples, engine controls, trim.
#include <algorithm>

#include "engine/core/quat.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/flight_parent.h"

namespace tavrin::engine::predict {

PredictionSettings DefaultPredictionSettings() {
    PredictionSettings settings{};
    settings.enabled = true;
    settings.controlMode = PredictionControlMode_Coast;
    settings.horizon = 10800.0;
    settings.sampleSpacing = 30.0;
    settings.fineLength = 120.0;
    settings.fineInterval = 2.0;
    settings.tolerance = 1e-10;
    settings.orbitHorizon = true;
    settings.apoapsisLimit = 1e8;
    settings.refreshInterval = 0.25;
    settings.sampleCount = kMaxPredictionSamples;
    settings.pathColor[0] = 0.15;
    settings.pathColor[1] = 0.85;
    settings.pathColor[2] = 1.0;
    return settings;
}

const char* PredictionModeName(int32_t mode) {
    switch (mode) {
    case PredictionControlMode_Coast: return "Coast";
    case PredictionControlMode_ContinueBurn: return "Continue current burn";
    case PredictionControlMode_CurrentControls: return "Current controls";
    default: return "Unknown";
    }
}

const char* PredictionStatusName(int32_t status) {
    switch (status) {
    case PredictionStatus_HorizonReached: return "Horizon reached";
    case PredictionStatus_SampleLimit: return "Sample limit";
    case PredictionStatus_SurfaceContact: return "Surface contact";
    case PredictionStatus_InvalidSource: return "Invalid source";
    default: return "Not generated";
    }
}

void ResetPrediction(TrajectoryPrediction& prediction) {
    prediction.count = 0;
    prediction.hasPath = false;
    prediction.pathColor[0] = 0.15;
    prediction.pathColor[1] = 0.85;
    prediction.pathColor[2] = 1.0;
    prediction.startTime = 0.0;
    prediction.fineInterval = 0.0;
    prediction.fineCount = 0;
    prediction.coarseStep = 0.0;
    prediction.endTime = 0.0;
    prediction.refreshAccumulator = 0.0;
    prediction.refreshNow = true;
    prediction.controlMode = PredictionControlMode_Coast;
    prediction.status = PredictionStatus_NotGenerated;
    prediction.contactWith = 0;
    prediction.generatedAt = 0.0;
    prediction.span = 0.0;
}

const scene::SceneBody* FindCentralBody(const scene::SceneEnginePart& scene, const scene::SceneBody& body) {
    return scene::FindFlightParent(scene, body);
}

PathSample MakePredictionSample(const scene::SceneEnginePart& scene, const scene::SceneBody& body) {
    PathSample sample{};
    sample.position = body.position;
    sample.time = scene.world.settings.time;
    if (const scene::SceneBody* central = FindCentralBody(scene, body)) {
        sample.relativePosition = body.position - central->position;
        sample.rotatingPosition = core::InverseRotateByQuat(central->orientation, sample.relativePosition);
        sample.centralBodyId = central->id;
        sample.hasCentral = true;
    }
    return sample;
}

bool SetEngineControls(scene::SceneEnginePart& scene, uint64_t bodyId, const EngineCommand& command) {
    core::EngineState* engine = scene::FindSceneEngine(scene, bodyId);
    if (engine == nullptr) return false;
    engine->engineOn = command.engineOn;
    engine->throttle = std::clamp(command.throttle, 0.0, 1.0);
    if (core::LengthSquared(command.direction) > 1e-24) engine->thrustDirection = command.direction;
    return true;
}

void ApplyPredictionControls(scene::SceneEnginePart& scene, uint64_t craftId, int32_t mode) {
    if (mode == PredictionControlMode_CurrentControls) return;
    core::EngineState* engine = scene::FindSceneEngine(scene, craftId);
    const double maxThrust =
        engine != nullptr ? scene.world.engineSpecs[engine - scene.world.engines].maxThrustNewtons : 0.0;
    if (mode == PredictionControlMode_ContinueBurn && engine != nullptr && engine->engineOn &&
        engine->throttle > 0.0 && engine->propellantKg > 0.0 && engine->thrustNewtons > 1.0 && maxThrust > 0.0) {
        const double throttle = engine->thrustNewtons / maxThrust;
        SetEngineControls(scene, craftId, {true, throttle, engine->thrustDirection});
        return;
    }
    SetEngineControls(scene, craftId, {false, 0.0, {1.0, 0.0, 0.0}});
    if (engine != nullptr) {
        engine->engineOn = false;
        engine->throttle = 0.0;
    }
}

}  // namespace tavrin::engine::predict
