// Texts and layout arithmetic of the data windows (Plots, Execution and recording, Timeline, Run
// history) that need no window to be worked out, so they can be tested and shared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin::files {
struct RunRecord;
struct RunStore;
}  // namespace tavrin::files

namespace tavrin::workspace {

// [SECTION] Times
// Whole hours, minutes and seconds of a duration (negative or not finite counts as 0; truncated).
struct ClockParts {
    long long days, hours, minutes, seconds;   // hours below 24 when split with days
    long long totalHours;                      // hours without splitting off days
    int32_t milliseconds;                      // the fraction x 1000, truncated
};
ClockParts SplitClock(double seconds);

// "T+ %02lld:%02lld:%02lld" under a day, else "T+ %lldd %02lld:%02lld" (days, hours, minutes).
void FormatMissionTimeShort(double seconds, char* buffer, size_t size);
// The run bar's clock: "T+ %02lld:%02lld:%02lld.%03d" under a day, else "T+ %lldd %02lld:%02lld:%02lld.%03d".
void FormatRunBarClock(double seconds, char* buffer, size_t size);
// A tick of the timeline axis: "%lldd" for steps of a day or more; under a day "HH:MM" (steps of a
// minute or more) or "MM:SS"; past a day "%lldd %02lld:%02lld".
void FormatTickLabel(double tickTime, double tickStep, char* buffer, size_t size);
// `prefix` then "%02lld:%02lld:%02lld" of total hours, minutes and seconds.
void FormatHoursMinutesSeconds(const char* prefix, double seconds, char* buffer, size_t size);

// [SECTION] Run history
enum ComparisonKind : int32_t {
    ComparisonKind_Distance = 0,   // metres
    ComparisonKind_Speed = 1,      // metres per second
    ComparisonKind_Mass = 2,       // kilograms
    ComparisonKind_Time = 3,       // seconds
};
// One figure of the run comparison; a signed figure whose text reads as zero loses its sign.
// `largerMagnitude` (of the two values compared) chooses the distance unit of a signed difference.
void FormatComparisonValue(double value, int32_t kind, bool isSigned, double largerMagnitude, char* buffer,
                           size_t size);
// "STALE" for a run flown with another sequence version, else "COMPLETE" or "STOPPED".
const char* KeptRunVerdict(const files::RunStore& store, const files::RunRecord& run);

// [SECTION] Timeline axis
struct TimelineAxis {
    double span;                   // seconds the axis must show
    double step;                   // seconds between ticks
    double axisEnd;                // seconds at the right edge
};
// `closestApproachTime` is ignored unless `closestApproachShown`.
TimelineAxis ComputeTimelineAxis(double present, double furthest, double latestMarkerEnd,
                                 bool closestApproachShown, double closestApproachTime);
// x of a mission time on an axis from `left` to `right`, clamped to the ends.
float TimelineX(const TimelineAxis& axis, double time, float left, float right);

// One text of the track's label rows (a marker's or a flag's): its line's x and its own row (0 the
// upper, 1 the lower, next to the track).
struct TimelineRowLabel {
    float x;
    int32_t row;
};

// A text the track draws itself on the row next to it (the "FURTHEST" mark), from x0 to x1.
struct TimelineTextSpan {
    float x0, x1;
};

// Where a label goes: on a row, right of its line or left of it, in `room` pixels (ellipsis included).
struct TimelineLabelPlace {
    bool shown;
    bool leftOfLine;
    int32_t row;
    float room;
};

// Places the labels of the rows (one row, or two), given their full text widths. Every line runs
// down through the row next to the track (the lower of two), so a label there keeps clear of other
// lines and of `trackTexts`; on the upper row labels only keep clear of each other. A label starts 6
// pixels right of its line or ends 6 pixels left of it, on its own row or the other; texts of one
// row stay 10 pixels apart and inside `left`..`right`. A label shows whole where it fits, else cut
// to a room of at least 48 pixels; the layout shows as many labels as can show, as many of them
// whole as can be, and otherwise keeps each on its own row right of its line. A label is hidden only
// when there is no room for it anywhere.
void PlaceTimelineLabels(const TimelineRowLabel* labels, const float* widths, int32_t count, float left, float right,
                         bool twoRows, const TimelineTextSpan* trackTexts, int32_t trackTextCount,
                         TimelineLabelPlace* out);

struct TimelineBandLayout {
    float trackHeight;
    bool labels;
    bool twoLabelRows;
    bool tickLabels;
    bool statusStrip;              // 30 pixels under the track
};
TimelineBandLayout ComputeTimelineBandLayout(float availableHeight);

// [SECTION] Pane layouts
struct PlotsPaneLayout {
    float paneHeight;
    float listWidth;               // 0: the channel list is drawn at the top of the charts
    float chartsWidth;
    float configWidth;             // 0: the configuration is drawn under the charts
};
PlotsPaneLayout ComputePlotsPaneLayout(float width, float height);

struct TwoPaneLayout {
    bool sideBySide;               // else stacked, each half the pane height
    float paneHeight;
    float firstWidth, secondWidth;
};
// The Execution and recording window: state pane and recording pane.
TwoPaneLayout ComputeRecordingPaneLayout(float width, float height);

struct RunHistoryLayout {
    float paneHeight;
    float historyWidth;
    float comparisonWidth;
    float nextWidth;               // 0: the next-action panel sits under the comparison
};
RunHistoryLayout ComputeRunHistoryLayout(float width, float height);

// The event card of the recording window: the first event shown (the n most recent, n at most 6)
// and the card's height in pixels.
struct EventCardLayout {
    int32_t first;
    int32_t shown;
    float height;
};
EventCardLayout ComputeEventCardLayout(int32_t eventCount);

}  // namespace tavrin::workspace
