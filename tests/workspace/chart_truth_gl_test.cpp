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
#include "workspace/windows/data_window_style.h"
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
    // `flatAtZero`: one of them, on screen, is of a channel at 0 all along (ImPlot fits no chart it
    // does not draw, and widens a flat line half a unit either side).
    static void ExpectNoAxisBelowZero(bool flatAtZero) {
        ImPlotContext* context = ImPlot::GetCurrentContext();
        ASSERT_NE(context, nullptr);
        ASSERT_GT(context->Plots.GetBufSize(), 0);
        bool flat = false;
        for (int i = 0; i < context->Plots.GetBufSize(); ++i) {
            const ImPlotPlot* plot = context->Plots.GetByIndex(i);
            EXPECT_GE(plot->Axes[ImAxis_Y1].Range.Min, 0.0) << "chart " << i << " reaches below zero";
            flat = flat || (plot->PlotRect.GetWidth() > 0.0f && plot->Axes[ImAxis_Y1].Range.Max <= 1.0);
        }
        EXPECT_EQ(flat, flatAtZero) << "a chart of a flat line at 0 on screen";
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
    ExpectNoAxisBelowZero(false);

    TogglePopoutSlot(ui, 0, craft, mission->Build()->missionName);
    ui.focusedChannel = 0;
    ui.timeRange = 0.0;
    // The thrust alone under it, so that its chart is on screen (ImPlot fits no chart it does not draw).
    for (bool& shown : ui.channelShown) shown = false;
    ui.channelShown[4] = true;
    SetToolWindowOpen(ui, ToolWindow_Plots, true);
    ui.maximisedWindow = ToolWindow_Plots;
    Draw(*mission);
    rgba = Capture("plots-across-a-recording-gap.png");
    const ImPlotPlot* focused = fixtures::TallestPlot();
    ASSERT_NE(focused, nullptr);
    fixtures::ExpectGapDrawn(rgba, kWidth, *focused, kGapStart, kGapEnd);
    ExpectNoAxisBelowZero(true);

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

// The timeline's pill, the Plots window's state, span and summary, and the Execution & Recording
// window's toolbar and status strip: "REC" with the span recorded while the ring has room, "REC FULL"
// once it holds its 100,000 samples and each new one replaces the oldest (the span then stays at
// 27:46:39). After a restart, whether it flew on from where the clock stood or began again at T+0,
// the span, the figures and the capture card's line are of the new run alone.
TEST_F(ChartTruth, AFullRecordingSaysSoWhereverRecIsShown) {
    struct Part { double from, to; uint16_t run; double start, climb; };
    struct Case {
        const char* name;
        std::vector<Part> parts;
        const char* pill, *plots, *strip, *toolbar, *span, *figures;
    };
    const Case kCases[] = {
        {"room left", {{0, 99998, 1, 400.0e3, 0.0}}, "REC  27:46:38", "RECORDING  ·  99999 SAMPLES",
         "PAUSED  ·  RECORDING", "RECORDING  27:46:38", "LIVE RECORDING  ·  0 — 99998 s  ·  99999 SAMPLES",
         "LOW  400.000     HIGH  400.000"},
        {"full", {{0, kRecordingRingSamples + 19, 1, 400.0e3, 0.0}}, "REC FULL  27:46:39",
         "RECORDING FULL  ·  100000 SAMPLES", "PAUSED  ·  RECORDING FULL", "RECORDING FULL  27:46:39",
         "LIVE RECORDING  ·  20 — 100019 s  ·  100000 SAMPLES", "LOW  400.000     HIGH  400.000"},
        {"a restart flown on", {{0, 600, 1, 400.0e3, -10.0}, {1200, 1800, 2, 500.0e3, 10.0}}, "REC  00:10:00",
         "RECORDING  ·  1202 SAMPLES", "PAUSED  ·  RECORDING", "RECORDING  00:10:00",
         "LIVE RECORDING  ·  1200 — 1800 s  ·  601 SAMPLES", "LOW  500.000     HIGH  506.000"},
        {"a restart from T+0", {{0, 5000, 1, 0.0, 100.0}, {0, 100, 2, 0.0, 50.0}}, "REC  00:01:40",
         "RECORDING  ·  5102 SAMPLES", "PAUSED  ·  RECORDING", "RECORDING  00:01:40",
         "LIVE RECORDING  ·  0 — 100 s  ·  101 SAMPLES", "LOW  0.000     HIGH  5.000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto mission = std::make_unique<fixtures::MissionFixture>("earth-moon");
        StartRecording(*mission->recording, 0.0);
        RecordingRing& ring = *ClaimRecordingRing(*mission->recording, mission->scene.targetBodyId, "Craft");
        for (const Part& part : c.parts)
            for (double t = part.from; t <= part.to; t += 1.0) {
                files::TelemetrySample sample{};
                sample.time = t;
                sample.run = part.run;
                sample.altitude = part.start + part.climb * (t - part.from);
                AppendRecordingSample(ring, sample);
            }
        const bool full = files::RecordingSampleCount(ring) == kRecordingRingSamples;
        WorkspaceUiState& ui = mission->ui;
        ui.viewBodyId = mission->scene.targetBodyId;
        Draw(*mission);
        if (full) Capture("timeline-full-recording.png");
        bool pill = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(kTimelinePaper)))
            pill = pill || line.find(fixtures::WithoutSpaces(c.pill)) != std::string::npos;
        EXPECT_TRUE(pill) << "the timeline's \"" << c.pill << "\"";

        ui.focusedChannel = 0;
        ui.timeRange = 0.0;
        SetToolWindowOpen(ui, ToolWindow_Plots, true);
        ui.maximisedWindow = ToolWindow_Plots;
        Draw(*mission);
        if (full) Capture("plots-full-recording.png");
        bool plots = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(ui::DangerColor(1.0f))))
            plots = plots || line == fixtures::WithoutSpaces(c.plots);
        EXPECT_TRUE(plots) << "the Plots window's \"" << c.plots << "\"";
        bool span = false;
        std::string seen;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(ui::GoldColor(1.0f)))) {
            span = span || line.find(fixtures::WithoutSpaces(c.span)) != std::string::npos;
            seen += line + "\n";
        }
        EXPECT_TRUE(span) << "the Plots window's \"" << c.span << "\" among:\n" << seen;
        bool figures = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(StrongTextColor())))
            figures = figures || line.find(fixtures::WithoutSpaces(c.figures)) != std::string::npos;
        EXPECT_TRUE(figures) << "the Plots window's \"" << c.figures << "\"";

        SetToolWindowOpen(ui, ToolWindow_Recording, true);
        ui.maximisedWindow = ToolWindow_Recording;
        Draw(*mission);
        if (full) Capture("recording-window-full-recording.png");
        bool strip = false;
        for (const std::string& line : fixtures::DrawnMonoLines(ui::ToU32Color(ui::GoldColor(1.0f))))
            strip = strip || line == fixtures::WithoutSpaces(c.strip);
        EXPECT_TRUE(strip) << "the Execution & Recording window's \"" << c.strip << "\"";
        bool toolbar = false;
        std::string chips;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnFontGlyphLines(
                 ui::GetKitFonts().regular, ui::ToU32Color(ui::MakeChipStyle(true, true).text))) {
            toolbar = toolbar || fixtures::SpelledMonoGlyphs(line).find(fixtures::WithoutSpaces(c.toolbar)) != std::string::npos;
            chips += fixtures::SpelledMonoGlyphs(line) + "\n";
        }
        EXPECT_TRUE(toolbar) << "the Execution & Recording window's toolbar \"" << c.toolbar << "\" among:\n"
                             << chips;
    }
}

}  // namespace
}  // namespace tavrin::workspace
