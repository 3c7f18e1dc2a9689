/*
 * Turns a built scene into a running mission and carries it through frames, pauses and restarts.
 * Within a frame, key states become a pilot command, the command is written into the physics
 * world, RunFrameTicks flies the ticks through the hooks defined here, and the drawn path,
 * overlays, ground track and closest approach are then derived from the state reached. The hooks
 * get the runtime as a plain pointer and share its scene, schedule, statuses and recording. A
 * mission has to come from StartMission before it is advanced or reset, since its prediction,
 * render scene and overlays are used without a null test.
 */
#include "app/mission_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/mission_runs.h"
#include "app/terrain_setup.h"
#include "workspace/telemetry/telemetry_sampler.h"
#include "engine/core/quat.h"
#include "engine/core/text_field.h"
#include "engine/scene/event_schedule.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "screens/recent/recent_missions.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// The index is not range checked here, so DefaultTemplateIndex has to name an entry of
// ScenarioTemplates.
const char* DefaultMissionId() {
    return mission::ScenarioTemplates()[static_cast<size_t>(mission::DefaultTemplateIndex())].id;
}

// Runs when the tick report says a trail point is due and once on resuming; trailCount has to be
// the count ResetTrails gave for this same render scene.
static void TakeTrailPoints(MissionRuntime& mission) {
    TrailsTakePoint(*mission.renderScene, mission.trailCount, mission.scene);
}

// Takes the scene's contents out of `built`. A null description or ui is replaced by one the
// runtime owns; one that is passed in stays the caller's and is kept by address, so it has to
// outlive the mission.
std::unique_ptr<MissionRuntime> StartMission(SimulationScene& built, mission::ScenarioDescription* description,
                                             workspace::WorkspaceUiState* ui) {
    auto mission = std::make_unique<MissionRuntime>();
    if (!ui) {
        mission->ownUi = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
        ui = mission->ownUi.get();
    }
    mission->ui = ui;
    SimulationScene& scene = mission->scene;
    // From here on the mission's own scene is read: `built` has been moved from and is not used
    // again.
    engine::scene::MoveSimulationScene(scene, built);
    if (!description) {
        mission->ownDescription = std::make_unique<mission::ScenarioDescription>();
        mission::InitScenarioDescription(*mission->ownDescription);
        description = mission->ownDescription.get();
    }
    mission->description = description;
    // A composed mission keeps the sequence it was composed with; every other mission flies its own.
    const bool composed = scene.scenarioId && std::strcmp(scene.scenarioId, mission::kCustomScenarioId) == 0;
    // A scene with no id counts as not composed here, so its sequence replaces the description's
    // too.
    if (!composed) {
        // Emptied first because the description may have served an earlier mission, whose steps
        // would otherwise fly before this scene's.
        description->missionSequence.clear();
        for (const engine::core::SequenceStep& step : scene.sequence) {
            engine::core::SequenceStep copy = step;
            // The label is written again from the step's text, measured with the field's size as
            // the bound, so the length does not depend on a terminator being present.
            engine::core::CopyTextFieldMarkingCut(copy.label, sizeof copy.label,
                                                 {step.label, engine::core::TextFieldLength(step.label, sizeof step.label)});
            description->missionSequence.push_back(copy);
        }
    }
    std::fprintf(stderr, "[RealWorld] Running scenario: %s (%s)%s\n",
                 scene.scenarioTitle ? scene.scenarioTitle : "Tavrin Mission", scene.scenarioId ? scene.scenarioId : "unknown",
                 scene.realWorld ? "" : " [custom parameters, not real-world]");
    // A missing id becomes empty text and a missing title the general one, so nothing later meets
    // a null pointer in them.
    mission->missionId = scene.scenarioId ? scene.scenarioId : "";
    mission->missionName = scene.scenarioTitle ? scene.scenarioTitle : "Tavrin Mission";
    // Built only now that the description's sequence is settled: the schedule and statuses come
    // from that list, not from the scene's.
    engine::scene::BuildEventSchedule(description->missionSequence, mission->schedule, mission->statuses);
    mission->controlledCraftId = scene.targetBodyId;
    mission->referenceBodyId = scene.centralBodyId;
    mission->j2 = MakeJ2State(scene, scene.centralBodyId);
    // Terrain is loaded ahead of the attachments because a link may ask for its child to be placed
    // on the parent's surface. Such a child is placed before it is attached, so the link is made
    // from its surface position.
    LoadTerrainForPhysics(scene);
    for (const engine::core::AttachmentLink& link : scene.attachments) {
        if (link.placeOnSurface) PlaceOnTerrain(scene, link.childId, link.parentId);
        engine::scene::AttachBody(scene, link.childId, link.parentId, link.syncToPhysics, link.releaseWhenEngineFires);
    }
    mission->ticks = {0.0, 1.0, true, 0};
    mission->pilot = ResetPilotControls();
    mission->prediction = std::make_unique<engine::predict::TrajectoryPrediction>();
    engine::predict::ResetPrediction(*mission->prediction);
    mission->predictionSettings = engine::predict::DefaultPredictionSettings();
    mission->closestApproachSettings = engine::predict::DefaultClosestApproachSettings();
    engine::predict::ResetClosestApproach(mission->closestApproach);
    mission->renderScene = std::make_unique<render::RenderScene>();
    // Zeroing comes before ResetRenderScene, since the other way round it would wipe the starting
    // values just set. It writes raw bytes, so RenderScene must not gain a member that manages
    // memory, such as a string or a vector.
    std::memset(static_cast<void*>(mission->renderScene.get()), 0, sizeof(render::RenderScene));
    render::ResetRenderScene(*mission->renderScene);
    // The count is kept because both taking points and emptying the trails on a restart go by it.
    mission->trailCount = ResetTrails(*mission->renderScene, scene);
    mission->recording = workspace::AllocateRecordingBuffer();
    mission->recordingHolder = mission->recording.get();
    mission->overlays = std::make_unique<workspace::OrbitOverlaySet>();
    workspace::ResetOrbitOverlaySet(*mission->overlays);
    mission->groundTrack = std::make_unique<workspace::GroundTrack>();
    std::memset(static_cast<void*>(mission->groundTrack.get()), 0, sizeof(workspace::GroundTrack));
    mission->viewItems = std::make_unique<workspace::ViewOverlayItems>();
    workspace::ClearViewOverlayItems(*mission->viewItems);
    return mission;
}

// For a window that goes on to another mission: the same ui and description are used again, and
// the ui is reset before the new runtime takes its address.
std::unique_ptr<MissionRuntime> StartNextMission(SimulationScene& built, mission::ScenarioDescription& description,
                                                 workspace::WorkspaceUiState& ui) {
    workspace::ResetWorkspaceUiForMission(ui);
    return StartMission(built, &description, &ui);
}

// With neither a description nor a ui given, the runtime owns both. The template is built for the
// current UTC date, so the day of the start is an input to the scene.
std::unique_ptr<MissionRuntime> StartMission(const std::string& idOrName) {
    SimulationScene built =
        mission::BuildTemplateMission(mission::TemplateIndexFromText(idOrName.c_str()), mission::CurrentUtcDate());
    return StartMission(built, nullptr);
}

// [SECTION] Piloting into the world

static void ApplyPilotToWorld(MissionRuntime& mission, const PilotCommand& command) {
    // Called once per frame before the ticks, so every step of the frame starts from this command;
    // sequence events are applied later, inside each step, and act on top of it.
    SimulationScene& scene = mission.scene;
    SceneBody* craft = engine::scene::FindSceneBody(scene, mission.controlledCraftId);
    engine::core::PhysicsWorld& world = scene.world;
    // Both bounds are tested because the index goes straight into the world's arrays. A craft
    // outside the physics world is not turned.
    const bool linked = craft && craft->physicsLinked && craft->physicsIndex >= 0 &&
                        craft->physicsIndex < world.bodyCount;
    Vec3 nose = {1.0, 0.0, 0.0};
    if (linked) {
        engine::core::RigidBodyState& state = world.current[craft->physicsIndex];
        const Vec3 turn = {command.turnBodyFrame[0], command.turnBodyFrame[1], command.turnBodyFrame[2]};
        // The keys give a turn rate in the craft's own axes, while the world keeps angular
        // velocity in its axes. For a craft turned 90 degrees about z, a body rate of (0.1, 0, 0)
        // becomes (0, 0.1, 0). With no turn key down the rate is set to zero, so the craft stops
        // turning instead of coasting.
        const Vec3 spin = command.anyTurnKey ? engine::core::RotateByQuat(state.orientation, turn) : Vec3{0, 0, 0};
        state.angularVelocity = spin;
        // The scene body carries its own copy of the rate, written here as well so that the two
        // agree before the next step.
        craft->angularVelocity = spin;
        // Attitude control is switched off anew each frame. ApplyDueEvents runs after this, in
        // each step, and is told whether the pilot holds the attitude keys.
        world.attitude[craft->physicsIndex].active = false;
        nose = engine::core::RotateByQuat(state.orientation, {1.0, 0.0, 0.0});
    }
    const double length2 = engine::core::Dot(nose, nose);
    // The squared length is compared, so a nose shorter than 1e-9 leaves the previous thrust
    // direction in place rather than being divided by nearly zero.
    if (length2 > 1e-18) {
        const Vec3 unit = nose / std::sqrt(length2);
        mission.pilot.thrustDirection[0] = unit.x;
        mission.pilot.thrustDirection[1] = unit.y;
        mission.pilot.thrustDirection[2] = unit.z;
    }
    // The engine has an index of its own, checked apart from the physics index, so throttle and
    // ignition can still reach an engine when the craft could not be turned above.
    if (craft && craft->engineLinked && craft->engineIndex >= 0 && craft->engineIndex < world.bodyCount &&
        world.hasEngine[craft->engineIndex]) {
        engine::core::EngineState& engineState = world.engines[craft->engineIndex];
        engineState.engineOn = command.engineOn;
        engineState.throttle = command.throttle;
        const Vec3 direction = {mission.pilot.thrustDirection[0], mission.pilot.thrustDirection[1],
                                mission.pilot.thrustDirection[2]};
        // A zero direction is not passed on; the engine then keeps the one it had.
        if (engine::core::Dot(direction, direction) > 1e-24) engineState.thrustDirection = direction;
    }
}

// [SECTION] Ticks

static double HookTime(void* user) { return static_cast<MissionRuntime*>(user)->scene.world.settings.time; }

// The recorder's next whole second counts as a boundary too, so its sample is taken on it.
static double HookNextEvent(void* user, double t) {
    // Returns the earlier of the next event and the next sample, if the sample lies ahead of t. At
    // t = 12.4 with an event at 40 and a sample due at 13 the answer is 13; with an event at 12.8
    // it is 12.8. A sample due at or before t is ignored, as it would give a step of no length.
    // Without a recording, `sample` equals `event` and the event is returned.
    const MissionRuntime& mission = *static_cast<MissionRuntime*>(user);
    const double event = engine::scene::NextEventTime(mission.schedule, t);
    const double sample = mission.recording ? workspace::NextSampleDue(*mission.recording) : event;
    return sample > t && sample < event ? sample : event;
}

// A sample taken also notes where the reference body stood at that second.
static void SampleRecording(MissionRuntime& mission) {
    if (!mission.recording) return;
    // SampleTelemetry decides for itself whether a sample is due. A changed due time is the sign
    // that it took one, which keeps the reference body's track in step with the samples however
    // often this is called.
    const double due = mission.recording->nextSampleTime;
    workspace::SampleTelemetry({mission.recording.get(), &mission.scene, mission.ui, mission.controlledCraftId,
                                mission.referenceBodyId, mission.runs.currentRun.number,
                                mission.closestApproach.otherId, MissionFileOfPopouts(mission)});
    if (mission.recording->nextSampleTime == due) return;
    const SceneBody* centre = engine::scene::FindSceneBody(mission.scene, mission.referenceBodyId);
    if (!centre) return;
    // One length scale serves position and velocity alike, since only the unit of length differs
    // between scene and track.
    const double scale = engine::core::LengthScale(mission.scene.world.settings);
    NoteCentreState(mission.centreTrack, mission.scene.world.settings.time, centre->position * scale,
                    centre->velocity * scale);
}

// Every vehicle whose delivered thrust started or stopped goes into the event ring.
static void RecordEngineEvents(MissionRuntime& mission) {
    SimulationScene& scene = mission.scene;
    const engine::core::PhysicsWorld& world = scene.world;
    for (const SceneBody& body : scene.bodies) {
        if (!body.physicsLinked || body.gravitating) continue;
        const int32_t index = body.physicsIndex;
        // The index is used in the lastThrusting array as well as in the world, hence the two
        // upper limits.
        if (index < 0 || index >= engine::core::kMaxBodies || index >= world.bodyCount) continue;
        if (!body.engineLinked || body.engineIndex < 0 || body.engineIndex >= world.bodyCount ||
            !world.hasEngine[body.engineIndex])
            continue;
        // Judged by the thrust delivered, not by the engine switch, so an engine that is on but
        // gives nothing counts as stopped. Thrust of 0, 500, 500 and 0 N over four steps gives two
        // events, one at the start and one at the stop.
        const bool thrusting = world.engines[body.engineIndex].thrustNewtons > 0.0;
        if (thrusting == mission.events.lastThrusting[index]) continue;
        mission.events.lastThrusting[index] = thrusting;
        PushEvent(mission.events, body.id, engine::predict::MakePredictionSample(scene, body));
    }
}

static bool HookSubStep(void* user, double h) {
    MissionRuntime& mission = *static_cast<MissionRuntime*>(user);
    SimulationScene& scene = mission.scene;
    NoteMissionRunTick(mission);  // before any event of the first tick can fire
    // Events are applied at the time the step starts, before the scene advances, so a step of the
    // sequence due now already shapes this stretch of flight.
    engine::scene::ApplyDueEvents(scene, mission.controlledCraftId, mission.referenceBodyId, scene.world.settings.time,
                                  mission.schedule, mission.statuses, mission.attitudeKeysHeld,
                                  mission.throttleKeysHeld, kAttitudeMaxRate, kAttitudeGain);
    SampleRecording(mission);  // a sample due at the step's start (T+0, or where recording began)
    engine::scene::AdvanceScene(scene, h);
    RecordEngineEvents(mission);
    SampleRecording(mission);  // the step ended on the whole second the sample was due
    // Tested after the step has been flown and recorded, so the time in the message is the one
    // reached. A limited step ends the flying only when the propagator settings ask for it;
    // otherwise the flight goes on.
    if (scene.world.stepLimited && scene.world.propagator.stopIfAccuracyViolated) {
        std::snprintf(mission.ui->stopReason, sizeof mission.ui->stopReason,
                      "Paused at T+%.0f s: a step could not meet the propagator accuracy", scene.world.settings.time);
        return false;
    }
    return true;
}

static int32_t HookTrialSteps(void* user) { return static_cast<MissionRuntime*>(user)->scene.world.trialSteps; }

// After every advancing tick the recorder takes its sample when one is due.
static void HookTickDone(void* user) { SampleRecording(*static_cast<MissionRuntime*>(user)); }

// The predicted path as drawn: the prediction's copy in the render scene, starting at the
// craft's present position and keeping only the samples still ahead.
static void CopyPredictedPath(MissionRuntime& mission) {
    render::PredictionView& path = mission.renderScene->prediction;
    render::CopyPredictionToScene(*mission.prediction, path);
    const SceneBody* craft = engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    // Only the flag is cleared here; the copied samples stay in the view, so readers have to go by
    // hasPath.
    if (!mission.predictionSettings.enabled || !craft || path.count < 1) {
        path.hasPath = false;
        return;
    }
    const double now = mission.scene.world.settings.time;
    // Slot 0 is set aside for the craft, and the samples still ahead are moved down in place
    // behind it. With times 10, 20, 30, 40 and the clock at 25, the samples of 30 and 40 land in
    // slots 1 and 2 and the count becomes 3. The first sample has to be no later than the clock:
    // then the place written never passes the place read.
    int32_t kept = 1;
    for (int32_t i = 0; i < path.count && kept < render::kMaxPredictionPoints; ++i) {
        if (path.samples[i].time <= now) continue;
        path.samples[kept] = path.samples[i];
        path.positions[kept] = path.positions[i];
        kept += 1;
    }
    path.samples[0] = engine::predict::MakePredictionSample(mission.scene, *craft);
    path.positions[0] = craft->position;
    path.count = kept;
    // A line needs two points: once every sample has been passed only the craft is left, and no
    // path is drawn.
    path.hasPath = kept >= 2;
}

// The selected body when it is a flying body of the physics world, else the controlled craft.
static uint64_t GroundTrackBody(const MissionRuntime& mission) {
    const SceneBody* selected = engine::scene::FindSceneBody(mission.scene, mission.ui->selectedObjectId);
    if (selected && !selected->gravitating && selected->physicsLinked) return selected->id;
    return mission.controlledCraftId;
}

// The status line of the warp kept says what the schedule did, and names no figure of the warp flown:
// that one is the readouts' (RATE, the timeline, the Execution & Recording window, the presentation
// bar), which follow it as it moves. It stands while the schedule leaves it standing; it goes once the
// warp is back at the aim and flown in full, or the engineer sets another (unless a later line took its
// place), so the warp shown is never left unexplained and a warp chosen by hand is never blamed on the
// frames. While the clock is paused it goes too, nothing being flown.
static void SayWarpKept(MissionRuntime& mission, const FrameTickReport& report) {
    if (!mission.ui) return;
    workspace::WorkspaceUiState& ui = *mission.ui;
    // Comes before the warp lines, as it has a cause of its own. The flag is dropped with it, so
    // the clearing below does not take this sentence for a warp line.
    if (report.workCapped) {
        workspace::SetStatusLine(ui, workspace::StatusKind_Failure,
                                 "The propagator settings ask for more steps than a frame can take, so the clock runs "
                                 "behind: a coarser accuracy or a longer minimum step lets it keep time.");
        mission.warpLineShown = false;
        return;
    }
    const WarpLine said = mission.ticks.keeping.line;
    if (mission.ticks.paused || ((report.warpLineTold || report.warpChosen) && said == WarpLine_None)) {
        // Cleared only while a standing line is still shown, so an ordinary message that has since
        // taken its place is left alone.
        if (mission.warpLineShown && ui.statusStanding) workspace::SetStatusLine(ui, workspace::StatusKind_None, "");
        mission.warpLineShown = false;
        return;
    }
    // Without news from the schedule the line already shown stays, and is not set again every
    // frame.
    if (!report.warpLineTold) return;
    const double warp = mission.ticks.timeWarp, chosen = mission.ticks.keeping.chosenWarp;
    char line[workspace::kWorkspaceMessageBytes];
    if (said == WarpLine_Lowered)
        std::snprintf(line, sizeof line, "Time warp lowered to %gx of the %gx chosen: the frames could not keep up.",
                      warp, chosen);
    else
        std::snprintf(line, sizeof line,
                      "The clock flies short of the %gx time warp: the frames could not keep up, and no slower warp "
                      "flies more; RATE shows what it flies.",
                      warp);
    // Set as a standing line, with the flag raised so that a later call knows there is one to take
    // down.
    workspace::SetStandingStatusLine(ui, workspace::StatusKind_Failure, line);
    mission.warpLineShown = true;
}

FrameTickReport AdvanceMissionFrame(MissionRuntime& mission, const bool (&pilotDown)[PilotControl_Count],
                                    double frameDtSeconds) {
    AccumulateFrameTime(mission.ticks, frameDtSeconds);
    // The tick clock gets the full frame time, while pilot controls and look-aheads get a capped
    // one, so a long stall does not swing the throttle by the whole of its length.
    const double workDtSeconds = std::min(kFrameDtCapSeconds, frameDtSeconds);
    const PilotKeys keys = DerivePilotKeys(pilotDown, mission.keyHistory);
    const PilotCommand command = UpdatePilotControls(mission.pilot, keys, workDtSeconds, kPilotRates);
    ApplyPilotToWorld(mission, command);
    // Both flags have to be set before RunFrameTicks, because each step hands them to
    // ApplyDueEvents to tell whether the pilot is overriding the sequence.
    mission.attitudeKeysHeld = AttitudeKeysHeld(keys);
    mission.throttleKeysHeld = ThrottleKeysHeld(keys);
    const TickHooks hooks{&mission, HookTime, HookNextEvent, HookSubStep, HookTrialSteps, HookTickDone};
    const FrameTickReport report = RunFrameTicks(mission.ticks, hooks);
    SayWarpKept(mission, report);
    // A timed step's burn is predicted to end with its window, unless the engineer has the engine.
    const double engineOffTime =
        mission.throttleKeysHeld ? std::numeric_limits<double>::infinity()
                                 : engine::scene::EngineHandBackTime(mission.schedule, mission.statuses,
                                                                     mission.scene.world.settings.time);
    // With a worker the prediction may come from an earlier state of the flight, which the
    // trimming in CopyPredictedPath makes up for; without one it is worked out within the frame.
    // Both ways leave it in mission.prediction.
    if (mission.lookAhead)
        ScheduleTrajectoryPrediction(*mission.lookAhead, mission.scene, mission.controlledCraftId, workDtSeconds,
                                     mission.predictionSettings, *mission.prediction, engineOffTime);
    else
        engine::predict::PredictTrajectory(mission.scene, mission.controlledCraftId, workDtSeconds,
                                           mission.predictionSettings, *mission.prediction, engineOffTime);
    // Has to come before BuildOrbitOverlays, which reads the trimmed path from the render scene.
    CopyPredictedPath(mission);
    workspace::BuildOrbitOverlays(mission.scene, mission.controlledCraftId, mission.renderScene->prediction,
                                  kOrbitOverlayPoints, *mission.overlays);
    const uint64_t tracked = GroundTrackBody(mission);
    // The prediction belongs to the controlled craft, so it is passed only when that craft is the
    // one tracked; any other body gets null.
    workspace::ComputeGroundTrack(mission.scene, tracked, *mission.renderScene,
                                  tracked == mission.controlledCraftId ? mission.prediction.get() : nullptr,
                                  *mission.groundTrack);
    if (mission.lookAhead)
        ScheduleClosestApproach(*mission.lookAhead, mission.scene, mission.controlledCraftId, mission.referenceBodyId,
                                workDtSeconds, mission.closestApproachSettings, mission.schedule, mission.statuses,
                                mission.closestApproach);
    else
        engine::predict::FindClosestApproach(mission.scene, mission.controlledCraftId, mission.referenceBodyId,
                                             workDtSeconds, mission.closestApproachSettings, mission.schedule,
                                             mission.statuses, mission.closestApproach);
    // Copied even when there is no result; the flag on the next line tells whether the point means
    // anything.
    mission.overlays->closestApproachPoint = mission.closestApproach.craftPosition;
    mission.overlays->closestApproachShown = mission.closestApproach.hasResult;
    if (report.trailDue) TakeTrailPoints(mission);
    // Only ever raised here; a restart sets it back to zero.
    if (mission.scene.world.settings.time > mission.highestClock) mission.highestClock = mission.scene.world.settings.time;
    return report;
}

void SetMissionPaused(MissionRuntime& mission, bool paused) {
    // A call that changes nothing leaves at once, so asking twice to resume neither drops gathered
    // time nor adds a second trail point.
    if (mission.ticks.paused == paused) return;
    mission.ticks.paused = paused;
    if (!paused) {
        mission.ui->stopReason[0] = 0;
        // Time gathered before the resume is dropped, or it would be flown in one burst on the
        // first frame.
        mission.ticks.accumulatorSeconds = 0.0;
        TakeTrailPoints(mission);
    }
}

void ResetMissionRun(MissionRuntime& mission) {
    // Has to come first: whether the run flew, and its closing figures, are read from the clock
    // and scene that the lines below wind back.
    ArchiveMissionRun(mission);
    // Flown again from T+0: no longer the flight a saved state holds, whatever it was taken up from.
    screens::NoteRecentFlightBegun(false);
    SimulationScene& scene = mission.scene;
    mission.highestClock = 0.0;
    scene.world.settings.time = 0.0;
    scene.world.settings.lastStep = 0.0;
    scene.world.settings.stepCount = 0;
    // The world is restored first and the scene's bodies copied from it, then bodies on rails are
    // placed for time zero. Attached bodies come last because they follow their parents, and after
    // the released flags are cleared, so a link let go in flight holds again.
    engine::core::ResetWorld(scene.world);
    engine::scene::SyncSceneBodiesFromWorld(scene);
    engine::scene::UpdateBodiesOnRails(scene, scene.world.settings.time);
    for (SceneBody& body : scene.bodies) body.released = false;
    engine::scene::UpdateAttachedBodies(scene);
    for (int32_t i = 0; i < mission.trailCount; ++i) EmptyTrail(mission.renderScene->trails[i]);
    mission.events.count = 0;
    mission.events.head = 0;
    // Left true, a flag would hide an engine that thrusts from the first step of the new run, as
    // no change would be seen.
    for (bool& thrusting : mission.events.lastThrusting) thrusting = false;
    RestartTickClock(mission.ticks);
    // Back at T+0 and paused: the line of the warp goes, and the new run's frames say what they fly.
    SayWarpKept(mission, FrameTickReport{});
    engine::predict::ResetPrediction(*mission.prediction);
    engine::predict::ResetClosestApproach(mission.closestApproach);
    mission.pilot = ResetPilotControls();
    // The schedule itself is kept; only the record of what has happened is cleared, so that the
    // same steps can fire again.
    engine::scene::ResetEventStatuses(mission.statuses);
    if (mission.recording) {
        // Makes a sample due at T+0, which the first step takes before it advances the scene.
        mission.recording->nextSampleTime = 0.0;
        // Has to precede the erase, which goes by the number of the flight just begun.
        files::BeginRecordedFlight(*mission.recording);
        // A flight number met again once the count went round is a new flight, of no run yet.
        mission.flightRuns.erase(mission.recording->flight);
    }
}

// Calling it again keeps the worker already running.
void StartMissionLookAheads(MissionRuntime& mission) {
    if (!mission.lookAhead) mission.lookAhead = StartLookAheadWorker();
}

// Later frames find no worker and do the predictions themselves.
void StopMissionLookAheads(MissionRuntime& mission) { mission.lookAhead.reset(); }

// Results are cleared whichever way it is switched, so turning it on again cannot show a path from
// before.
void TogglePrediction(MissionRuntime& mission) {
    mission.predictionSettings.enabled = !mission.predictionSettings.enabled;
    engine::predict::ResetPrediction(*mission.prediction);
    engine::predict::ResetClosestApproach(mission.closestApproach);
}

}  // namespace tavrin::app
