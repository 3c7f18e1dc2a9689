// What a ring keeps as samples arrive (its newest run, the lows and highs of its blocks) against slow
// walks over the samples, through every road that writes a ring: pushes, resets of the clock, wraps,
// emptying, filling by other code with one recount, and damaged counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/recording_buffer.h"

using namespace tavrin::files;

namespace {

// [SECTION] Slow references: walk every sample in time order.

int32_t WalkNewestRunStart(const RecordingRing& ring) {
    const int32_t count = RecordingSampleCount(ring);
    int32_t start = count > 0 ? count - 1 : 0;
    while (start > 0 && ring.samples[RecordingSampleIndex(ring, start - 1)].time <=
                            ring.samples[RecordingSampleIndex(ring, start)].time) {
        --start;
    }
    return start;
}

RecordedFieldRange WalkRange(const RecordingRing& ring, int32_t field, int32_t first, int32_t end) {
    RecordedFieldRange range{};
    for (int32_t k = std::max(first, 0); k < std::min(end, RecordingSampleCount(ring)); ++k) {
        const TelemetrySample& sample = ring.samples[RecordingSampleIndex(ring, k)];
        if (field >= kFirstOrbitField && sample.hasOrbit == 0) continue;
        const double value = RecordedField(sample, field);
        if (std::isnan(value)) continue;   // no number, no value
        if (!range.hasValue || value < range.low) range.lowAt = k;
        if (!range.hasValue || value > range.high) range.highAt = k;
        range.low = range.hasValue ? std::min(range.low, value) : value;
        range.high = range.hasValue ? std::max(range.high, value) : value;
        range.hasValue = true;
    }
    return range;
}

RecordedTimeSpan WalkTimeSpan(const RecordingRing& ring, int32_t first, int32_t end) {
    RecordedTimeSpan span{};
    for (int32_t k = std::max(first, 0); k < std::min(end, RecordingSampleCount(ring)); ++k) {
        const double time = ring.samples[RecordingSampleIndex(ring, k)].time;
        span.earliest = span.hasSamples ? std::min(span.earliest, time) : time;
        span.latest = span.hasSamples ? std::max(span.latest, time) : time;
        span.hasSamples = true;
    }
    return span;
}

// Whether the body the altitude is measured from changes at sample k: the sample before it is of the
// same run (the clock did not go back) and both name a body, another one.
bool WalkBodyChangeAt(const RecordingRing& ring, int32_t k) {
    if (k <= 0 || k >= RecordingSampleCount(ring)) return false;
    const TelemetrySample& before = ring.samples[RecordingSampleIndex(ring, k - 1)];
    const TelemetrySample& sample = ring.samples[RecordingSampleIndex(ring, k)];
    return before.time <= sample.time && before.altitudeBody != 0 && sample.altitudeBody != 0 &&
           before.altitudeBody != sample.altitudeBody;
}

int32_t WalkNextBodyChange(const RecordingRing& ring, int32_t begin, int32_t end) {
    for (int32_t k = std::max(begin, 0); k < end; ++k)
        if (WalkBodyChangeAt(ring, k)) return k;
    return end;
}

// [SECTION] Rings filled by a script of steps

enum StepKind { Step_Run, Step_Runs, Step_Empty, Step_HandFill };

// Where samples hold a value that is no number (NaN): at the first slot of two fine blocks in three
// (altitude, perigee; speed too at a coarse block's first slot), or scattered through the step.
enum NanPlace { Nan_None, Nan_BlockFirst, Nan_Anywhere };

// A run: `samples` samples from `startTime`, `timeStep` apart. An orbit in the samples whose index
// within the step falls in the first `orbitOn` of every `orbitPeriod` (none when the period is 0).
// Runs: `samples` samples in `runs` runs, each from `startTime` again, of lengths that vary from
// about half to one and a half times their mean (a re-run after re-run, as the Iteration Workflow
// flies them). Empty: EmptyRecordingRing. HandFill: the same as a run, written straight into the
// slots, then one recount.
struct Step {
    StepKind kind;
    int32_t samples;
    double startTime;
    double timeStep;
    int32_t orbitPeriod, orbitOn;
    int32_t runs = 0;
    NanPlace nan = Nan_None;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    int32_t newestRunStart;   // expected at the end (also checked against the walk all along)
};

// Sample `i` of a step, written to `slot`; `i` counts from the run's first sample.
TelemetrySample MakeSample(const Step& step, int32_t i, int32_t slot, uint32_t& noise) {
    noise = noise * 1664525u + 1013904223u;
    TelemetrySample sample{};
    sample.time = step.startTime + step.timeStep * i;
    sample.altitude = 4.0e5 + static_cast<double>(noise % 100000u) - 5.0e4;
    sample.speed = 7.6e3 + static_cast<double>((noise >> 8) % 1000u) * 0.25;
    sample.mass = 1.0e3 - i * 1e-3;
    sample.hasOrbit = step.orbitPeriod > 0 && i % step.orbitPeriod < step.orbitOn ? 1 : 0;
    // Stretches of samples measured from no known body or from bodies 1, 2 and 3, changing within runs
    // and (by the slot) from one run to the next.
    sample.altitudeBody = static_cast<uint8_t>((i / 97 + slot / 193) % 4);
    if (sample.hasOrbit != 0) {
        sample.periapsisAltitude = static_cast<float>(sample.altitude - static_cast<double>(noise % 777u));
        sample.eccentricity = static_cast<float>((noise % 1000u) * 1e-5);
    }
    const double nan = std::nan("");
    if (step.nan == Nan_BlockFirst && slot % kRecordingFineBlockSamples == 0 &&
        slot / kRecordingFineBlockSamples % 3 != 1) {
        sample.altitude = nan;
        sample.periapsisAltitude = std::nanf("");
        if (slot % kRecordingCoarseBlockSamples == 0) sample.speed = nan;
    }
    if (step.nan == Nan_Anywhere) {
        if (noise % 37u == 5u) sample.altitude = nan;
        if (noise % 53u == 7u) sample.speed = nan;
        if (noise % 101u == 0u) sample.eccentricity = std::nanf("");
    }
    return sample;
}

// The samples of each run of a Runs step: about the mean, none shorter than 1.
int32_t RunLength(const Step& step, int32_t run, uint32_t& noise) {
    noise = noise * 22695477u + 1u;
    const int32_t mean = std::max(step.samples / std::max(step.runs, 1), 1);
    return std::max(1, mean / 2 + static_cast<int32_t>((noise >> 4) % static_cast<uint32_t>(mean + 1)) + (run & 1));
}

void ExpectSameRange(const RecordedFieldRange& kept, const RecordedFieldRange& walked, const char* what) {
    EXPECT_EQ(kept.hasValue, walked.hasValue) << what;
    if (kept.hasValue && walked.hasValue) {
        EXPECT_EQ(kept.low, walked.low) << what;
        EXPECT_EQ(kept.high, walked.high) << what;
        // Where: the sample the walk found first holding each, or the first sample of the kept block
        // that holds that sample.
        EXPECT_TRUE(walked.lowAt >= kept.lowAt && walked.lowAt < kept.lowAt + kRecordingCoarseBlockSamples)
            << what << ": low found at " << kept.lowAt << ", walked to " << walked.lowAt;
        EXPECT_TRUE(walked.highAt >= kept.highAt && walked.highAt < kept.highAt + kRecordingCoarseBlockSamples)
            << what << ": high found at " << kept.highAt << ", walked to " << walked.highAt;
    }
}

// Everything the readers take from what is kept, against the walks.
void ExpectKeptAsWalked(const RecordingRing& ring, const std::string& where) {
    const int32_t count = RecordingSampleCount(ring);
    const int32_t start = WalkNewestRunStart(ring);
    ASSERT_EQ(RecordingNewestRunStart(ring), start) << where;
    EXPECT_EQ(RecordingNewestRunCount(ring), count - start) << where;
    const int32_t ranges[][2] = {{0, count}, {start, count}, {count - 600, count}, {37, count - 41},
                                 {start + 3, start + 2600}, {count - 51, count - 50}};
    for (const int32_t field : {0, 1, 7, 8, 12}) {
        for (const auto& r : ranges) {
            const std::string what = where + " field " + std::to_string(field) + " [" + std::to_string(r[0]) +
                                     ", " + std::to_string(r[1]) + ")";
            ExpectSameRange(FindRecordedFieldRange(ring, field, r[0], r[1]), WalkRange(ring, field, r[0], r[1]),
                            what.c_str());
        }
    }
    for (const auto& r : ranges) {
        const RecordedTimeSpan walked = WalkTimeSpan(ring, r[0], r[1]);
        const RecordedTimeSpan kept = FindRecordedTimeSpan(ring, r[0], r[1]);
        ASSERT_EQ(kept.hasSamples, walked.hasSamples) << where << " times from " << r[0];
        EXPECT_EQ(kept.earliest, walked.earliest) << where << " times from " << r[0];
        EXPECT_EQ(kept.latest, walked.latest) << where << " times from " << r[0];
    }
    // Every run's end, and every sample's run start, as the clock going back tells them.
    for (int32_t begin = 0; begin < count;) {
        int32_t walkedEnd = begin + 1;
        while (walkedEnd < count && ring.samples[RecordingSampleIndex(ring, walkedEnd)].time >=
                                        ring.samples[RecordingSampleIndex(ring, walkedEnd - 1)].time) {
            ASSERT_FALSE(RecordingRunStartsAt(ring, walkedEnd)) << where << " sample " << walkedEnd;
            ++walkedEnd;
        }
        ASSERT_TRUE(RecordingRunStartsAt(ring, begin)) << where << " sample " << begin;
        ASSERT_EQ(RecordingRunEnd(ring, begin), walkedEnd) << where << " run from " << begin;
        begin = walkedEnd;
    }
    // Every change of the body altitudes are measured from, and the first in a few spans.
    for (int32_t k = NextAltitudeBodyChange(ring, 0, count), walked = WalkNextBodyChange(ring, 0, count);;
         k = NextAltitudeBodyChange(ring, k + 1, count), walked = WalkNextBodyChange(ring, walked + 1, count)) {
        ASSERT_EQ(k, walked) << where << " body change";
        if (k >= count) break;
    }
    for (const auto& r : ranges) {
        const int32_t end = std::clamp(r[1], 0, count);
        EXPECT_EQ(NextAltitudeBodyChange(ring, r[0], r[1]), WalkNextBodyChange(ring, r[0], end))
            << where << " body change in [" << r[0] << ", " << r[1] << ")";
    }
}

// Checked after a push only near a step's ends, near the ring's wrap and now and then: each check
// walks the whole ring. A step of many runs is checked at the ends of a few of its runs.
bool WorthChecking(const RecordingRing& ring, const Step& step, int32_t run, int32_t i, int32_t length,
                   int32_t pushedInStep, int64_t pushed) {
    const int64_t fromWrap = pushed - kRecordingRingSamples;
    if (fromWrap >= -2 && fromWrap <= 2) return true;
    if (step.kind == Step_Runs) {
        const bool runEnd = i == length - 1;
        return runEnd && (run < 2 || run % 97 == 0 || step.samples - pushedInStep <= 3);
    }
    return i < 3 || length - i <= 3 || i % 7919 == 0 || (ring.head % kRecordingFineBlockSamples == 0 && i % 97 == 0);
}

void Play(RecordingRing& ring, const Case& c) {
    uint32_t noise = 12345;
    int64_t pushed = 0;
    for (size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        const std::string where = std::string(c.name) + ", step " + std::to_string(s);
        if (step.kind == Step_Empty) {
            EmptyRecordingRing(ring);
            pushed = 0;
            ExpectKeptAsWalked(ring, where);
            continue;
        }
        if (step.kind == Step_HandFill) {
            for (int32_t i = 0; i < step.samples; ++i) {
                ring.samples[ring.head] = MakeSample(step, i, ring.head, noise);
                ring.head = (ring.head + 1) % kRecordingRingSamples;
                if (ring.count == kRecordingRingSamples) ring.wrapped = true;
                else ring.count += 1;
            }
            pushed += step.samples;
            RecountRecordingRing(ring);
            ExpectKeptAsWalked(ring, where + " recounted");
            continue;
        }
        const int32_t runs = step.kind == Step_Runs ? step.runs : 1;
        uint32_t lengths = 777;
        for (int32_t run = 0, pushedInStep = 0; run < runs && pushedInStep < step.samples; ++run) {
            const int32_t length = step.kind == Step_Runs && run < runs - 1
                                       ? std::min(RunLength(step, run, lengths), step.samples - pushedInStep)
                                       : step.samples - pushedInStep;
            for (int32_t i = 0; i < length; ++i, ++pushedInStep) {
                AppendRecordingSample(ring, MakeSample(step, i, ring.head, noise));
                ++pushed;
                if (WorthChecking(ring, step, run, i, length, pushedInStep + 1, pushed)) {
                    ExpectKeptAsWalked(ring, where + " run " + std::to_string(run) + " sample " + std::to_string(i));
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
        }
    }
}

const int32_t N = kRecordingRingSamples;

const Case kCases[] = {
    {"one short run", {{Step_Run, 10, 0.0, 1.0, 0, 0}}, 0},
    {"three runs, the clock back to T+0 twice", {{Step_Run, 300, 0, 1, 7, 3}, {Step_Run, 120, 0, 1, 0, 0},
                                                  {Step_Run, 40, 5, 1, 1, 1}}, 420},
    {"equal times stay in one run", {{Step_Run, 60, 4, 0.0, 0, 0}, {Step_Run, 60, 4, 1, 0, 0}}, 0},
    {"a clock a hair back starts a run", {{Step_Run, 80, 0, 1, 0, 0}, {Step_Run, 5, 78.999999, 1, 0, 0}}, 80},
    {"a run longer than the ring", {{Step_Run, N + 777, 0, 1, 5000, 2600}}, 0},
    {"the newest run's start falls off the oldest end",
     {{Step_Run, 60000, 0, 1, 0, 0}, {Step_Run, 50000, 0, 1, 120, 60}, {Step_Run, 50001, 50000, 1, 0, 0}}, 0},
    {"an earlier run falls off while the newest run's start stays",
     {{Step_Run, 60000, 0, 1, 0, 0}, {Step_Run, 45000, 0, 1, 2500, 2500}}, N - 45000},
    {"a reset just as the ring fills", {{Step_Run, N, 0, 1, 50, 25}, {Step_Run, 30, 0, 1, 0, 0}}, N - 30},
    {"a reset just after the ring wraps", {{Step_Run, N + 1, 0, 1, 0, 0}, {Step_Run, 3, 0, 1, 0, 0}}, N - 3},
    {"emptied, then filled again", {{Step_Run, 5000, 0, 1, 3, 1}, {Step_Empty, 0, 0, 0, 0, 0},
                                     {Step_Run, 260, 100, 1, 0, 0}}, 0},
    {"emptied once full, then filled past the old blocks",
     {{Step_Run, N + 123, 0, 1, 50, 50}, {Step_Empty, 0, 0, 0, 0, 0}, {Step_Run, 7500, 0, 1, 0, 0},
      {Step_Run, 10, 0, 1, 0, 0}}, 7500},
    {"filled by other code, recounted, then pushed on",
     {{Step_HandFill, 70000, 0, 1, 2500, 1250}, {Step_HandFill, 40033, 0, 1, 0, 0},
      {Step_Run, 3000, 40033, 1, 50, 49}, {Step_Run, 10, 1, 1, 0, 0}}, N - 10},
    {"filled by other code across the wrap, a run longer than the ring", {{Step_HandFill, N + 61, 0, 1, 10, 9},
                                                                          {Step_Run, 2490, N + 61, 1, 0, 0}}, 0},
    // A full ring as 10, 100 and 1,000 re-runs from T+1 (then one of a known 30 from T+0), and as runs of one
    // to two samples; each wraps.
    {"a full ring as 10 runs", {{Step_Runs, N + 4321, 1, 1, 700, 650, 10}, {Step_Run, 30, 0, 1, 0, 0}}, N - 30},
    {"a full ring as 100 runs", {{Step_Runs, N + 777, 1, 1, 60, 55, 100}, {Step_Run, 30, 0, 1, 0, 0}}, N - 30},
    {"a full ring as 1,000 runs", {{Step_Runs, N + 99, 1, 1, 7, 6, 1000}, {Step_Run, 30, 0, 1, 0, 0}}, N - 30},
    {"1,000 runs, then emptied and 1,000 more without a wrap",
     {{Step_Runs, N, 1, 1, 0, 0, 1000}, {Step_Empty, 0, 0, 0, 0, 0}, {Step_Runs, 40000, 5, 1, 3, 2, 1000},
      {Step_Run, 30, 0, 1, 0, 0}}, 40000},
    // (A run of one sample at T+10 after another goes on as one run: the clock did not go back.)
    {"runs of one and two samples", {{Step_Runs, 3000, 10, 1, 2, 1, 2000}, {Step_Run, 30, 0, 1, 0, 0}}, 3000},
    {"runs filled by other code, recounted", {{Step_Runs, 50000, 1, 1, 0, 0, 300}, {Step_HandFill, 30, 0, 1, 0, 0}},
     50000},
    // Values that are no number: at blocks' first places, and anywhere, in one run and in many.
    {"NaN at blocks' first places, one run", {{Step_Run, N + 5050, 0, 1, 0, 0, 0, Nan_BlockFirst}}, 0},
    {"NaN at blocks' first places, 100 runs",
     {{Step_Runs, N + 50, 1, 1, 9, 8, 100, Nan_BlockFirst}, {Step_Run, 30, 0, 1, 0, 0}}, N - 30},
    {"NaN anywhere, 1,000 runs", {{Step_Runs, N + 300, 1, 1, 5, 4, 1000, Nan_Anywhere}, {Step_Run, 30, 0, 1, 0, 0}},
     N - 30},
    {"NaN at blocks' first places, filled by other code",
     {{Step_HandFill, 70000, 0, 1, 0, 0, 0, Nan_BlockFirst}, {Step_Run, 10, 0, 1, 0, 0}}, 70000},
};

void ExpectSameBlock(const RecordingBlock& recounted, const RecordingBlock& pushed, const char* name, int32_t b) {
    ASSERT_EQ(recounted.samples, pushed.samples) << name << " block " << b;
    ASSERT_EQ(recounted.orbitSamples, pushed.orbitSamples) << name << " block " << b;
    ASSERT_EQ(recounted.numberlessSamples, pushed.numberlessSamples) << name << " block " << b;
    if (pushed.samples <= 0) return;
    for (int32_t field = 0; field < kRecordedFieldCount; ++field) {
        EXPECT_EQ(recounted.low[field], pushed.low[field]) << name << " block " << b << " field " << field;
        EXPECT_EQ(recounted.high[field], pushed.high[field]) << name << " block " << b << " field " << field;
    }
    EXPECT_EQ(recounted.earliestTime, pushed.earliestTime) << name << " block " << b;
    EXPECT_EQ(recounted.latestTime, pushed.latestTime) << name << " block " << b;
}

std::unique_ptr<RecordingRing> MakeRing() {
    auto ring = std::make_unique<RecordingRing>();   // value-initialised: all zero
    ring->inUse = true;
    return ring;
}

}  // namespace

TEST(RecordingBuffer, KeptAsTheWalkFindsAcrossEveryRoad) {
    for (const Case& c : kCases) {
        auto ring = MakeRing();
        Play(*ring, c);
        if (HasFatalFailure()) return;
        EXPECT_EQ(RecordingNewestRunStart(*ring), c.newestRunStart) << c.name;
        ExpectKeptAsWalked(*ring, std::string(c.name) + " at the end");

        // A recount works out from the samples what the pushes kept.
        auto recounted = std::make_unique<RecordingRing>(*ring);
        RecountRecordingRing(*recounted);
        EXPECT_EQ(recounted->newestRunCount, ring->newestRunCount) << c.name;
        for (int32_t b = 0; b < kRecordingFineBlocks; ++b) {
            ExpectSameBlock(recounted->fineBlocks[b], ring->fineBlocks[b], c.name, b);
        }
        for (int32_t b = 0; b < kRecordingCoarseBlocks; ++b) {
            ExpectSameBlock(recounted->coarseBlocks[b], ring->coarseBlocks[b], c.name, b);
        }
        ExpectKeptAsWalked(*recounted, std::string(c.name) + " recounted at the end");
    }
}

// The readers read what the ring keeps, not the samples: a sample changed behind the ring's back
// (here, a time put back in the middle of the newest run, and a low altitude inside a whole block)
// changes nothing until the ring is recounted. A reader that walked the samples would see both.
TEST(RecordingBuffer, ReadersTakeWhatIsKept) {
    auto ring = MakeRing();
    uint32_t noise = 1;
    const Step run = {Step_Run, 20000, 0, 1, 0, 0};
    for (int32_t i = 0; i < run.samples; ++i) AppendRecordingSample(*ring, MakeSample(run, i, ring->head, noise));
    ASSERT_EQ(RecordingNewestRunStart(*ring), 0);
    ring->samples[15000].time = -1.0;
    ring->samples[5000].altitude = -9.0e9;
    EXPECT_EQ(RecordingNewestRunStart(*ring), 0);
    EXPECT_GT(FindRecordedFieldRange(*ring, 0, 0, ring->count).low, 0.0);
    RecountRecordingRing(*ring);
    EXPECT_EQ(RecordingNewestRunStart(*ring), 15000);
    EXPECT_EQ(FindRecordedFieldRange(*ring, 0, 0, ring->count).low, -9.0e9);
}

// The bodies altitudes are measured from, by place in the ring's list: a body keeps the place it was
// first given, body 0 and a seventeenth body get none, a long name is cut on a whole character, and an
// emptied ring starts its list again. A damaged count reads within the list.
TEST(RecordingBuffer, AltitudeBodiesKeepTheirPlaces) {
    auto ring = MakeRing();
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 301, "Earth"), 1);
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 302, "Moon"), 2);
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 301, "Renamed"), 1);
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 0, "None"), 0);
    EXPECT_STREQ(RecordingAltitudeBodyName(*ring, 1), "Earth");
    EXPECT_STREQ(RecordingAltitudeBodyName(*ring, 2), "Moon");
    EXPECT_STREQ(RecordingAltitudeBodyName(*ring, 0), "");
    EXPECT_STREQ(RecordingAltitudeBodyName(*ring, 3), "");
    // 62 bytes, then a two-byte character that does not fit the field's 63: cut before it.
    const std::string longName = std::string(62, 'x') + "\xC3\xA9" + "tail";
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 303, longName.c_str()), 3);
    EXPECT_EQ(std::string(RecordingAltitudeBodyName(*ring, 3)), std::string(62, 'x'));
    for (uint64_t id = 304; id < 304 + kMaxRecordingAltitudeBodies - 3; ++id)
        EXPECT_NE(RecordingAltitudeBodyPlace(*ring, id, "Moonlet"), 0) << id;
    EXPECT_EQ(ring->altitudeBodyCount, kMaxRecordingAltitudeBodies);
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 999, "One too many"), 0);
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 302, "Moon"), 2) << "a body already listed keeps its place";

    ring->altitudeBodyCount = 1 << 20;
    EXPECT_STREQ(RecordingAltitudeBodyName(*ring, 255), "");
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 1000, "Damaged"), 0);
    ring->altitudeBodyCount = -3;
    EXPECT_STREQ(RecordingAltitudeBodyName(*ring, 1), "");
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 1001, "After damage"), 1);

    EmptyRecordingRing(*ring);
    EXPECT_EQ(ring->altitudeBodyCount, 0);
    EXPECT_EQ(RecordingAltitudeBodyPlace(*ring, 302, "Moon"), 1);
}

// Damaged counts, heads and kept values read as something within the ring, never past it, and the
// next push or a recount puts them right.
TEST(RecordingBuffer, DamagedValuesStayInsideTheRing) {
    struct Damage {
        const char* name;
        int32_t count, head, newestRunCount, blockSamples;
        bool wrapped;
    };
    const Damage kDamages[] = {
        {"kept run longer than the count", 40, 40, 1 << 30, 50, false},
        {"kept run negative", 40, 40, -7, 50, false},
        {"count past the ring", N + 9, 3, N + 9, 50, true},
        {"count negative", -4, 0, 3, 50, false},
        {"head past the ring", N, N + 77, 12, 50, true},
        {"head negative", 500, -3, 12, 50, false},
        {"block sample counts damaged", 5000, 5000, 100, 1 << 30, false},
        {"block sample counts negative", 5000, 5000, 100, -50, false},
    };
    for (const Damage& d : kDamages) {
        auto ring = MakeRing();
        uint32_t noise = 3;
        const Step run = {Step_Run, 6000, 0, 1, 2, 1};
        for (int32_t i = 0; i < run.samples; ++i) AppendRecordingSample(*ring, MakeSample(run, i, ring->head, noise));
        ring->count = d.count;
        ring->head = d.head;
        ring->wrapped = d.wrapped;
        ring->newestRunCount = d.newestRunCount;
        for (RecordingBlock& block : ring->fineBlocks) block.samples = d.blockSamples;
        const int32_t count = RecordingSampleCount(*ring);
        const int32_t start = RecordingNewestRunStart(*ring);
        EXPECT_GE(start, 0) << d.name;
        EXPECT_LE(start, count) << d.name;
        EXPECT_TRUE(count == 0 || start < count) << d.name;
        for (const int32_t field : {0, 8}) {
            const RecordedFieldRange range = FindRecordedFieldRange(*ring, field, -5, N + 5);
            EXPECT_TRUE(!range.hasValue || std::isfinite(range.low)) << d.name;
        }
        for (int32_t begin = 0; begin < count; begin = RecordingRunEnd(*ring, begin)) {}
        AppendRecordingSample(*ring, MakeSample(run, run.samples, ring->head, noise));
        EXPECT_GE(RecordingNewestRunStart(*ring), 0) << d.name;
        RecountRecordingRing(*ring);
        ExpectKeptAsWalked(*ring, d.name);
    }
}

// A value that is no number marks the blocks holding its sample, whichever plotted field it is in and
// wherever in the block it lies, pushed or recounted: a reader that takes a whole block for its samples
// (a chart's column) must not take one holding a gap.
TEST(RecordingBuffer, AValueThatIsNoNumberMarksItsBlocks) {
    struct Case { const char* name; int32_t slot; int32_t field; };
    const Case kCases[] = {
        {"altitude, a block's first", 0, 0},       {"altitude, a block's last", 49, 0},
        {"speed, after a block's end", 50, 1},      {"mass, a coarse block's last", 2499, 7},
        {"perigee, a coarse block's first", 2500, 8}, {"eccentricity, inside", 3333, 12},
    };
    for (const Case& c : kCases) {
        auto ring = MakeRing();
        for (int32_t i = 0; i < 5000; ++i) {
            TelemetrySample sample{};
            sample.time = i;
            sample.altitude = 4.0e5;
            sample.speed = 7.6e3;
            sample.mass = 1.0e3;
            sample.hasOrbit = 1;
            sample.periapsisAltitude = 4.0e5f;
            sample.eccentricity = 0.001f;
            if (i == c.slot) {
                const double gap = std::nan("");
                if (c.field == 0) sample.altitude = gap;
                if (c.field == 1) sample.speed = gap;
                if (c.field == 7) sample.mass = gap;
                if (c.field == 8) sample.periapsisAltitude = static_cast<float>(gap);
                if (c.field == 12) sample.eccentricity = static_cast<float>(gap);
            }
            AppendRecordingSample(*ring, sample);
        }
        auto recounted = std::make_unique<RecordingRing>(*ring);
        RecountRecordingRing(*recounted);
        for (const RecordingRing* kept : {ring.get(), recounted.get()}) {
            for (int32_t b = 0; b < 5000 / kRecordingFineBlockSamples; ++b)
                EXPECT_EQ(kept->fineBlocks[b].numberlessSamples, b == c.slot / kRecordingFineBlockSamples ? 1 : 0)
                    << c.name << ", fine block " << b;
            for (int32_t b = 0; b < 2; ++b)
                EXPECT_EQ(kept->coarseBlocks[b].numberlessSamples, b == c.slot / kRecordingCoarseBlockSamples ? 1 : 0)
                    << c.name << ", coarse block " << b;
        }
    }
}
