// Peak memory of copying a ".vqmodel" manifest that names thirty large parts beside a saved scenario,
// as the save does: thirty files of 400 MB that are no models (sparse, so they take no disk), and
// thirty binary STL parts of 1.4 million triangles each (70 MB), two of which pass what one model
// may hold. Each case reports the process's peak resident set before the copy (`peakBeforeMiB`) and
// after it (`peakMiB`), and the bytes the kernel counted as read during it (`readMiB`); run one case
// at a time (--benchmark_filter) for its own peak.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "files/model_copy.h"
#include "tests/files/manifest_fixture.h"

using namespace tavrin::files;
using namespace tavrin::files::testing;

namespace {

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void CopyThirtyParts(benchmark::State& state, const char* name, uint64_t partBytes, const std::string& head) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "source");
    if (!WriteThirtyPartManifest(folder / "source", ".stl", partBytes, head)) {
        state.SkipWithError("the parts could not be made");
        return;
    }
    state.counters["peakBeforeMiB"] = PeakResidentMiB();
    int64_t read = 0;
    for (auto _ : state) {
        std::string copied, reason;
        const int64_t before = BytesReadByThisProcess();
        const ModelCopyResult result = CopyModelIntoFolder(folder / "source" / "ship.vqmodel", folder / "models",
                                                           copied, reason);
        read = BytesReadByThisProcess() - before;
        if (result != ModelCopyResult_NotAModel) state.SkipWithError("the manifest was not refused");
    }
    state.counters["peakMiB"] = PeakResidentMiB();
    state.counters["readMiB"] = static_cast<double>(read) / (1 << 20);
    state.counters["partMiB"] = static_cast<double>(partBytes) / (1 << 20);
    std::filesystem::remove_all(folder);
}

void BM_PeakThirtyLargePartsThatAreNoModels(benchmark::State& state) {
    CopyThirtyParts(state, "tavrin-bench-parts-no-models-", uint64_t{400} << 20, "not a model");
}
BENCHMARK(BM_PeakThirtyLargePartsThatAreNoModels)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakThirtyStlPartsPastTheModelBudget(benchmark::State& state) {
    constexpr uint32_t kTriangles = 1'400'000;
    CopyThirtyParts(state, "tavrin-bench-parts-budget-", 84 + 50ull * kTriangles, StlHeader(kTriangles));
}
BENCHMARK(BM_PeakThirtyStlPartsPastTheModelBudget)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
