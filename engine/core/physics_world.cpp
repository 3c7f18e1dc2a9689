#include "engine/core/physics_world.h"

#include <algorithm>
#include <cmath>

namespace tavrin::engine::core {

int32_t ActiveBodyCount(const PhysicsWorld& world) {
    return std::clamp(world.bodyCount, int32_t{0}, kMaxBodies);
}

double LengthScale(const WorldSettings& settings) {
    const double s = settings.metresPerUnit;
    return (std::isfinite(s) && s > 0.0) ? s : 1.0;
}

void ApplyBodyMassRule(RigidBodyProperties& properties, const EngineSpec& spec, const EngineState& engine) {
    const double propellant = std::max(engine.propellantKg, 0.0);
    const double dry = spec.dryMassKg > 0.0 ? spec.dryMassKg : std::max(properties.mass - propellant, 0.0);
    const double mass = dry + propellant;
    properties.mass = mass > 0.0 ? mass : 1.0;
    properties.inverseMass = 1.0 / properties.mass;
}

static void CopyBaseMaterial(RigidBodyProperties& properties) {
    properties.restitution = properties.baseRestitution;
    properties.materialB = properties.baseMaterialB;
    properties.friction = properties.baseFriction;
}

PhysicsWorld MakeDefaultWorld() {
    PhysicsWorld world{};
    WorldSettings& s = world.settings;
    s.metresPerUnit = 1.0;
    s.gravitationalConstant = 6.6743e-11;
    s.speedOfLight = 299792458.0;
    s.srpReflectivity = 1.8;
    s.collisions = true;
    s.uniformGravity = {0.0, -9.81, 0.0};
    s.surfaceRestitution = 0.3;
    s.contactSlop = 0.01;
    s.groundHeight = 0.0;
    s.defaultStep = 1.0 / 120.0;
    s.fixedStep = 1.0 / 120.0;
    s.timeScale = 1.0;
    s.integrator = IntegratorType::SemiImplicitEuler;

    PropagatorSettings& p = world.propagator;
    p.initialStepSeconds = 60.0;
    p.accuracy = 1e-11;
    p.minStepSeconds = 0.001;
    p.maxStepSeconds = 2700.0;
    p.maxStepAttempts = 50;

    world.bodyCount = 2;
    for (int32_t i = 0; i < world.bodyCount; ++i) {
        RigidBodyProperties& props = world.properties[i];
        props.mass = 250.0;
        props.inverseMass = 0.004;
        props.restitution = props.baseRestitution = s.surfaceRestitution;
        props.materialB = props.baseMaterialB = 0.7;
        props.friction = props.baseFriction = 0.5;
        props.crossSectionArea = 1.0;
        props.reservedOne = 1.0;

        RigidBodyState& state = world.initial[i];
        state.position = {0.0, 7.0, i == 0 ? 0.0 : 5.0};
        state.orientation = IdentityQuat();
        state.velocity = {3.0, 0.0, 0.0};

        CollisionShape& shape = world.shapes[i];
        shape.kind = ShapeKind_Sphere;
        shape.localOrientation = IdentityQuat();
        shape.boundingRadius = 10.0;
        shape.radius = 10.0;
        shape.semiAxes = {10.0, 10.0, 10.0};

        world.engines[i].thrustDirection = {1.0, 0.0, 0.0};
        world.initialEngines[i].thrustDirection = {1.0, 0.0, 0.0};
    }
    // The current records follow from the initial ones exactly as a reset makes them.
    for (int32_t i = 0; i < world.bodyCount; ++i) world.current[i] = world.initial[i];
    ResetWorld(world);
    return world;
}

void ResetWorld(PhysicsWorld& world) {
    const int32_t count = ActiveBodyCount(world);
    for (int32_t i = 0; i < count; ++i) {
        RigidBodyProperties& props = world.properties[i];
        world.current[i] = world.initial[i];
        if (world.hasEngine[i]) {
            world.engines[i] = world.initialEngines[i];
            ApplyBodyMassRule(props, world.engineSpecs[i], world.engines[i]);
        }
        if (!(props.mass > 0.0)) props.mass = 1.0;
        CopyBaseMaterial(props);
        props.inverseMass = 1.0 / props.mass;
    }
}

}  // namespace tavrin::engine::core
