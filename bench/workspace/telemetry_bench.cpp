// Cost of one due telemetry sample of eight bodies (the most the recorder takes per tick), each with
// an orbit to work out, and of the channel statistics the Plots window computes every frame over a
// full ring.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/workspace/overlays_fixture.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_sampler.h"
#include "workspace/windows/plots_logic.h"

namespace {

using namespace tavrin::workspace;
using namespace tavrin::workspace::testing;

void BM_SampleTelemetryEightBodies(benchmark::State& state) {
    SimulationScene scene = MakeEmptyScene(1000.0);
    const double g = scene.world.settings.gravitationalConstant;
    AddPlanet(scene, 1, "Earth", {0, 0, 0}, 3.986004418e14 / (g * 1e9), 6378.137);
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    for (uint64_t id = 2; id <= 9; ++id) {
        SceneBody& craft = AddCraft(scene, id, "Craft", {-6778.0 - static_cast<double>(id), 0, 0});
        craft.velocity = {0, 0.5, 7.6};
        if (id > 2) ui.popouts[id - 3] = {0, id, {}, {}, {}};
    }
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    StartRecording(*buffer, 0.0);
    const TelemetrySamplerInputs inputs{buffer.get(), &scene, &ui, 2, 1, 1, 0, nullptr};
    double t = 0.0;
    for (auto _ : state) {
        t += 1.0;
        scene.world.settings.time = t;
        SampleTelemetry(inputs);
    }
    benchmark::DoNotOptimize(buffer->rings[7].count);
    state.counters["rings"] = buffer->ringCount;
}
BENCHMARK(BM_SampleTelemetryEightBodies);

void BM_ChannelStatsFullRing(benchmark::State& state) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 1, "Craft");
    for (int32_t i = 0; i < kRecordingRingSamples + 5; ++i) {
        TelemetrySample sample{};
        sample.time = i;
        sample.altitude = 4e5 + i;
        AppendRecordingSample(*ring, sample);
    }
    for (auto _ : state) {
        const ChannelStats stats = ComputeChannelStats(*ring, 0, FirstSampleInRange(*ring, state.range(0)));
        benchmark::DoNotOptimize(stats.high);
    }
}
BENCHMARK(BM_ChannelStatsFullRing)->Arg(0)->Arg(600);

}  // namespace
