/*
 * Checks the text and the arithmetic behind the data windows without opening one: clocks, tick
 * labels, run comparison values, verdicts on kept runs, the timeline's axis and the sizes of panes
 * and cards. Formatters write into a buffer the caller supplies, while layout functions take plain
 * sizes and return small structs. Most tests are tables of named cases, with the name attached to
 * each failure. The timeline works in two stages: an axis is computed from the mission's times,
 * then used to place a time between two screen edges. The tests share no state and can run in any
 * order.
 */
#include "workspace/windows/data_window_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "files/run_store.h"

namespace tavrin::workspace {
namespace {

// Lets the two clock formatters, which have the same signature, be compared as strings. The result
// is copied into the string before the local buffer goes away.
std::string Text(void (*format)(double, char*, size_t), double seconds) {
    char buffer[64];
    format(seconds, buffer, sizeof buffer);
    return buffer;
}

// Both clocks cut off fractions instead of rounding, so 59.9996 s never shows a minute that has
// not been reached. From one day on the short form drops the seconds to make room for the day:
// 90061 s is 86400 + 3661, giving "1d 01:01" against "1d 01:01:01.000" on the run bar.
TEST(DataWindowClocks, MissionTimeShortAndRunBarClock) {
    struct Case { const char* name; double seconds; const char* shortText; const char* runBar; };
    const Case kCases[] = {
        {"start", 0.0, "T+ 00:00:00", "T+ 00:00:00.000"},
        {"negative counts as zero", -12.0, "T+ 00:00:00", "T+ 00:00:00.000"},
        {"not finite counts as zero", std::numeric_limits<double>::quiet_NaN(), "T+ 00:00:00", "T+ 00:00:00.000"},
        {"fraction truncated", 59.9996, "T+ 00:00:59", "T+ 00:00:59.999"},
        {"five minutes", 300.25, "T+ 00:05:00", "T+ 00:05:00.250"},
        {"last second of a day", 86399.5, "T+ 23:59:59", "T+ 23:59:59.500"},
        {"a day and a bit", 90061.0, "T+ 1d 01:01", "T+ 1d 01:01:01.000"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Text(FormatMissionTimeShort, c.seconds), c.shortText) << c.name;
        EXPECT_EQ(Text(FormatRunBarClock, c.seconds), c.runBar) << c.name;
    }
}

// The step chooses the unit, so similar labels can mean different things: "00:02" on a 120 s step
// is two minutes, "00:30" on a 10 s step is thirty seconds. Unlike the clocks, ticks round to the
// nearest second, so 119.6 s reads 02:00. A time past a day shows its days even when the step is
// shorter.
TEST(DataWindowClocks, TickLabels) {
    struct Case { const char* name; double time; double step; const char* expected; };
    const Case kCases[] = {
        {"two minutes on a 120 s axis: hours and minutes", 120.0, 120.0, "00:02"},
        {"ten minutes on a 120 s axis", 600.0, 120.0, "00:10"},
        {"thirty seconds on a 10 s axis: minutes and seconds", 30.0, 10.0, "00:30"},
        {"ninety seconds on a 30 s axis", 90.0, 30.0, "01:30"},
        {"rounded to the nearest second", 119.6, 10.0, "02:00"},
        {"half a day", 43200.0, 7200.0, "12:00"},
        {"steps of a day", 172800.0, 86400.0, "2d"},
        {"past a day on a short step", 90000.0, 43200.0, "1d 01:00"},
    };
    for (const Case& c : kCases) {
        char buffer[32];
        FormatTickLabel(c.time, c.step, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name;
    }
    char buffer[32];
    // 90061.9 s is 25 hours, 1 minute and 1 second with the fraction dropped; the prefix goes in
    // front as given.
    FormatHoursMinutesSeconds("REC  ", 90061.9, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "REC  25:01:01") << "hours are not split into days";
}

// Values come in base units, and "larger" is the greater of the two compared values, which picks
// the unit for a difference. That keeps a row consistent: a zero difference between 400 km
// distances reads "0.00 km", not "0 m". An unsigned distance is judged by its own size. The sign
// follows the rounded figure, so -0.001 m shows no minus and a zero shows no plus.
TEST(RunComparisonValues, Cases) {
    struct Case { const char* name; double value; int32_t kind; bool isSigned; double larger; const char* expected; };
    const Case kCases[] = {
        {"periapsis 12.5 km lower on screen", -12500.0, ComparisonKind_Distance, true, 412500.0, "-12.50 km"},
        {"1,200 m against 700 m", -500.0, ComparisonKind_Distance, true, 1200.0, "-500 m"},
        {"zero difference of small distances", 0.0, ComparisonKind_Distance, true, 0.0, "0 m"},
        {"zero difference of large distances", 0.0, ComparisonKind_Distance, true, 400000.0, "0.00 km"},
        {"tiny negative difference reads as zero", -0.001, ComparisonKind_Distance, true, 400000.0, "0.00 km"},
        {"unsigned large distance", 412345.0, ComparisonKind_Distance, false, 0.0, "412.3 km"},
        {"unsigned small distance", 850.0, ComparisonKind_Distance, false, 0.0, "850 m"},
        {"signed distance below 10 km with large values", 2500.0, ComparisonKind_Distance, true, 20000.0, "+2.50 km"},
        {"speed", 7660.0, ComparisonKind_Speed, false, 0.0, "7.66 km/s"},
        {"zero speed difference", 0.0, ComparisonKind_Speed, true, 7660.0, "0.00 km/s"},
        {"mass used more", 12.34, ComparisonKind_Mass, true, 50.0, "+12.3 kg"},
        {"zero mass", 0.0, ComparisonKind_Mass, true, 0.0, "0.0 kg"},
        {"time flown", 3725.9, ComparisonKind_Time, false, 0.0, "01:02:05"},
        {"time difference", -60.0, ComparisonKind_Time, true, 600.0, "-00:01:00"},
        {"zero time difference", 0.0, ComparisonKind_Time, true, 0.0, "00:00:00"},
    };
    for (const Case& c : kCases) {
        char buffer[48];
        FormatComparisonValue(c.value, c.kind, c.isSigned, c.larger, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name;
    }
}

// The version is looked at before the status: a complete run of version 2 is stale once the store
// is at 3. For a current run only Complete reads as complete, so a record still marked as running
// shows as STOPPED.
TEST(RunComparisonValues, KeptRunVerdicts) {
    files::RunStore store;
    store.currentVersion = 3;
    struct Case { const char* name; int32_t version; int32_t status; const char* expected; };
    const Case kCases[] = {
        {"earlier version is stale whatever its status", 2, files::RunStatus_Complete, "STALE"},
        {"current and complete", 3, files::RunStatus_Complete, "COMPLETE"},
        {"current and stopped", 3, files::RunStatus_Stopped, "STOPPED"},
        {"current and still running", 3, files::RunStatus_Running, "STOPPED"},
    };
    for (const Case& c : kCases) {
        files::RunRecord run;
        run.version = c.version;
        run.status = c.status;
        EXPECT_STREQ(KeptRunVerdict(store, run), c.expected) << c.name;
    }
}

// The span is the greatest candidate time plus a margin, and at least 600 s. The margin is a tenth
// for the present, the furthest time reached and the closest approach (10,000 gives 11,000), but
// 15 % for the end of the sequence (1,000 gives 1,150). The axis end is the span rounded up to
// whole steps: 11,000 / 1,800 is just over 6, so 7 steps end at 12,600, while 600 / 120 is exactly
// 5 and gains no extra step.
TEST(TimelineAxisTest, SpanStepAndEnd) {
    struct Case {
        const char* name; double present, furthest, latestEnd; bool caShown; double caTime;
        double span, step, axisEnd;
    };
    const Case kCases[] = {
        {"fresh mission", 0, 0, 0, false, 0, 600, 120, 600},
        {"present 10,000 s", 10000, 0, 0, false, 0, 11000, 1800, 12600},
        {"closest approach at 7,200 s", 0, 0, 0, true, 7200, 7920, 1800, 9000},
        {"closest approach not shown", 0, 0, 0, false, 7200, 600, 120, 600},
        {"sequence ends at 1,000 s", 100, 0, 1000, false, 0, 1150, 300, 1200},
        {"furthest reached beyond the present", 0, 5000, 0, false, 0, 5500, 900, 6300},
        {"a long flight uses a week step", 1e7, 0, 0, false, 0, 1.1e7, 604800, 11491200},
    };
    for (const Case& c : kCases) {
        const TimelineAxis axis = ComputeTimelineAxis(c.present, c.furthest, c.latestEnd, c.caShown, c.caTime);
        EXPECT_NEAR(axis.span, c.span, 1e-6) << c.name;
        EXPECT_EQ(axis.step, c.step) << c.name;
        EXPECT_NEAR(axis.axisEnd, c.axisEnd, 1e-6) << c.name;
    }
    const TimelineAxis fresh = ComputeTimelineAxis(0, 0, 0, false, 0);
    // The fresh axis ends at 600 s, so 300 s lies halfway between the edges: 100 + 0.5 * (700 -
    // 100) = 400. The last two arguments are the left and right edges, not a left edge and a
    // width.
    EXPECT_FLOAT_EQ(TimelineX(fresh, 300.0, 100.0f, 700.0f), 400.0f);
    EXPECT_FLOAT_EQ(TimelineX(fresh, -50.0, 100.0f, 700.0f), 100.0f) << "clamped at the left";
    EXPECT_FLOAT_EQ(TimelineX(fresh, 9000.0, 100.0f, 700.0f), 700.0f) << "clamped at the right";
}

// As the band gets lower, details go in a fixed order: status strip, second label row, tick
// labels, then all labels. The strip takes 34 px from the track, so the 140 px band has a shorter
// track (106) than the 130 px band without one. The track never drops below 60, even when the band
// itself is only 20 px high.
TEST(TimelineAxisTest, BandLayout) {
    struct Case { const char* name; float height; float track; bool labels, twoRows, ticks, strip; };
    const Case kCases[] = {
        {"130 px: no strip, two rows and ticks", 130, 130, true, true, true, false},
        {"140 px: strip, track 106", 140, 106, true, true, true, true},
        {"90 px: one label row", 90, 90, true, false, true, false},
        {"70 px: labels but no tick labels", 70, 70, true, false, false, false},
        {"20 px: the track keeps 60", 20, 60, false, false, false, false},
    };
    for (const Case& c : kCases) {
        const TimelineBandLayout layout = ComputeTimelineBandLayout(c.height);
        EXPECT_FLOAT_EQ(layout.trackHeight, c.track) << c.name;
        EXPECT_EQ(layout.labels, c.labels) << c.name;
        EXPECT_EQ(layout.twoLabelRows, c.twoRows) << c.name;
        EXPECT_EQ(layout.tickLabels, c.ticks) << c.name;
        EXPECT_EQ(layout.statusStrip, c.strip) << c.name;
    }
}

// A width of 0 means the pane does not stand beside the charts. The configuration pane takes 28 %
// of the width up to 300: 1200 would give 336 and is capped, 1000 gives 280. Each pane beside the
// charts also costs a 12 px gap, hence 24 with two neighbours and 12 with one.
TEST(DataWindowLayouts, PanesByWidth) {
    struct PlotsCase { const char* name; float width; float list, charts, config; };
    const PlotsCase kPlots[] = {
        {"wide: three panes", 1200, 236, 1200 - 236 - 300 - 24, 300},
        {"900 px: configuration under the charts", 900, 236, 900 - 236 - 12, 0},
        {"600 px: channel list above the charts", 600, 0, 600, 0},
        {"narrow configuration at 28 %", 1000, 236, 1000 - 236 - 280 - 24, 280},
    };
    for (const PlotsCase& c : kPlots) {
        const PlotsPaneLayout layout = ComputePlotsPaneLayout(c.width, 400);
        EXPECT_FLOAT_EQ(layout.listWidth, c.list) << c.name;
        EXPECT_FLOAT_EQ(layout.chartsWidth, c.charts) << c.name;
        // Compared with a tolerance because 28 % has no exact floating-point form.
        EXPECT_NEAR(layout.configWidth, c.config, 1e-3) << c.name;
        EXPECT_FLOAT_EQ(layout.paneHeight, 398) << c.name;
    }
    // Both layouts keep 40 px of the height back: side by side each pane gets 500 - 40 = 460, and
    // stacked the two share it at 230 each. The side-by-side widths leave a 16 px gap, 1000 - 300
    // - 684.
    const TwoPaneLayout stacked = ComputeRecordingPaneLayout(600, 500);
    EXPECT_FALSE(stacked.sideBySide);
    EXPECT_FLOAT_EQ(stacked.paneHeight, 230);
    const TwoPaneLayout side = ComputeRecordingPaneLayout(1000, 500);
    EXPECT_TRUE(side.sideBySide);
    EXPECT_FLOAT_EQ(side.firstWidth, 300);
    EXPECT_FLOAT_EQ(side.secondWidth, 684);
    EXPECT_FLOAT_EQ(side.paneHeight, 460);

    const RunHistoryLayout wide = ComputeRunHistoryLayout(1200, 600);
    EXPECT_FLOAT_EQ(wide.historyWidth, 240);
    EXPECT_FLOAT_EQ(wide.nextWidth, 300);
    // 316 is the 300 px right-hand pane plus its 16 px gap, which leaves 628. In the narrow case
    // that pane's width is 0 and its gap goes with it, so only one gap is taken off. Its pane
    // height of 80 is a floor, as the window is only 60 high.
    EXPECT_FLOAT_EQ(wide.comparisonWidth, 1200 - 240 - 16 - 316);
    const RunHistoryLayout narrow = ComputeRunHistoryLayout(800, 60);
    EXPECT_FLOAT_EQ(narrow.nextWidth, 0);
    EXPECT_FLOAT_EQ(narrow.comparisonWidth, 800 - 192 - 16);
    EXPECT_FLOAT_EQ(narrow.paneHeight, 80);
}

// The height is 30 px plus 18 px a row: six rows give 138 and three give 84. An empty list still
// takes one row, 48, to hold its message although shown is 0. With nine events the first shown is
// index 9 - 6 = 3, and the start stays at 0 when there are fewer than six.
TEST(DataWindowLayouts, EventCard) {
    struct Case { const char* name; int32_t events; int32_t first, shown; float height; };
    const Case kCases[] = {
        {"nine events: the last six", 9, 3, 6, 138},
        {"no events: one empty line", 0, 0, 0, 48},
        {"three events", 3, 0, 3, 84},
    };
    for (const Case& c : kCases) {
        const EventCardLayout layout = ComputeEventCardLayout(c.events);
        EXPECT_EQ(layout.first, c.first) << c.name;
        EXPECT_EQ(layout.shown, c.shown) << c.name;
        EXPECT_FLOAT_EQ(layout.height, c.height) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::workspace
