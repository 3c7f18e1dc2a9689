// The centre's track of a long recorded flight: one point noted a recorded second once the track is
// full. Past the cap the earliest points go; what one more second costs must not be the whole track.
#include <benchmark/benchmark.h>

#include "app/centre_track.h"

namespace {

using namespace tavrin;

void BM_NoteCentreStateOnAFullTrack(benchmark::State& state) {
    app::CentreTrack track;
    double t = 0.0;
    for (; t < static_cast<double>(app::kMaxCentreTrackPoints); t += 1.0) app::NoteCentreState(track, t, {t, 0, 0}, {});
    for (auto _ : state) {
        app::NoteCentreState(track, t, {t, 0, 0}, {});
        t += 1.0;
        benchmark::DoNotOptimize(track.points.data());
    }
    state.counters["points"] = static_cast<double>(track.points.size());
}
BENCHMARK(BM_NoteCentreStateOnAFullTrack)->Iterations(50000);

}  // namespace
