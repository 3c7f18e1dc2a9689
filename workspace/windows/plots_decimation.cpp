#include "workspace/windows/plots_decimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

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

void AddSegment(ChartPoint (&points)[kMaxChartPoints], int32_t& count, ChartPoint from, ChartPoint to) {
    if (count > kMaxChartPoints - 2) return;
    points[count++] = from;
    points[count++] = to;
}

// The channel's value of a sample, unscaled; false when it holds none (no orbit, or no number).
bool ValueOf(const TelemetrySample& sample, int32_t channel, double& value) {
    value = files::RecordedField(sample, channel);
    return files::RecordedFieldHasValue(sample, channel) && !std::isnan(value);
}

int32_t EarlierRunsSampleForSample(const RecordingRing& ring, int32_t channel, int32_t first, int32_t end,
                                   ChartPoint (&points)[kMaxChartPoints]) {
    const double scale = kTelemetryChannels[channel].scale;
    int32_t count = 0;
    bool previous = false;
    ChartPoint last{};
    for (int32_t k = first; k < end; ++k) {
        const TelemetrySample& sample = RecordingSampleAt(ring, k);
        double value = 0.0;
        if (k == first || files::RecordingLineBreaksAt(ring, k)) previous = false;
        if (!ValueOf(sample, channel, value)) {
            previous = false;
            continue;
        }
        const ChartPoint point{sample.time, value * scale};
        if (previous) AddSegment(points, count, last, point);
        last = point;
        previous = true;
    }
    return count;
}

// One column's lowest and highest value over the earlier runs (unscaled), and the times of the
// samples holding them.
struct ColumnEnvelope {
    double low, high;
    double lowTime, highTime;
};

void MergeColumn(ColumnEnvelope& column, double low, double high, double time) {
    if (low < column.low) {
        column.low = low;
        column.lowTime = time;
    }
    if (high > column.high) {
        column.high = high;
        column.highTime = time;
    }
}

// The columns' span, checked once for a pass over many samples.
struct ColumnMap {
    double startTime, span;     // span 0: every time is in column 0
    double columnsPerSecond;
    int32_t count;
};

ColumnMap MakeColumnMap(const ChartColumns& columns) {
    const double span = columns.endTime - columns.startTime;
    if (!(span > 0.0) || !std::isfinite(span) || columns.count <= 1) return {columns.startTime, 0.0, 0.0, 1};
    return {columns.startTime, span, columns.count / span, columns.count};
}

// floor((time - start) / span × count), held to the columns, by division as ChartColumnOf has
// always worked it out.
int32_t ColumnByDivision(const ColumnMap& map, double time) {
    if (map.count <= 1) return 0;
    const double at = (time - map.startTime) / map.span * map.count;
    if (!(at >= 1.0)) return 0;   // the first column, before the axis, or a time that is no number
    return at >= map.count - 1 ? map.count - 1 : static_cast<int32_t>(at);
}

// The same column, for a pass over every sample: it multiplies instead of dividing, and divides
// only near a column's edge (where the two may round to either side) or the axis's ends.
inline int32_t ColumnAt(const ColumnMap& map, double time) {
    const double at = (time - map.startTime) * map.columnsPerSecond;
    if (at >= 1.0 && at < map.count - 1) {   // false for a time that is no number
        const int32_t whole = static_cast<int32_t>(at);
        const double fraction = at - whole;
        if (fraction > 1e-6 && fraction < 1.0 - 1e-6) return whole;
    }
    return ColumnByDivision(map, time);
}

// Whether the line breaks before the sample in `slot` (it starts a run or ends a gap in the
// recording, files::RecordingLineBreaksAt), for a sample that is not the oldest held.
bool SlotBreaksLine(const RecordingRing& ring, int32_t slot) {
    return ((ring.runStartSlots[slot / 64] | ring.gapSlots[slot / 64]) >> (slot % 64) & 1u) != 0;
}

// The whole kept block at `k` (before `end`) whose samples all hold a value (a number) and lie in one
// column, or null; `length` receives its size.
const files::RecordingBlock* BlockInOneColumn(const RecordingRing& ring, int32_t channel, const ColumnMap& map,
                                              int32_t k, int32_t end, int32_t& length) {
    const files::RecordingBlock* block = files::RecordingWholeBlockAt(ring, k, end, length);
    const auto fits = [&](const files::RecordingBlock* b) {
        return b && ColumnAt(map, b->earliestTime) == ColumnAt(map, b->latestTime) &&
               (channel < files::kFirstOrbitField || b->orbitSamples == length) && b->numberlessSamples == 0 &&
               b->low[channel] <= b->high[channel];
    };
    if (fits(block)) return block;
    // A 2,500-sample block across columns: its first 50 may still lie in one.
    if (block && length > files::kRecordingFineBlockSamples) {
        block = files::RecordingWholeBlockAt(ring, k, std::min(end, k + files::kRecordingFineBlockSamples), length);
        if (fits(block)) return block;
    }
    length = 0;
    return nullptr;
}

// The earlier runs merged by column, as the samples and kept blocks come in time order.
struct ColumnPass {
    ColumnMap map;
    ColumnEnvelope envelope[kMaxChartColumns];
    // Lines of one run from one column to a later one: +1 at the first column's right edge, -1 at the
    // later column's, so the running sum counts the lines crossing each edge.
    int32_t crossings[kMaxChartColumns];
    // The stretch of one run's line going on (its samples hold values; the times never go back, so
    // it runs from column `from` to column `to`), counted in `crossings` once it ends.
    bool inStretch;
    int32_t from, to;
};

void EndStretch(ColumnPass& pass) {
    if (pass.inStretch && pass.from < pass.to) {
        pass.crossings[pass.from] += 1;
        pass.crossings[pass.to] -= 1;
    }
    pass.inStretch = false;
}

void GoOnStretch(ColumnPass& pass, int32_t column) {
    if (!pass.inStretch) pass.from = column;
    pass.to = std::max(column, pass.from);
    pass.inStretch = true;
}

// The samples in slots `slot` to before `slot + count` (of one fine block), `Field` fixed so that
// reading it takes no choice per sample. `firstStarts`: the first of them starts a stretch whatever
// its run-start bit says (it is the first sample merged).
template <int32_t Field>
void MergeSamples(ColumnPass& pass, const RecordingRing& ring, int32_t slot, int32_t count, bool firstStarts) {
    for (int32_t i = 0; i < count; ++i) {
        const TelemetrySample& sample = ring.samples[slot + i];
        if ((i == 0 && firstStarts) || SlotBreaksLine(ring, slot + i)) EndStretch(pass);
        const double value = files::RecordedField(sample, Field);
        if (!files::RecordedFieldHasValue(sample, Field) || std::isnan(value)) {
            EndStretch(pass);
            continue;
        }
        const int32_t column = ColumnAt(pass.map, sample.time);
        MergeColumn(pass.envelope[column], value, value, sample.time);
        GoOnStretch(pass, column);
    }
}

using MergeSamplesFunction = void (*)(ColumnPass&, const RecordingRing&, int32_t, int32_t, bool);

template <size_t... Fields>
constexpr std::array<MergeSamplesFunction, sizeof...(Fields)> MakeMergeSamplesTable(std::index_sequence<Fields...>) {
    return {&MergeSamples<static_cast<int32_t>(Fields)>...};
}

constexpr std::array<MergeSamplesFunction, files::kRecordedFieldCount> kMergeSamples =
    MakeMergeSamplesTable(std::make_index_sequence<files::kRecordedFieldCount>());

// The points of the merged columns: each column's low and high, joined to the next column that holds
// a value while lines cross every edge between them.
int32_t ColumnSegments(const ColumnPass& pass, int32_t columnCount, double scale,
                       ChartPoint (&points)[kMaxChartPoints]) {
    int32_t count = 0, crossing = 0;
    bool joined = false;
    ChartPoint last{};
    for (int32_t c = 0; c < columnCount; ++c) {
        if (c > 0) {
            crossing += pass.crossings[c - 1];
            if (crossing <= 0) joined = false;
        }
        const ColumnEnvelope& column = pass.envelope[c];
        if (!(column.low <= column.high)) continue;
        // In time order, so a single run's line goes through the column as its samples did.
        const ChartPoint low{column.lowTime, column.low * scale}, high{column.highTime, column.high * scale};
        const bool lowFirst = column.lowTime <= column.highTime;
        const ChartPoint from = lowFirst ? low : high, to = lowFirst ? high : low;
        if (joined) AddSegment(points, count, last, from);
        if (from.time != to.time || from.value != to.value) AddSegment(points, count, from, to);
        last = to;
        joined = true;
    }
    return count;
}

int32_t EarlierRunsByColumn(const RecordingRing& ring, int32_t channel, const ChartColumns& columns, int32_t first,
                            int32_t end, ChartPoint (&points)[kMaxChartPoints]) {
    ColumnPass pass;
    pass.map = MakeColumnMap(columns);
    for (int32_t c = 0; c < columns.count; ++c) {
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        pass.envelope[c] = {kInfinity, -kInfinity, 0.0, 0.0};
        pass.crossings[c] = 0;
    }
    pass.inStretch = false;
    pass.from = pass.to = 0;
    const MergeSamplesFunction mergeSamples = kMergeSamples[static_cast<size_t>(channel)];
    for (int32_t k = first; k < end;) {
        int32_t length = 0;
        if (const files::RecordingBlock* block = BlockInOneColumn(ring, channel, pass.map, k, end, length)) {
            if (k == first || files::RecordingLineBreaksAt(ring, k)) EndStretch(pass);
            const int32_t column = ColumnAt(pass.map, block->earliestTime);
            MergeColumn(pass.envelope[column], block->low[channel], block->high[channel], block->earliestTime);
            GoOnStretch(pass, column);
            k += length;
            continue;
        }
        // The samples up to the next fine block's first slot, which a wrap never splits.
        const int32_t slot = RecordingSlotOf(ring, k);
        const int32_t run =
            std::min(end - k, files::kRecordingFineBlockSamples - slot % files::kRecordingFineBlockSamples);
        mergeSamples(pass, ring, slot, run, k == first);
        k += run;
    }
    EndStretch(pass);
    return ColumnSegments(pass, columns.count, kTelemetryChannels[channel].scale, points);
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

int32_t ChartColumnOf(const ChartColumns& columns, double time) { return ColumnAt(MakeColumnMap(columns), time); }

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

int32_t EarlierRunSegments(const RecordingRing& ring, int32_t channel, const ChartColumns& columns, int32_t first,
                           int32_t end, ChartPoint (&points)[kMaxChartPoints]) {
    channel = ClampChannel(channel);
    first = std::max(first, 0);
    end = std::min(end, files::RecordingSampleCount(ring));
    if (first >= end) return 0;
    if (end - first <= 2 * columns.count) return EarlierRunsSampleForSample(ring, channel, first, end, points);
    return EarlierRunsByColumn(ring, channel, columns, first, end, points);
}

}  // namespace tavrin::workspace
