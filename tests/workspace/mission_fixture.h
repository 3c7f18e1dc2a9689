// A built-in mission with the per-mission records the shell keeps beside it, wired into the
// workspace's sources (for the snapshot) and targets (for the executor) the way the shell wires them.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "engine/scene/event_schedule.h"
#include "mission/calendar_text.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "render/camera/camera_controller.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace::fixtures {

// Builds the mission named by a template id, then fills two structs of pointers that lead back
// into its own members. A test acts through targets and calls Build, which reads the same scene,
// ui, schedule and prediction through sources, so the effect of an action can be checked in a new
// snapshot. Because the pointers lead into the object itself, it must stay at one address for as
// long as sources or targets are in use.
struct MissionFixture {
    engine::scene::SimulationScene scene;
    mission::ScenarioDescription scenario;
    std::vector<engine::core::SequenceStep> schedule;
    std::vector<engine::core::EventStatus> statuses;
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    engine::predict::PredictionSettings predictionSettings = engine::predict::DefaultPredictionSettings();
    std::unique_ptr<engine::predict::TrajectoryPrediction> prediction =
        std::make_unique<engine::predict::TrajectoryPrediction>();
    engine::predict::ClosestApproach closestApproach{};
    engine::core::PilotControls controls{};
    RecordingBufferPtr recording = AllocateRecordingBuffer();
    // Sources get the address of this pointer, while targets get the buffer itself. Redirecting
    // only one of them would leave the two sides working on different recordings.
    files::RecordingBuffer* recordingHolder = nullptr;
    render::CameraController camera{};
    // One j2 flag serves as both sources.j2Enabled and targets.j2Switch, whereas leave and quit
    // are reached only through targets and paused only through sources.
    bool j2 = false, paused = true, leave = false, quit = false;
    double frameRate = 60.0, warp = 1.0, furthest = 0.0;
    WorkspaceSources sources{};
    platform::ExportBesideFrame exporter;  // the export on its way
    FileAsks fileAsks;                     // the files asked, in turn
    ActionTargets targets{};

    explicit MissionFixture(const char* templateId) {
        // The mission is built with the date of the run, so a test should not expect fixed
        // calendar dates from it.
        engine::scene::SimulationScene built = mission::BuildTemplateMission(mission::TemplateIndexById(templateId), mission::CurrentUtcDate());
        engine::scene::MoveSimulationScene(scene, built);
        // The scene must be in its final place first, as the schedule and its statuses are built
        // from its sequence.
        engine::scene::BuildEventSchedule(scene.sequence, schedule, statuses);
        engine::predict::ResetPrediction(*prediction);
        engine::predict::ResetClosestApproach(closestApproach);
        recordingHolder = recording.get();

        sources.scene = &scene;
        sources.uiState = &ui;
        // The body ids are copied, unlike the pointers around them, so they must be read after the
        // scene is filled and do not follow a later change of its target or central body.
        sources.craftId = scene.targetBodyId;
        sources.primaryBodyId = scene.centralBodyId;
        sources.j2Enabled = &j2;
        sources.frameRate = &frameRate;
        sources.paused = &paused;
        sources.timeWarp = &warp;
        sources.camera = &camera;
        sources.predictionSettings = &predictionSettings;
        sources.prediction = prediction.get();
        sources.closestApproach = &closestApproach;
        sources.controls = &controls;
        sources.recording = &recordingHolder;
        sources.furthestTime = &furthest;
        sources.schedule = &schedule;
        sources.stepStates = &statuses;

        targets.scene = &scene;
        targets.schedule = &schedule;
        targets.scenario = &scenario;
        targets.scheduleStatuses = &statuses;
        targets.prediction = prediction.get();
        targets.predictionSettings = &predictionSettings;
        targets.closestApproach = &closestApproach;
        targets.controls = &controls;
        targets.recording = recording.get();
        targets.exporter = &exporter;
        targets.fileAsks = &fileAsks;
        targets.camera = &camera;
        targets.uiState = &ui;
        targets.j2Offered = true;
        targets.j2BodyId = scene.centralBodyId;
        targets.j2Switch = &j2;
        targets.leaveFlag = &leave;
        targets.quitFlag = &quit;
    }

    // The snapshot is large: built on the heap.
    std::unique_ptr<WorkspaceSnapshot> Build() const {
        auto snapshot = std::make_unique<WorkspaceSnapshot>();
        BuildWorkspaceSummaryInto(sources, *snapshot);
        return snapshot;
    }
};

}  // namespace tavrin::workspace::fixtures
