#include "workspace/windows/plots_decimation.h"

#include <algorithm>
#include <cmath>

namespace tavrin::workspace {

namespace {

double TimeAt(const RecordingRing& ring, int32_t k) { return RecordingSampleAt(ring, k).time; }

// Logical index of the first sample from `begin` on that lies past `column`; `last` when none does.
// Within a stretch the times never go back. The search starts at `guess` (the previous column's
// length on from `begin`: samples come evenly, so it is mostly right), steps doubling away from it
// until the column's end is passed, then halves: it reads near the column's end, never across the
// rest of the stretch.
int32_t ColumnEnd(const RecordingRing& ring, const ChartColumns& columns, int32_t column, int32_t begin,
                  int32_t last, int32_t guess) {
    const auto past = [&](int32_t k) { return ChartColumnOf(columns, TimeAt(ring, k)) > column; };
    int32_t low = begin, high = last;   // below `low` all lie in the column; `high` is past it or `last`
    if (begin >= last) return last;
    const int32_t start = std::clamp(guess, begin, last - 1);
    if (past(start)) {
        high = start;
        for (int32_t step = 1; high - step >= low; step *= 2) {
            if (!past(high - step)) {
                low = high - step + 1;
                break;
            }
            high -= step;
        }
    } else {
        low = start + 1;
        for (int32_t step = 1; low < last; step *= 2) {
            const int32_t probe = step < last - low ? low + step - 1 : last - 1;
            if (past(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    }
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (past(middle)) high = middle;
        else low = middle + 1;
    }
    return low;
}

void AddPoint(ChartPoint (&points)[kMaxChartPoints], int32_t& count, double time, double value) {
    if (count > 0 && points[count - 1].time == time && points[count - 1].value == value) return;
    if (count < kMaxChartPoints) points[count++] = {time, value};
}

}  // namespace

ChartColumns MakeChartColumns(double startTime, double endTime, float widthPixels) {
    int32_t count = 1;
    if (std::isfinite(widthPixels) && widthPixels >= 1.0f) {
        count = widthPixels >= static_cast<float>(kMaxChartColumns) ? kMaxChartColumns
                                                                     : static_cast<int32_t>(widthPixels);
    }
    return {startTime, endTime, count};
}

int32_t ChartColumnOf(const ChartColumns& columns, double time) {
    const double span = columns.endTime - columns.startTime;
    if (!(span > 0.0) || !std::isfinite(span) || columns.count <= 1) return 0;
    const double at = std::floor((time - columns.startTime) / span * columns.count);
    if (!(at >= 0.0)) return 0;   // also a time that is not a number
    return at >= columns.count - 1 ? columns.count - 1 : static_cast<int32_t>(at);
}

bool ChartStretchIsThinned(const RecordingRing& ring, const ChartColumns& columns, int32_t first, int32_t last) {
    if (last - first <= 2) return false;
    const int32_t spanned =
        ChartColumnOf(columns, TimeAt(ring, last - 1)) - ChartColumnOf(columns, TimeAt(ring, first)) + 1;
    return last - first > 2 * spanned + 2;
}

int32_t ThinChartStretch(const RecordingRing& ring, int32_t channel, const ChartColumns& columns, int32_t first,
                         int32_t last, ChartPoint (&points)[kMaxChartPoints]) {
    channel = ClampChannel(channel);
    first = std::max(first, 0);
    last = std::min(last, files::RecordingSampleCount(ring));
    int32_t count = 0;
    if (first >= last) return 0;
    const double scale = kTelemetryChannels[channel].scale;
    AddPoint(points, count, TimeAt(ring, first), ChannelValue(RecordingSampleAt(ring, first), channel));
    for (int32_t begin = first, length = 1; begin < last;) {
        const int32_t column = ChartColumnOf(columns, TimeAt(ring, begin));
        const int32_t end = ColumnEnd(ring, columns, column, begin + 1, last, begin + length);
        length = end - begin;
        // Whole kept blocks inside the column answer for their samples; only its ragged ends are read.
        const files::RecordedFieldRange range = files::FindRecordedFieldRange(ring, channel, begin, end);
        if (range.hasValue) {
            // In time order, so the line runs through the column as the samples did.
            const bool lowFirst = range.lowAt <= range.highAt;
            const int32_t firstAt = lowFirst ? range.lowAt : range.highAt;
            const int32_t secondAt = lowFirst ? range.highAt : range.lowAt;
            AddPoint(points, count, TimeAt(ring, firstAt), (lowFirst ? range.low : range.high) * scale);
            AddPoint(points, count, TimeAt(ring, secondAt), (lowFirst ? range.high : range.low) * scale);
        }
        begin = end;
    }
    AddPoint(points, count, TimeAt(ring, last - 1), ChannelValue(RecordingSampleAt(ring, last - 1), channel));
    return count;
}

}  // namespace tavrin::workspace
