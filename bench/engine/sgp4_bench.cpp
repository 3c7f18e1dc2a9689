// SGP4 propagations per second through the engine's wrapper, one day at one-minute steps, for a
// near-Earth and a deep-space (resonant) element set. bench/engine/sgp4_reference.py runs these and
// the reference implementation's Satrec.sgp4_array over the same times and prints both.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tle/sgp4.h"

namespace {

using namespace tavrin::engine;

struct BenchSet {
    const char* line1;
    const char* line2;
};

// The station (near Earth) and a geostationary satellite with the one-day resonance.
constexpr BenchSet kNearEarth = {"1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                                 "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"};
constexpr BenchSet kDeepSpace = {"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                                 "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"};
constexpr int kSteps = 1440;  // one day, one minute apart

void PropagateDay(benchmark::State& state, const BenchSet& set) {
    tle::TleRecord record{};
    char message[256];
    if (!tle::ParseTle(set.line1, set.line2, record, message, sizeof message)) {
        state.SkipWithError(message);
        return;
    }
    tle::Sgp4Satellite satellite{};
    if (!tle::InitSgp4FromTle(record, satellite, message, sizeof message)) {
        state.SkipWithError(message);
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            ephemeris::StateVector result;
            tle::PropagateSgp4(satellite, static_cast<double>(i), result, message, sizeof message);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_Sgp4NearEarth(benchmark::State& state) { PropagateDay(state, kNearEarth); }
void BM_Sgp4DeepSpace(benchmark::State& state) { PropagateDay(state, kDeepSpace); }
BENCHMARK(BM_Sgp4NearEarth);
BENCHMARK(BM_Sgp4DeepSpace);

}  // namespace
