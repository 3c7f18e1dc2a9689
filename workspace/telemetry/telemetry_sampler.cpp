#include "workspace/telemetry/telemetry_sampler.h"

#include <cmath>
#include <limits>

#include "engine/core/physics_world.h"
#include "engine/ephemeris/orbital_elements.h"
#include "workspace/core/angle_units.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

namespace {

using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// A clock this close below a due time counts as on it: sub-steps end at the due time up to rounding.
constexpr double kSampleSnapSeconds = 1e-6;

void AddUnique(SampledBodies& bodies, uint64_t id) {
    if (id == 0 || bodies.count >= kMaxRecordingRings) return;
    for (int32_t i = 0; i < bodies.count; ++i) {
        if (bodies.ids[i] == id) return;
    }
    bodies.ids[bodies.count++] = id;
}

void FillOrbit(const SimulationScene& scene, const SceneBody& body, const SceneBody& reference, double scale,
               TelemetrySample& sample) {
    const double mu = scene.world.settings.gravitationalConstant * scale * scale * scale * reference.mass;
    if (!(mu > 0.0)) return;
    engine::ephemeris::OrbitalElements elements{};
    if (!engine::ephemeris::StateToElements((body.position - reference.position) * scale,
                                            (body.velocity - reference.velocity) * scale, mu, elements)) {
        return;
    }
    const double radius = reference.radius * scale;
    sample.hasOrbit = 1;
    sample.periapsisAltitude = static_cast<float>(engine::ephemeris::PeriapsisRadius(elements) - radius);
    sample.apoapsisAltitude = static_cast<float>(engine::ephemeris::ApoapsisRadius(elements) - radius);
    sample.inclination = static_cast<float>(elements.inclination * kDegreesPerRadian);
    sample.raan = static_cast<float>(elements.raan * kDegreesPerRadian);
    sample.eccentricity = static_cast<float>(elements.eccentricity);
}

}  // namespace

TelemetrySample MakeTelemetrySample(const SimulationScene& scene, const SceneBody& body, uint64_t referenceBodyId) {
    TelemetrySample sample{};
    const double s = engine::core::LengthScale(scene.world.settings);
    sample.time = scene.world.settings.time;
    sample.positionX = body.position.x * s;
    sample.positionY = body.position.y * s;
    sample.positionZ = body.position.z * s;
    sample.velocityX = body.velocity.x * s;
    sample.velocityY = body.velocity.y * s;
    sample.velocityZ = body.velocity.z * s;
    sample.speed = engine::core::Length(body.velocity) * s;
    sample.mass = body.mass;

    const bool worldBody = body.physicsLinked && engine::scene::IsWorldBodyIndex(scene.world, body.physicsIndex);
    const SceneBody* reference = referenceBodyId != 0 ? engine::scene::FindSceneBody(scene, referenceBodyId) : nullptr;
    if (reference && reference->gravitating) {
        sample.altitude = (engine::core::Length(body.position - reference->position) - reference->radius) * s;
        if (worldBody) FillOrbit(scene, body, *reference, s, sample);
    }
    if (worldBody) {
        const double drag = engine::core::Length(scene.world.current[body.physicsIndex].dragAcceleration);
        sample.dragAcceleration = drag;
        sample.dragForce = drag * scene.world.properties[body.physicsIndex].mass;
    }
    // The engine lookup only reads; the scene the sampler is handed is the live, mutable one.
    const engine::core::EngineState* engine =
        engine::scene::FindSceneEngine(const_cast<SimulationScene&>(scene), body.id);
    if (engine) {
        sample.thrust = engine->thrustNewtons;
        sample.throttle = engine->throttle;
        const double capacity = scene.world.engineSpecs[body.engineIndex].propellantCapacityKg;
        if (capacity > 0.0) sample.propellantFraction = engine->propellantKg / capacity;
    }
    return sample;
}

SampledBodies GatherSampledBodies(const TelemetrySamplerInputs& inputs) {
    SampledBodies bodies{};
    const WorkspaceUiState& ui = *inputs.uiState;
    AddUnique(bodies, ResolveViewBody(ui.selectedObjectId, inputs.craftId, inputs.primaryBodyId, inputs.craftId));
    AddUnique(bodies, ui.viewBodyId);
    // A pop-out kept for another mission names a body of that one: its id here may be another body's.
    const PopoutMission mission(MissionNameOfScene(inputs.scene), inputs.missionFile);
    for (const PopoutSlot& slot : ui.popouts)
        if (PopoutSlotOfMission(slot, mission)) AddUnique(bodies, slot.bodyId);
    // The mission's own vehicles are recorded whatever is looked at: an export of every recorded
    // object then holds both sides of a conjunction.
    AddUnique(bodies, inputs.craftId);
    AddUnique(bodies, inputs.otherVehicleId);
    return bodies;
}

void SampleBody(const TelemetrySamplerInputs& inputs, uint64_t bodyId) {
    const SimulationScene& scene = *inputs.scene;
    const SceneBody* body = engine::scene::FindSceneBody(scene, bodyId);
    if (!body) return;
    const uint64_t referenceId = FindReferenceBody(scene, bodyId, inputs.craftId, inputs.primaryBodyId);
    TelemetrySample sample = MakeTelemetrySample(scene, *body, referenceId);
    // The sample is of the flight being flown; the run history's number for it may change mid-flight
    // (another window's runs land first), so it is kept beside the flight, the newest one winning: what
    // the exports name every sample of the flight by where the shell does not look it up then.
    RecordingBuffer& buffer = *inputs.buffer;
    sample.run = buffer.flight;
    buffer.flightRunNumbers[buffer.flight] = inputs.runNumber > 0 ? inputs.runNumber : 0;

    RecordingRing* ring = FindRecordingRing(buffer, bodyId);
    if (!ring) ring = ClaimRecordingRing(buffer, bodyId, body->name);
    if (!ring || !ring->inUse) return;  // a ninth body is never recorded
    // The body the altitude was measured from goes with the sample, so the charts can mark where it
    // changes (the craft entering the Moon's sphere) as the samples arrive.
    const SceneBody* reference = referenceId != 0 ? engine::scene::FindSceneBody(scene, referenceId) : nullptr;
    if (reference && reference->gravitating)
        sample.altitudeBody = files::RecordingAltitudeBodyPlace(*ring, reference->id, reference->name);
    AppendRecordingSample(*ring, sample);
}

void SampleTelemetry(const TelemetrySamplerInputs& inputs) {
    RecordingBuffer& buffer = *inputs.buffer;
    const double now = inputs.scene->world.settings.time;
    if (!buffer.recording || buffer.nextSampleTime > now + kSampleSnapSeconds) return;
    const SampledBodies bodies = GatherSampledBodies(inputs);
    for (int32_t i = 0; i < bodies.count; ++i) SampleBody(inputs, bodies.ids[i]);
    buffer.nextSampleTime = NextWholeSampleTime(now, buffer.sampleInterval);
}

double NextSampleDue(const RecordingBuffer& buffer) {
    return buffer.recording ? buffer.nextSampleTime : std::numeric_limits<double>::infinity();
}

double NextWholeSampleTime(double time, double interval) {
    if (!(interval > 0.0) || !std::isfinite(interval) || !std::isfinite(time)) return time + 1.0;
    return (std::floor(time / interval + kSampleSnapSeconds) + 1.0) * interval;
}

}  // namespace tavrin::workspace
