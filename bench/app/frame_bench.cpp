// CPU time of one workspace frame's simulation work (piloting, the fixed ticks
// with their sub-steps, engine events, trails) for the Earth Orbit mission at
// 60 frames a second: at warp 1 (two ticks of one sub-step) and at the
// largest warp, where the frame spends its whole budget of 64 sub-steps.
#include <benchmark/benchmark.h>

#include "app/mission_runtime.h"

using namespace tavrin::app;

namespace {

void FlyFrames(benchmark::State& state, double warp) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    const bool keys[PilotControl_Count] = {};
    int64_t subSteps = 0, frames = 0;
    for (auto _ : state) {
        // The budget lowers the warp; put it back so every frame pays in full.
        mission->ticks.timeWarp = warp;
        const FrameTickReport report = AdvanceMissionFrame(*mission, keys, 1.0 / 60.0 + 1e-9);
        subSteps += report.subStepsTaken;
        frames += 1;
        benchmark::DoNotOptimize(mission->scene.world.settings.time);
    }
    state.counters["subStepsPerFrame"] = frames ? double(subSteps) / double(frames) : 0.0;
}

void BM_EarthOrbitFrameWarp1(benchmark::State& state) { FlyFrames(state, 1.0); }
void BM_EarthOrbitFrameAtBudget(benchmark::State& state) { FlyFrames(state, 32768.0); }

BENCHMARK(BM_EarthOrbitFrameWarp1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarthOrbitFrameAtBudget)->Unit(benchmark::kMicrosecond);

}  // namespace
