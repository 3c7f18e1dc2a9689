// CPU time of one workspace frame's simulation work (piloting, the fixed ticks
// with their sub-steps, engine events, trails) for the Earth Orbit mission at
// 60 frames a second: at warp 1 (two ticks of one sub-step) and at the
// largest warp, where the frame spends its whole budget of 64 sub-steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/mission_runtime.h"
#include "engine/gravity/gravity_field.h"
#include "mission/scene_builder.h"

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

// The frame's simulation work with the degree-70 Earth field: the look-aheads flown in the frame
// (as before the worker) against the look-aheads on the worker, on the Conjunction Demo (Earth and
// two craft). Wall time per frame is what the window sees; the worker's own CPU time is not in it.
namespace {

double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

std::unique_ptr<MissionRuntime> ConjunctionWithFullField() {
    auto mission = StartMission("conjunction-demo");
    const auto* field = tavrin::engine::gravity::LoadGravityField(std::string(TAVRIN_DATA_DIR) + "/gravity/EGM96_70.txt",
                                                                  tavrin::mission::kGravityFieldReferenceRadiusMeters);
    auto* earth = tavrin::engine::scene::FindSceneBody(mission->scene, mission->referenceBodyId);
    if (field && earth) {
        earth->gravityField = field;
        earth->fieldDegree = earth->fieldOrder = 70;
        tavrin::engine::scene::RebuildGravitySources(mission->scene);
    }
    SetMissionPaused(*mission, false);
    return mission;
}

void FlyDegree70Frames(benchmark::State& state, bool worker) {
    auto mission = ConjunctionWithFullField();
    if (worker) StartMissionLookAheads(*mission);
    const bool keys[PilotControl_Count] = {};
    double longestWall = 0.0, longestCpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        AdvanceMissionFrame(*mission, keys, 1.0 / 60.0);
        longestCpu = std::max(longestCpu, ThreadCpuMilliseconds() - cpuStart);
        longestWall = std::max(longestWall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(mission->scene.world.settings.time);
    }
    // The main thread's own work; the wall time also holds whatever the machine's load took from it.
    state.counters["longestFrameCpuMs"] = longestCpu;
    state.counters["longestFrameWallMs"] = longestWall;
    // The worker's results do reach the frame: wait for it once, outside the timing.
    if (mission->lookAhead) WaitForLookAheadsIdle(*mission->lookAhead);
    AdvanceMissionFrame(*mission, keys, 1.0 / 60.0);
    state.counters["pathShown"] = mission->prediction->hasPath ? 1.0 : 0.0;
    StopMissionLookAheads(*mission);
}

void BM_Degree70FrameLookAheadsInFrame(benchmark::State& state) { FlyDegree70Frames(state, false); }
void BM_Degree70FrameLookAheadsOnWorker(benchmark::State& state) { FlyDegree70Frames(state, true); }

// Fixed frame counts: a second and a half of frames covers several refreshes of both look-aheads.
BENCHMARK(BM_Degree70FrameLookAheadsInFrame)->Unit(benchmark::kMillisecond)->Iterations(90)->UseRealTime();
BENCHMARK(BM_Degree70FrameLookAheadsOnWorker)->Unit(benchmark::kMillisecond)->Iterations(90)->UseRealTime();

}  // namespace
