// The engine's per-frame work on the built-in missions as the mission model builds them: one scene
// step, a default trajectory prediction and a default closest-approach search.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"

namespace {

using namespace tavrin;

engine::scene::SimulationScene BuildMission(const char* id) {
    return mission::BuildTemplateMission(mission::TemplateIndexById(id), mission::CurrentUtcDate());
}

void BM_MissionAdvanceSceneOneSecond(benchmark::State& state, const char* id) {
    engine::scene::SimulationScene s = BuildMission(id);
    for (auto _ : state) {
        engine::scene::AdvanceScene(s, 1.0);
        benchmark::DoNotOptimize(s.world.current[0].position);
    }
}
BENCHMARK_CAPTURE(BM_MissionAdvanceSceneOneSecond, earth_orbit, "earth-orbit")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MissionAdvanceSceneOneSecond, conjunction_demo, "conjunction-demo")->Unit(benchmark::kMicrosecond);

void BM_MissionDefaultPrediction(benchmark::State& state, const char* id) {
    const engine::scene::SimulationScene s = BuildMission(id);
    auto prediction = std::make_unique<engine::predict::TrajectoryPrediction>();
    std::memset(prediction.get(), 0, sizeof(engine::predict::TrajectoryPrediction));
    const engine::predict::PredictionSettings settings = engine::predict::DefaultPredictionSettings();
    for (auto _ : state) {
        engine::predict::ResetPrediction(*prediction);
        engine::predict::PredictTrajectory(s, s.targetBodyId, 0.016, settings, *prediction);
        benchmark::DoNotOptimize(prediction->count);
    }
    state.counters["samples"] = prediction->count;
}
BENCHMARK_CAPTURE(BM_MissionDefaultPrediction, earth_orbit, "earth-orbit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MissionDefaultPrediction, conjunction_demo, "conjunction-demo")->Unit(benchmark::kMillisecond);

void BM_MissionDefaultClosestApproach(benchmark::State& state, const char* id) {
    const engine::scene::SimulationScene s = BuildMission(id);
    const std::vector<engine::core::EventStatus> statuses(s.sequence.size(), engine::core::EventStatus{});
    const engine::predict::ClosestApproachSettings settings = engine::predict::DefaultClosestApproachSettings();
    engine::predict::ClosestApproach result{};
    for (auto _ : state) {
        engine::predict::ResetClosestApproach(result);
        engine::predict::FindClosestApproach(s, s.targetBodyId, s.centralBodyId, 0.016, settings, s.sequence, statuses,
                                             result);
        benchmark::DoNotOptimize(result.missDistance);
    }
    state.counters["found"] = result.hasResult ? 1.0 : 0.0;
}
BENCHMARK_CAPTURE(BM_MissionDefaultClosestApproach, conjunction_demo, "conjunction-demo")->Unit(benchmark::kMillisecond);

}  // namespace
