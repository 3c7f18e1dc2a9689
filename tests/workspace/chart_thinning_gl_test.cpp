// The Plots window drawn for real over a full ring at "ALL": the focused chart hands the plot about two
// points per pixel column, counted by the vertices of the chart's gold line in the frame's draw data
// (four to a segment), while a short recording is still drawn sample for sample. The pictures are
// written for a look.
#include <gtest/gtest.h>

#include <implot.h>
#include <implot_internal.h>

#include <cmath>

#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"

namespace tavrin::workspace {
namespace {

// An orbit's altitude, with a spike of a single sample up and one down: `earlier` samples of an
// earlier run from T+0, then the newest run of `samples` from T+0.
void FillRing(RecordingBuffer& buffer, uint64_t bodyId, int32_t earlier, int32_t samples) {
    RecordingRing* ring = ClaimRecordingRing(buffer, bodyId, "Craft");
    ASSERT_NE(ring, nullptr);
    for (int32_t run = 0; run < 2; ++run) {
        for (int32_t k = 0; k < (run == 0 ? earlier : samples); ++k) {
            TelemetrySample sample{};
            sample.time = k;
            sample.altitude = 4.0e5 + 2.0e4 * std::sin(k * 2.0 * M_PI / 5400.0) + (run == 0 ? 5.0e3 : 0.0);
            if (k == samples / 3) sample.altitude += 6.0e4;
            if (k == 2 * samples / 3 + 1) sample.altitude -= 6.0e4;
            sample.speed = 7660.0;
            sample.mass = 1000.0;
            AppendRecordingSample(*ring, sample);
        }
    }
}

// Vertices of the frame's draw data in the gold of an emphasized chart line (any alpha: earlier runs
// are faint) inside a rectangle.
int32_t GoldVerticesIn(const ImRect& box) {
    const ImU32 gold = ImGui::GetColorU32(ImVec4(0.784f, 0.573f, 0.165f, 1.0f)) & ~IM_COL32_A_MASK;
    const ImDrawData* data = ImGui::GetDrawData();
    int32_t count = 0;
    for (int n = 0; data != nullptr && n < data->CmdListsCount; ++n) {
        for (const ImDrawVert& vertex : data->CmdLists[n]->VtxBuffer) {
            if ((vertex.col & ~IM_COL32_A_MASK) == gold && box.Contains(vertex.pos)) count += 1;
        }
    }
    return count;
}

class ChartThinningGl : public fixtures::WorkspaceFrameTest {
protected:
    ChartThinningGl() : WorkspaceFrameTest("test-chart-thinning") {}

    // The Plots window maximised, only the craft's first channel shown and focused, at "ALL": three
    // frames drawn and `picture` written. Gives the chart's plot and the segments of its gold lines.
    void DrawFocusedChartAtAll(fixtures::SnapshotSource& source, uint64_t craft, const char* picture,
                               const ImPlotPlot*& plot, int32_t& segments) {
        ui = MakeDefaultWorkspaceUiState();
        ui.viewBodyId = craft;
        ui.focusedChannel = 0;
        ui.timeRange = 0.0;   // "ALL"
        for (bool& shown : ui.channelShown) shown = false;
        SetToolWindowOpen(ui, ToolWindow_Plots, true);
        ui.maximisedWindow = ToolWindow_Plots;
        for (int i = 0; i < 3; ++i) Frame(source);
        Capture(picture);

        plot = fixtures::TallestPlot();
        ASSERT_NE(plot, nullptr);
        ASSERT_GT(plot->PlotRect.GetWidth(), 400.0f);
        // A line's outer edge pokes a little past the plot's box at its lowest and highest points.
        ImRect box = plot->PlotRect;
        box.Expand(4.0f);
        const int32_t vertices = GoldVerticesIn(box);
        ASSERT_EQ(vertices % 4, 0) << "not four vertices to a segment: the count below means nothing";
        segments = vertices / 4;
    }
};

TEST_F(ChartThinningGl, AFullRingAtAllIsDrawnByTheChartsWidth) {
    struct Case {
        const char* name;
        const char* picture;
        int32_t earlier, samples;
        bool thinned;
    };
    const Case kCases[] = {
        {"a full ring with an earlier run", "full-ring-all.png", 30000, 70000, true},
        {"a full ring that has wrapped", "full-ring-wrapped.png", 0, kRecordingRingSamples + 4321, true},
        {"500 samples", "short-500.png", 0, 500, false},
        {"an earlier run of 300 behind 700", "short-two-runs.png", 300, 700, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fixtures::SnapshotSource source("earth-orbit");
        const uint64_t craft = source.scene.targetBodyId;
        FillRing(*source.recording, craft, c.earlier, c.samples);
        const ImPlotPlot* plot = nullptr;
        int32_t segments = 0;
        ASSERT_NO_FATAL_FAILURE(DrawFocusedChartAtAll(source, craft, c.picture, plot, segments));
        const float width = plot->PlotRect.GetWidth();
        const int32_t held = std::min(c.earlier + c.samples, kRecordingRingSamples);
        const int32_t runs = c.earlier > 0 && held > c.samples ? 2 : 1;
        if (c.thinned) {
            // Each run: its two ends and at most two points in each of the columns it spans.
            EXPECT_LE(segments, runs * (2 * static_cast<int32_t>(width) + 2)) << "of " << held << " samples";
            EXPECT_GE(segments, static_cast<int32_t>(width)) << "the envelope is not there";
        } else {
            EXPECT_EQ(segments, held - runs) << "a short recording is not drawn sample for sample";
        }
        // The spikes of a single sample stay: the y axis, fitted to what was drawn, reaches them.
        const RecordingRing& ring = *FindRecordingRing(*source.recording, craft);
        double low = 1e300, high = -1e300;
        for (int32_t k = 0; k < files::RecordingSampleCount(ring); ++k) {
            low = std::min(low, ChannelValue(RecordingSampleAt(ring, k), 0));
            high = std::max(high, ChannelValue(RecordingSampleAt(ring, k), 0));
        }
        const ImPlotRange& y = plot->Axes[ImAxis_Y1].Range;
        EXPECT_GE(y.Max, high) << "the spike up is lost";
        EXPECT_LE(y.Min, low) << "the spike down is lost";
    }
}

// A full ring as 1,000 re-runs from T+0 (the Iteration Workflow's way of working), of lengths that vary
// from 50 to 150 samples, each a little higher than the one before, with a spike of a single sample
// now and then and a value that is no number at the first place of some kept blocks: at "ALL" the
// earlier runs are one faint line of at most two segments a pixel column, the newest drawn over it,
// and the y axis still reaches every spike.
TEST_F(ChartThinningGl, AThousandRunsAtAllAreDrawnByTheChartsWidth) {
    fixtures::SnapshotSource source("earth-orbit");
    const uint64_t craft = source.scene.targetBodyId;
    RecordingRing* ring = ClaimRecordingRing(*source.recording, craft, "Craft");
    ASSERT_NE(ring, nullptr);
    uint32_t noise = 5;
    int32_t runs = 0;
    for (int32_t written = 0; written < kRecordingRingSamples + 2345; ++runs) {
        noise = noise * 1664525u + 1013904223u;
        const int32_t length = 50 + static_cast<int32_t>((noise >> 8) % 101u);
        for (int32_t k = 0; k < length; ++k, ++written) {
            TelemetrySample sample{};
            sample.time = k;
            sample.altitude = 4.0e5 + 2.0e4 * std::sin(k * 2.0 * M_PI / 5400.0) + 20.0 * runs;
            if (written % 4999 == 17) sample.altitude = 9.0e5;
            if (written % 6007 == 11) sample.altitude = 1.0e5;
            if (ring->head % files::kRecordingFineBlockSamples == 0 && runs % 3 == 0) sample.altitude = std::nan("");
            sample.speed = 7660.0;
            sample.mass = 1000.0;
            AppendRecordingSample(*ring, sample);
        }
    }
    ASSERT_TRUE(ring->wrapped);
    int32_t held = 0;
    for (int32_t begin = 0; begin < ring->count; begin = files::RecordingRunEnd(*ring, begin)) held += 1;
    ASSERT_GT(held, 900) << "runs held";

    const ImPlotPlot* plot = nullptr;
    int32_t segments = 0;
    ASSERT_NO_FATAL_FAILURE(DrawFocusedChartAtAll(source, craft, "thousand-runs-all.png", plot, segments));
    const float width = plot->PlotRect.GetWidth();
    const int32_t newest = files::RecordingNewestRunCount(*ring);
    // The earlier runs at most two segments a column, the newest (short) run sample for sample.
    EXPECT_LE(segments, 2 * static_cast<int32_t>(width) + newest) << "of " << held << " runs";
    EXPECT_GE(segments, 100) << "the earlier runs are not there";
    double low = 1e300, high = -1e300;
    for (int32_t k = 0; k < files::RecordingSampleCount(*ring); ++k) {
        const double value = ChannelValue(RecordingSampleAt(*ring, k), 0);
        if (std::isnan(value)) continue;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    ASSERT_GE(high, 899.0) << "no spike was held";
    const ImPlotRange& y = plot->Axes[ImAxis_Y1].Range;
    EXPECT_GE(y.Max, high) << "the spike up is lost";
    EXPECT_LE(y.Min, low) << "the spike down is lost";
}

}  // namespace
}  // namespace tavrin::workspace
