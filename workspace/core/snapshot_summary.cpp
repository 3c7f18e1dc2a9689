// The first step of the snapshot: the shell's live state, read through WorkspaceSources, as plain
// values of a WorkspaceSummary.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/contacts.h"
#include "engine/ephemeris/calendar_time.h"
#include "engine/scene/flight_parent.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "render/camera/camera_controller.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace {

namespace {

using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// Levels of the twenty capabilities the model-status window lists (0 not implemented .. 3 production).
constexpr uint8_t kCapabilityLevels[kCapabilityCount] = {2, 2, 1, 1, 1, 1, 1, 1, 1, 1,
                                                         1, 1, 1, 1, 2, 1, 1, 1, 1, 1};

// Whole seconds of a non-negative time; absurd or non-finite times count as 0 or the cap.
long long WholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    // The range check comes before the cast because converting a double too large for long long is
    // undefined. Fractions are dropped here, unlike in FormatMissionClock: 59.7 counts as 59.
    return seconds < 9.0e15 ? static_cast<long long>(std::floor(seconds)) : 9000000000000000LL;
}

// Days lead without padding and the other fields wrap: 93784 seconds is 1 day, 2 hours, 3 minutes
// and 4 seconds, printed 1:02:03:04. Taking the array by reference keeps sizeof equal to the 32
// bytes of the buffer rather than a pointer's size.
void FormatDayClock(double seconds, char (&out)[32]) {
    const long long whole = WholeSeconds(seconds);
    std::snprintf(out, sizeof out, "%lld:%02lld:%02lld:%02lld", whole / 86400, (whole / 3600) % 24, (whole / 60) % 60,
                  whole % 60);
}

void FormatUtc(const SimulationScene& scene, double seconds, char (&out)[32]) {
    // The text is emptied first, so a scene without a date yields an empty string.
    out[0] = '\0';
    if (!scene.dated) return;
    // Half a second is added before the date is formed, so the whole date rounds half up together:
    // rounding the seconds field alone would show 23:59:60 (or 23:59:59 once capped) at midnight.
    const engine::ephemeris::CalendarTime date =
        engine::ephemeris::AddSecondsToCalendar(scene.startDate, (std::isfinite(seconds) ? seconds : 0.0) + 0.5);
    // With the half second already added, floor completes the rounding: 58.7 became 59.2 and shows
    // as 59. The negated test below also turns a NaN into 59, so the cast to int stays defined.
    double second = std::floor(date.second);
    if (!(second <= 59.0)) second = 59.0;
    if (second < 0.0) second = 0.0;
    std::snprintf(out, sizeof out, "UTC %04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                  date.minute, static_cast<int>(second));
}

// The craft's engine slot in the physics world, or -1.
int32_t CraftEngineIndex(const SimulationScene& scene, const SceneBody* craft) {
    if (craft == nullptr || !craft->engineLinked) return -1;
    const int32_t index = craft->engineIndex;
    // The index must pass the range check before it is used to read hasEngine. A body that is in
    // the world but has no engine gives -1 as well.
    if (!engine::scene::IsWorldBodyIndex(scene.world, index) || !scene.world.hasEngine[index]) return -1;
    return index;
}

// The body the craft's clearance is measured from: the body it flies about, by the rule every view
// names it by (FindReferenceBody); a craft carried by another craft flies about what its carrier
// flies about. The mission's primary body when the rule names no gravity source.
const SceneBody* ClearanceBody(const SimulationScene& scene, const SceneBody& craft, uint64_t primaryBodyId) {
    uint64_t id = FindReferenceBody(scene, craft.id, craft.id, primaryBodyId);
    // A chain of carriers is short; the bound only keeps a damaged scene (a loop) from spinning.
    for (int32_t hop = 0; hop < 8 && id != 0; ++hop) {
        const SceneBody* body = engine::scene::FindSceneBody(scene, id);
        if (body == nullptr) break;
        // The walk ends at the first gravitating body. Otherwise it steps to the flight parent,
        // and a missing parent, or a body that is its own parent, sets the id to 0 and ends the
        // loop.
        if (body->gravitating) return body;
        const SceneBody* next = engine::scene::FindFlightParent(scene, *body);
        id = next != nullptr && next->id != body->id ? next->id : 0;
    }
    // Reached when the walk finds no gravitating body within eight hops. The result can still be
    // null or a body without gravity, so the caller has to test both.
    return engine::scene::FindSceneBody(scene, primaryBodyId);
}

// Distance from the craft's lowest point to the displaced surface of the body it flies about, metres:
// the surface the contact pass meets (FindSourceTerrain), less the craft's extent toward the body.
double SurfaceClearance(const SimulationScene& scene, const SceneBody* craft, uint64_t primaryBodyId, double scale) {
    // Zero is returned whenever no clearance can be measured, so a result of 0.0 doesn't by itself
    // mean contact.
    if (craft == nullptr || !craft->physicsLinked) return 0.0;
    if (!engine::scene::IsWorldBodyIndex(scene.world, craft->physicsIndex)) return 0.0;
    const SceneBody* body = ClearanceBody(scene, *craft, primaryBodyId);
    if (body == nullptr || !body->gravitating) return 0.0;
    const Vec3 towardBody = body->position - craft->position;
    // This is the height of the craft's centre above the smooth sphere, in scene units. For
    // example, a distance of 1010, a radius of 1000, terrain of 4 and an extent of 2 leave 4
    // units, which the return line scales to metres. The result isn't clamped and goes negative
    // when the craft reaches below the surface.
    double clearance = engine::core::Length(towardBody) - body->radius;
    for (const engine::gravity::GravitySource& source : scene.gravitySources) {
        // Terrain is looked up through the gravity source with the body's id. Without a
        // displacement map the smooth sphere stands as the surface.
        if (source.id != body->id) continue;
        if (const engine::core::DisplacementMap* terrain = engine::core::FindSourceTerrain(scene.world, source))
            clearance -= engine::core::TerrainHeight(source, craft->position, *terrain);
        break;
    }
    const int32_t index = craft->physicsIndex;
    Vec3 direction = towardBody;
    // When the two centres coincide the vector has no usable direction, so a fixed axis is used.
    // The negated comparison catches a NaN length too.
    if (!(engine::core::Length(direction) > 1e-12)) direction = {1.0, 0.0, 0.0};
    clearance -= engine::core::ShapeExtentAlong(scene.world.current[index], scene.world.shapes[index], direction);
    return clearance * scale;
}

void FillEngineFigures(const WorkspaceSources& sources, const SimulationScene& scene, const SceneBody* craft,
                       WorkspaceSummary& summary) {
    const engine::core::PilotControls* controls = sources.controls;
    // The latch comes from the pilot's controls whether or not the craft has an engine.
    summary.engineLatched = controls != nullptr && controls->engineLatch;
    const int32_t index = CraftEngineIndex(scene, craft);
    if (index < 0) {
        summary.engineOn = false;
        // With no engine to report on, the throttle shows the pilot's setting, and the propellant,
        // thrust and mass figures keep the values the summary started with.
        summary.throttlePercent = controls != nullptr ? controls->throttle * 100.0 : 0.0;
        return;
    }
    // A valid index also proves craft is not null, since CraftEngineIndex returns -1 for null; the
    // use of craft further down relies on that.
    const engine::core::EngineState& state = scene.world.engines[index];
    const engine::core::EngineSpec& spec = scene.world.engineSpecs[index];
    summary.engineOn = state.engineOn;
    summary.throttlePercent = state.throttle * 100.0;
    summary.propellantRemaining = state.propellantKg;
    summary.propellantCapacity = spec.propellantCapacityKg;
    // The test avoids dividing by a zero capacity, which then reads as 0 percent.
    summary.propellantPercent = spec.propellantCapacityKg > 0.0 ? state.propellantKg / spec.propellantCapacityKg * 100.0 : 0.0;
    summary.thrustMeganewtons = state.thrustNewtons / 1.0e6;
    // An engine record without a dry mass takes the body's mass less its propellant as the dry mass.
    double dryMass = spec.dryMassKg;
    if (!(dryMass > 0.0) && engine::scene::IsWorldBodyIndex(scene.world, craft->physicsIndex)) {
        // A body of 1200 kg holding 200 kg of propellant gives a dry mass of 1000. Negative
        // propellant counts as none, so it can't raise the result, and a propellant figure above
        // the body's mass gives 0 rather than a negative mass.
        dryMass = scene.world.properties[craft->physicsIndex].mass - (state.propellantKg > 0.0 ? state.propellantKg : 0.0);
        if (dryMass < 0.0) dryMass = 0.0;
    }
    summary.dryMass = dryMass;
    summary.specificImpulse = spec.specificImpulseSeconds;
    summary.maxThrust = spec.maxThrustNewtons;
}

void FillRecordingFigures(const WorkspaceSources& sources, const SimulationScene& scene, WorkspaceSummary& summary) {
    summary.furthestTime = sources.furthestTime != nullptr ? *sources.furthestTime : 0.0;
    // The plot body has to be settled before the rings are walked, because the loop compares each
    // ring's body with it. It is also set when there is no recording.
    summary.plotBodyId = sources.uiState != nullptr
                             ? ResolvePlotBody(*sources.uiState, scene, sources.craftId, sources.primaryBodyId)
                             : ResolveViewBody(0, sources.craftId, sources.primaryBodyId, sources.craftId);
    // The source is a pointer to a pointer, so either level may be null, and both cases mean no
    // recording.
    const files::RecordingBuffer* recording = sources.recording != nullptr ? *sources.recording : nullptr;
    summary.recording = recording;
    if (recording == nullptr) return;
    summary.recordingOn = recording->recording;
    for (const files::RecordingRing& ring : recording->rings) {
        const int32_t count = files::RecordingSampleCount(ring);
        // Samples in any ring set this flag, even when the plotted body has none.
        if (count > 0) summary.hasRecording = true;
        // The zero test keeps the first matching ring that holds samples, so a later ring for the
        // same body can't replace its count.
        if (ring.inUse && ring.bodyId == summary.plotBodyId && summary.recordedSamples == 0) {
            summary.recordedSamples = count;
        }
    }
    // Multiplying by 100.0 first keeps the division in floating point. A full ring gives 100, the
    // same limit IsRecordingFull tests.
    summary.recordingFill = summary.recordedSamples * 100.0 / files::kRecordingRingSamples;
}

}  // namespace

const char* MissionNameOfScene(const SimulationScene* scene) {
    // A null scene, a null title and an empty title all lead to the default name. A real title is
    // returned as the scene's own pointer, not a copy, so it lasts only as long as the scene's
    // text.
    const bool titled = scene != nullptr && scene->scenarioTitle != nullptr && scene->scenarioTitle[0] != '\0';
    return titled ? scene->scenarioTitle : "Tavrin Mission Workspace";
}

bool IsRecordingFull(const WorkspaceSnapshot& snapshot) {
    // Fullness concerns the plotted body's ring, whose sample count the summary step picked, and
    // says nothing about the other rings.
    return snapshot.recordedSamples >= files::kRecordingRingSamples;
}

const char* RecordingOnLabel(const WorkspaceSnapshot& snapshot, bool shortForm) {
    const bool full = IsRecordingFull(snapshot);
    if (shortForm) return full ? "REC FULL" : "REC";
    return full ? "RECORDING FULL" : "RECORDING";
}

const RecordingRing* FindPlotBodyRing(const WorkspaceSnapshot& snapshot) {
    // Uses the plot body already resolved into the snapshot, so the ring matches the figures shown
    // beside it. Null means no recording is attached or no ring was found.
    return snapshot.recording ? FindRecordingRing(*snapshot.recording, snapshot.plotBodyId) : nullptr;
}

uint64_t ResolvePlotBody(const WorkspaceUiState& uiState, const SimulationScene& scene, uint64_t craftId,
                         uint64_t primaryBodyId) {
    // The chosen view body wins only while the scene still contains it; a stale id falls through
    // to the selection.
    if (uiState.viewBodyId != 0 && engine::scene::FindSceneBody(scene, uiState.viewBodyId) != nullptr) {
        return uiState.viewBodyId;
    }
    // The craft is passed as both first and last fallback, so with nothing selected the craft is
    // plotted, and the primary body only if the craft id is 0. Selecting the gravity model
    // reverses this and prefers the primary body. An ordinary selected id is not checked against
    // the scene.
    return ResolveViewBody(uiState.selectedObjectId, craftId, primaryBodyId, craftId);
}

// Pointers in the sources may be null, and each is tested before it is read. The summary borrows
// many of them instead of copying what they point to, so the sources must stay alive while the
// snapshot is built from it.
void BuildWorkspaceSummaryInto(const WorkspaceSources& sources, WorkspaceSnapshot& snapshot) {
    WorkspaceSummary summary{};
    summary.orbitOverlays = sources.orbitOverlays;
    summary.groundTrack = sources.groundTrack;
    summary.overlayItems = sources.overlayItems;
    summary.runStore = sources.runStore;
    summary.craftId = sources.craftId;
    summary.primaryBodyId = sources.primaryBodyId;
    summary.evidenceBadge = "Preliminary";
    // The size is taken from the table, so the summary's array must be at least as large and hold
    // elements of the same one-byte width.
    std::memcpy(summary.capabilityLevels, kCapabilityLevels, sizeof kCapabilityLevels);
    if (sources.uiState != nullptr) {
        summary.selectedObjectId = sources.uiState->selectedObjectId;
        summary.selectedEntryId = sources.uiState->selectedEntryId;
    }
    summary.j2Offered = sources.j2Offered;
    summary.j2Enabled = sources.j2Enabled != nullptr && *sources.j2Enabled;
    // The label follows the enabled flag alone, whether or not J2 is offered.
    summary.modelLabel = summary.j2Enabled ? "J2 Gravity Model" : "Point-Mass Gravity";
    summary.paused = sources.paused != nullptr && *sources.paused;
    summary.frameRate = sources.frameRate != nullptr ? *sources.frameRate : 0.0;
    // With no source, the requested warp defaults to 1, normal speed, while the flown warp below
    // defaults to 0.
    summary.timeWarp = sources.timeWarp != nullptr ? *sources.timeWarp : 1.0;
    summary.flownWarp = sources.flownWarp != nullptr ? *sources.flownWarp : 0.0;
    summary.cameraMode = sources.camera != nullptr ? sources.camera->mode : 0;
    summary.schedule = sources.schedule;
    summary.stepStates = sources.stepStates;
    summary.missionSequence = sources.scenario != nullptr ? &sources.scenario->missionSequence : nullptr;

    if (const engine::predict::PredictionSettings* settings = sources.predictionSettings) {
        summary.trajectoryShown = settings->enabled;
        summary.holdsBurn = settings->controlMode == engine::predict::PredictionControlMode_ContinueBurn ? 1 : 0;
        summary.trajectoryModeName = engine::predict::PredictionModeName(settings->controlMode);
        summary.horizon = settings->horizon;
    }
    if (const engine::predict::TrajectoryPrediction* prediction = sources.prediction) {
        summary.trajectorySampleCount = prediction->count;
        summary.trajectoryStatusName = engine::predict::PredictionStatusName(prediction->status);
        // The contact is passed on only when the prediction ended in surface contact; for other
        // statuses it is 0, so a leftover value isn't shown.
        summary.contactIndex =
            prediction->status == engine::predict::PredictionStatus_SurfaceContact ? prediction->contactWith : 0;
        summary.predictionStartTime = prediction->startTime;
        summary.predictionSpan = prediction->span;
    }
    if (const engine::predict::ClosestApproach* approach = sources.closestApproach) {
        summary.closestApproachStatusName = engine::predict::ClosestApproachStatusName(approach->status);
        summary.closestApproachHasResult = approach->hasResult;
        summary.otherVehicleId = approach->otherId;
        summary.otherVehicleName = approach->otherName;
        summary.missDistance = approach->missDistance;
        summary.closestApproachTime = approach->closestTime;
        summary.relativeSpeed = approach->relativeSpeed;
        summary.searchStartTime = approach->searchStart;
    }

    const SimulationScene* scene = sources.scene;
    summary.scene = scene;
    summary.missionFile = sources.missionFile;
    if (scene != nullptr) {
        const double scale = engine::core::LengthScale(scene->world.settings);
        // The mission time must be set before the two clock texts below are formed from it.
        summary.missionTime = scene->world.settings.time;
        summary.missionName = MissionNameOfScene(scene);
        FormatDayClock(summary.missionTime, summary.clockText);
        FormatUtc(*scene, summary.missionTime, summary.utcText);
        summary.hasStartDate = scene->dated;
        summary.realWorldDefaults = scene->realWorld;
        summary.realismNote = scene->note;
        summary.canSaveScenario =
            scene->scenarioId != nullptr && std::strcmp(scene->scenarioId, mission::kCustomScenarioId) == 0;
        summary.dragEnabled = scene->world.settings.atmosphericDrag;
        const SceneBody* craft = engine::scene::FindSceneBody(*scene, sources.craftId);
        // The craft id may match no body. The speed is then left alone, and the clearance and
        // engine helpers accept the null craft themselves.
        if (craft != nullptr) summary.craftSpeed = engine::core::Length(craft->velocity) * scale;
        summary.surfaceClearance = SurfaceClearance(*scene, craft, sources.primaryBodyId, scale);
        FillEngineFigures(sources, *scene, craft, summary);
        FillRecordingFigures(sources, *scene, summary);
    } else {
        summary.missionName = "Tavrin Mission Workspace";
        // Without a scene the clock reads 0:00:00:00, and the scene-based figures keep their
        // starting values.
        FormatDayClock(0.0, summary.clockText);
    }
    // Runs with or without a scene, and last, since it works from the finished summary.
    BuildWorkspaceSnapshot(summary, snapshot);
}

WorkspaceSnapshot BuildWorkspaceSummary(const WorkspaceSources& sources) {
    // Returns a new snapshot by value; a caller that keeps its own snapshot can fill it through
    // BuildWorkspaceSummaryInto.
    WorkspaceSnapshot snapshot;
    BuildWorkspaceSummaryInto(sources, snapshot);
    return snapshot;
}

}  // namespace tavrin::workspace
