// Test helper: a chart's line read back from the frame's pixels. The focused (or popped-out) chart
// draws its line in gold; a gap in the recording leaves the chart's columns between its two sides
// without a pixel of it.
#pragma once
#include <gtest/gtest.h>

#include <implot.h>
#include <implot_internal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tavrin::workspace::fixtures {

// The x of a time on the chart's time axis, as ImPlot last drew it.
inline float ChartX(const ImPlotPlot& plot, double time) {
    const ImPlotRange& range = plot.Axes[ImAxis_X1].Range;
    const double share = (time - range.Min) / (range.Max - range.Min);
    return plot.PlotRect.Min.x + static_cast<float>(share) * plot.PlotRect.GetWidth();
}

// Pixels of the emphasized line's gold (0.784, 0.573, 0.165), blended edges included, in columns x0 to
// x1 and rows y0 to y1; `rgba` rows top first, `width` pixels each.
inline int32_t GoldPixelsIn(const std::vector<uint8_t>& rgba, int width, float x0, float x1, float y0, float y1) {
    int32_t found = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        for (int x = static_cast<int>(std::ceil(x0)); x < static_cast<int>(x1); ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            const uint8_t* p = &rgba[at];
            if (std::abs(p[0] - 200) < 40 && std::abs(p[1] - 146) < 40 && std::abs(p[2] - 42) < 40) found += 1;
        }
    }
    return found;
}

// The same in the plot's columns from x0 to x1, over its height.
inline int32_t GoldLinePixels(const std::vector<uint8_t>& rgba, int width, const ImPlotPlot& plot, float x0, float x1) {
    return GoldPixelsIn(rgba, width, x0, x1, plot.PlotRect.Min.y, plot.PlotRect.Max.y);
}

// The chart's line on both sides of a gap from `gapStart` to `gapEnd` (s), and not a pixel of it
// between them (4 pixels in from each side, for the line's width).
inline void ExpectGapDrawn(const std::vector<uint8_t>& rgba, int width, const ImPlotPlot& plot, double gapStart,
                           double gapEnd) {
    const float left = ChartX(plot, gapStart), right = ChartX(plot, gapEnd);
    ASSERT_GT(right - left, 100.0f) << "the gap spans a good part of the chart";
    EXPECT_GT(GoldLinePixels(rgba, width, plot, plot.PlotRect.Min.x, left), 0) << "the line before the gap";
    EXPECT_GT(GoldLinePixels(rgba, width, plot, right, plot.PlotRect.Max.x), 0) << "the line after it";
    EXPECT_EQ(GoldLinePixels(rgba, width, plot, left + 4.0f, right - 4.0f), 0) << "a line across the gap";
}

}  // namespace tavrin::workspace::fixtures
