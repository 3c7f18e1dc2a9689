// Timing of the file layer's heavy paths: reading a large runs file, and exporting a full telemetry
// ring (100,000 samples) as CSV and as an ephemeris message.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "files/json.h"
#include "files/run_store.h"
#include "files/telemetry_export.h"

using namespace tavrin::files;

namespace {

std::unique_ptr<RecordingBuffer> FullRecording() {
    auto recording = std::make_unique<RecordingBuffer>();
    recording->ringCount = 1;
    RecordingRing& ring = recording->rings[0];
    ring.inUse = true;
    std::snprintf(ring.bodyName, sizeof ring.bodyName, "Kestrel");
    ring.count = kRecordingRingSamples;
    for (int32_t k = 0; k < ring.count; ++k) {
        TelemetrySample& s = ring.samples[k];
        s.time = k;
        s.positionX = 6.8e6 * std::cos(k * 1e-3);
        s.positionZ = -6.8e6 * std::sin(k * 1e-3);
        s.velocityX = -7600 * std::sin(k * 1e-3);
        s.velocityZ = -7600 * std::cos(k * 1e-3);
        s.altitude = 420000;
        s.hasOrbit = 1;
    }
    return recording;
}

ExportContext DatedContext() {
    ExportContext context{};
    context.version = "0.1.1";
    context.missionName = "Bench";
    context.hasStartDate = true;
    context.startDate = {2026, 1, 1, 0, 0, 0, 0.0};
    return context;
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

void BM_TelemetryCsvFullRing(benchmark::State& state) {
    const auto recording = FullRecording();
    const ExportContext context = DatedContext();
    const std::string path = TempPath("tavrin-bench-telemetry-");
    char message[128];
    for (auto _ : state) benchmark::DoNotOptimize(WriteTelemetryCsv(*recording, path.c_str(), message, sizeof message, &context));
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kRecordingRingSamples);
}
BENCHMARK(BM_TelemetryCsvFullRing)->Unit(benchmark::kMillisecond);

void BM_OemFullRing(benchmark::State& state) {
    const auto recording = FullRecording();
    const ExportContext context = DatedContext();
    const std::string path = TempPath("tavrin-bench-oem-");
    char message[128];
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteOemEphemeris(*recording, path.c_str(), context, context.startDate, message, sizeof message));
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kRecordingRingSamples);
}
BENCHMARK(BM_OemFullRing)->Unit(benchmark::kMillisecond);

void BM_ParseRunsFile(benchmark::State& state) {
    RunStore store;
    for (int v = 1; v <= 200; ++v) {
        SequenceVersion version{v, std::vector<SequenceStep>(24, tavrin::engine::core::InitSequenceStep())};
        store.versions.push_back(version);
    }
    store.runs.resize(500);
    for (size_t i = 0; i < store.runs.size(); ++i) store.runs[i].number = static_cast<int32_t>(i + 1);
    const std::string text = BuildRunsText(store);
    for (auto _ : state) {
        JsonValue root;
        std::string error;
        benchmark::DoNotOptimize(ParseJson(text, root, error));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseRunsFile)->Unit(benchmark::kMillisecond);

}  // namespace
