// The workspace's charts and recording labels drawn for real (ImPlot under a GL 3.3 window), on the
// Earth-Moon mission with a recording made to order: a gap in the recording is drawn as a gap in the
// Plots window and in a pop-out (no pixel of the line between its two sides), no chart's value axis
// reaches below zero when no value does, and a full recording says so where "REC" is shown.
#include <gtest/gtest.h>

#include <implot.h>
#include <implot_internal.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/workspace/chart_pixels.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/windows/plots_logic.h"
#include "workspace/windows/timeline_palette.h"

namespace tavrin::workspace {
namespace {

constexpr double kGapStart = 10800.0;    // T+3 h: recording stopped
constexpr double kGapEnd = 208800.0;     // T+2 d 10 h: started again
constexpr double kLastTime = 216000.0;   // T+2 d 12 h

class ChartTruth : public fixtures::WorkspaceGlTest {
protected:
    ChartTruth() : WorkspaceGlTest("test-chart-truth") {}

    void Draw(fixtures::MissionFixture& mission, int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            const std::unique_ptr<WorkspaceSnapshot> snapshot = mission.Build();
            DrawFrame(*snapshot, mission.ui, -1.0f, -1.0f, false);
        }
    }

    // The craft's ring, recording on: 400 km from T+0 to T+3 h, then from T+2 d 10 h climbing toward
    // the Moon. Thrust stays 0 throughout.
    static RecordingRing& RecordAcrossAGap(fixtures::MissionFixture& mission) {
        StartRecording(*mission.recording, 0.0);
        RecordingRing& ring = *ClaimRecordingRing(*mission.recording, mission.scene.targetBodyId, "Craft");
        const auto push = [&](double time, double altitude) {
            files::TelemetrySample sample{};
            sample.time = time;
            sample.altitude = altitude;
            sample.speed = 7670.0 - altitude * 1e-5;
            sample.mass = 30000.0;
            AppendRecordingSample(ring, sample);
        };
        for (double t = 0.0; t <= kGapStart; t += 1.0) push(t, 400.0e3 + 20.0e3 * std::sin(t / 900.0));
        for (double t = kGapEnd; t <= kLastTime; t += 1.0) push(t, 300000.0e3 + 1.0e4 * (t - kGapEnd));
        return ring;
    }

    // Every chart the frames drew: its value axis starts at 0 or above, as no value recorded is below.
    static void ExpectNoAxisBelowZero() {
        ImPlotContext* context = ImPlot::GetCurrentContext();
        ASSERT_NE(context, nullptr);
        ASSERT_GT(context->Plots.GetBufSize(), 0);
        for (int i = 0; i < context->Plots.GetBufSize(); ++i) {
            const ImPlotPlot* plot = context->Plots.GetByIndex(i);
            EXPECT_GE(plot->Axes[ImAxis_Y1].Range.Min, 0.0) << "chart " << i << " reaches below zero";
        }
    }
};

// A pop-out of the craft's altitude alone first (so its chart is the only one ImPlot knows), then the
// Plots window with the altitude focused and the thrust (0 all along) charted under it, then the
// Execution & Recording window's capture card.
TEST_F(ChartTruth, AGapInTheRecordingIsAGapInThePopoutAndThePlotsAndNoAxisGoesBelowZero) {
    auto mission = std::make_unique<fixtures::MissionFixture>("earth-moon");
    RecordAcrossAGap(*mission);
    WorkspaceUiState& ui = mission->ui;
    const uint64_t craft = mission->scene.targetBodyId;
    ui.viewBodyId = craft;
    ASSERT_TRUE(TogglePopoutSlot(ui, 0, craft, mission->Build()->missionName));
    Draw(*mission);
    std::vector<uint8_t> rgba = Capture("popout-across-a-recording-gap.png");
    ImPlotContext* context = ImPlot::GetCurrentContext();
    ASSERT_EQ(context->Plots.GetBufSize(), 1) << "the pop-out's chart alone";
    fixtures::ExpectGapDrawn(rgba, kWidth, *context->Plots.GetByIndex(0), kGapStart, kGapEnd);
    ExpectNoAxisBelowZero();

    TogglePopoutSlot(ui, 0, craft, mission->Build()->missionName);
    ui.focusedChannel = 0;
    ui.timeRange = 0.0;
    ui.channelShown[4] = true;
    SetToolWindowOpen(ui, ToolWindow_Plots, true);
    ui.maximisedWindow = ToolWindow_Plots;
    Draw(*mission);
    rgba = Capture("plots-across-a-recording-gap.png");
    const ImPlotPlot* focused = fixtures::TallestPlot();
    ASSERT_NE(focused, nullptr);
    fixtures::ExpectGapDrawn(rgba, kWidth, *focused, kGapStart, kGapEnd);
    ExpectNoAxisBelowZero();

    // The Execution & Recording window's capture card: its altitude line, under the card's title,
    // spans the recording from its first gold column to its last; nothing between the gap's sides.
    SetToolWindowOpen(ui, ToolWindow_Recording, true);
    ui.maximisedWindow = ToolWindow_Recording;
    Draw(*mission);
    rgba = Capture("recording-window-across-a-recording-gap.png");
    float titleX = -1.0f, titleY = -1.0f;
    for (const auto& line : fixtures::DrawnMonoGlyphLines(ui::ToU32Color({0.92f, 0.92f, 0.92f, 1.0f})))
        if (fixtures::SpelledMonoGlyphs(line).rfind("OUTPUTCAPTURE", 0) == 0) {
            titleX = line.front().quad.box.x0;
            titleY = line.front().quad.box.y0;
        }
    ASSERT_GE(titleX, 0.0f) << "the capture card's title";
    const float top = titleY + 16.0f, bottom = titleY + 108.0f;
    float first = -1.0f, last = -1.0f;
    for (float x = std::floor(titleX) - 2.0f; x < kWidth - 1; x += 1.0f)
        if (fixtures::GoldPixelsIn(rgba, kWidth, x, x + 1.0f, top, bottom) > 0) {
            if (first < 0.0f) first = x;
            last = x;
        }
    ASSERT_GT(last - first, 200.0f) << "the line across the card";
    const auto x = [&](double time) { return first + static_cast<float>(time / kLastTime) * (last - first); };
    EXPECT_GT(fixtures::GoldPixelsIn(rgba, kWidth, first, x(kGapStart), top, bottom), 0);
    EXPECT_EQ(fixtures::GoldPixelsIn(rgba, kWidth, x(kGapStart) + 4.0f, x(kGapEnd) - 4.0f, top, bottom), 0)
        << "the capture card's line across the gap";
}

// The timeline's pill, the Plots window's state and the Execution & Recording window's toolbar and
// status strip: "REC" with the span recorded while the ring has room, "REC FULL" once it holds its
// 100,000 samples and each new one replaces the oldest (the span then stays at 27:46:39).
TEST_F(ChartTruth, AFullRecordingSaysSoWhereverRecIsShown) {
    struct Case { const char* name; int32_t samples; const char* pill, *plots, *strip; };
    const Case kCases[] = {
        {"room left", 99999, "REC  27:46:38", "RECORDING  ·  99999 SAMPLES", "PAUSED  ·  RECORDING"},
        {"full", kRecordingRingSamples + 20, "REC FULL  27:46:39", "RECORDING FULL  ·  100000 SAMPLES",
         "PAUSED  ·  RECORDING FULL"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto mission = std::make_unique<fixtures::MissionFixture>("earth-moon");
        StartRecording(*mission->recording, 0.0);
        RecordingRing& ring = *ClaimRecordingRing(*mission->recording, mission->scene.targetBodyId, "Craft");
        for (int32_t k = 0; k < c.samples; ++k) {
            files::TelemetrySample sample{};
            sample.time = k;
            sample.altitude = 400.0e3;
            AppendRecordingSample(ring, sample);
        }
        WorkspaceUiState& ui = mission->ui;
        ui.viewBodyId = mission->scene.targetBodyId;
        Draw(*mission);
        if (c.samples > kRecordingRingSamples) Capture("timeline-full-recording.png");
        bool pill = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(kTimelinePaper)))
            pill = pill || line.find(fixtures::WithoutSpaces(c.pill)) != std::string::npos;
        EXPECT_TRUE(pill) << "the timeline's \"" << c.pill << "\"";

        SetToolWindowOpen(ui, ToolWindow_Plots, true);
        ui.maximisedWindow = ToolWindow_Plots;
        Draw(*mission);
        if (c.samples > kRecordingRingSamples) Capture("plots-full-recording.png");
        bool plots = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(ui::DangerColor(1.0f))))
            plots = plots || line == fixtures::WithoutSpaces(c.plots);
        EXPECT_TRUE(plots) << "the Plots window's \"" << c.plots << "\"";

        SetToolWindowOpen(ui, ToolWindow_Recording, true);
        ui.maximisedWindow = ToolWindow_Recording;
        Draw(*mission);
        if (c.samples > kRecordingRingSamples) Capture("recording-window-full-recording.png");
        bool strip = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(ui::GoldColor(1.0f))))
            strip = strip || line == fixtures::WithoutSpaces(c.strip);
        EXPECT_TRUE(strip) << "the Execution & Recording window's \"" << c.strip << "\"";
    }
}

}  // namespace
}  // namespace tavrin::workspace
