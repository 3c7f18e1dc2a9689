// The merge a write of runs.json makes under its lock (MergeRunsOnDisk), on histories of 10,000 and
// 100,000 runs: the file as another window left it (one run of its own added) merged into this
// window's store (one run of its own finished). Its time should grow as the history does, no faster
// (past 10,000 runs the history no longer fits the processor's caches, which costs some per run).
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

// `count` runs flown with `versions` sequence versions (a sequence edited between runs makes one each).
void MergeHistory(benchmark::State& state, size_t count, int32_t versions) {
    RunStore disk;
    for (int32_t v = 1; v <= versions; ++v) {
        std::vector<SequenceStep> steps(4, tavrin::engine::core::InitSequenceStep());
        steps[0].start = v;
        disk.versions.push_back({v, steps});
    }
    RunStore window = disk;
    for (size_t i = 0; i < count; ++i) {
        disk.runs.push_back(HistoryRun(i));
        disk.runs.back().version = static_cast<int32_t>(i % static_cast<size_t>(versions) + 1);
    }
    window.runs = disk.runs;
    // The window's versions under numbers the file does not hold (made before its last read): each
    // is found among the file's by its steps.
    for (SequenceVersion& version : window.versions) version.number += versions;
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

void BM_MergeRunsOnDisk(benchmark::State& state) { MergeHistory(state, static_cast<size_t>(state.range(0)), 20); }
BENCHMARK(BM_MergeRunsOnDisk)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// As many versions as a tenth of the runs: finding each of the window's versions among the file's
// must not grow with the number of versions.
void BM_MergeRunsOnDiskManyVersions(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    MergeHistory(state, count, static_cast<int32_t>(count / 10));
}
BENCHMARK(BM_MergeRunsOnDiskManyVersions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
