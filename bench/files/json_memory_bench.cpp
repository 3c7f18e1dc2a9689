// Peak memory of reading the largest documents the program takes: a 16 MiB scenario of nested empty
// arrays, a 64 MiB runs.json (one packed with empty arrays, one as the program writes it) read from
// disk as the mission start reads it. Each case reports the process's peak resident set in MiB
// (`peakMiB`); run one case at a time (--benchmark_filter) for its own figure. The reader must stay
// under ten times the file's size plus 50 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "files/json.h"
#include "files/run_store.h"
#include "files/scenario_file.h"
#include "mission/catalog.h"

using namespace tavrin::files;

namespace {

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// `open` + `unit` repeated + `close`, exactly `bytes` long (the unit's repeats padded with spaces).
std::string PackedText(const char* open, const char* unit, const char* close, size_t bytes) {
    std::string text = open;
    const std::string tail = close;
    const std::string piece = unit;
    while (text.size() + piece.size() + tail.size() <= bytes) text += piece;
    text.append(bytes - text.size() - tail.size(), ' ');
    return text + tail;
}

void BM_PeakScenarioOfNestedEmptyArrays(benchmark::State& state) {
    // Bodies of nested empty arrays: the reader refuses the file before it builds its tree.
    const std::string text = PackedText("{\"bodies\":[[]", ",[[],[[]]]", "]}", size_t{16} << 20);
    for (auto _ : state) {
        tavrin::mission::ScenarioDescription read;
        char message[256] = "";
        benchmark::DoNotOptimize(ReadScenarioText(text, ".", read, message, sizeof message));
    }
    state.counters["peakMiB"] = PeakResidentMiB();
}
BENCHMARK(BM_PeakScenarioOfNestedEmptyArrays)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakScenarioAsWritten(benchmark::State& state) {
    // Nearly 16 MiB as the program writes it: Earth and as many moons as fit.
    tavrin::mission::ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    d.bodies.push_back(tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("earth"), d));
    tavrin::mission::ScenarioBody moon = tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("moon"), d);
    moon.parentIndex = 0;
    d.bodies.push_back(moon);
    const size_t per = WriteScenarioJson(d).size() / 2;
    d.bodies.resize((size_t{15} << 20) / per * 3 / 2, moon);  // names make a body longer than the estimate
    for (size_t i = 1; i < d.bodies.size(); ++i) std::snprintf(d.bodies[i].name, sizeof d.bodies[i].name, "Moon %zu", i);
    std::string text = WriteScenarioJson(d);
    d = tavrin::mission::ScenarioDescription{};
    for (auto _ : state) {
        tavrin::mission::ScenarioDescription read;
        char message[256] = "";
        benchmark::DoNotOptimize(ReadScenarioText(text, ".", read, message, sizeof message));
        state.counters["bodies"] = static_cast<double>(read.bodies.size());
    }
    state.counters["fileMiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["peakMiB"] = PeakResidentMiB();
}
BENCHMARK(BM_PeakScenarioAsWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string RunsFolder(const char* name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void ReadRunsCase(benchmark::State& state, const std::string& folder, size_t bytes) {
    for (auto _ : state) {
        RunStore store;
        ReadRunsInFolder(store, "bench", folder, {});
        benchmark::DoNotOptimize(store.runs.size());
        state.counters["runs"] = static_cast<double>(store.runs.size());
    }
    std::filesystem::remove_all(folder);
    state.counters["fileMiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peakMiB"] = PeakResidentMiB();
}

void BM_PeakRunsFileOfEmptyArrays(benchmark::State& state) {
    // Streamed to the file, so no copy of the text in this process adds to the reader's peak.
    const std::string folder = RunsFolder("tavrin-bench-runs-packed-");
    const size_t bytes = size_t{64} << 20;
    {
        std::ofstream out(std::filesystem::path(folder) / "runs.json", std::ios::binary);
        const std::string open = "{\"versions\":[],\"runs\":[[]", close = "]}";
        out << open;
        std::string chunk;
        while (chunk.size() < (1 << 20)) chunk += ",[]";
        size_t written = open.size();
        while (written + chunk.size() + close.size() <= bytes) {
            out << chunk;
            written += chunk.size();
        }
        out << std::string(bytes - written - close.size(), ' ') << close;
    }
    ReadRunsCase(state, folder, bytes);
}
BENCHMARK(BM_PeakRunsFileOfEmptyArrays)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakRunsFileAsWritten(benchmark::State& state) {
    // As many runs as make nearly 64 MiB, written by the program's own writer.
    RunStore store;
    store.versions.push_back({1, std::vector<SequenceStep>(24, tavrin::engine::core::InitSequenceStep())});
    RunRecord run{};
    run.version = 1;
    run.status = RunStatus_Complete;
    run.craft = "Kestrel";
    run.endedAt = "2026-01-01 12:00";
    store.runs.assign(100, run);
    const size_t per = BuildRunsText(store).size() / 100;
    store.runs.assign((size_t{63} << 20) / per * 62 / 53, run);  // just under the 64 MiB a runs file may take
    for (size_t i = 0; i < store.runs.size(); ++i) store.runs[i].number = static_cast<int32_t>(i + 1);
    const std::string folder = RunsFolder("tavrin-bench-runs-written-");
    size_t bytes = 0;
    {
        // Written and let go before the read; the text's pages stay in the peak, an upper bound.
        const std::string text = BuildRunsText(store);
        bytes = text.size();
        std::ofstream(std::filesystem::path(folder) / "runs.json", std::ios::binary) << text;
    }
    store = RunStore{};
    ReadRunsCase(state, folder, bytes);
}
BENCHMARK(BM_PeakRunsFileAsWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
