// Wall time of the Validation Center's two longest commands.
#include <benchmark/benchmark.h>

#include "mission/real_world_missions.h"
#include "validation/check_case_run.h"
#include "validation/sgp4_benchmark.h"

namespace {

// Times two complete validation runs, check case 09 from the data folder and a 72-hour SGP4
// comparison on the ISS elements. Each iteration repeats the whole run and takes a fresh result,
// while the folder path and the parsed elements are prepared once, before the timed loop.
void BM_CheckCase09(benchmark::State& state) {
    const std::string folder = std::string(TAVRIN_DATA_DIR) + "/checkcases/nasa/atmos_09";
    for (auto _ : state) {
        tavrin::validation::CheckCaseResult result = tavrin::validation::RunCheckCase09(folder, 0.1);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CheckCase09)->Unit(benchmark::kMillisecond);

void BM_Sgp4Benchmark72Hours(benchmark::State& state) {
    tavrin::engine::tle::TleRecord record{};
    char message[256];
    if (!tavrin::engine::tle::ParseTle(tavrin::mission::kIssTleLine1, tavrin::mission::kIssTleLine2, record, message,
                                       sizeof message)) {
        state.SkipWithError(message);
        // Reporting the error does not leave the function, so this return keeps the loop from
        // running on a record that failed to parse.
        return;
    }
    for (auto _ : state) {
        // 259200 s is 72 × 3600, the span in the benchmark's name.
        tavrin::validation::BenchmarkResult result = tavrin::validation::RunSgp4Benchmark(
            "ISS", record, 259200.0, 60.0, tavrin::engine::core::IntegratorType::Rk4);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Sgp4Benchmark72Hours)->Unit(benchmark::kMillisecond);

}  // namespace
