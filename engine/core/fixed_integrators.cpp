// The fixed-step pieces of the world step: the force at a point, RK4, the orientation update and
// fixed-step thrust.
#include <algorithm>
#include <cmath>

#include "engine/core/world_step.h"
#include "engine/gravity/forces.h"

namespace tavrin::engine::core {

Vec3 ForceAt(Vec3 position, Vec3 velocity, const RigidBodyProperties& properties, const WorldSettings& settings,
             const gravity::GravitySource* sources, int32_t sourceCount, Vec3* dragAcceleration) {
    RigidBodyState scratch{};
    scratch.position = position;
    scratch.velocity = velocity;
    scratch.orientation = IdentityQuat();
    if (properties.mass > 0.0) scratch.force = settings.uniformGravity * properties.mass;
    gravity::ComputeForces(scratch, properties, settings, sources, sourceCount, 0.0);
    if (dragAcceleration != nullptr) *dragAcceleration = scratch.dragAcceleration;
    return scratch.force;
}

void IntegrateOrientation(RigidBodyState& state, double dt) {
    const Vec3 omega = state.angularVelocity;
    const double rate = Length(omega);
    if (!(rate > kMinDirectionLength) || !(dt > 0.0)) {
        state.orientation = NormalizeQuat(state.orientation);
    } else {
        state.orientation = MultiplyQuat(QuatFromAxisAngle(omega / rate, rate * dt), state.orientation);
    }
    state.angularAcceleration = {0.0, 0.0, 0.0};
    state.torque = {0.0, 0.0, 0.0};
}

void StepRk4(RigidBodyState& state, const RigidBodyProperties& properties, const WorldSettings& settings,
             const gravity::GravitySource* sources, int32_t sourceCount, Vec3 extraForce, double dt) {
    if (!(properties.inverseMass > 0.0)) {
        state.acceleration = {0.0, 0.0, 0.0};
        state.force = {0.0, 0.0, 0.0};
        return;
    }
    const double h = dt;
    auto accelerationAt = [&](Vec3 x, Vec3 v, Vec3* drag) {
        return (ForceAt(x, v, properties, settings, sources, sourceCount, drag) + extraForce) * properties.inverseMass;
    };
    const Vec3 x = state.position, v = state.velocity;
    Vec3 drag{};
    const Vec3 a1 = accelerationAt(x, v, &drag);
    const Vec3 u2 = v + a1 * (h / 2);
    const Vec3 a2 = accelerationAt(x + v * (h / 2), u2, nullptr);
    const Vec3 u3 = v + a2 * (h / 2);
    const Vec3 a3 = accelerationAt(x + u2 * (h / 2), u3, nullptr);
    const Vec3 u4 = v + a3 * h;
    const Vec3 a4 = accelerationAt(x + u3 * h, u4, nullptr);
    state.position = x + (v + 2.0 * u2 + 2.0 * u3 + u4) * (h / 6);
    state.velocity = v + (a1 + 2.0 * a2 + 2.0 * a3 + a4) * (h / 6);
    state.acceleration = a1;
    state.dragAcceleration = drag;
    state.force = {0.0, 0.0, 0.0};
    IntegrateOrientation(state, h);
}

void ApplyThrust(RigidBodyState& state, RigidBodyProperties& properties, const WorldSettings& settings,
                 const EngineSpec& spec, EngineState& engine, double dt) {
    engine.throttle = std::clamp(engine.throttle, 0.0, 1.0);
    if (std::isnan(engine.throttle)) engine.throttle = 0.0;
    engine.propellantKg = std::max(engine.propellantKg, 0.0);
    engine.massFlow = 0.0;
    engine.thrustNewtons = 0.0;
    ApplyBodyMassRule(properties, spec, engine);
    const double massBefore = properties.mass;
    if (!engine.engineOn || !(engine.throttle > 0.0) || !(engine.propellantKg > 0.0) ||
        !(spec.maxThrustNewtons > 0.0) || !(spec.specificImpulseSeconds > 0.0) || !(dt > 0.0)) {
        return;
    }

    // Thrust along the body's +X at mid-step.
    Quat midStep = state.orientation;
    const double rate = Length(state.angularVelocity);
    if (rate > kMinDirectionLength) {
        midStep = MultiplyQuat(QuatFromAxisAngle(state.angularVelocity / rate, rate * dt / 2), midStep);
    }
    Vec3 direction = RotateByQuat(midStep, {1.0, 0.0, 0.0});
    if (!(Length(direction) > kMinDirectionLength)) direction = engine.thrustDirection;
    direction = NormalizeOrZero(direction);
    if (direction == Vec3{0.0, 0.0, 0.0}) return;
    engine.thrustDirection = direction;

    const double exhaustSpeed = spec.specificImpulseSeconds * kStandardGravity;
    const double massFlow = engine.throttle * spec.maxThrustNewtons / exhaustSpeed;
    const double wanted = massFlow * dt;
    const double fraction = !(wanted > 0.0) ? 0.0 : (engine.propellantKg >= wanted ? 1.0 : engine.propellantKg / wanted);
    const bool restOfTank = engine.propellantKg <= wanted * (1.0 + kRestOfTankShare);
    engine.massFlow = fraction * massFlow;
    engine.thrustNewtons = engine.throttle * spec.maxThrustNewtons * fraction;
    engine.propellantKg = restOfTank ? 0.0 : std::max(engine.propellantKg - fraction * wanted, 0.0);
    ApplyBodyMassRule(properties, spec, engine);
    const double massAfter = properties.mass;

    // The force that, divided by the end mass, gives the rocket equation's velocity change.
    double thrust = engine.thrustNewtons;
    if (fraction * wanted > 0.0 && massAfter > 0.0 && massBefore > massAfter) {
        thrust = exhaustSpeed * massAfter * std::log(massBefore / massAfter) / dt;
    }
    state.force += direction * (thrust / LengthScale(settings));
}

}  // namespace tavrin::engine::core
