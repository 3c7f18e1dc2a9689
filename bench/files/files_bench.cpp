// Timing of the file layer's heavy paths: reading a large runs file, and exporting a full telemetry
// ring (100,000 samples) as CSV and as an ephemeris message.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "files/json.h"
#include "files/run_store.h"
#include "files/scenario_file.h"
#include "files/telemetry_export.h"
#include "mission/catalog.h"
#include "mission/composition.h"

#include "platform/atomic_file.h"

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
    RecountRecordingRing(ring);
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

// Saving a shared scenario whose craft models name /proc/self/pagemap (which says it is empty and
// reads on for hundreds of gigabytes) and a key file: neither is read past the model check.
void BM_SaveScenarioNamingSystemFiles(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::FILE* key = std::fopen((folder / "key.env").c_str(), "wb");
    if (key != nullptr) {
        std::fputs("TAVRIN_ASSIST_API_KEY=sk-bench\n", key);
        std::fclose(key);
    }
    tavrin::mission::ScenarioDescription description;
    tavrin::mission::InitScenarioDescription(description);
    description.bodies.push_back(tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("earth"), description));
    for (const std::string& model : {std::string("/proc/self/pagemap"), (folder / "key.env").string()}) {
        tavrin::mission::ScenarioBody craft =
            tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("generic-craft"), description);
        tavrin::engine::core::CopyTextField(craft.customModelPath, sizeof craft.customModelPath, model);
        description.bodies.push_back(craft);
    }
    const std::string target = (folder / "saved.json").string();
    for (auto _ : state) {
        char message[256] = "";
        std::string leftBehind;
        benchmark::DoNotOptimize(SaveScenario(description, target.c_str(), message, sizeof message, leftBehind));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SaveScenarioNamingSystemFiles)->Unit(benchmark::kMillisecond);

// The bound alone, should a reader ever be handed such a file: /proc/self/pagemap read until the
// 512 MB model limit stops it.
void BM_BoundedReadOfPagemapToTheModelLimit(benchmark::State& state) {
    for (auto _ : state) {
        std::string bytes;
        benchmark::DoNotOptimize(
            tavrin::engine::core::ReadRegularFile("/proc/self/pagemap", tavrin::mission::kMaxCustomModelFileBytes, bytes));
    }
}
BENCHMARK(BM_BoundedReadOfPagemapToTheModelLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

// A large history (200 versions of 24 steps, 500 runs) in a runs folder of its own.
RunStore LargeStoreIn(const std::filesystem::path& folder) {
    RunStore store;
    for (int v = 1; v <= 200; ++v) {
        std::vector<SequenceStep> steps(24, tavrin::engine::core::InitSequenceStep());
        steps[0].start = v;
        store.versions.push_back({v, steps});
    }
    store.runs.resize(500);
    for (size_t i = 0; i < store.runs.size(); ++i) {
        store.runs[i].number = static_cast<int32_t>(i + 1);
        store.runs[i].version = static_cast<int32_t>(i % 200 + 1);
        store.runs[i].duration = static_cast<double>(i + 1);
    }
    store.persistent = true;
    store.runsFolder = folder.string();
    return store;
}

// One write of that history as the shell makes it (a run ends, a version is made): the lock, the file
// read again and merged, the atomic write. Against BM_WriteRunsTextOnly, the cost of the merge.
void BM_WriteRunsMerging(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-runs-" + std::to_string(::getpid()));
    RunStore store = LargeStoreIn(folder);
    std::string message;
    if (!WriteRuns(store, message)) state.SkipWithError(message.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(WriteRuns(store, message));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteRunsMerging)->Unit(benchmark::kMillisecond);

void BM_WriteRunsTextOnly(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-runs-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const RunStore store = LargeStoreIn(folder);
    const std::string path = (folder / "runs.json").string();
    std::string reason;
    for (auto _ : state) benchmark::DoNotOptimize(tavrin::platform::TryWriteFileAtomically(path, BuildRunsText(store), reason));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteRunsTextOnly)->Unit(benchmark::kMillisecond);

// Opening a mission whose runs.json is near the 64 MiB a runs file may take: the whole read, as the
// frame once did it, against the frame's share now that the read runs beside it (arg 1: the store
// opened with its read pending, the read itself left to the worker).
void BM_OpenRunsOfALargeHistory(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-runs-open-" + std::to_string(::getpid()));
    RunStore written = LargeStoreIn(folder);
    const RunRecord run = written.runs.front();
    written.runs.assign(written.runs.size() * 540, run);  // some 63 MiB
    for (size_t i = 0; i < written.runs.size(); ++i) written.runs[i].number = static_cast<int32_t>(i + 1);
    std::string message;
    if (!WriteRuns(written, message)) state.SkipWithError(message.c_str());
    written = RunStore{};
    const std::vector<SequenceStep> sequence(3, tavrin::engine::core::InitSequenceStep());
    const bool beside = state.range(0) == 1;
    for (auto _ : state) {
        RunStore store;
        if (beside) {
            OpenRunsPendingRead(store, "bench", folder.string(), sequence);
        } else {
            ReadRunsInFolder(store, "bench", folder.string(), sequence);
        }
        BeginRun(store);
        benchmark::DoNotOptimize(store.runs.size());
    }
    state.counters["fileMiB"] =
        static_cast<double>(std::filesystem::file_size(folder / "runs.json")) / (1 << 20);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OpenRunsOfALargeHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A runs.json of 40,000 records that all carry one identity (a file copied together by hand): the
// read renames the copies in one pass. Read on the worker, under the lock at every write.
void BM_ReadRunsOfOneIdentity(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-runs-one-id-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    RunStore written;
    written.versions.push_back({1, {}});
    written.runs.resize(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < written.runs.size(); ++i) {
        written.runs[i].number = static_cast<int32_t>(i + 1);
        written.runs[i].version = 1;
        written.runs[i].duration = 10;
        written.runs[i].identity = "0123456789abcdef0123456789abcdef";
    }
    std::string reason;
    if (!tavrin::platform::TryWriteFileAtomically((folder / "runs.json").string(), BuildRunsText(written), reason))
        state.SkipWithError(reason.c_str());
    for (auto _ : state) {
        const RunsFileRead read = ReadRunsFileApart(folder.string());
        if (read.disk.runs.size() != written.runs.size()) state.SkipWithError("not every record was read");
        benchmark::DoNotOptimize(read.disk.runs.back().identity.size());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadRunsOfOneIdentity)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
