// Scene step, trajectory prediction and closest approach on the Earth-orbit scene.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "tests/engine/scene_fixture.h"

namespace {

using namespace tavrin::engine;
namespace fixture = tavrin::engine::test_scenes;

// One simulated second in a single sub-step.
void BM_AdvanceSceneOneSecond(benchmark::State& state) {
    scene::SimulationScene s = fixture::EarthOrbitScene();
    for (auto _ : state) {
        scene::AdvanceScene(s, 1.0);
        benchmark::DoNotOptimize(s.world.current[0].position);
    }
}
BENCHMARK(BM_AdvanceSceneOneSecond)->Unit(benchmark::kMicrosecond);

// One second of wall time at time warp 1: 120 ticks of 1/120 s.
void BM_AdvanceSceneOneSecondInTicks(benchmark::State& state) {
    scene::SimulationScene s = fixture::EarthOrbitScene();
    for (auto _ : state) {
        for (int tick = 0; tick < 120; ++tick) scene::AdvanceScene(s, 1.0 / 120.0);
        benchmark::DoNotOptimize(s.world.current[0].position);
    }
}
BENCHMARK(BM_AdvanceSceneOneSecondInTicks)->Unit(benchmark::kMicrosecond);

void BM_DefaultPrediction(benchmark::State& state) {
    const scene::SimulationScene s = fixture::EarthOrbitScene();
    auto prediction = std::make_unique<predict::TrajectoryPrediction>();
    std::memset(prediction.get(), 0, sizeof(predict::TrajectoryPrediction));
    const predict::PredictionSettings settings = predict::DefaultPredictionSettings();
    for (auto _ : state) {
        predict::ResetPrediction(*prediction);
        predict::PredictTrajectory(s, s.targetBodyId, 0.016, settings, *prediction);
        benchmark::DoNotOptimize(prediction->count);
    }
    state.counters["samples"] = prediction->count;
}
BENCHMARK(BM_DefaultPrediction)->Unit(benchmark::kMillisecond);

void BM_DefaultClosestApproach(benchmark::State& state) {
    const scene::SimulationScene s = fixture::EarthOrbitScene();
    const predict::ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
    predict::ClosestApproach result{};
    for (auto _ : state) {
        predict::ResetClosestApproach(result);
        predict::FindClosestApproach(s, s.targetBodyId, s.centralBodyId, 0.016, settings, s.sequence, {}, result);
        benchmark::DoNotOptimize(result.missDistance);
    }
}
BENCHMARK(BM_DefaultClosestApproach)->Unit(benchmark::kMillisecond);

}  // namespace
