#include "engine/core/world_step.h"

#include <algorithm>
#include <cmath>

#include "engine/core/contacts.h"
#include "engine/gravity/forces.h"

namespace tavrin::engine::core {

namespace {

double ClampThrottle(double throttle) { return std::isnan(throttle) ? 0.0 : std::clamp(throttle, 0.0, 1.0); }

// Finds what body i's attitude command refers to; false when the body is not steered this step.
bool FindAttitudeReference(const PhysicsWorld& world, int32_t i, const gravity::GravitySource* sources,
                           int32_t sourceCount, AttitudeReference& reference) {
    const AttitudeCommand& command = world.attitude[i];
    reference = AttitudeReference{};
    if (!command.active) return false;
    if (command.mode == AttitudeMode_Custom) return true;
    if (command.referenceSourceId != 0) {
        const gravity::GravitySource* source =
            gravity::FindGravitySource(sources, sourceCount, command.referenceSourceId);
        if (source == nullptr) return false;
        reference = {source->position, source->velocity, source->angularVelocity, true};
        return true;
    }
    if (command.referenceBodyIndex >= 0 && command.referenceBodyIndex < ActiveBodyCount(world)) {
        const RigidBodyState& other = world.current[command.referenceBodyIndex];
        reference = {other.position, other.velocity, other.angularVelocity, false};
        return true;
    }
    return false;
}

double SteeringRateLimit(const PhysicsWorld& world, int32_t i) {
    double rate = std::max(world.attitude[i].maxRate, 0.0);
    if (world.hasEngine[i] && world.engineSpecs[i].maxTurnRate > 0.0) rate = std::min(rate, world.engineSpecs[i].maxTurnRate);
    return rate;
}

void StepBodyFixed(PhysicsWorld& world, int32_t i, double dt, bool steered, const AttitudeReference& reference,
                   const gravity::GravitySource* sources, int32_t sourceCount) {
    RigidBodyState& state = world.current[i];
    RigidBodyProperties& properties = world.properties[i];
    const WorldSettings& settings = world.settings;
    if (steered) {
        Vec3 target{};
        const AttitudeCommand& command = world.attitude[i];
        if (AttitudeTargetDirection(command, reference, state.position, state.velocity, dt,
                                    LengthScale(settings), target)) {
            Quat turned = state.orientation;
            const TurnResult turn = TurnTowards(turned, target, command.gain, SteeringRateLimit(world, i), dt);
            state.angularVelocity = dt > 0.0 ? turn.axis * (turn.angleTurned / dt) : Vec3{0.0, 0.0, 0.0};
        } else {
            state.angularVelocity = {0.0, 0.0, 0.0};
        }
    }
    if (settings.integrator == IntegratorType::Rk4) {
        Vec3 extra{0.0, 0.0, 0.0};
        if (world.hasEngine[i]) {
            state.force = {0.0, 0.0, 0.0};
            ApplyThrust(state, properties, settings, world.engineSpecs[i], world.engines[i], dt);
            extra = state.force;
            state.force = {0.0, 0.0, 0.0};
        }
        StepRk4(state, properties, settings, sources, sourceCount, extra, dt);
        return;
    }
    // Semi-implicit Euler.
    if (world.hasEngine[i]) ApplyThrust(state, properties, settings, world.engineSpecs[i], world.engines[i], dt);
    if (properties.mass > 0.0) state.force += settings.uniformGravity * properties.mass;
    gravity::ComputeForces(state, properties, settings, sources, sourceCount, dt);
    if (!(properties.inverseMass > 0.0)) {
        state.acceleration = {0.0, 0.0, 0.0};
        state.force = {0.0, 0.0, 0.0};
        return;
    }
    state.acceleration = state.force * properties.inverseMass;
    state.velocity += state.acceleration * dt;
    state.position += state.velocity * dt;
    state.force = {0.0, 0.0, 0.0};
    IntegrateOrientation(state, dt);
}

void StepBodyAdaptive(PhysicsWorld& world, int32_t i, double dt, bool steered, const AttitudeReference& reference,
                      int32_t& trialStepsLeft, const gravity::GravitySource* sources, int32_t sourceCount) {
    RigidBodyState& state = world.current[i];
    RigidBodyProperties& properties = world.properties[i];
    const IntegratorType integrator = world.settings.integrator;
    StretchDrive drive{};
    if (steered) {
        drive.hasAttitude = true;
        drive.attitude = world.attitude[i];
        drive.reference = reference;
        drive.gain = world.attitude[i].gain;
        drive.maxRate = SteeringRateLimit(world, i);
    }
    double burn = 0.0;
    if (world.hasEngine[i]) {
        EngineState& engine = world.engines[i];
        const EngineSpec& spec = world.engineSpecs[i];
        engine.throttle = ClampThrottle(engine.throttle);
        engine.propellantKg = std::max(engine.propellantKg, 0.0);
        engine.massFlow = 0.0;
        engine.thrustNewtons = 0.0;
        ApplyBodyMassRule(properties, spec, engine);
        if (engine.engineOn && engine.throttle > 0.0 && engine.propellantKg > 0.0 && spec.maxThrustNewtons > 0.0 &&
            spec.specificImpulseSeconds > 0.0 && dt > 0.0) {
            drive.powered = true;
            drive.thrustNewtons = engine.throttle * spec.maxThrustNewtons;
            drive.massAtStart = properties.mass;
            drive.massFlow = drive.thrustNewtons / (spec.specificImpulseSeconds * kStandardGravity);
            burn = std::min(engine.propellantKg / drive.massFlow, dt);
        }
    }
    if (burn > 0.0) {
        // The burn comes first in the step; the rest of the step coasts.
        EngineState& engine = world.engines[i];
        drive.span = dt;
        IntegrateAdaptive(state, properties, world.settings, sources, sourceCount, drive, burn, integrator,
                          world.propagator, world.nextStep[i], world.stepLimited, &trialStepsLeft);
        const bool restOfTank = engine.propellantKg <= drive.massFlow * dt * (1.0 + kRestOfTankShare);
        engine.propellantKg = restOfTank ? 0.0 : std::max(engine.propellantKg - drive.massFlow * burn, 0.0);
        const double share = dt > 0.0 ? burn / dt : 0.0;
        engine.thrustNewtons = drive.thrustNewtons * share;
        engine.massFlow = drive.massFlow * share;
        const Vec3 forward = NormalizeOrZero(RotateByQuat(state.orientation, kBodyForward));
        if (!(forward == Vec3{0.0, 0.0, 0.0})) engine.thrustDirection = forward;
        ApplyBodyMassRule(properties, world.engineSpecs[i], engine);
    }
    if (dt - burn > 1e-12) {
        drive.powered = false;
        drive.span = dt - burn;
        IntegrateAdaptive(state, properties, world.settings, sources, sourceCount, drive, dt - burn, integrator,
                          world.propagator, world.nextStep[i], world.stepLimited, &trialStepsLeft);
    }
}

}  // namespace

void StepWorld(PhysicsWorld& world, double dt, const gravity::GravitySource* sources, int32_t sourceCount) {
    world.stepLimited = false;
    world.stepCapped = false;
    world.trialSteps = 0;
    const int32_t count = ActiveBodyCount(world);
    if (sources == nullptr) sourceCount = 0;

    for (int32_t i = 0; i < count; ++i) {
        RigidBodyProperties& properties = world.properties[i];
        if (world.hasEngine[i]) {
            world.engines[i].throttle = ClampThrottle(world.engines[i].throttle);
            ApplyBodyMassRule(properties, world.engineSpecs[i], world.engines[i]);
        } else if (!(properties.mass > 0.0)) {
            properties.mass = 1.0;
        }
        properties.restitution = properties.baseRestitution;
        properties.materialB = properties.baseMaterialB;
        properties.friction = properties.baseFriction;
        properties.inverseMass = 1.0 / properties.mass;
    }

    const IntegratorType integrator = world.settings.integrator;
    const bool adaptive = integrator == IntegratorType::DormandPrince54 || integrator == IntegratorType::Fehlberg78;
    for (int32_t i = 0; i < count; ++i) {
        world.current[i].dragAcceleration = {0.0, 0.0, 0.0};
        AttitudeReference reference{};
        const bool steered = FindAttitudeReference(world, i, sources, sourceCount, reference);
        if (adaptive) {
            // Each body has its own share of the step's trial steps, so one body's stiff stretch
            // never leaves another without any.
            int32_t trialStepsLeft = kMaxTrialStepsPerStep / count;
            StepBodyAdaptive(world, i, dt, steered, reference, trialStepsLeft, sources, sourceCount);
            world.trialSteps += kMaxTrialStepsPerStep / count - trialStepsLeft;
            if (trialStepsLeft <= 0) world.stepCapped = true;
        } else {
            StepBodyFixed(world, i, dt, steered, reference, sources, sourceCount);
        }
    }

    if (world.settings.collisions) {
        ResolveContacts(world, sources, sourceCount);
    } else {
        world.contactCount = 0;
    }
    world.settings.stepCount += 1;
    world.settings.lastStep = dt;
    world.settings.time += dt * world.settings.timeScale;
}

}  // namespace tavrin::engine::core
