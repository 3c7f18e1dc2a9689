// The Plots window drawn for real over a recording whose orbit channels have stretches without a
// value (the craft had no orbit then): the chart leaves those stretches empty instead of drawing a
// line across them, and the summary under it shows a dash for a figure that has no value.
#include <gtest/gtest.h>

#include <implot.h>
#include <implot_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/workspace/channel_numbers.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "workspace/windows/data_window_style.h"

namespace tavrin::workspace {
namespace {

using fixtures::kPerigee;

// One sample a second from T+0 to T+99; `orbit` says which have one. The perigee climbs 100 m a
// second from 200 km, so the values the chart draws are known.
template <typename OrbitAt>
void FillRing(RecordingBuffer& buffer, uint64_t bodyId, OrbitAt orbit) {
    RecordingRing* ring = ClaimRecordingRing(buffer, bodyId, "Craft");
    ASSERT_NE(ring, nullptr);
    for (int k = 0; k < 100; ++k) {
        TelemetrySample sample{};
        sample.time = k;
        sample.altitude = 400000.0;
        sample.speed = 7670.0;
        sample.mass = 1000.0;
        sample.run = 1;
        if (orbit(k)) {
            sample.hasOrbit = 1;
            sample.periapsisAltitude = static_cast<float>(200000.0 + 100.0 * k);
            sample.apoapsisAltitude = 420000.0f;
            sample.inclination = 51.6f;
            sample.eccentricity = 0.01f;
        }
        AppendRecordingSample(*ring, sample);
    }
}

class PlotsGaps : public fixtures::WorkspaceFrameTest {
protected:
    PlotsGaps() : WorkspaceFrameTest("test-plots-gaps") {}

    // Pixels of the chart's line colour in the focused chart, in its columns between two times.
    int32_t LinePixelsBetween(const std::vector<uint8_t>& rgba, const ImPlotPlot& plot, double from, double to) {
        const ImRect& box = plot.PlotRect;
        const ImPlotRange& range = plot.Axes[ImAxis_X1].Range;
        // A line at the lowest or highest value lies on the chart's edge, half of it outside; the
        // chart's frame leaves 10 pixels of its own background around it.
        constexpr int kEdge = 4;
        // Within the chart only: a time past the axis's end is no column of it.
        const auto column = [&](double t) {
            const double x = box.Min.x + (t - range.Min) / range.Size() * box.GetWidth();
            return static_cast<int>(std::clamp(x, static_cast<double>(box.Min.x), static_cast<double>(box.Max.x)));
        };
        int32_t count = 0;
        for (int x = std::max(column(from), 0); x <= std::min(column(to), kWidth - 1); ++x)
            for (int y = std::max(static_cast<int>(box.Min.y) - kEdge, 0);
                 y < std::min(static_cast<int>(box.Max.y) + kEdge, kHeight); ++y)
                if (Near(Pixel(rgba, x, y), 0.784f, 0.573f, 0.165f)) count += 1;
        return count;
    }
};

// An orbit for 30 s, none for 30 s, an orbit again for 30 s, then none for the last 10 s: the two
// stretches with an orbit are drawn, nothing joins them, and the newest figure is a dash. A craft that
// never had an orbit gets no line and three dashes. Whatever has a value, the time axis spans the
// recording from T+0 to T+99: the stretches without one at its ends stay on it, empty.
TEST_F(PlotsGaps, StretchesWithoutAValueStayEmpty) {
    struct Case {
        const char* name;
        bool (*orbit)(int k);
        const char* summary;              // the summary card's line, spaces left out
        std::vector<bool> lineIn;         // whether a line is drawn in each stretch below
    };
    struct Stretch { double from, to; };
    const Stretch kStretches[] = {{1.0, 28.0}, {29.5, 59.5}, {61.0, 88.0}};
    const Case kCases[] = {
        {"an orbit, none, an orbit, none", [](int k) { return k < 30 || (k >= 60 && k < 90); },
         "T+99sPerigee\xE2\x80\x94kmLOW200.000HIGH208.900", {true, false, true}},
        {"never an orbit", [](int) { return false; }, "T+99sPerigee\xE2\x80\x94kmLOW\xE2\x80\x94HIGH\xE2\x80\x94",
         {false, false, false}},
        {"an orbit only from T+30 to T+59", [](int k) { return k >= 30 && k < 60; },
         "T+99sPerigee\xE2\x80\x94kmLOW203.000HIGH205.900", {false, true, false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fixtures::SnapshotSource source("earth-orbit");
        const uint64_t craft = source.scene.targetBodyId;
        FillRing(*source.recording, craft, c.orbit);
        ui = MakeDefaultWorkspaceUiState();
        ui.viewBodyId = craft;
        ui.focusedChannel = kPerigee;
        for (bool& shown : ui.channelShown) shown = false;
        SetToolWindowOpen(ui, ToolWindow_Plots, true);
        ui.maximisedWindow = ToolWindow_Plots;
        for (int i = 0; i < 3; ++i) Frame(source);
        const char* const kPictures[] = {"perigee-with-gaps.png", "perigee-never.png", "perigee-middle-only.png"};
        const std::vector<uint8_t> rgba = Capture(kPictures[&c - kCases]);

        const ImPlotPlot* plot = fixtures::TallestPlot();
        ASSERT_NE(plot, nullptr);
        ASSERT_GT(plot->PlotRect.GetWidth(), 400.0f);
        const ImPlotRange& axis = plot->Axes[ImAxis_X1].Range;
        EXPECT_NEAR(axis.Min, 0.0, 0.5) << "the time axis does not start at the first sample";
        EXPECT_NEAR(axis.Max, 99.0, 0.5) << "the time axis does not end at the last sample";
        if (std::find(c.lineIn.begin(), c.lineIn.end(), true) == c.lineIn.end()) {
            EXPECT_EQ(LinePixelsBetween(rgba, *plot, -1e9, 1e9), 0) << "a line where nothing has a value";
        }
        for (size_t s = 0; s < c.lineIn.size(); ++s) {
            const int32_t pixels = LinePixelsBetween(rgba, *plot, kStretches[s].from, kStretches[s].to);
            if (c.lineIn[s]) EXPECT_GT(pixels, 100) << "no line from T+" << kStretches[s].from;
            else EXPECT_EQ(pixels, 0) << "a line across T+" << kStretches[s].from << " to T+" << kStretches[s].to;
        }

        bool summary = false;
        std::string lines;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(StrongTextColor()))) {
            summary = summary || line == c.summary;
            lines += line + "\n";
        }
        EXPECT_TRUE(summary) << "the summary reads otherwise:\n" << lines;
    }
}

}  // namespace
}  // namespace tavrin::workspace
