#include "mission/scene_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text_field.h"
#include "engine/ephemeris/ephemeris.h"
#include "engine/gravity/gravity_field.h"
#include "mission/angles.h"
#include "mission/epoch_placement.h"
#include "mission/scene_builder_context.h"
#include "mission/star_field.h"

namespace tavrin::mission {

using engine::core::NormalizeQuat;
using engine::core::PhysicsWorld;
using engine::scene::SceneBody;

namespace {

// Steps 2 and 3: world settings in world units and one scene body per BodySpec.
void CreateSceneBodies(SceneBuildContext& context) {
    const double t = context.unitScale > 0.0 ? context.unitScale : 1.0;
    const WorldSetup& setup = context.setup;
    engine::core::WorldSettings settings = engine::core::MakeDefaultWorld().settings;
    settings.metresPerUnit = t;
    settings.gravitationalConstant = setup.gravitationalConstant / (t * t * t);
    settings.uniformGravity = setup.uniformGravity / t;
    settings.atmosphericDrag = setup.atmosphericDrag;
    settings.collisions = setup.collisions;
    settings.surfaceRestitution = setup.surfaceRestitution;
    settings.contactSlop = setup.contactSlopMeters / t;
    settings.groundHeight = setup.groundHeight;
    engine::scene::SimulationScene scene = engine::scene::MakeSimulationScene(settings);
    context.built.core = std::move(static_cast<SceneEnginePart&>(scene));
    context.built.defaultViewDistance = setup.defaultViewDistance;

    SceneEnginePart& core = context.built.core;
    for (const BodySpec& spec : setup.bodies) {
        const uint64_t id = core.nextBodyId++;
        SceneBody body = engine::scene::MakeSceneBody(id);
        engine::core::CopyTextField(body.name, sizeof body.name, spec.name != nullptr ? spec.name : "");
        body.position = ToWorldUnits(context, spec.position);
        body.orientation = NormalizeQuat(spec.orientation);
        core.bodies.push_back(body);
        if (spec.name != nullptr) context.firstIndexOfName.emplace(spec.name, context.ids.size());
        context.ids.emplace_back(spec.name, id);
    }
}

// Puts the body of `id`, when it is on rails, where moving every body on rails would put it: its
// rails parents first, from the top. The depth guard stops at parents in a circle.
void PlaceRailsChain(SceneEnginePart& core, uint64_t id, size_t depth) {
    SceneBody* body = engine::scene::FindSceneBody(core, id);
    if (body == nullptr || !body->onRails || !body->railsEnabled || depth > core.bodies.size()) return;
    if ((body->onCircularOrbit || body->ephemerisRails) && body->railsParentId != 0)
        PlaceRailsChain(core, body->railsParentId, depth + 1);
    engine::scene::PlaceBodyOnRails(core, core.world.settings.time, static_cast<size_t>(body - core.bodies.data()));
}

// Step 13: spins and circular orbits. Every body is moved once, after all are set; a body's offset
// from its parent is read with the parent where its own rails put it, as if each body had been moved
// the moment it was set.
void ApplyRails(SceneBuildContext& context, const EpochPlacement& placement) {
    const WorldSetup& setup = context.setup;
    SceneEnginePart& core = context.built.core;
    bool set = false;
    for (size_t i = 0; i < setup.bodies.size(); ++i) {
        const BodySpec& spec = setup.bodies[i];
        if (!spec.spins && !spec.onCircularOrbit) continue;
        BodyRails rails{};
        rails.spins = spec.spins;
        rails.spinAxis = spec.spinAxis;
        if (Positive(spec.siderealPeriodSeconds)) rails.spinRate = kTwoPi / spec.siderealPeriodSeconds;
        else rails.spinRate = std::isfinite(spec.spinRateRadPerSec) ? spec.spinRateRadPerSec : 0.0;
        rails.spinPhase = spec.spinPhaseRad;
        // The Earth of a dated mission faces the Sun as it did on the start date.
        if (setup.dated && SameName(spec.name, setup.earthBodyName))
            rails.spinPhase = engine::ephemeris::GmstFromCalendar(setup.epoch) + kPi;
        rails.onCircularOrbit = spec.onCircularOrbit;
        rails.parentId = BodyIdOfName(context, spec.orbitParentName);
        rails.orbitNormal = spec.orbitNormal;
        rails.referenceDirection = spec.orbitReferenceDirection;
        rails.orbitRadius = (context.unitScale > 0.0 && spec.orbitRadiusMeters > 0.0)
                                ? spec.orbitRadiusMeters / context.unitScale
                                : spec.orbitRadiusMeters;
        if (Positive(spec.orbitPeriodSeconds)) rails.orbitRate = kTwoPi / spec.orbitPeriodSeconds;
        else rails.orbitRate = std::isfinite(spec.orbitRateRadPerSec) ? spec.orbitRateRadPerSec : 0.0;
        rails.orbitPhase = spec.orbitPhaseRad;
        SceneBody* body = engine::scene::FindSceneBody(core, context.ids[i].second);
        if (body == nullptr) continue;
        PlaceRailsChain(core, rails.parentId, 0);
        AssignBodyRails(core, *body, rails);
        set = true;
    }
    if (set) {
        engine::scene::UpdateBodiesOnRails(core, core.world.settings.time);
        engine::scene::UpdateAttachedBodies(core);
    }
    (void)placement;
}

// Step 16: the Sun, Moon and planets follow the ephemeris while the mission flies. Done before the
// relative velocities, so that a craft given relative to the Moon gets the Moon's real velocity.
void ApplyEphemerisRails(SceneBuildContext& context, const EpochPlacement& placement) {
    if (!placement.placed || placement.centralIndex < 0) return;
    const uint64_t centralId = context.ids[static_cast<size_t>(placement.centralIndex)].second;
    bool set = false;
    for (size_t i = 0; i < context.setup.bodies.size(); ++i) {
        if (static_cast<int32_t>(i) == placement.centralIndex) continue;
        int32_t ephemerisId = 0;
        const char* name = context.setup.bodies[i].ephemerisName;
        if (name == nullptr || !engine::ephemeris::FindEphemerisBody(name, ephemerisId)) continue;
        if (ephemerisId == placement.centralEphemerisId) continue;
        const uint64_t id = context.ids[i].second;
        if (id == centralId) continue;
        if (SceneBody* body = engine::scene::FindSceneBody(context.built.core, id)) {
            AssignEphemerisRails(*body, centralId, ephemerisId, placement.centralEphemerisId, placement.julianDate);
            set = true;
        }
    }
    // Moved once, after all are set: nothing above reads where a body stands.
    if (set) {
        engine::scene::UpdateBodiesOnRails(context.built.core, context.built.core.world.settings.time);
        engine::scene::UpdateAttachedBodies(context.built.core);
    }
    if (context.setup.pointMassMask != 0) {
        context.built.core.ephemerisMask = context.setup.pointMassMask;
        context.built.core.ephemerisCentralBodyId = centralId;
        context.built.core.ephemerisCentralBody = placement.centralEphemerisId;
        context.built.core.epochJulianDate = placement.julianDate;
    }
}

// Step 14: velocities given relative to another body.
void ApplyRelativeVelocities(SceneBuildContext& context) {
    PhysicsWorld& world = context.built.core.world;
    for (size_t i = 0; i < context.setup.bodies.size(); ++i) {
        const BodySpec& spec = context.setup.bodies[i];
        if (!spec.body.rigidBody || spec.body.velocityRelativeTo == nullptr) continue;
        const Vec3 v = RigidStartVelocity(context, spec);
        SceneBody* body = engine::scene::FindSceneBody(context.built.core, context.ids[i].second);
        if (body != nullptr && body->physicsLinked && body->physicsIndex >= 0 &&
            body->physicsIndex < engine::core::kMaxBodies) {
            world.initial[body->physicsIndex].velocity = v;
            world.current[body->physicsIndex].velocity = v;
            body->velocity = v;
        }
        if (SameName(spec.name, context.setup.controlledCraftName)) context.built.craftStartVelocity = v;
    }
}

void ApplyPropagatorAndForces(SceneBuildContext& context) {
    PhysicsWorld& world = context.built.core.world;
    const WorldSetup& setup = context.setup;
    world.settings.integrator = setup.integrator;
    world.propagator = setup.propagator;
    for (double& proposal : world.nextStep) proposal = 0.0;
    world.stepLimited = false;
    world.settings.solarRadiationPressure = setup.solarRadiationPressure;
    world.settings.srpReflectivity = setup.srpReflectivity;
    world.settings.relativisticCorrection = setup.relativisticCorrection;
    context.built.core.settingsHead.solarRadiationPressure = setup.solarRadiationPressure;
    context.built.core.settingsHead.srpReflectivity = setup.srpReflectivity;
    context.built.core.settingsHead.relativisticCorrection = setup.relativisticCorrection;
}

void ApplyGravityField(SceneBuildContext& context) {
    const WorldSetup& setup = context.setup;
    if (setup.gravityFieldDegree < 2) return;
    const engine::gravity::GravityField* field =
        engine::gravity::LoadGravityField(kGravityFieldPath, kGravityFieldReferenceRadiusMeters);
    if (field == nullptr) return;
    for (size_t i = 0; i < setup.bodies.size(); ++i) {
        const BodySpec& spec = setup.bodies[i];
        if (!spec.body.gravitating) continue;
        int32_t ephemerisId = -1;
        const bool earth = (spec.ephemerisName != nullptr &&
                            engine::ephemeris::FindEphemerisBody(spec.ephemerisName, ephemerisId) &&
                            ephemerisId == engine::ephemeris::EphemerisBody_Earth) ||
                           SameName(spec.name, "Earth");
        if (!earth) continue;
        SceneBody* body = engine::scene::FindSceneBody(context.built.core, context.ids[i].second);
        if (body != nullptr && body->gravitating) {
            const int32_t degree = std::min(setup.gravityFieldDegree, 70);
            body->gravityField = field;
            body->fieldDegree = degree;
            body->fieldOrder = std::min(setup.gravityFieldOrder, degree);
            engine::scene::RebuildGravitySources(context.built.core);
        }
        return;  // only the first Earth is tried
    }
}

void ApplyIdentityAndLinks(SceneBuildContext& context, const EpochPlacement& placement) {
    const WorldSetup& setup = context.setup;
    BuiltWorld& built = context.built;
    built.dated = setup.dated;
    built.epoch = setup.epoch;
    built.targetId = BodyIdOfName(context, setup.targetBodyName != nullptr ? setup.targetBodyName
                                                                           : setup.controlledCraftName);
    built.centralId = BodyIdOfName(context, setup.centralBodyName);
    built.referenceId = BodyIdOfName(context, setup.referenceBodyName);
    if (placement.centralIndex >= 0 && setup.bodies[static_cast<size_t>(placement.centralIndex)].body.gravitating) {
        const uint64_t id = context.ids[static_cast<size_t>(placement.centralIndex)].second;
        built.core.world.settings.referenceBodyId = id;
        built.core.settingsHead.referenceBodyId = id;
    }
    for (const AttachmentRequest& request : setup.attachments) {
        const uint64_t child = BodyIdOfName(context, request.childName);
        const uint64_t parent = BodyIdOfName(context, request.parentName);
        if (child == 0 || parent == 0) continue;
        built.attachments.push_back(AttachmentLink{child, parent, request.placeOnSurface, request.syncToPhysics,
                                                   request.releaseWhenEngineFires});
    }
    for (const SequenceItem& item : setup.sequence) {
        SequenceStep step = engine::core::InitSequenceStep();
        step.start = item.start;
        step.hasDuration = item.hasDuration;
        step.duration = item.duration;
        step.setAttitude = item.setAttitude;
        step.attitude = item.attitude;
        step.direction = item.direction;
        step.setEngine = item.setEngine;
        step.engineOn = item.engineOn;
        step.setThrottle = item.setThrottle;
        step.throttle = item.throttle;
        // A title too long for its field ends in "…", so the cut reads as one.
        engine::core::CopyTextFieldMarkingCut(step.label, sizeof step.label, item.label != nullptr ? item.label : "");
        built.steps.push_back(step);
    }
    std::stable_sort(built.steps.begin(), built.steps.end(),
                     [](const SequenceStep& a, const SequenceStep& b) { return a.start < b.start; });
}

}  // namespace

bool BodyIndexOfName(const SceneBuildContext& context, const char* name, size_t& index) {
    if (name == nullptr) return false;
    const auto found = context.firstIndexOfName.find(name);
    if (found == context.firstIndexOfName.end()) return false;
    index = found->second;
    return true;
}

uint64_t BodyIdOfName(const SceneBuildContext& context, const char* name) {
    size_t index = 0;
    return BodyIndexOfName(context, name, index) ? context.ids[index].second : 0;
}

double ToWorldUnits(const SceneBuildContext& context, double meters) {
    return context.unitScale > 0.0 ? meters / context.unitScale : meters;
}

Vec3 ToWorldUnits(const SceneBuildContext& context, Vec3 meters) {
    return context.unitScale > 0.0 ? meters / context.unitScale : meters;
}

void SetBodyVisual(SceneEnginePart& world, uint64_t bodyId, const BodyVisual& visual) {
    SceneBody* body = engine::scene::FindSceneBody(world, bodyId);
    if (body == nullptr) return;
    body->hasVisual = true;
    body->drawnRadius = visual.drawnRadius;
    body->drawnShape = SanitizeProportions(visual.drawnShape);
    for (int i = 0; i < 3; ++i) body->color[i] = visual.color[i];
    body->emissive = visual.emissive;
    body->specularStrength = visual.specularStrength;
    body->specularPower = visual.specularPower;
    body->nightLightStrength = visual.nightLightStrength;
    char unused[160];
    for (int32_t slot = 0; slot < engine::scene::kSceneTextureSlotCount; ++slot) {
        engine::scene::ScenePath& path = body->textures[slot];
        if (!engine::scene::SetScenePath(path, visual.textures[slot], unused, sizeof unused))
            path = engine::scene::ScenePath{};
    }
    body->displacementStrength = visual.displacementStrength;
    if (!engine::scene::SetScenePath(body->model, visual.modelPath, unused, sizeof unused))
        body->model = engine::scene::ScenePath{};
    body->modelScale = Positive(visual.modelScale) ? visual.modelScale : 1.0f;
    body->sphereStacks = std::max(visual.sphereStacks, 0);
    body->sphereSlices = std::max(visual.sphereSlices, 0);
}

BuiltWorld BuildWorldFromScenario(const WorldSetup& setup) {
    SceneBuildContext context{};
    context.setup = setup;
    context.unitScale = setup.unitScale;
    const EpochPlacement placement = PlaceAtEpoch(context.setup);
    CarryAttachedWithEarth(context.setup);
    CreateSceneBodies(context);
    for (size_t i = 0; i < context.setup.bodies.size(); ++i) BuildSceneBody(context, i);
    // The sources once all bodies stand: rebuilt per body, a build was quadratic in the bodies.
    if (std::any_of(context.setup.bodies.begin(), context.setup.bodies.end(),
                    [](const BodySpec& spec) { return spec.body.gravitating; }))
        engine::scene::RebuildGravitySources(context.built.core);
    ApplyRails(context, placement);
    ApplyEphemerisRails(context, placement);
    ApplyRelativeVelocities(context);
    AddSceneViews(context);
    ApplyPropagatorAndForces(context);
    ApplyGravityField(context);
    ApplyIdentityAndLinks(context, placement);
    return std::move(context.built);
}

MissionWorld MakeMissionWorld(BuiltWorld&& built, Vec3 starCentre, double unitScale, int32_t count) {
    MissionWorld mission{};
    mission.core = std::move(built.core);
    mission.stars = MakeStarField(starCentre, unitScale, count);
    mission.dated = built.dated;
    mission.epoch = built.epoch;
    mission.controlledCraftId = built.controlledCraftId;
    mission.targetId = built.targetId;
    mission.centralId = built.centralId;
    mission.referenceId = built.referenceId;
    mission.craftStartPosition = built.craftStartPosition;
    mission.craftStartVelocity = built.craftStartVelocity;
    mission.defaultViewDistance = built.defaultViewDistance;
    mission.views = std::move(built.views);
    mission.currentView = built.currentView;
    mission.attachments = std::move(built.attachments);
    mission.steps = std::move(built.steps);
    return mission;
}

}  // namespace tavrin::mission
