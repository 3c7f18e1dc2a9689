// The frame's pause when a run is finished (the flight reset, as F or the host's reset does) on a
// mission whose runs.json holds 10,000 and 100,000 runs: the wall time of the runs work of each frame
// (ResetMissionRun and UpdateMissionRuns) from the finish until the write has landed, its longest
// reported. The write itself is not the frame's once it runs beside it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "platform/atomic_file.h"

using namespace tavrin::app;
using tavrin::files::RunRecord;
using tavrin::files::RunStore;

namespace {

// A history of `count` runs, flown with the mission's own sequence, written as the program writes it.
bool WriteHistory(const std::string& folder, size_t count, const MissionRuntime& mission, std::string& reason) {
    RunStore store;
    store.versions.push_back({1, mission.description->missionSequence});
    store.runs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        RunRecord run;
        run.number = static_cast<int32_t>(i + 1);
        run.version = 1;
        run.status = tavrin::files::RunStatus_Stopped;
        run.craft = "Craft";
        run.duration = 60.0 + static_cast<double>(i % 600);
        run.endedAt = "2026-01-01 12:00";
        char identity[40];
        std::snprintf(identity, sizeof identity, "%032zx", i + 1);
        run.identity = identity;
        store.runs.push_back(std::move(run));
    }
    std::filesystem::create_directories(folder);
    return tavrin::platform::TryWriteFileAtomically(folder + "/runs.json", tavrin::files::BuildRunsText(store), reason);
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The frame thread's own work, apart from what the machine's load took from it.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void BM_FinishRunFramePause(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("tavrin-bench-finish-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(folder);
    auto mission = StartMission("earth-orbit");
    std::string reason;
    if (!WriteHistory(folder, count, *mission, reason)) state.SkipWithError(reason.c_str());
    OpenMissionRuns(*mission, false, folder.c_str());
    TakeInMissionRunsRead(*mission, true);
    const bool keys[PilotControl_Count] = {};
    double longest = 0.0, finishFrame = 0.0, longestCpu = 0.0;
    for (auto _ : state) {
        SetMissionPaused(*mission, false);
        for (int i = 0; i < 3; ++i) {
            AdvanceMissionFrame(*mission, keys, 1.0 / 60.0);
            UpdateMissionRuns(*mission);
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        ResetMissionRun(*mission);
        UpdateMissionRuns(*mission);
        const double pause = Milliseconds(start);
        longestCpu = std::max(longestCpu, ThreadCpuMilliseconds() - cpuStart);
        finishFrame = std::max(finishFrame, pause);
        longest = std::max(longest, pause);
        // The frames after it, until the write has landed (at once when it was made in the frame).
        while (MissionRunsWriteOnItsWay(*mission)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            const auto frame = std::chrono::steady_clock::now();
            const double cpuFrame = ThreadCpuMilliseconds();
            UpdateMissionRuns(*mission);
            longest = std::max(longest, Milliseconds(frame));
            longestCpu = std::max(longestCpu, ThreadCpuMilliseconds() - cpuFrame);
        }
        state.SetIterationTime(pause / 1e3);
    }
    state.counters["finishFrameMs"] = finishFrame;
    state.counters["longestFrameMs"] = longest;
    state.counters["longestFrameCpuMs"] = longestCpu;
    state.counters["runsShown"] = static_cast<double>(mission->runs.runs.size());
    mission.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FinishRunFramePause)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
