// The telemetry chart drawn for real (ImPlot under a GL 3.3 window): over ranges far narrower than the
// six digits its tick labels print (float noise on a craft standing still), every y tick still reads
// differently; a real climb keeps the range of its data.
#include <gtest/gtest.h>

#include <implot.h>
#include <implot_internal.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "tests/workspace/workspace_gl_harness.h"
#include "ui/plot_axis.h"
#include "workspace/windows/telemetry_chart.h"

namespace tavrin::workspace {
namespace {

class ChartTicks : public fixtures::WorkspaceGlTest {
protected:
    ChartTicks() : WorkspaceGlTest("test-chart-ticks") {}

    // Draws the altitude chart of `ring` for three frames (the axes fit themselves to the data of the
    // frame before) and returns the y axis's tick labels and range of the last one.
    std::vector<std::string> YTicks(const files::RecordingRing& ring, ImPlotRange& range) {
        std::vector<std::string> labels;
        for (int frame = 0; frame < 3; ++frame) {
            WindowFrame("##chart_ticks", {800.0f, 600.0f}, [&] {
                DrawTelemetryChart("##ticks_chart", ring, 0, 0.0, {-1.0f, 500.0f}, true);
                ImPlotPlot* plot = ImPlot::GetPlot("##ticks_chart");
                labels.clear();
                if (plot != nullptr) {
                    const ImPlotAxis& axis = plot->Axes[ImAxis_Y1];
                    for (int i = 0; i < axis.Ticker.TickCount(); ++i)
                        if (axis.Ticker.Ticks[i].ShowLabel) labels.push_back(axis.Ticker.GetText(i));
                    range = axis.Range;
                }
            });
        }
        return labels;
    }
};

TEST_F(ChartTicks, TinyRangesStillPrintDistinctTicks) {
    struct Case {
        const char* name;
        double base;    // m
        double wobble;  // m, added on every other sample
        double climb;   // m per sample
    };
    const Case kCases[] = {
        {"astronaut on the pad: 0.95 m with float noise", 0.95, 2e-9, 0.0},
        {"a radius wobbling in the ninth digit", 6371000.95, 1e-6, 0.0},
        {"a station holding 420 km to the micrometre", 420000.0, 1e-6, 0.0},
        {"exactly constant", 420000.0, 0.0, 0.0},
        {"exactly zero", 0.0, 0.0, 0.0},
        {"float noise about zero", 0.0, 1e-15, 0.0},
        {"a slow creep of a millimetre", 400000.0, 0.0, 1e-5},
        {"a real climb", 0.0, 0.0, 4000.0},
    };
    auto ring = std::make_unique<files::RecordingRing>();
    for (const Case& c : kCases) {
        std::memset(static_cast<void*>(ring.get()), 0, sizeof *ring);
        ring->inUse = true;
        ring->bodyId = 7;
        ring->count = 101;
        ring->head = 101;
        for (int k = 0; k < ring->count; ++k) {
            ring->samples[k].time = k;
            ring->samples[k].altitude = c.base + (k % 2 ? c.wobble : 0.0) + c.climb * k;
        }
        files::RecountRecordingRing(*ring);
        ImPlotRange range;
        const std::vector<std::string> labels = YTicks(*ring, range);
        if (&c == &kCases[0]) Capture("astronaut-on-the-pad.png");
        ASSERT_GE(labels.size(), 2u) << c.name;
        const std::set<std::string> distinct(labels.begin(), labels.end());
        std::string all;
        for (const std::string& label : labels) all += label + " ";
        EXPECT_EQ(distinct.size(), labels.size()) << c.name << ": " << all;
        // The data stay inside the axis; a real range is not widened beyond its own padding.
        const double low = ChannelValue(ring->samples[0], 0), high = ChannelValue(ring->samples[100], 0);
        EXPECT_LE(range.Min, std::min(low, high)) << c.name;
        EXPECT_GE(range.Max, std::max(low, high)) << c.name;
        if (c.climb > 1.0) {
            EXPECT_LT(range.Size(), 1.2 * (high - low)) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrin::workspace
