// The merge a write of runs.json makes under its lock (MergeRunsOnDisk), on histories of 10,000 and
// 100,000 runs: the file as another window left it (one run of its own added) merged into this
// window's store (one run of its own finished). Its time should grow as the history does, no faster.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/run_identity.h"
#include "files/run_merge.h"
#include "files/run_store.h"

using namespace tavrin::files;

namespace {

RunRecord HistoryRun(size_t index) {
    RunRecord run;
    run.number = static_cast<int32_t>(index + 1);
    run.version = static_cast<int32_t>(index % 20 + 1);
    run.status = RunStatus_Stopped;
    run.craft = "Kestrel";
    run.duration = 60.0 + static_cast<double>(index);
    run.endedAt = "2026-01-01 12:00";
    char identity[40];
    std::snprintf(identity, sizeof identity, "%032zx", index + 1);
    run.identity = identity;
    return run;
}

void BM_MergeRunsOnDisk(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    RunStore disk;
    for (int32_t v = 1; v <= 20; ++v) {
        std::vector<SequenceStep> steps(4, tavrin::engine::core::InitSequenceStep());
        steps[0].start = v;
        disk.versions.push_back({v, steps});
    }
    for (size_t i = 0; i < count; ++i) disk.runs.push_back(HistoryRun(i));
    RunStore window = disk;
    window.runsOnDisk = RunIdentities(disk.runs);
    window.runs.push_back(HistoryRun(count));           // this window's new run
    window.runs.back().identity = MakeRunIdentity();
    disk.runs.push_back(HistoryRun(count));             // another window's, with the same number
    window.currentRun = HistoryRun(count + 1);
    for (auto _ : state) {
        state.PauseTiming();
        RunStore store = window;
        state.ResumeTiming();
        MergeRunsOnDisk(store, disk);
        benchmark::DoNotOptimize(store.runs.data());
        state.PauseTiming();
        if (store.runs.size() != count + 2) state.SkipWithError("the merge lost a run");
        store = RunStore{};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_MergeRunsOnDisk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
