#include "files/recording_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavrin::files {
namespace {

// Comparisons with a value that is no number are false, so it moves neither.
void MergeValue(double& low, double& high, double value) {
    if (value < low) low = value;
    if (value > high) high = value;
}

void RestartBlock(RecordingBlock& block) {
    for (int32_t field = 0; field < kRecordedFieldCount; ++field) {
        block.low[field] = std::numeric_limits<double>::infinity();
        block.high[field] = -std::numeric_limits<double>::infinity();
    }
    block.earliestTime = std::numeric_limits<double>::infinity();
    block.latestTime = -std::numeric_limits<double>::infinity();
    block.samples = 0;
    block.orbitSamples = 0;
    block.numberlessSamples = 0;
}

void KeepBlock(RecordingBlock& block, bool firstSlot, int32_t size, const TelemetrySample& sample) {
    // An emptied block (samples 0) still holds its old lows and highs.
    if (firstSlot || block.samples <= 0 || block.samples >= size) RestartBlock(block);
    bool numberless = false;
    for (int32_t field = 0; field < kRecordedFieldCount; ++field) {
        if (!RecordedFieldHasValue(sample, field)) continue;
        const double value = RecordedField(sample, field);
        MergeValue(block.low[field], block.high[field], value);
        numberless = numberless || std::isnan(value);
    }
    if (sample.hasOrbit != 0) block.orbitSamples += 1;
    if (numberless) block.numberlessSamples += 1;
    MergeValue(block.earliestTime, block.latestTime, sample.time);
    block.samples += 1;
}

void KeepRunStart(RecordingRing& ring, int32_t slot, bool runStart) {
    const int32_t word = slot / 64;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    ring.runStartSlots[word] = runStart ? ring.runStartSlots[word] | bit : ring.runStartSlots[word] & ~bit;
    const uint64_t wordBit = uint64_t{1} << (word % 64);
    uint64_t& used = ring.runStartWordsUsed[word / 64];
    used = ring.runStartSlots[word] != 0 ? used | wordBit : used & ~wordBit;
}

// The blocks of `slot` take the sample just written there; a block starts again at its first slot,
// so it never mixes the samples a wrap has overwritten with the ones that replaced them.
// `runStart`: the sample's time is below that of the sample written before it (or there was none).
void KeepSample(RecordingRing& ring, int32_t slot, const TelemetrySample& sample, bool runStart) {
    KeepBlock(ring.fineBlocks[slot / kRecordingFineBlockSamples], slot % kRecordingFineBlockSamples == 0,
              kRecordingFineBlockSamples, sample);
    KeepBlock(ring.coarseBlocks[slot / kRecordingCoarseBlockSamples], slot % kRecordingCoarseBlockSamples == 0,
              kRecordingCoarseBlockSamples, sample);
    KeepRunStart(ring, slot, runStart);
}

// The first slot from `from` to before `to` that holds a run start; `to` when none does.
int32_t NextRunStartSlot(const RecordingRing& ring, int32_t from, int32_t to) {
    if (from >= to) return to;
    int32_t word = from / 64;
    uint64_t bits = ring.runStartSlots[word] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
        word += 1;
        if (word * 64 >= to) return to;
        // The next word with a bit set, from the words' own bits.
        int32_t summary = word / 64;
        uint64_t used = ring.runStartWordsUsed[summary] & (~uint64_t{0} << (word % 64));
        while (used == 0) {
            summary += 1;
            if (summary * 64 * 64 >= to) return to;
            used = ring.runStartWordsUsed[summary];
        }
        word = summary * 64 + std::countr_zero(used);
        bits = ring.runStartSlots[word];
    }
    return std::min(word * 64 + static_cast<int32_t>(std::countr_zero(bits)), to);
}

// Only a strictly lower or higher value moves a place, so each place is the earliest of its value.
void MergeAt(RecordedFieldRange& range, double low, double high, int32_t at) {
    if (!range.hasValue || low < range.low) {
        range.low = low;
        range.lowAt = at;
    }
    if (!range.hasValue || high > range.high) {
        range.high = high;
        range.highAt = at;
    }
    range.hasValue = true;
}

// Visits the samples from logical index `first` to before `end` (clamped to the ring) once each:
// as whole kept blocks where they lie in one, `onBlock(block, k)`, else one by one,
// `onSample(sample, k)`.
template <typename OnBlock, typename OnSample>
void VisitKept(const RecordingRing& ring, int32_t first, int32_t end, OnBlock onBlock, OnSample onSample) {
    const int32_t count = RecordingSampleCount(ring);
    end = std::clamp(end, 0, count);
    for (int32_t k = std::clamp(first, 0, count); k < end;) {
        int32_t length = 0;
        if (const RecordingBlock* block = RecordingWholeBlockAt(ring, k, end, length)) {
            onBlock(*block, k);
            k += length;
            continue;
        }
        // The samples up to the next fine block's first slot, which a wrap never splits.
        const int32_t slot = RecordingSampleIndex(ring, k);
        const int32_t run = std::min(end - k, kRecordingFineBlockSamples - slot % kRecordingFineBlockSamples);
        for (int32_t i = 0; i < run; ++i) onSample(ring.samples[slot + i], k + i);
        k += run;
    }
}

void ClearKept(RecordingRing& ring) {
    for (RecordingBlock& block : ring.fineBlocks) block.samples = block.orbitSamples = block.numberlessSamples = 0;
    for (RecordingBlock& block : ring.coarseBlocks) block.samples = block.orbitSamples = block.numberlessSamples = 0;
    std::memset(ring.runStartSlots, 0, sizeof ring.runStartSlots);
    std::memset(ring.runStartWordsUsed, 0, sizeof ring.runStartWordsUsed);
}

}  // namespace

int32_t RecordingRunEnd(const RecordingRing& ring, int32_t begin) {
    const int32_t count = RecordingSampleCount(ring);
    const int32_t newest = RecordingNewestRunStart(ring);
    if (begin >= newest) return count;
    // The next run start after `begin` and before the newest run's, in time order: the slots from
    // begin + 1 on, in two parts where the ring wraps.
    const int32_t from = std::max(begin, 0) + 1;
    if (from >= newest) return newest;
    const int32_t slot = RecordingSampleIndex(ring, from);
    const int32_t length = newest - from;
    const int32_t firstPart = std::min(length, kRecordingRingSamples - slot);
    const int32_t found = NextRunStartSlot(ring, slot, slot + firstPart);
    if (found < slot + firstPart) return from + (found - slot);
    return from + firstPart + NextRunStartSlot(ring, 0, length - firstPart);
}

bool RecordingRunStartsAt(const RecordingRing& ring, int32_t k) {
    if (k <= 0 || k >= RecordingSampleCount(ring)) return k == 0;
    const int32_t slot = RecordingSampleIndex(ring, k);
    return (ring.runStartSlots[slot / 64] >> (slot % 64) & 1u) != 0;
}

const RecordingBlock* RecordingWholeBlockAt(const RecordingRing& ring, int32_t first, int32_t end, int32_t& length) {
    length = 0;
    end = std::min(end, RecordingSampleCount(ring));
    if (first < 0 || first > end - kRecordingFineBlockSamples) return nullptr;
    const int32_t slot = RecordingSampleIndex(ring, first);
    if (slot % kRecordingFineBlockSamples != 0) return nullptr;
    if (slot % kRecordingCoarseBlockSamples == 0 && first <= end - kRecordingCoarseBlockSamples) {
        const RecordingBlock& coarse = ring.coarseBlocks[slot / kRecordingCoarseBlockSamples];
        if (coarse.samples == kRecordingCoarseBlockSamples) {
            length = kRecordingCoarseBlockSamples;
            return &coarse;
        }
    }
    const RecordingBlock& fine = ring.fineBlocks[slot / kRecordingFineBlockSamples];
    if (fine.samples != kRecordingFineBlockSamples) return nullptr;
    length = kRecordingFineBlockSamples;
    return &fine;
}

RecordedFieldRange FindRecordedFieldRange(const RecordingRing& ring, int32_t field, int32_t first, int32_t end) {
    RecordedFieldRange range{};
    if (field < 0 || field >= kRecordedFieldCount) return range;
    VisitKept(
        ring, first, end,
        [&](const RecordingBlock& block, int32_t k) {
            if (block.low[field] <= block.high[field]) MergeAt(range, block.low[field], block.high[field], k);
        },
        [&](const TelemetrySample& sample, int32_t k) {
            const double value = RecordedField(sample, field);
            if (RecordedFieldHasValue(sample, field) && !std::isnan(value)) MergeAt(range, value, value, k);
        });
    return range;
}

RecordedTimeSpan FindRecordedTimeSpan(const RecordingRing& ring, int32_t first, int32_t end) {
    RecordedTimeSpan span{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), false};
    VisitKept(
        ring, first, end,
        [&](const RecordingBlock& block, int32_t) {
            MergeValue(span.earliest, span.latest, block.earliestTime);
            MergeValue(span.earliest, span.latest, block.latestTime);
        },
        [&](const TelemetrySample& sample, int32_t) { MergeValue(span.earliest, span.latest, sample.time); });
    span.hasSamples = span.earliest <= span.latest;
    if (!span.hasSamples) span.earliest = span.latest = 0.0;
    return span;
}

void AppendRecordingSample(RecordingRing& ring, const TelemetrySample& sample) {
    // A damaged head or count is put back in range rather than written through.
    if (ring.head < 0 || ring.head >= kRecordingRingSamples) ring.head = 0;
    if (ring.count < 0) ring.count = 0;
    const int32_t before = RecordingSampleCount(ring);
    // The clock going back (a reset, a restored session) starts a new run.
    const bool sameRun = before > 0 && ring.samples[RecordingSampleIndex(ring, before - 1)].time <= sample.time;
    const int32_t runBefore = RecordingNewestRunCount(ring);
    ring.samples[ring.head] = sample;
    KeepSample(ring, ring.head, sample, !sameRun);
    ring.head = (ring.head + 1) % kRecordingRingSamples;
    if (ring.count < kRecordingRingSamples) {
        ring.count += 1;
    } else {
        ring.count = kRecordingRingSamples;
        ring.wrapped = true;
    }
    // A run longer than the ring has lost its first samples: it then fills the ring.
    ring.newestRunCount = sameRun ? std::min(runBefore + 1, ring.count) : 1;
}

void EmptyRecordingRing(RecordingRing& ring) {
    ring.count = 0;
    ring.head = 0;
    ring.wrapped = false;
    ring.newestRunCount = 0;
    ClearKept(ring);
}

void RecountRecordingRing(RecordingRing& ring) {
    if (ring.head < 0 || ring.head >= kRecordingRingSamples) ring.head = 0;
    ring.count = RecordingSampleCount(ring);
    const int32_t count = ring.count;
    int32_t start = count - 1;
    while (start > 0 && ring.samples[RecordingSampleIndex(ring, start - 1)].time <=
                            ring.samples[RecordingSampleIndex(ring, start)].time) {
        --start;
    }
    ring.newestRunCount = count > 0 ? count - std::max(start, 0) : 0;
    // The blocks and run starts as the appends would have left them: the held samples again in the
    // order taken.
    ClearKept(ring);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t slot = RecordingSampleIndex(ring, k);
        // As the append tells it: a run goes on while the time does not go back.
        const double before = k > 0 ? ring.samples[RecordingSampleIndex(ring, k - 1)].time : 0.0;
        const bool runStart = k == 0 || !(before <= ring.samples[slot].time);
        KeepSample(ring, slot, ring.samples[slot], runStart);
    }
}

}  // namespace tavrin::files
