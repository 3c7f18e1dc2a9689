// What one frame reads of the recording while every ring is recorded, with 8 full rings against 8
// short ones, and with full rings that hold 1 to 1,000 runs: a frame must cost the same however long
// the recording is and however many runs it holds. Per ring, as the windows do every frame: the
// recorded span (run bar and Recording window), the Recording window's sparkline, the Plots window's
// first sample in range, its header's newest run and its summary card, and a pop-out's figures, its
// chart's scale and time axis, the newest run's end and the stretches its line is drawn in
// (everything but ImPlot itself and the merging of the earlier runs, which the chart benchmarks
// below take in), and the marks where the body the altitude is measured from changes; the plot body's
// ring also gets the 10-minute range.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "tests/workspace/headless_ui.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/panel_drawing.h"
#include "workspace/windows/plots_logic.h"
#include "workspace/windows/telemetry_chart.h"

namespace {

using namespace tavrin::workspace;

// A few samples of an earlier run, then the present run up to `samples` in all: the ring holds two
// runs, as after a re-run, and a full ring has wrapped. Its altitudes are measured from the Earth,
// then for the last third from the Moon.
RecordingBufferPtr MakeRecording(int32_t samples) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    for (uint64_t body = 1; body <= static_cast<uint64_t>(kMaxRecordingRings); ++body) {
        RecordingRing* ring = ClaimRecordingRing(*buffer, body, "Craft");
        const uint8_t earth = tavrin::files::RecordingAltitudeBodyPlace(*ring, 100, "Earth");
        const uint8_t moon = tavrin::files::RecordingAltitudeBodyPlace(*ring, 101, "Moon");
        for (int32_t i = 0; i < samples; ++i) {
            TelemetrySample sample{};
            sample.altitudeBody = i < samples - samples / 3 ? earth : moon;
            sample.time = i < 50 ? i : i - 50;
            sample.altitude = 4.0e5 + 2.0e4 * std::sin(i * 1e-3);
            sample.speed = 7660.0 + i * 1e-3;
            sample.hasOrbit = !(i >= 40000 && i < 40700) && !(i >= 70003 && i < 70123);
            sample.periapsisAltitude = static_cast<float>(sample.altitude - 1e3);
            AppendRecordingSample(*ring, sample);
        }
    }
    return buffer;
}

double ReadRing(const RecordingRing& ring, double rangeSeconds) {
    double sink = RecordingSpanSeconds(&ring);
    ImVec2 points[2 * kSparklinePointBudget];
    sink += RingSparklinePoints(&ring, {0.0f, 0.0f}, {600.0f, 80.0f}, points, 2 * kSparklinePointBudget);
    const int32_t first = FirstSampleInRange(ring, rangeSeconds);
    const int32_t newest = std::max(first, tavrin::files::RecordingNewestRunStart(ring));
    const int32_t count = tavrin::files::RecordingSampleCount(ring);
    const tavrin::files::RecordedTimeSpan span = tavrin::files::FindRecordedTimeSpan(ring, first, count);
    sink += newest + span.earliest + span.latest;
    for (const int32_t channel : {0, 8}) {
        const ChannelStats stats = ComputeChannelStats(ring, channel, first);
        sink += stats.low + stats.high;
        sink += ChartMagnitude(ring, channel, first);
        // The chart's newest run, cut where the channel has no value.
        const int32_t end = tavrin::files::RecordingRunEnd(ring, newest);
        for (ValueStretch stretch = NextValueStretch(ring, channel, newest, end); stretch.first < end;
             stretch = NextValueStretch(ring, channel, stretch.last, end)) {
            sink += stretch.last - stretch.first;
        }
        ChartBodyMark marks[kMaxChartBodyMarks];
        sink += FindChartBodyMarks(ring, channel, first, marks);
    }
    return sink;
}

// Each iteration a frame's readers of every ring, the first also at the plot body's 10-minute range.
void ReadEveryRingEachFrame(benchmark::State& state, const RecordingBuffer& buffer) {
    for (auto _ : state) {
        double sink = ReadRing(buffer.rings[0], 600.0);
        for (const RecordingRing& ring : buffer.rings) sink += ReadRing(ring, 0.0);
        benchmark::DoNotOptimize(sink);
    }
}

// Each iteration the focused chart of `ring`'s first channel at "ALL", 900 x 420 pixels, in a headless
// interface frame. Gives the vertices of the last frame's draw list.
int DrawChartEachFrame(benchmark::State& state, const RecordingRing& ring) {
    tavrin::workspace::bench::HeadlessUi ui;
    int vertices = 0;
    for (auto _ : state) {
        ui.Begin();
        DrawTelemetryChart("##bench_chart", ring, 0, 0.0, {900.0f, 420.0f}, true);
        vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ui.End();
    }
    return vertices;
}

void BM_RingReadersOfOneFrame(benchmark::State& state) {
    const RecordingBufferPtr buffer = MakeRecording(static_cast<int32_t>(state.range(0)));
    ReadEveryRingEachFrame(state, *buffer);
    state.counters["samples_per_ring"] = buffer->rings[0].count;
}
// 1,000 samples (17 minutes of flight), 10,000 and 30,000, against full rings that have wrapped: the
// cost levels off once a ring spans a few of its 2,500-sample blocks.
BENCHMARK(BM_RingReadersOfOneFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(kRecordingRingSamples + 5000)
    ->Unit(benchmark::kMicrosecond);

// The Plots window's focused chart itself, 900 × 420 pixels at "ALL", drawn into a headless
// interface frame (no GL: the draw list is built and thrown away): the ring's reads and ImPlot's
// work on the points it is handed. 1,000 samples are drawn one by one; past about two a pixel column
// the plot is handed each column's low and high (some 1,800 points from 2,000 samples to a full
// ring). What still grows up to a column of about 100 samples is the reading of the samples at the
// columns' edges, outside whole kept blocks: at most a block's worth a column, whatever the ring holds.
void BM_TelemetryChartFrame(benchmark::State& state) {
    const RecordingBufferPtr buffer = MakeRecording(static_cast<int32_t>(state.range(0)));
    state.counters["vertices"] = DrawChartEachFrame(state, buffer->rings[0]);
    state.counters["samples"] = buffer->rings[0].count;
}
BENCHMARK(BM_TelemetryChartFrame)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(kRecordingRingSamples + 5000)
    ->Unit(benchmark::kMicrosecond);

// The marks of one full ring's altitude chart where its body changes every `state.range(0)` samples
// (100,000 changes at 1: a craft that crosses a sphere's edge at every sample): a chart marks at most
// its first 32 in range, found from the kept bits, so the time stays flat from 1 change to 100,000.
void BM_ChartBodyMarksOfManyChanges(benchmark::State& state) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    RecordingRing& ring = *ClaimRecordingRing(*buffer, 1, "Craft");
    const uint8_t places[2] = {tavrin::files::RecordingAltitudeBodyPlace(ring, 100, "Earth"),
                               tavrin::files::RecordingAltitudeBodyPlace(ring, 101, "Moon")};
    const int32_t every = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < kRecordingRingSamples + 5000; ++i) {
        TelemetrySample sample{};
        sample.time = i;
        sample.altitude = 4.0e5;
        sample.altitudeBody = places[(i / every) % 2];
        AppendRecordingSample(ring, sample);
    }
    int32_t found = 0;
    for (auto _ : state) {
        ChartBodyMark marks[kMaxChartBodyMarks];
        found = FindChartBodyMarks(ring, 0, 0, marks);
        benchmark::DoNotOptimize(marks);
    }
    state.counters["marks"] = found;
}
BENCHMARK(BM_ChartBodyMarksOfManyChanges)
    ->Arg(kRecordingRingSamples * 2)
    ->Arg(50000)
    ->Arg(1000)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// [SECTION] Full rings of many runs

// 8 full rings that have wrapped, each holding `runs` runs from T+0 (the Iteration Workflow's
// re-runs, each a little higher than the one before), of lengths that vary by a fifth about their
// mean; the oldest run has lost its start.
RecordingBufferPtr MakeRunsRecording(int32_t runs) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    const int32_t mean = kRecordingRingSamples / runs;
    for (uint64_t body = 1; body <= static_cast<uint64_t>(kMaxRecordingRings); ++body) {
        RecordingRing* ring = ClaimRecordingRing(*buffer, body, "Craft");
        uint32_t noise = 7u * static_cast<uint32_t>(body);
        for (int32_t run = 0, written = 0; written < kRecordingRingSamples + mean / 2; ++run) {
            noise = noise * 1664525u + 1013904223u;
            const int32_t length = runs == 1 ? kRecordingRingSamples + mean / 2
                                             : mean - mean / 10 + static_cast<int32_t>(noise % (mean / 5 + 1));
            for (int32_t i = 0; i < length; ++i, ++written) {
                TelemetrySample sample{};
                sample.time = i;
                sample.altitude = 4.0e5 + 2.0e4 * std::sin(i * 1e-3) + run * 10.0;
                sample.speed = 7660.0 + i * 1e-3;
                sample.hasOrbit = i % 5000 < 4900;
                sample.periapsisAltitude = static_cast<float>(sample.altitude - 1e3);
                AppendRecordingSample(*ring, sample);
            }
        }
    }
    return buffer;
}

// A frame's readers over 8 full rings of 1, 10, 100 and 1,000 runs: as much for each.
void BM_RingReadersOfManyRuns(benchmark::State& state) {
    const RecordingBufferPtr buffer = MakeRunsRecording(static_cast<int32_t>(state.range(0)));
    ReadEveryRingEachFrame(state, *buffer);
}
BENCHMARK(BM_RingReadersOfManyRuns)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every run's end of one full ring, as the ring keeps them: the time a run is the same for 10 runs
// as for 1,000 (no sample is read).
void BM_RunEndsOfEveryRun(benchmark::State& state) {
    const RecordingBufferPtr buffer = MakeRunsRecording(static_cast<int32_t>(state.range(0)));
    const RecordingRing& ring = buffer->rings[0];
    int32_t runs = 0;
    for (auto _ : state) {
        runs = 0;
        for (int32_t begin = 0; begin < ring.count; begin = tavrin::files::RecordingRunEnd(ring, begin)) runs += 1;
        benchmark::DoNotOptimize(runs);
    }
    state.counters["runs"] = runs;
    state.counters["per_run"] =
        benchmark::Counter(static_cast<double>(runs),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunEndsOfEveryRun)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The Plots window's focused chart at "ALL" (900 × 420 pixels, headless as above) over a full ring of
// 1 to 1,000 runs: the earlier runs are merged into one faint line of at most two segments a column,
// the newest drawn over them. What grows from 1 run to 10 is the merge reading the earlier runs'
// samples once (where a kept block does not lie in one column); past that, the number of runs
// changes nothing.
void BM_TelemetryChartOfManyRuns(benchmark::State& state) {
    const RecordingBufferPtr buffer = MakeRunsRecording(static_cast<int32_t>(state.range(0)));
    state.counters["vertices"] = DrawChartEachFrame(state, buffer->rings[0]);
}
BENCHMARK(BM_TelemetryChartOfManyRuns)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
