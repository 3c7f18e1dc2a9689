// The points a chart hands the plot for a long stretch, held to a walk over the raw samples: every
// pixel column keeps the lowest and the highest value of its samples (spikes of one sample included),
// takes at most two points (the stretch's ends aside), and nothing lands in a column without samples.
// A stretch of few samples is not thinned at all.
#include "workspace/windows/plots_decimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/workspace/channel_numbers.h"
#include "workspace/windows/plots_logic.h"

namespace tavrin::workspace {
namespace {

using fixtures::kAltitude;
using fixtures::kPerigee;
using fixtures::kSpeed;

// An orbit's altitude with noise and spikes of a single sample, up and down, now and then on a block's
// edge; no orbit for a while in the middle of each run.
TelemetrySample MakeSample(double time, int32_t i, uint32_t& noise) {
    noise = noise * 1664525u + 1013904223u;
    TelemetrySample sample{};
    sample.time = time;
    const double wiggle = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) - 0.5;
    sample.altitude = 4.0e5 + 2.0e4 * std::sin(time * 2.0 * M_PI / 5400.0) + 80.0 * wiggle;
    if (i % 997 == 0) sample.altitude += (i % 2 == 0 ? 3.0e4 : -3.0e4);
    if (i % 2500 == 2499 || i % 50 == 0) sample.altitude += 1.0e3 * wiggle;
    sample.speed = 7660.0 - 0.01 * time + (i % 4001 == 17 ? 50.0 : 0.0);
    sample.hasOrbit = !(time >= 9000.0 && time < 9700.0) && !(time >= 40003.0 && time < 40123.0);
    sample.periapsisAltitude = static_cast<float>(sample.altitude - 1.0e3);
    return sample;
}

// A full ring that has wrapped: the end of an earlier run, then a run of 85,000 samples from T+0.
RecordingRing* FillFullRing(RecordingBuffer& buffer) {
    RecordingRing* ring = ClaimRecordingRing(buffer, 1, "Craft");
    uint32_t noise = 7;
    int32_t i = 0;
    for (int32_t k = 0; k < 20000; ++k, ++i) AppendRecordingSample(*ring, MakeSample(k, i, noise));
    for (int32_t k = 0; k < 85000; ++k, ++i) AppendRecordingSample(*ring, MakeSample(k, i, noise));
    return ring;
}

struct Stretch { int32_t first, last; };

// The chart's stretches found by walking the samples: a run ends where the time goes back, a stretch
// where the channel has no value.
std::vector<Stretch> WalkStretches(const RecordingRing& ring, int32_t channel) {
    std::vector<Stretch> stretches;
    const int32_t count = files::RecordingSampleCount(ring);
    for (int32_t k = 0; k < count; ++k) {
        const TelemetrySample& sample = RecordingSampleAt(ring, k);
        if (!ChannelHasValue(sample, channel)) continue;
        const bool joins = !stretches.empty() && stretches.back().last == k &&
                           sample.time >= RecordingSampleAt(ring, k - 1).time;
        if (joins) stretches.back().last = k + 1;
        else stretches.push_back({k, k + 1});
    }
    return stretches;
}

struct Extremes { double low, high; int32_t samples; };

TEST(ChartThinning, EveryColumnKeepsItsLowAndHighInAtMostTwoPoints) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    const RecordingRing* ring = FillFullRing(*buffer);
    ASSERT_TRUE(ring->wrapped);
    ASSERT_EQ(files::RecordingNewestRunStart(*ring), 15000);
    struct Case { const char* name; int32_t channel; float width; };
    const Case kCases[] = {
        {"altitude over 600 columns", kAltitude, 600.0f},
        {"altitude over 1,283 columns", kAltitude, 1283.0f},
        {"altitude over 41 columns", kAltitude, 41.0f},
        {"perigee with gaps over 347 columns", kPerigee, 347.0f},
        {"speed over 997 columns", kSpeed, 997.0f},
        {"a chart wider than the columns kept", kAltitude, 5000.0f},
    };
    // The axis spans both runs: the earlier run's kept part and the newest run from T+0.
    const double start = 0.0, end = 84999.0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ChartColumns columns = MakeChartColumns(start, end, c.width);
        const int32_t count = std::min(static_cast<int32_t>(c.width), kMaxChartColumns);
        ASSERT_EQ(columns.count, count);
        const auto columnOf = [&](double time) {
            const double at = std::floor((time - start) / (end - start) * count);
            return static_cast<int32_t>(std::clamp(at, 0.0, count - 1.0));
        };
        int32_t thinned = 0;
        for (const Stretch& s : WalkStretches(*ring, c.channel)) {
            if (!ChartStretchIsThinned(*ring, columns, s.first, s.last)) continue;
            thinned += 1;
            std::map<int32_t, Extremes> expected;
            for (int32_t k = s.first; k < s.last; ++k) {
                const TelemetrySample& sample = RecordingSampleAt(*ring, k);
                const double value = ChannelValue(sample, c.channel);
                auto [at, added] = expected.try_emplace(columnOf(sample.time), Extremes{value, value, 0});
                at->second.low = std::min(at->second.low, value);
                at->second.high = std::max(at->second.high, value);
                at->second.samples += 1;
            }
            ChartPoint points[kMaxChartPoints];
            const int32_t drawn = ThinChartStretch(*ring, c.channel, columns, s.first, s.last, points);
            const std::string where = "stretch from " + std::to_string(s.first);
            ASSERT_LE(drawn, 2 * static_cast<int32_t>(expected.size()) + 2) << where;
            EXPECT_EQ(points[0].time, RecordingSampleAt(*ring, s.first).time) << where << ": not from its first sample";
            EXPECT_EQ(points[drawn - 1].time, RecordingSampleAt(*ring, s.last - 1).time) << where << ": nor to its last";
            std::map<int32_t, Extremes> kept;
            for (int32_t p = 0; p < drawn; ++p) {
                if (p > 0) {
                    ASSERT_GE(points[p].time, points[p - 1].time) << where << " point " << p;
                }
                auto [at, added] = kept.try_emplace(columnOf(points[p].time), Extremes{points[p].value, points[p].value, 0});
                at->second.low = std::min(at->second.low, points[p].value);
                at->second.high = std::max(at->second.high, points[p].value);
                at->second.samples += 1;
            }
            ASSERT_EQ(kept.size(), expected.size()) << where << ": a column without samples got points, or one with lost them";
            const int32_t firstColumn = expected.begin()->first, lastColumn = expected.rbegin()->first;
            for (const auto& [column, want] : expected) {
                const Extremes& got = kept[column];
                ASSERT_EQ(got.low, want.low) << where << " column " << column;
                ASSERT_EQ(got.high, want.high) << where << " column " << column;
                const int32_t ends = (column == firstColumn) + (column == lastColumn);
                ASSERT_LE(got.samples, 2 + ends) << where << " column " << column;
            }
        }
        EXPECT_GT(thinned, 0) << "nothing was thinned";
    }
}

// Below two samples a column (and the ends) a stretch is drawn sample for sample, as it always was.
TEST(ChartThinning, FewSamplesAreDrawnEveryOne) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 1, "Craft");
    uint32_t noise = 3;
    for (int32_t k = 0; k < 5000; ++k) AppendRecordingSample(*ring, MakeSample(k, k, noise));
    struct Case { const char* name; int32_t samples; float width; bool thinned; };
    const Case kCases[] = {
        {"500 samples over 600 pixels", 500, 600.0f, false},
        {"1,202 samples over 600 pixels", 1202, 600.0f, false},
        {"1,203 samples over 600 pixels", 1203, 600.0f, true},
        {"5,000 samples over 3,000 pixels", 5000, 3000.0f, true},   // the columns stop at 2,048
        {"5,000 samples over 2,600 pixels", 5000, 2600.0f, true},
        {"3 samples over 1 pixel", 3, 1.0f, false},
        {"5 samples over 1 pixel", 5, 1.0f, true},
    };
    for (const Case& c : kCases) {
        const ChartColumns columns = MakeChartColumns(0.0, c.samples - 1.0, c.width);
        EXPECT_EQ(ChartStretchIsThinned(*ring, columns, 0, c.samples), c.thinned) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::workspace

namespace tavrin::workspace {
namespace {

// [SECTION] The runs behind the newest, merged by column

// Runs from T+`start` (re-runs from T+0 when it is 0), of lengths about `mean` (a half to one and a
// half of it), `total` samples in all, a spike of one sample up now and then; `nanEvery` > 0 puts a
// value that is no number in every so many samples; `spread` > 0 starts run r at r × spread instead,
// so that runs lie apart on the time axis with nothing between them.
struct RunsFill {
    int32_t total, mean;
    double spread;
    int32_t nanEvery;
};

void FillRuns(RecordingRing& ring, const RunsFill& fill) {
    uint32_t noise = 11;
    for (int32_t written = 0, run = 0; written < fill.total; ++run) {
        noise = noise * 1664525u + 1013904223u;
        const int32_t length = std::max(2, fill.mean / 2 + static_cast<int32_t>((noise >> 8) % (fill.mean + 1u)));
        for (int32_t i = 0; i < length && written < fill.total; ++i, ++written) {
            TelemetrySample sample = MakeSample(fill.spread * run + i, written, noise);
            sample.altitude += 37.0 * (run % 29);
            if (fill.nanEvery > 0 && written % fill.nanEvery == fill.nanEvery / 2) sample.altitude = std::nan("");
            AppendRecordingSample(ring, sample);
        }
    }
}

struct Segment { ChartPoint from, to; };

// What the walk finds over the earlier runs: each column's lowest and highest value (as ChannelValue
// scales it), the
// edges between columns that some run's line crosses (two neighbours of one run, both with values,
// in different columns), and the segments between neighbours.
struct WalkedColumns {
    std::map<int32_t, Extremes> extremes;
    std::vector<bool> crossed;   // edge c: between column c and c + 1
    std::vector<Segment> neighbours;
};

WalkedColumns WalkEarlierRuns(const RecordingRing& ring, int32_t channel, const ChartColumns& columns, int32_t end) {
    WalkedColumns walked;
    walked.crossed.assign(static_cast<size_t>(columns.count), false);
    bool previous = false;
    ChartPoint last{};
    for (int32_t k = 0; k < end; ++k) {
        const TelemetrySample& sample = RecordingSampleAt(ring, k);
        const double value = ChannelValue(sample, channel);
        // A run starts where the time goes back; a gap in the recording, where it jumps more than ten
        // samples on: the line breaks at either.
        if (k > 0 && !(sample.time - RecordingSampleAt(ring, k - 1).time <= files::kRecordingGapSeconds &&
                       sample.time >= RecordingSampleAt(ring, k - 1).time))
            previous = false;
        if (!ChannelHasValue(sample, channel) || std::isnan(value)) {
            previous = false;
            continue;
        }
        const int32_t column = ChartColumnOf(columns, sample.time);
        auto [at, added] = walked.extremes.try_emplace(column, Extremes{value, value, 0});
        at->second.low = std::min(at->second.low, value);
        at->second.high = std::max(at->second.high, value);
        at->second.samples += 1;
        const ChartPoint point{sample.time, value};
        if (previous) {
            walked.neighbours.push_back({last, point});
            for (int32_t c = ChartColumnOf(columns, last.time); c < column; ++c) {
                walked.crossed[static_cast<size_t>(c)] = true;
            }
        }
        last = point;
        previous = true;
    }
    return walked;
}

TEST(ChartThinning, EarlierRunsAreMergedByColumnAsTheWalkFindsThem) {
    struct Case {
        const char* name;
        RunsFill fill;
        int32_t channel;
        float width;
    };
    const int32_t N = kRecordingRingSamples;
    const Case kCases[] = {
        {"a full ring as 1,000 runs, altitude over 880 columns", {N + 3210, 100, 0.0, 0}, kAltitude, 880.0f},
        {"a full ring as 100 runs, altitude over 1,283 columns", {N + 77, 1000, 0.0, 0}, kAltitude, 1283.0f},
        {"a full ring as 10 runs, perigee with gaps over 347 columns", {N + 5000, 10000, 0.0, 0}, kPerigee, 347.0f},
        {"a full ring as 10 runs, altitude over 41 columns", {N + 5000, 10000, 0.0, 0}, kAltitude, 41.0f},
        {"1,000 runs with values that are no number", {N, 100, 0.0, 7}, kAltitude, 600.0f},
        {"a few long runs with a value that is no number now and then", {N + 5000, 40000, 0.0, 1999}, kAltitude, 41.0f},
        {"300 runs apart on the axis, nothing between them", {60000, 200, 400.0, 0}, kSpeed, 997.0f},
        {"a few short runs, drawn sample for sample", {900, 60, 0.0, 0}, kAltitude, 600.0f},
        {"a few short runs with gaps", {900, 60, 0.0, 9}, kPerigee, 600.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingBufferPtr buffer = AllocateRecordingBuffer();
        RecordingRing& ring = *ClaimRecordingRing(*buffer, 1, "Craft");
        FillRuns(ring, c.fill);
        const int32_t count = files::RecordingSampleCount(ring);
        const int32_t newest = files::RecordingNewestRunStart(ring);
        const files::RecordedTimeSpan span = files::FindRecordedTimeSpan(ring, 0, count);
        const ChartColumns columns = MakeChartColumns(span.earliest, span.latest, c.width);
        const WalkedColumns walked = WalkEarlierRuns(ring, c.channel, columns, newest);

        static ChartPoint points[kMaxChartPoints];
        const int32_t drawn = EarlierRunSegments(ring, c.channel, columns, 0, newest, points);
        ASSERT_EQ(drawn % 2, 0) << "segments are two points each";
        ASSERT_LE(drawn, 4 * columns.count) << "more than two segments a column";
        if (newest <= 2 * columns.count) {
            // Sample for sample: a segment between each two neighbours of a run that both hold a value.
            ASSERT_EQ(drawn, 2 * static_cast<int32_t>(walked.neighbours.size()));
            for (size_t s = 0; s < walked.neighbours.size(); ++s) {
                EXPECT_EQ(points[2 * s].time, walked.neighbours[s].from.time) << "segment " << s;
                EXPECT_EQ(points[2 * s].value, walked.neighbours[s].from.value) << "segment " << s;
                EXPECT_EQ(points[2 * s + 1].time, walked.neighbours[s].to.time) << "segment " << s;
                EXPECT_EQ(points[2 * s + 1].value, walked.neighbours[s].to.value) << "segment " << s;
            }
            continue;
        }
        // Merged: each column with samples keeps their low and high, no other column gets a point, a
        // column holds at most its two, and a segment from one column to another crosses only edges
        // that some run's line crosses; every such pair of neighbouring columns is joined.
        std::map<int32_t, Extremes> kept;
        std::map<int32_t, std::vector<ChartPoint>> pointsOf;
        std::vector<std::pair<int32_t, int32_t>> joins;
        for (int32_t p = 0; p < drawn; p += 2) {
            const int32_t a = ChartColumnOf(columns, points[p].time), b = ChartColumnOf(columns, points[p + 1].time);
            for (int32_t q = p; q < p + 2; ++q) {
                const int32_t column = q == p ? a : b;
                auto [at, added] = kept.try_emplace(column, Extremes{points[q].value, points[q].value, 0});
                at->second.low = std::min(at->second.low, points[q].value);
                at->second.high = std::max(at->second.high, points[q].value);
                std::vector<ChartPoint>& mine = pointsOf[column];
                const bool known = std::any_of(mine.begin(), mine.end(), [&](const ChartPoint& point) {
                    return point.time == points[q].time && point.value == points[q].value;
                });
                if (!known) mine.push_back(points[q]);
            }
            if (a != b) {
                ASSERT_LT(a, b) << "a segment goes back in time";
                joins.push_back({a, b});
                for (int32_t edge = a; edge < b; ++edge) {
                    ASSERT_TRUE(walked.crossed[static_cast<size_t>(edge)]) << "joined across edge " << edge;
                }
            }
        }
        ASSERT_EQ(kept.size(), walked.extremes.size()) << "a column without samples got points, or one with lost them";
        for (const auto& [column, want] : walked.extremes) {
            ASSERT_EQ(kept[column].low, want.low) << "column " << column;
            ASSERT_EQ(kept[column].high, want.high) << "column " << column;
            ASSERT_LE(pointsOf[column].size(), 2u) << "column " << column;
        }
        int32_t previousColumn = -1;
        int32_t expectedJoins = 0;
        for (const auto& [column, want] : walked.extremes) {
            bool allCrossed = previousColumn >= 0;
            for (int32_t edge = std::max(previousColumn, 0); allCrossed && edge < column; ++edge) {
                allCrossed = walked.crossed[static_cast<size_t>(edge)];
            }
            if (allCrossed) {
                expectedJoins += 1;
                const auto pair = std::make_pair(previousColumn, column);
                EXPECT_TRUE(std::find(joins.begin(), joins.end(), pair) != joins.end())
                    << "columns " << previousColumn << " and " << column << " are not joined";
            }
            previousColumn = column;
        }
        EXPECT_EQ(static_cast<int32_t>(joins.size()), expectedJoins);
    }
}

// An earlier run whose value is no number (a gap) at the last or the first sample of a kept block,
// where that block lies wholly in one column and the next in the next: the merged line stops at the
// gap, as the walk over the samples does. Only that run crosses the edge there, so a line drawn over
// the gap is a join across an edge no run's line crosses. A block holding such a value answers for
// its samples no longer; the samples of it are walked.
TEST(ChartThinning, AnEarlierRunsGapAtAKeptBlocksEndIsNoLine) {
    struct Case {
        const char* name;
        int32_t samples;   // of the earlier run, at T+0, T+1, ...
        float width;       // columns: each holds `samples` / `width` samples
        int32_t gap;       // the sample that is no number
    };
    const Case kCases[] = {
        {"the last of a 50-sample block, at a column's end", 10000, 100.0f, 99},
        {"the first of a 50-sample block, at a column's start", 10000, 100.0f, 100},
        {"the last of a 2,500-sample block, at a column's end", 40000, 16.0f, 2499},
        {"the first of a 2,500-sample block, at a column's start", 40000, 16.0f, 2500},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingBufferPtr buffer = AllocateRecordingBuffer();
        RecordingRing& ring = *ClaimRecordingRing(*buffer, 1, "Craft");
        for (int32_t i = 0; i < c.samples; ++i) {
            TelemetrySample sample{};
            sample.time = i;
            sample.altitude = i == c.gap ? std::nan("") : 4.0e5 + 10.0 * std::sin(i * 0.01);
            AppendRecordingSample(ring, sample);
        }
        for (int32_t i = 0; i < 10; ++i) {  // the newest run, from T+0 again
            TelemetrySample sample{};
            sample.time = i;
            sample.altitude = 4.0e5;
            AppendRecordingSample(ring, sample);
        }
        const int32_t newest = files::RecordingNewestRunStart(ring);
        ASSERT_EQ(newest, c.samples);
        const ChartColumns columns = MakeChartColumns(0.0, c.samples - 1.0, c.width);
        const int32_t before = c.gap % 2 == 1 ? c.gap : c.gap - 1;  // the gap's side of the edge
        const int32_t edge = ChartColumnOf(columns, before);
        ASSERT_EQ(ChartColumnOf(columns, before + 1), edge + 1) << "the gap lies at a column's edge";
        const WalkedColumns walked = WalkEarlierRuns(ring, kAltitude, columns, newest);
        ASSERT_FALSE(walked.crossed[static_cast<size_t>(edge)]) << "no run's line crosses the edge";

        static ChartPoint points[kMaxChartPoints];
        const int32_t drawn = EarlierRunSegments(ring, kAltitude, columns, 0, newest, points);
        ASSERT_GT(drawn, 0);
        for (int32_t p = 0; p < drawn; p += 2) {
            EXPECT_FALSE(std::isnan(points[p].value) || std::isnan(points[p + 1].value)) << "a point of no value";
            const int32_t a = ChartColumnOf(columns, points[p].time), b = ChartColumnOf(columns, points[p + 1].time);
            EXPECT_FALSE(a <= edge && b > edge) << "a line drawn over the gap, from column " << a << " to " << b;
        }
    }
}


// The earlier runs' faint line ends at every run start and every gap in the recording, in both of its
// ways: sample for sample, and merged by column, where the sample after the break opens a kept block
// lying in one column (the block answers for it) or lies inside a block that does not (it is read).
// Each row: earlier samples at T+0, T+1, ... with one break after sample `breakAt`: the time jumps on
// `jump` s there: a gap beyond 10 s, or the run number changes as well (a restart that flew on). The newest run, from T+0 again, follows. No segment joins the two sides of the break.
TEST(ChartThinning, EarlierRunsBreakAtEveryGapAndRunStart) {
    struct Case {
        const char* name;
        int32_t samples;    // earlier samples
        int32_t breakAt;    // the last sample before the break
        double jump;        // s from it to the next
        bool newRun;        // the next one is of the next run
        float width;        // columns
    };
    const Case kCases[] = {
        {"a gap, sample for sample", 100, 49, 50.0, false, 600.0f},
        {"a restart 5 s on, sample for sample", 100, 49, 5.0, true, 600.0f},
        {"a gap inside a kept block, by column", 10000, 5024, 5000.0, false, 20.0f},
        {"a gap opening a kept block in one column, by column", 10000, 4999, 5000.0, false, 20.0f},
        {"a restart 5,000 s on inside a kept block, by column", 10000, 5024, 5000.0, true, 20.0f},
        {"a restart 5,000 s on opening a kept block, by column", 10000, 4999, 5000.0, true, 20.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingBufferPtr buffer = AllocateRecordingBuffer();
        RecordingRing& ring = *ClaimRecordingRing(*buffer, 1, "Craft");
        for (int32_t i = 0; i < c.samples; ++i) {
            TelemetrySample sample{};
            const bool after = i > c.breakAt;
            sample.time = i + (after ? c.jump - 1.0 : 0.0);
            sample.run = after && c.newRun ? 2 : 1;
            sample.altitude = 4.0e5 + 10.0 * sample.time;
            AppendRecordingSample(ring, sample);
        }
        for (int32_t i = 0; i < 10; ++i) {
            TelemetrySample sample{};
            sample.time = i;
            sample.run = 3;
            sample.altitude = 4.0e5;
            AppendRecordingSample(ring, sample);
        }
        const int32_t newest = files::RecordingNewestRunStart(ring);
        ASSERT_EQ(newest, c.samples);
        const double before = c.breakAt, after = c.breakAt + c.jump;
        const double last = c.samples - 1 + c.jump - 1.0;
        const ChartColumns columns = MakeChartColumns(0.0, last, c.width);
        if (c.width == 20.0f) {
            ASSERT_GT(newest, 2 * columns.count) << "merged by column";
            int32_t length = 0;
            const bool opensBlock = (c.breakAt + 1) % files::kRecordingFineBlockSamples == 0;
            ASSERT_EQ(files::RecordingWholeBlockAt(ring, c.breakAt + 1, newest, length) != nullptr, opensBlock);
        } else {
            ASSERT_LE(newest, 2 * columns.count) << "sample for sample";
        }
        static ChartPoint points[kMaxChartPoints];
        const int32_t drawn = EarlierRunSegments(ring, kAltitude, columns, 0, newest, points);
        int32_t left = 0, right = 0;
        for (int32_t p = 0; p + 1 < drawn; p += 2) {
            EXPECT_FALSE(points[p].time <= before && points[p + 1].time >= after)
                << "a line from T+" << points[p].time << " to T+" << points[p + 1].time;
            left += points[p + 1].time <= before ? 1 : 0;
            right += points[p].time >= after ? 1 : 0;
        }
        EXPECT_GT(left, 0) << "no line before the break";
        EXPECT_GT(right, 0) << "no line after it";
    }
}

}  // namespace
}  // namespace tavrin::workspace
