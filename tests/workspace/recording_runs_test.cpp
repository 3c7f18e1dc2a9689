// A recording that holds more than one run, through what shows it: the REC figure, the Plots figures
// (count, low, high), the report's altitude chart (its SVG lines and labels) and the capture card's
// line (the points and what the draw list gets). Each takes the newest run alone, whether the restart
// began it at T+0 or flew on from where the clock stood, and the line breaks where the run stopped
// recording for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/altitude_chart.h"
#include "tests/files/svg_texts.h"
#include "tests/workspace/headless_ui.h"
#include "workspace/windows/panel_drawing.h"
#include "workspace/windows/plots_logic.h"

namespace tavrin::workspace {
namespace {

// Samples one a second from `from` to `to` s of mission time in run `run`, at `start` metres
// climbing `climb` metres a second.
struct RunPart {
    double from, to;
    uint16_t run;
    double start, climb;
};

void Record(RecordingRing& ring, const std::vector<RunPart>& parts) {
    for (const RunPart& part : parts)
        for (double t = part.from; t <= part.to; t += 1.0) {
            TelemetrySample sample{};
            sample.time = t;
            sample.run = part.run;
            sample.altitude = part.start + part.climb * (t - part.from);
            files::AppendRecordingSample(ring, sample);
        }
}

// The values of the altitude labels ("… km") of the report's chart.
std::vector<double> KilometreLabels(const std::string& svg) {
    std::vector<double> values;
    for (const files::testing::SvgText& text : files::testing::SvgTexts(svg))
        if (text.text.size() > 3 && text.text.compare(text.text.size() - 3, 3, " km") == 0)
            values.push_back(std::stod(text.text));
    return values;
}

struct Case {
    const char* name;
    std::vector<RunPart> parts;
    double recSeconds;                            // the REC figure
    int32_t samples;                              // of the newest run
    double lowKm, highKm;                         // Plots' LOW and HIGH
    std::vector<std::pair<double, double>> gaps;  // in the newest run: last time before, first after
};

const Case kCases[] = {
    {"a restart flown on: run 2 at T+1200 to 1800 after run 1 at T+0 to 600",
     {{0, 600, 1, 400.0e3, -10.0}, {1200, 1800, 2, 500.0e3, 10.0}}, 600.0, 601, 500.0, 506.0, {}},
    {"a restart from T+0 after a longer run from T+0, both from the pad",
     {{0, 5000, 1, 0.0, 100.0}, {0, 100, 2, 0.0, 50.0}}, 100.0, 101, 0.0, 5.0, {}},
    {"Earth Orbit: run 1 at T+0:11:27 to 2:11:17, run 2 at T+3:10:00 to 6:35:38",
     {{687, 7877, 1, 640.0e3, -3.0}, {11400, 23738, 2, 650.0e3, 0.0125}}, 12338.0, 12339, 650.0, 650.154225, {}},
    {"a reset before the run flew keeps its number: the clock going back starts the run",
     {{0, 300, 1, 200.0e3, 1.0}, {0, 100, 1, 300.0e3, 1.0}}, 100.0, 101, 300.0, 300.1, {}},
    {"a stop within one run is a gap, not a run",
     {{0, 100, 1, 400.0e3, 1.0}, {200, 300, 1, 400.2e3, 1.0}}, 300.0, 202, 400.0, 400.3, {{100.0, 200.0}}},
    {"a full ring stopped for an hour and resumed: the span counts the stop",
     {{0, 99999, 1, 400.0e3, 0.0}, {103600, 103699, 1, 400.0e3, 1.0}}, 103599.0, files::kRecordingRingSamples,
     400.0, 400.099, {{99999.0, 103600.0}}},
    {"a restart from T+0 after a longer, higher run, stopped and resumed within the newest",
     {{0, 600, 1, 500.0e3, 1.0}, {0, 100, 2, 400.0e3, 1.0}, {200, 300, 2, 400.2e3, 1.0}}, 300.0, 202, 400.0, 400.3,
     {{100.0, 200.0}}},
};

// The REC figure, the Plots figures and the report's chart, of the newest run alone.
TEST(RecordingRuns, EveryFigureAndTheReportsChartTakeTheNewestRunAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto ring = std::make_unique<RecordingRing>();
        ring->inUse = true;
        Record(*ring, c.parts);
        EXPECT_DOUBLE_EQ(RecordingSpanSeconds(ring.get()), c.recSeconds) << "the REC figure";
        const ChannelStats stats = ComputeChannelStats(*ring, 0, 0);
        EXPECT_EQ(stats.count, c.samples) << "the Plots window's sample count";
        ASSERT_TRUE(stats.hasRange);
        EXPECT_NEAR(stats.low, c.lowKm, 1e-9) << "the Plots window's LOW";
        EXPECT_NEAR(stats.high, c.highKm, 1e-9) << "the Plots window's HIGH";
        EXPECT_DOUBLE_EQ(stats.newestTime, c.parts.back().to);

        // The report's chart: one line from the plot's left edge to its right (826) for each stretch
        // between gaps, and altitude labels only about the newest run's (padded by 8 % of its range,
        // at least 50 m, never below the ground).
        const std::string svg = files::BuildAltitudeChartSvg(*ring);
        const std::vector<std::pair<double, double>> lines = files::testing::PolylineEnds(svg);
        ASSERT_EQ(lines.size(), c.gaps.size() + 1) << svg;
        EXPECT_NEAR(lines.front().first, files::testing::SvgPlotLeft(svg), 0.06);
        EXPECT_NEAR(lines.back().second, 826.0, 0.06);
        const double pad = std::max(0.05, 0.08 * (c.highKm - c.lowKm));
        const std::vector<double> labels = KilometreLabels(svg);
        ASSERT_GE(labels.size(), 2u) << svg;
        for (const double label : labels) {
            EXPECT_GE(label, std::max(c.lowKm - pad, 0.0) - 0.051) << svg;
            EXPECT_LE(label, c.highKm + pad + 0.051) << svg;
            EXPECT_GE(label, 0.0) << "a label below the ground: " << svg;
        }
    }
}

// The capture card's line for a box 100 to 300 px wide: every point inside it, the newest run from
// its left edge to its right, and the triangles the draw list gets stay inside it too (the line's
// width and its smoothed edge aside) and never span a gap.
TEST(RecordingRuns, TheCaptureCardsLineStaysInsideItsBox) {
    const ImVec2 topLeft{100.0f, 20.0f}, bottomRight{300.0f, 120.0f};
    constexpr float kEdge = 2.0f;
    bench::HeadlessUi ui;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto ring = std::make_unique<RecordingRing>();
        ring->inUse = true;
        Record(*ring, c.parts);
        ImVec2 points[2 * kSparklinePointBudget];
        const int32_t count = RingSparklinePoints(ring.get(), topLeft, bottomRight, points, 2 * kSparklinePointBudget);
        const int32_t stride = std::max(1, c.samples / kSparklinePointBudget);
        ASSERT_EQ(count, (c.samples + stride - 1) / stride);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(points[i].x >= topLeft.x && points[i].x <= bottomRight.x) << "point " << i << " at x " << points[i].x;
            ASSERT_TRUE(points[i].y >= topLeft.y && points[i].y <= bottomRight.y) << "point " << i << " at y " << points[i].y;
        }
        EXPECT_FLOAT_EQ(points[0].x, topLeft.x);
        // Each newest run here climbs from its first sample: scaled to its own altitudes, the line
        // starts on the box's bottom edge and (every sample drawn) reaches its top.
        EXPECT_FLOAT_EQ(points[0].y, bottomRight.y) << "the line is scaled to altitudes the run never flew";
        if (stride == 1) {
            EXPECT_NEAR(points[count - 1].x, bottomRight.x, 1e-3);
            EXPECT_NEAR(points[count - 1].y, topLeft.y, 1e-3) << "the line is scaled to altitudes the run never flew";
        }

        ui.Begin();
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int indexFrom = list->IdxBuffer.Size;
        DrawRingSparkline(ring.get(), topLeft, bottomRight);
        ASSERT_GT(list->IdxBuffer.Size, indexFrom) << "no line drawn";
        const double firstTime = c.parts.back().to - c.recSeconds;
        const auto x = [&](double time) { return topLeft.x + (time - firstTime) / c.recSeconds * (bottomRight.x - topLeft.x); };
        std::vector<float> drawnX;
        for (int i = indexFrom; i + 2 < list->IdxBuffer.Size; i += 3) {
            float low = 1e9f, high = -1e9f;
            for (int corner = 0; corner < 3; ++corner) {
                const ImVec2 at = list->VtxBuffer[list->IdxBuffer[i + corner]].pos;
                drawnX.push_back(at.x);
                ASSERT_TRUE(at.x >= topLeft.x - kEdge && at.x <= bottomRight.x + kEdge &&
                            at.y >= topLeft.y - kEdge && at.y <= bottomRight.y + kEdge)
                    << "a vertex drawn at (" << at.x << ", " << at.y << ")";
                low = std::min(low, at.x);
                high = std::max(high, at.x);
            }
            for (const std::pair<double, double>& gap : c.gaps)
                ASSERT_FALSE(low < x(gap.first) + 1.5 && high > x(gap.second) - 1.5)
                    << "the line drawn across the gap from T+" << gap.first << " to T+" << gap.second;
        }
        // Every sample drawn: each stretch between the gaps is drawn from its first sample to its last.
        if (stride == 1) {
            std::vector<double> ends = {firstTime};
            for (const std::pair<double, double>& gap : c.gaps) {
                ends.push_back(gap.first);
                ends.push_back(gap.second);
            }
            ends.push_back(c.parts.back().to);
            for (const double end : ends) {
                const bool drawn = std::any_of(drawnX.begin(), drawnX.end(),
                                               [&](float at) { return std::abs(at - x(end)) <= kEdge; });
                EXPECT_TRUE(drawn) << "no line drawn to the sample at T+" << end;
            }
        }
        ui.End();
    }
}

}  // namespace
}  // namespace tavrin::workspace
