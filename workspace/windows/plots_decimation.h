// What a telemetry chart hands the plot: a long stretch of samples is thinned to the lowest and
// highest value of each pixel column (the min/max envelope, so spikes and extremes stay), from the
// ring's kept blocks where a column covers whole ones: the points handed over follow the chart's
// width, and the samples read are those at the columns' edges outside whole blocks (at most about a
// block's worth a column), not the length of the recording. A short stretch is drawn sample for sample.
#pragma once

#include <cstdint>

#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace {

// Widest chart thinned at one point per pixel column; a wider one shares columns between pixels.
constexpr int32_t kMaxChartColumns = 2048;
// Points one line of a chart can take: a thinned stretch two per column and its two ends; the
// earlier runs, drawn as segments, two segments (four points) per column.
constexpr int32_t kMaxChartPoints = 4 * kMaxChartColumns + 2;

// The chart's time axis, from `startTime` to `endTime` (s), cut into `count` columns of equal time.
struct ChartColumns {
    double startTime, endTime;
    int32_t count;                 // 1 to kMaxChartColumns
};

struct ChartPoint {
    double time;                   // s
    double value;                  // the channel's value, scaled as ChannelValue scales it
};

// The columns of a chart `widthPixels` wide over that time span; at least one column, at most
// kMaxChartColumns.
ChartColumns MakeChartColumns(double startTime, double endTime, float widthPixels);

// The column a time falls in, 0 to count − 1; a time before or past the axis is in its end column.
int32_t ChartColumnOf(const ChartColumns& columns, double time);

// Whether the samples from logical index `first` to before `last` (one stretch of one run: times never
// go back) are more than two per column they span and its two ends, so the chart thins them.
bool ChartStretchIsThinned(const RecordingRing& ring, const ChartColumns& columns, int32_t first, int32_t last);

// The thinned points of a stretch in time order: its first sample, then for each column it spans the
// lowest and the highest value of its samples there (one point when they are the same place), placed at
// the sample holding it or at the first sample of the kept block holding it (a block lying wholly in
// the column), then its last sample. Every sample of the stretch must hold a value of the channel
// (NextValueStretch). Writes at most kMaxChartPoints; returns how many.
int32_t ThinChartStretch(const RecordingRing& ring, int32_t channel, const ChartColumns& columns, int32_t first,
                         int32_t last, ChartPoint (&points)[kMaxChartPoints]);

// The runs behind the newest one (the samples from logical index `first` to before `end`, the newest
// run's start), as line segments of two points each, for one faint line however many runs there
// are. While they hold at most two samples a column, sample for sample: a segment between each two
// neighbours of one run that both hold a value. Past that, merged by column: each column's lowest and
// highest value of any of the runs there, at the times of the samples holding them (a kept block
// lying wholly in the column answers for its samples, placed at its earliest time), joined to the
// next column that holds a value where the line of some run crosses every column between. A value
// that is no number is a gap. Writes at most kMaxChartPoints; returns how many.
int32_t EarlierRunSegments(const RecordingRing& ring, int32_t channel, const ChartColumns& columns, int32_t first,
                           int32_t end, ChartPoint (&points)[kMaxChartPoints]);

}  // namespace tavrin::workspace
