#include <algorithm>
#include <cmath>

#include "engine/core/text_field.h"
#include "mission/angles.h"
#include "mission/scene_builder_context.h"

namespace tavrin::mission {

using engine::core::NormalizeQuat;
using engine::core::PhysicsWorld;
using engine::scene::SceneBody;

namespace {

void ApplyAppearance(SceneBuildContext& context, const BodySpec& spec, uint64_t id) {
    const BodyDescription& b = spec.body;
    BodyVisual visual{};
    visual.drawnRadius = static_cast<float>(b.visualRadiusScale * ToWorldUnits(context, b.visualRadiusMeters));
    const double modelScale = Positive(b.modelScale) ? b.modelScale : 1.0;
    visual.modelScale = static_cast<float>(ToWorldUnits(context, modelScale));
    visual.drawnShape = SanitizeProportions(b.visualShape);
    for (int i = 0; i < 3; ++i) visual.color[i] = b.color[i];
    visual.emissive = b.emissive;
    visual.specularStrength = b.specularStrength;
    visual.specularPower = b.specularPower;
    visual.nightLightStrength = b.nightLightStrength;
    visual.textures[engine::scene::SceneTextureSlot_Albedo] = b.albedoTexture;
    visual.textures[engine::scene::SceneTextureSlot_Normal] = b.normalTexture;
    visual.textures[engine::scene::SceneTextureSlot_Specular] = b.specularTexture;
    visual.textures[engine::scene::SceneTextureSlot_Night] = b.nightTexture;
    visual.textures[engine::scene::SceneTextureSlot_Cloud] = b.cloudTexture;
    visual.textures[engine::scene::SceneTextureSlot_Displacement] = b.displacementTexture;
    visual.displacementStrength = b.displacementStrength;
    visual.modelPath = b.modelPath;
    visual.sphereStacks = b.sphereStacks;
    visual.sphereSlices = b.sphereSlices;
    SetBodyVisual(context.built.core, id, visual);
    if (SceneBody* body = engine::scene::FindSceneBody(context.built.core, id))
        body->displacementBias = b.displacementBias;
}

void ApplyGravity(SceneBuildContext& context, const BodySpec& spec, SceneBody& body) {
    const BodyDescription& b = spec.body;
    body.mass = b.massKg;
    body.gravitating = true;
    body.radius = ToWorldUnits(context, b.radiusMeters);
    body.softeningLength = ToWorldUnits(context, b.softeningMeters);
    body.zonalEnabled = b.j2Enabled;
    body.j2 = b.j2;
    body.j3 = b.j3;
    body.j4 = b.j4;
    const double harmonic = ToWorldUnits(context, b.harmonicRadiusMeters > 0.0 ? b.harmonicRadiusMeters : b.radiusMeters);
    body.referenceRadius = harmonic > 0.0 ? harmonic : body.radius;
    body.poleAxis = b.poleAxis;
    body.hasAtmosphere = b.atmosphereEnabled;
    const double top = ToWorldUnits(context, b.atmosphereHeightMeters);
    body.atmosphereTop = Positive(top) ? top : 0.0;
    body.seaLevelDensity = Positive(b.seaLevelDensity) ? b.seaLevelDensity : 1.225;
    body.densityScale = Positive(b.densityScale) ? b.densityScale : 1.0;
    body.atmosphereModel = b.atmosphereModel;
}

engine::core::CollisionShape MakeCollisionShape(double size, Vec3 proportions) {
    const Vec3 p = SanitizeProportions(proportions);
    engine::core::CollisionShape shape{};
    shape.localOrientation = engine::core::IdentityQuat();
    if (std::fabs(p.x - p.y) <= 1e-9 && std::fabs(p.x - p.z) <= 1e-9) {
        double r = size * p.x;
        if (!(r > 0.0)) r = 1.0;
        shape.kind = engine::core::ShapeKind_Sphere;
        shape.boundingRadius = r;
        shape.radius = r;
        shape.semiAxes = Vec3{r, r, r};
        return shape;
    }
    double axes[3] = {size * p.x, size * p.y, size * p.z};
    double largest = 0.0;
    for (double a : axes) {
        if (Positive(a)) largest = std::max(largest, a);
    }
    if (!(largest > 0.0)) largest = 1.0;
    for (double& a : axes) {
        if (!Positive(a)) a = largest;
    }
    shape.kind = engine::core::ShapeKind_Ellipsoid;
    shape.boundingRadius = std::max({axes[0], axes[1], axes[2]});
    shape.radius = shape.boundingRadius;
    shape.semiAxes = Vec3{axes[0], axes[1], axes[2]};
    return shape;
}

void ApplyDrag(const BodyDescription& b, engine::core::RigidBodyProperties& properties) {
    auto clean = [](double value) { return Positive(value) ? value : 0.0; };
    properties.pressureDragCoefficient = clean(b.dragCoefficientTerms[0]);
    properties.skinFrictionCoefficient = clean(b.dragCoefficientTerms[1]);
    properties.dragCoefficient = properties.pressureDragCoefficient + properties.skinFrictionCoefficient;
    properties.crossSectionArea = clean(b.dragAreaM2);
}

// The engine of slot i; its dry mass is given, or the wet mass less the propellant, or what the slot has.
void ApplyEngine(const BodyDescription& b, PhysicsWorld& world, int32_t i, SceneBody& body) {
    engine::core::RigidBodyProperties& properties = world.properties[i];
    const double thrust = std::max(b.maxThrustNewtons, 0.0);
    const double isp = std::max(b.specificImpulseSeconds, 0.0);
    const double propellant = std::max(b.propellantMassKg, 0.0);
    const double turnRate = b.maxTurnRateDegPerSec > 0.0 ? b.maxTurnRateDegPerSec * kPi / 180.0 : 0.0;
    double dry = properties.mass;
    if (b.dryMassKg > 0.0) dry = b.dryMassKg;
    else if (b.rigidMassKg - propellant > 0.0) dry = b.rigidMassKg - propellant;
    else if (b.rigidMassKg > 0.0) dry = b.rigidMassKg;
    else if (properties.mass - propellant > 0.0) dry = properties.mass - propellant;
    world.hasEngine[i] = true;
    world.engineSpecs[i] = engine::core::EngineSpec{thrust, isp, dry, propellant, turnRate};
    engine::core::EngineState fuelled{};
    fuelled.thrustDirection = Vec3{1.0, 0.0, 0.0};
    fuelled.propellantKg = propellant;
    world.initialEngines[i] = fuelled;
    world.engines[i] = fuelled;
    properties.mass = dry + propellant;
    properties.inverseMass = 1.0 / (dry + propellant);
    body.engineLinked = true;
    body.engineIndex = i;
    body.mass = dry + propellant;
}

// Steps 7 to 10: the rigid body in the next free world slot, its attitude, drag and engine.
void ApplyRigidBody(SceneBuildContext& context, const BodySpec& spec, SceneBody& body) {
    const BodyDescription& b = spec.body;
    const Vec3 p = ToWorldUnits(context, b.initialPositionMeters);
    const Vec3 v = ToWorldUnits(context, b.initialVelocity);
    if (SameName(spec.name, context.setup.controlledCraftName)) {
        context.built.craftStartPosition = p;
        context.built.craftStartVelocity = v;
    }
    PhysicsWorld& world = context.built.core.world;
    const int32_t i = world.bodyCount;
    if (i < 0 || i >= engine::core::kMaxBodies) return;  // a ninth rigid body is built without physics
    world.bodyCount = i + 1;
    body.physicsLinked = true;
    body.physicsIndex = i;
    body.mass = b.rigidMassKg;

    engine::core::RigidBodyProperties& properties = world.properties[i];
    properties.mass = b.rigidMassKg;
    properties.baseRestitution = b.restitution;
    properties.dragCoefficient = 0.0;
    properties.pressureDragCoefficient = 0.0;
    properties.skinFrictionCoefficient = 0.0;
    properties.crossSectionArea = 0.0;
    engine::core::RigidBodyState& initial = world.initial[i];
    initial.position = p;
    initial.orientation = engine::core::IdentityQuat();
    initial.velocity = v;
    initial.angularVelocity = Vec3{};
    initial.angularAcceleration = Vec3{};
    world.shapes[i] = MakeCollisionShape(ToWorldUnits(context, b.sizeMeters), b.shape);
    world.hasEngine[i] = false;
    world.engineSpecs[i] = engine::core::EngineSpec{};
    engine::core::EngineState idle{};
    idle.thrustDirection = Vec3{1.0, 0.0, 0.0};
    world.initialEngines[i] = idle;
    world.engines[i] = idle;
    world.attitude[i] = engine::core::AttitudeCommand{};
    body.position = initial.position;
    body.orientation = initial.orientation;
    body.velocity = initial.velocity;
    body.angularVelocity = initial.angularVelocity;
    engine::core::ResetWorld(world);

    const engine::core::Quat orientation = NormalizeQuat(spec.orientation);
    world.initial[i].orientation = orientation;
    world.current[i].orientation = orientation;
    body.orientation = orientation;

    if (b.dragAreaM2 > 0.0 || b.dragCoefficientTerms[0] > 0.0 || b.dragCoefficientTerms[1] > 0.0)
        ApplyDrag(b, properties);
    if (b.hasEngine) ApplyEngine(b, world, i, body);
}

void ApplyLight(SceneBuildContext& context, const BodySpec& spec, SceneBody& body) {
    const BodyDescription& b = spec.body;
    body.position = ToWorldUnits(context, b.lightOffsetMeters);
    body.emitsLight = true;
    for (int i = 0; i < 3; ++i) body.lightColor[i] = b.lightColor[i];
    body.lightIntensity = b.lightIntensity;
    body.ambientIntensity = b.ambientIntensity;
    body.castShadows = b.castShadows;
    body.inverseSquareLight = b.inverseSquareLight;
}

}  // namespace

void BuildSceneBody(SceneBuildContext& context, size_t index) {
    const BodySpec& spec = context.setup.bodies[index];
    const uint64_t id = context.ids[index].second;
    if (spec.body.hasVisual) ApplyAppearance(context, spec, id);
    SceneBody* body = engine::scene::FindSceneBody(context.built.core, id);
    if (body == nullptr) return;
    if (spec.body.gravitating) ApplyGravity(context, spec, *body);
    if (spec.body.rigidBody) ApplyRigidBody(context, spec, *body);
    if (spec.body.lightSource) ApplyLight(context, spec, *body);
    if (SameName(spec.name, context.setup.controlledCraftName)) context.built.controlledCraftId = id;
}

}  // namespace tavrin::mission
