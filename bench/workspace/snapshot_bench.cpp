// The per-frame work of the workspace's core: rebuilding the snapshot from a built mission (every
// frame), carrying out a frame's queue of requests, and writing the settings section.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <imgui.h>

#include "engine/scene/event_schedule.h"
#include "mission/calendar_text.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace {

using namespace tavrin;
using namespace tavrin::workspace;

// Times three pieces of per-frame or save work: refilling a snapshot, running a full action queue
// and writing the layout text. The first two build a Mission before their loop, which owns the
// scene, schedule, prediction and controls that the timed calls reach through pointers; the third
// needs only the interface state. The fixed date gives every run the same starting mission.
const engine::ephemeris::CalendarTime kFixedDate{2026, 3, 20, 12, 0, 0, 0.0};

// The sources hold addresses of this object's own members, so a Mission must stay where it was
// constructed. Moving it would leave them pointing into the old object.
struct Mission {
    engine::scene::SimulationScene scene;
    mission::ScenarioDescription scenario;
    std::vector<engine::core::SequenceStep> schedule;
    std::vector<engine::core::EventStatus> statuses;
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    engine::predict::PredictionSettings settings = engine::predict::DefaultPredictionSettings();
    std::unique_ptr<engine::predict::TrajectoryPrediction> prediction = std::make_unique<engine::predict::TrajectoryPrediction>();
    engine::predict::ClosestApproach approach{};
    engine::core::PilotControls controls{};
    bool j2 = true, paused = false;
    double frameRate = 60.0, warp = 1.0, flown = 0.0, furthest = 0.0;
    WorkspaceSources sources{};

    explicit Mission(int32_t index, int32_t steps) {
        engine::scene::SimulationScene built = mission::BuildTemplateMission(index, kFixedDate);
        // The built scene goes into the member, because the member's address is what the sources
        // keep; the local one ends with the constructor.
        engine::scene::MoveSimulationScene(scene, built);
        engine::core::SequenceStep step = engine::core::InitSequenceStep();
        for (int32_t i = 0; i < steps; ++i) {
            // Steps start a minute apart from zero: with 24 steps the last starts at 23 × 60 =
            // 1380 s. With zero steps the sequence stays empty.
            step.start = 60.0 * i;
            scenario.missionSequence.push_back(step);
        }
        engine::scene::BuildEventSchedule(scenario.missionSequence, schedule, statuses);
        engine::predict::ResetPrediction(*prediction);
        // Comes last because the target and central body ids are read from the scene here, so it
        // must already be filled.
        sources = WorkspaceSources{&scene, nullptr, nullptr, nullptr, nullptr, &ui, scene.targetBodyId,
                                   scene.centralBodyId, &j2, &frameRate, &paused, &warp, &flown, nullptr, &settings,
                                   prediction.get(), &approach, true, &controls, nullptr, &furthest, &schedule,
                                   &statuses, &scenario, nullptr};
    }
};

// Rebuilding the snapshot of a built-in mission with a 24-step sequence.
void BuildSnapshot(benchmark::State& state) {
    const int32_t index = static_cast<int32_t>(state.range(0));
    Mission m(index, 24);
    // The index is not checked against the table, so the registered range must stay within it.
    state.SetLabel(mission::ScenarioTemplateTable()[static_cast<size_t>(index)].id);
    auto snapshot = std::make_unique<WorkspaceSnapshot>();
    for (auto _ : state) {
        BuildWorkspaceSummaryInto(m.sources, *snapshot);
        benchmark::DoNotOptimize(snapshot->objectCount);
    }
}
// Both ends are included, giving seven runs, 0 to 6. A template placed after index 6 is not timed
// unless this range grows.
BENCHMARK(BuildSnapshot)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// A full queue of cheap requests (throttle, latch, drag switch) on a built mission.
void ExecuteFullQueue(benchmark::State& state) {
    // The mission is looked up by id, so reordering the templates does not change what is timed.
    Mission m(mission::TemplateIndexById("earth-orbit"), 0);
    ActionTargets targets{};
    targets.scene = &m.scene;
    targets.controls = &m.controls;
    targets.prediction = m.prediction.get();
    targets.predictionSettings = &m.settings;
    targets.closestApproach = &m.approach;
    targets.uiState = &m.ui;
    const ActionHostCallbacks host{};
    ActionQueue queue;
    ResetActionQueue(queue);
    for (int32_t i = 0; i < kMaxActionRequests; ++i) {
        // The kinds repeat every three requests and the flag every two, so the pattern repeats
        // every six: the latch gets true at i = 1 and false at i = 4, the drag switch false at i =
        // 2 and true at i = 5.
        ActionRequest request = MakeActionRequest(i % 3 == 0 ? ActionId_SetThrottle
                                                  : i % 3 == 1 ? ActionId_SetEngineLatched
                                                               : ActionId_SetDragEnabled);
        request.value = 0.5;
        request.flag = (i & 1) != 0;
        PushActionRequest(queue, request);
    }
    for (auto _ : state) {
        ExecuteActionQueue(queue, targets, host);
        benchmark::DoNotOptimize(m.controls.throttle);
    }
}
BENCHMARK(ExecuteFullQueue)->Unit(benchmark::kMicrosecond);

// Writing the [Layout] section, as the library does when it saves the settings file.
void WriteLayout(benchmark::State& state) {
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    // Fills every pop-out slot. Channels wrap round when there are more slots than channels, but
    // the second value, 1000 + i, differs in each slot, so no two entries are alike.
    for (int32_t i = 0; i < kPopoutSlotCount; ++i) ui.popouts[i] = {i % kTelemetryChannelCount, 1000u + i, {}, {}, {}};
    for (auto _ : state) {
        // A new buffer each time keeps the text from piling up across iterations; its growth is
        // part of the measured cost.
        ImGuiTextBuffer buffer;
        AppendLayoutSection(ui, buffer);
        benchmark::DoNotOptimize(buffer.size());
    }
}
BENCHMARK(WriteLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
