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

// One text of the track's label rows (a marker's or a flag's), at its line's x on its row.
struct TimelineRowLabel {
    float x;
    int32_t row;
};
// The room of each label: up to 10 pixels short of the next line on the same row that carries a
// label (markers and flags alike, whatever their order in the list; at the same x the later one
// counts as next), else up to 10 pixels short of `right`. A label kept within its room never
// runs into the text of the line after it. The lines of every row run down through `crossedRow`
// (the row next to the track; -1 for none), so a label there stops short of the next line of any row.
void TimelineLabelRooms(const TimelineRowLabel* labels, int32_t count, float right, int32_t crossedRow, float* rooms);

// Where a label of the rows goes: right of its line in `room` pixels, or, when that is too little
// and there is more before its line, left of it; hidden only when neither side has room.
struct TimelineLabelPlace {
    bool shown;
    bool leftOfLine;
    float room;  // the width it may take, ellipsis included
};
// The labels in x order with their full text widths; a flag keeps its label however little room is
// left. A label shows whole where it fits, else cut to its room when that is at least 48 pixels.
void PlaceTimelineLabels(const TimelineRowLabel* labels, const float* widths, const bool* flags, int32_t count,
                         float left, float right, int32_t crossedRow, TimelineLabelPlace* out);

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
