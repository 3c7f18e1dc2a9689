// Per-frame cost of placing the timeline's label rows: a built-in mission's steps or the 24 the
// window shows at most, with the closest-approach and sequence-end flags, on two rows 1872 pixels
// wide, spread over the axis or crowded into its first tenth (where few labels find room).
#include <benchmark/benchmark.h>

#include <vector>

#include "workspace/windows/data_window_formats.h"

using namespace tavrin::workspace;

namespace {

void PlaceFullRows(benchmark::State& state) {
    const float left = 24.0f, right = 1896.0f;
    const float spread = state.range(0) == 0 ? 1.0f : 0.1f;
    std::vector<TimelineRowLabel> labels;
    std::vector<float> widths;
    const int32_t steps = static_cast<int32_t>(state.range(1));
    for (int32_t j = 0; j < steps; ++j) {
        labels.push_back({left + spread * (right - left) * static_cast<float>(j) / static_cast<float>(steps + 2),
                          j % 2 == 0 ? 1 : 0});
        widths.push_back(120.0f + 11.0f * static_cast<float>(j % 7) * 7.4f);
    }
    labels.push_back({left + spread * (right - left) * 0.5f, 0});
    widths.push_back(28.0f * 7.4f);
    labels.push_back({left + spread * (right - left) * 0.95f, 1});
    widths.push_back(12.0f * 7.4f);
    const TimelineTextSpan furthest{left + spread * 400.0f, left + spread * 400.0f + 60.0f};
    std::vector<TimelineLabelPlace> placed(labels.size());
    for (auto _ : state) {
        PlaceTimelineLabels(labels.data(), widths.data(), static_cast<int32_t>(labels.size()), left, right, true,
                            &furthest, 1, placed.data());
        benchmark::DoNotOptimize(placed.data());
    }
}
// First argument 0: spread over the axis; 1: crowded into its first tenth. Second: the steps shown
// (a built-in mission has 5 to 9; the window shows at most 24), with the two flags.
BENCHMARK(PlaceFullRows)->ArgsProduct({{0, 1}, {8, 24}})->Unit(benchmark::kMicrosecond);

}  // namespace
