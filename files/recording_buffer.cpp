#include "files/recording_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/text_field.h"

namespace tavrin::files {
namespace {

// Whether `sample` goes on the run of `previous`, the sample taken before it: both were taken in the
// same flight, however the run history numbered it meanwhile, and the clock did not go back between
// them.
bool SameRun(const TelemetrySample& previous, const TelemetrySample& sample) {
    return previous.run == sample.run && previous.time <= sample.time;
}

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

// Sets or clears a slot's bit in a per-slot bit list and its word's bit in the list's summary.
void KeepSlotBit(uint64_t* slots, uint64_t* wordsUsed, int32_t slot, bool on) {
    const int32_t word = slot / 64;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    slots[word] = on ? slots[word] | bit : slots[word] & ~bit;
    const uint64_t wordBit = uint64_t{1} << (word % 64);
    uint64_t& used = wordsUsed[word / 64];
    used = slots[word] != 0 ? used | wordBit : used & ~wordBit;
}

// The blocks of `slot` take the sample just written there; a block starts again at its first slot,
// so it never mixes the samples a wrap has overwritten with the ones that replaced them.
// `previous`: the sample written before it, null when there was none; a run starts where the sample
// is not of its run (SameRun), and the body altitudes are measured from changes where both are known
// and differ within a run.
void KeepSample(RecordingRing& ring, int32_t slot, const TelemetrySample& sample, const TelemetrySample* previous) {
    KeepBlock(ring.fineBlocks[slot / kRecordingFineBlockSamples], slot % kRecordingFineBlockSamples == 0,
              kRecordingFineBlockSamples, sample);
    KeepBlock(ring.coarseBlocks[slot / kRecordingCoarseBlockSamples], slot % kRecordingCoarseBlockSamples == 0,
              kRecordingCoarseBlockSamples, sample);
    const bool runStart = previous == nullptr || !SameRun(*previous, sample);
    KeepSlotBit(ring.runStartSlots, ring.runStartWordsUsed, slot, runStart);
    const bool bodyChange = !runStart && previous->altitudeBody != 0 && sample.altitudeBody != 0 &&
                            previous->altitudeBody != sample.altitudeBody;
    KeepSlotBit(ring.bodyChangeSlots, ring.bodyChangeWordsUsed, slot, bodyChange);
    const bool gap = !runStart && sample.time - previous->time > kRecordingGapSeconds;
    KeepSlotBit(ring.gapSlots, ring.gapWordsUsed, slot, gap);
}

// The first slot from `from` to before `to` whose bit is set in a per-slot bit list; `to` when none is.
int32_t NextSetSlot(const uint64_t* slots, const uint64_t* wordsUsed, int32_t from, int32_t to) {
    if (from >= to) return to;
    int32_t word = from / 64;
    uint64_t bits = slots[word] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
        word += 1;
        if (word * 64 >= to) return to;
        // The next word with a bit set, from the words' own bits.
        int32_t summary = word / 64;
        uint64_t used = wordsUsed[summary] & (~uint64_t{0} << (word % 64));
        while (used == 0) {
            summary += 1;
            if (summary * 64 * 64 >= to) return to;
            used = wordsUsed[summary];
        }
        word = summary * 64 + std::countr_zero(used);
        bits = slots[word];
    }
    return std::min(word * 64 + static_cast<int32_t>(std::countr_zero(bits)), to);
}

// The first sample from logical index `from` to before `end` (both within the ring's count) whose slot's
// bit is set; `end` when none is. The slots from `from` on, in two parts where the ring wraps.
int32_t NextSetSample(const RecordingRing& ring, const uint64_t* slots, const uint64_t* wordsUsed, int32_t from,
                      int32_t end) {
    if (from >= end) return end;
    const int32_t slot = RecordingSampleIndex(ring, from);
    const int32_t length = end - from;
    const int32_t firstPart = std::min(length, kRecordingRingSamples - slot);
    const int32_t found = NextSetSlot(slots, wordsUsed, slot, slot + firstPart);
    if (found < slot + firstPart) return from + (found - slot);
    return from + firstPart + NextSetSlot(slots, wordsUsed, 0, length - firstPart);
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
    std::memset(ring.bodyChangeSlots, 0, sizeof ring.bodyChangeSlots);
    std::memset(ring.bodyChangeWordsUsed, 0, sizeof ring.bodyChangeWordsUsed);
    std::memset(ring.gapSlots, 0, sizeof ring.gapSlots);
    std::memset(ring.gapWordsUsed, 0, sizeof ring.gapWordsUsed);
}

}  // namespace

int32_t RecordingRunEnd(const RecordingRing& ring, int32_t begin) {
    const int32_t count = RecordingSampleCount(ring);
    const int32_t newest = RecordingNewestRunStart(ring);
    if (begin >= newest) return count;
    // The next run start after `begin` and before the newest run's, in time order.
    return NextSetSample(ring, ring.runStartSlots, ring.runStartWordsUsed, std::max(begin, 0) + 1, newest);
}

int32_t NextAltitudeBodyChange(const RecordingRing& ring, int32_t begin, int32_t end) {
    const int32_t count = RecordingSampleCount(ring);
    end = std::clamp(end, 0, count);
    // The oldest sample held starts a run (RecordingRunStartsAt): the one before it is gone.
    return NextSetSample(ring, ring.bodyChangeSlots, ring.bodyChangeWordsUsed, std::clamp(begin, 1, std::max(end, 1)),
                         end);
}

int32_t NextRecordingGap(const RecordingRing& ring, int32_t begin, int32_t end) {
    const int32_t count = RecordingSampleCount(ring);
    end = std::clamp(end, 0, count);
    // As for the body changes: the oldest sample held has no sample before it.
    return NextSetSample(ring, ring.gapSlots, ring.gapWordsUsed, std::clamp(begin, 1, std::max(end, 1)), end);
}

uint8_t RecordingAltitudeBodyPlace(RecordingRing& ring, uint64_t bodyId, const char* name) {
    if (bodyId == 0) return 0;
    const int32_t count = std::clamp(ring.altitudeBodyCount, 0, kMaxRecordingAltitudeBodies);
    for (int32_t i = 0; i < count; ++i)
        if (ring.altitudeBodies[i].bodyId == bodyId) return static_cast<uint8_t>(i + 1);
    if (count == kMaxRecordingAltitudeBodies) return 0;
    ring.altitudeBodies[count].bodyId = bodyId;
    engine::core::CopyTextField(ring.altitudeBodies[count].name, sizeof ring.altitudeBodies[count].name,
                                name != nullptr ? name : "");
    ring.altitudeBodyCount = count + 1;
    return static_cast<uint8_t>(count + 1);
}

const char* RecordingAltitudeBodyName(const RecordingRing& ring, uint8_t place) {
    if (place == 0 || place > std::clamp(ring.altitudeBodyCount, 0, kMaxRecordingAltitudeBodies)) return "";
    return ring.altitudeBodies[place - 1].name;
}

bool RecordingRunStartsAt(const RecordingRing& ring, int32_t k) {
    if (k <= 0 || k >= RecordingSampleCount(ring)) return k == 0;
    const int32_t slot = RecordingSampleIndex(ring, k);
    return (ring.runStartSlots[slot / 64] >> (slot % 64) & 1u) != 0;
}

bool RecordingLineBreaksAt(const RecordingRing& ring, int32_t k) {
    if (RecordingRunStartsAt(ring, k)) return true;
    if (k <= 0 || k >= RecordingSampleCount(ring)) return false;
    const int32_t slot = RecordingSampleIndex(ring, k);
    return (ring.gapSlots[slot / 64] >> (slot % 64) & 1u) != 0;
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
    // Another flight, or the clock going back, starts a new run.
    const bool sameRun = before > 0 && SameRun(ring.samples[RecordingSampleIndex(ring, before - 1)], sample);
    const int32_t runBefore = RecordingNewestRunCount(ring);
    ring.samples[ring.head] = sample;
    // The sample before it is the newest held: a full ring writes over its oldest.
    KeepSample(ring, ring.head, sample, before > 0 ? &ring.samples[RecordingSampleIndex(ring, before - 1)] : nullptr);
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
    ring.altitudeBodyCount = 0;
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
    while (start > 0 &&
           SameRun(ring.samples[RecordingSampleIndex(ring, start - 1)], ring.samples[RecordingSampleIndex(ring, start)])) {
        --start;
    }
    ring.newestRunCount = count > 0 ? count - std::max(start, 0) : 0;
    // The blocks and run starts as the appends would have left them: the held samples again in the
    // order taken.
    ClearKept(ring);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t slot = RecordingSampleIndex(ring, k);
        // As the append tells it: a run goes on while the flight holds and the time does not go back.
        KeepSample(ring, slot, ring.samples[slot], k > 0 ? &ring.samples[RecordingSampleIndex(ring, k - 1)] : nullptr);
    }
}

}  // namespace tavrin::files
