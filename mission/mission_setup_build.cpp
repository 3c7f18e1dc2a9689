// Building a mission's setup from a description that passed the gate: world values, roles, every
// body's spec, the sequence and the start date.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/text_field.h"
#include "mission/angles.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/craft_drag.h"
#include "mission/epoch_anchor.h"
#include "mission/intern_text.h"
#include "mission/scenario_gate.h"
#include "mission/scenario_queries.h"

namespace tavrin::mission {
namespace {

using engine::core::Vec3;

constexpr double kComposerGravitationalConstant = 6.674e-11;
constexpr double kSurfaceUnitScale = 1000.0;      // metres per world unit with a craft on a surface
constexpr double kOrbitUnitScale = 1000000.0;
constexpr float kSurfaceViewDistance = 0.35f;     // world units
constexpr float kOrbitViewDistance = 15.0f;

// The bodies the build is organised around.
struct DraftRoles {
    int32_t primary = -1;
    int32_t craft = -1;
    int32_t central = -1;
};

DraftRoles PickRoles(const ScenarioDescription& draft) {
    DraftRoles roles{};
    const int32_t chosen = draft.primaryBodyIndex;
    if (IsDraftIndex(draft, chosen) && IsCelestialBody(draft.bodies[static_cast<size_t>(chosen)]) &&
        draft.bodies[static_cast<size_t>(chosen)].parentIndex == -1)
        roles.primary = chosen;
    else
        roles.primary = FirstRootBodyIndex(draft);
    roles.craft = FirstCraftIndex(draft);
    roles.central = roles.primary;
    if (roles.craft >= 0) {
        const int32_t parent = draft.bodies[static_cast<size_t>(roles.craft)].parentIndex;
        if (IsDraftIndex(draft, parent)) roles.central = parent;
    }
    const int32_t reference = draft.referenceBodyIndex;
    if (IsDraftIndex(draft, reference) && IsCelestialBody(draft.bodies[static_cast<size_t>(reference)]))
        roles.central = reference;
    return roles;
}

bool AnyCraftOnSurface(const ScenarioDescription& draft) {
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        const ScenarioBody& body = draft.bodies[i];
        if (IsCraftBody(body) && body.surfaceAttached && ValidParentIndex(draft, static_cast<int32_t>(i)) >= 0)
            return true;
    }
    return false;
}

const char* BodyName(const ScenarioDescription& draft, int32_t index) {
    return IsDraftIndex(draft, index) ? draft.bodies[static_cast<size_t>(index)].name : nullptr;
}

void FillWorldValues(const ScenarioDescription& draft, bool onSurface, WorldSetup& setup) {
    setup.unitScale = onSurface ? kSurfaceUnitScale : kOrbitUnitScale;
    setup.gravitationalConstant = kComposerGravitationalConstant;
    setup.groundHeight = -1e9;
    setup.collisions = draft.worldEnableCollisions;
    setup.integrator = static_cast<IntegratorType>(std::clamp(draft.propagatorIntegrator, 0, 3));
    setup.propagator.initialStepSeconds = draft.propagatorInitialStepSeconds;
    setup.propagator.accuracy = draft.propagatorAccuracy;
    setup.propagator.minStepSeconds = draft.propagatorMinStepSeconds;
    setup.propagator.maxStepSeconds = draft.propagatorMaxStepSeconds;
    setup.propagator.maxStepAttempts = draft.propagatorMaxStepAttempts;
    setup.propagator.stopIfAccuracyViolated = draft.propagatorStopIfAccuracyViolated;
    setup.pointMassMask = draft.pointMassMask;
    setup.solarRadiationPressure = draft.solarRadiationPressure;
    setup.srpReflectivity = draft.srpReflectivity;
    setup.relativisticCorrection = draft.relativisticCorrection;
    setup.gravityFieldDegree = draft.gravityFieldDegree;
    setup.gravityFieldOrder = draft.gravityFieldOrder;
    setup.atmosphericDrag = MissionFliesWithDrag(draft);
    if (draft.worldUniformGravityEnabled)
        setup.uniformGravity = Vec3{draft.worldUniformGravityX, draft.worldUniformGravityY, draft.worldUniformGravityZ};
    setup.defaultViewDistance = onSurface ? kSurfaceViewDistance : kOrbitViewDistance;
}

void ApplyCelestial(const ScenarioDescription& draft, const ScenarioBody& body, int32_t parent, Vec3 radial,
                    BodySpec& spec) {
    spec.body.massKg = body.massKg;
    spec.body.radiusMeters = body.radiusMeters;
    spec.body.j2Enabled = body.j2Enabled;
    spec.body.atmosphereEnabled = body.atmosphereEnabled;
    if (parent < 0) return;
    const ScenarioBody& parentBody = draft.bodies[static_cast<size_t>(parent)];
    spec.onCircularOrbit = true;
    spec.orbitParentName = parentBody.name;
    spec.orbitNormal = Vec3{0.0, 1.0, 0.0};
    // The rails start from their reference direction at phase 0: take the direction the body was
    // placed in, so the body starts where the engineer put it instead of jumping to +X.
    const bool placedOffCentre = engine::core::Length(Vec3{body.positionXMeters, body.positionYMeters,
                                                           body.positionZMeters}) > 1e-9;
    spec.orbitReferenceDirection = placedOffCentre ? radial : Vec3{1.0, 0.0, 0.0};
    spec.orbitRadiusMeters = body.altitudeMeters;
    const double radius = body.altitudeMeters;
    spec.orbitPeriodSeconds =
        (parentBody.massKg > 0.0 && radius > 0.0)
            ? kTwoPi * std::sqrt(radius * radius * radius / (kComposerGravitationalConstant * parentBody.massKg))
            : 0.0;
    spec.orbitPhaseRad = 0.0;
}

void ApplyVehicle(const ScenarioBody& body, Vec3 position, const char* parentName, BodySpec& spec) {
    const double totalMass = body.dryMassKg + body.propellantMassKg;
    spec.body.rigidMassKg = totalMass;
    spec.body.dryMassKg = body.dryMassKg;
    spec.body.propellantMassKg = body.propellantMassKg;
    spec.body.maxThrustNewtons = body.maxThrustNewtons;
    spec.body.specificImpulseSeconds = body.specificImpulseSeconds;
    spec.body.maxTurnRateDegPerSec = body.maxTurnRateDegPerSec;
    if (body.useOrbitPlacement && body.orbitEntry == OrbitEntry_Tle) {
        // A TLE's drag term is area over mass: drag stays right whatever mass the engineer gives.
        const double ballistic = body.tleDragAreaOverMassM2PerKg;
        const bool drag = TleDragTermFlies(ballistic) && totalMass > 0.0;
        spec.body.dragCoefficientTerms[0] = drag ? 1.0 : 0.0;
        spec.body.dragCoefficientTerms[1] = 0.0;
        spec.body.dragAreaM2 = drag ? totalMass * ballistic : 0.0;
    }
    spec.body.initialPositionMeters = position;
    spec.body.initialVelocity = Vec3{body.velocityXMetersPerSec, body.velocityYMetersPerSec, body.velocityZMetersPerSec};
    if (parentName != nullptr) spec.body.velocityRelativeTo = parentName;
}

SequenceItem MakeSequenceItem(const SequenceStep& step) {
    SequenceItem item{};
    item.start = step.start;
    item.hasDuration = step.hasDuration;
    item.duration = step.duration;
    item.setAttitude = step.setAttitude;
    item.attitude = step.attitude;
    item.direction = step.direction;
    item.setEngine = step.setEngine;
    item.engineOn = step.engineOn;
    item.setThrottle = step.setThrottle;
    item.throttle = step.throttle;
    item.label = step.label[0] != '\0' ? step.label : nullptr;
    return item;
}

// Step 8 of the build for one body with a catalog row.
void AddBodySpec(const ScenarioDescription& draft, int32_t index, WorldSetup& setup, MissionSetup& result) {
    const ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const CatalogEntry& entry = *body.catalog;
    BodySpec spec{};
    MakeBodySpec(spec, entry, body.name);
    const double modelScale = CustomModelScale(body);
    if (modelScale > 0.0) {
        spec.body.modelPath = InternText(body.customModelPath);
        spec.body.modelScale = static_cast<float>(modelScale);
    }
    const Vec3 position = DraftBodyPosition(draft, index, 0);
    const int32_t parent = IsDraftIndex(draft, body.parentIndex) ? body.parentIndex : -1;
    const char* parentName = BodyName(draft, parent);
    const Vec3 axis = UnitVectorOrUp(ModelLengthAxis(body));
    const Vec3 radial = UnitVectorOrUp(Vec3{body.positionXMeters, body.positionYMeters, body.positionZMeters});
    const int32_t kind = BodyKind(body);
    // A craft or a model stands on its length axis, pointing away from its parent. A celestial body
    // keeps its spin axis as its pole: turned, its maps, terrain and ground track would turn with it.
    if (parent >= 0 && kind != CatalogKind_Celestial) spec.orientation = RotationBetween(axis, radial);
    spec.position = position;
    if (kind == CatalogKind_Celestial) ApplyCelestial(draft, body, parent, radial, spec);
    else if (kind == CatalogKind_Craft) ApplyVehicle(body, position, parentName, spec);
    if (spec.body.lightSource) spec.body.lightOffsetMeters = position;
    if (parent >= 0 && body.surfaceAttached &&
        (kind == CatalogKind_Craft || kind == CatalogKind_Proxy)) {
        const bool craft = kind == CatalogKind_Craft;
        setup.attachments.push_back(AttachmentRequest{body.name, parentName, true, craft, craft});
    }
    if (!MatchesCatalogPhysics(entry, spec)) {
        result.realWorldDefaults = false;
        if (result.note[0] == '\0')
            std::snprintf(result.note, sizeof result.note, "%s parameters differ from real-world defaults.", body.name);
    }
    setup.bodies.push_back(spec);
}

}  // namespace

bool MissionFliesWithDrag(const ScenarioDescription& draft) {
    const DraftRoles roles = PickRoles(draft);
    return draft.worldEnableAtmosphericDrag && roles.central >= 0 &&
           draft.bodies[static_cast<size_t>(roles.central)].atmosphereEnabled;
}

MissionSetup MakeEmptyMissionSetup() {
    MissionSetup result{};
    InitWorldSetup(result.setup);
    return result;
}

void MoveWorldSetup(WorldSetup& target, WorldSetup& source) {
    target = std::move(source);
    // A moved-from vector is only "valid but unspecified": say empty.
    source.bodies.clear();
    source.views.clear();
    source.attachments.clear();
    source.sequence.clear();
}

MissionSetup BuildMissionSetup(const ScenarioDescription& draft) {
    MissionSetup result = MakeEmptyMissionSetup();
    result.created = true;
    WorldSetup setup{};
    InitWorldSetup(setup);

    const DraftRoles roles = PickRoles(draft);
    FillWorldValues(draft, AnyCraftOnSurface(draft), setup);
    const char* craftName = roles.craft >= 0 ? BodyName(draft, roles.craft) : BodyName(draft, roles.primary);
    setup.controlledCraftName = craftName;
    setup.targetBodyName = craftName;
    setup.centralBodyName = BodyName(draft, roles.central);
    setup.referenceBodyName = BodyName(draft, roles.central);

    CalendarTime start{};
    if (draft.epochEnabled && ParseCalendarTime(draft.epochUtc, start)) {
        setup.dated = true;
        setup.epoch = start;
        for (const ScenarioBody& body : draft.bodies) {
            if (body.catalog && body.catalog->id && std::strcmp(body.catalog->id, "earth") == 0) {
                setup.earthBodyName = body.name;
                break;
            }
        }
    }

    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (draft.bodies[i].catalog != nullptr) AddBodySpec(draft, static_cast<int32_t>(i), setup, result);
    for (const SequenceStep& step : draft.missionSequence) setup.sequence.push_back(MakeSequenceItem(step));
    if (setup.dated) AnchorSetupAtEpoch(setup, setup.epoch, draft.worldSunMoonGravity);
    MoveWorldSetup(result.setup, setup);
    return result;
}

}  // namespace tavrin::mission
