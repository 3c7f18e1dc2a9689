#include "files/recording_buffer.h"

#include <algorithm>

namespace tavrin::files {
namespace {

void MergeValue(double& low, double& high, bool first, double value) {
    low = first ? value : std::min(low, value);
    high = first ? value : std::max(high, value);
}

void KeepBlock(RecordingBlock& block, bool firstSlot, int32_t size, const TelemetrySample& sample, bool runStart) {
    if (firstSlot || block.samples < 0 || block.samples >= size) {
        block.samples = 0;
        block.orbitSamples = 0;
        block.runStarts = 0;
    }
    if (runStart) block.runStarts += 1;
    for (int32_t field = 0; field < kFirstOrbitField; ++field) {
        MergeValue(block.low[field], block.high[field], block.samples == 0, RecordedField(sample, field));
    }
    if (sample.hasOrbit != 0) {
        for (int32_t field = kFirstOrbitField; field < kRecordedFieldCount; ++field) {
            MergeValue(block.low[field], block.high[field], block.orbitSamples == 0, RecordedField(sample, field));
        }
        block.orbitSamples += 1;
    }
    block.samples += 1;
}

// The blocks of `slot` take the sample just written there; a block starts again at its first slot,
// so it never mixes the samples a wrap has overwritten with the ones that replaced them.
// `runStart`: the sample's time is below that of the sample written before it (or there was none).
void KeepBlocks(RecordingRing& ring, int32_t slot, const TelemetrySample& sample, bool runStart) {
    KeepBlock(ring.fineBlocks[slot / kRecordingFineBlockSamples], slot % kRecordingFineBlockSamples == 0,
              kRecordingFineBlockSamples, sample, runStart);
    KeepBlock(ring.coarseBlocks[slot / kRecordingCoarseBlockSamples], slot % kRecordingCoarseBlockSamples == 0,
              kRecordingCoarseBlockSamples, sample, runStart);
}

// How many samples from logical index `k` on a whole kept block before `end` holds in which no run
// starts: the largest such block starting at `k`'s slot, or 0.
int32_t RunFreeBlockAt(const RecordingRing& ring, int32_t k, int32_t end) {
    int32_t length = 0;
    const RecordingBlock* block = RecordingWholeBlockAt(ring, k, end, length);
    if (!block) return 0;
    if (block->runStarts == 0) return length;
    if (length == kRecordingFineBlockSamples) return 0;
    const RecordingBlock& fine = ring.fineBlocks[RecordingSampleIndex(ring, k) / kRecordingFineBlockSamples];
    return fine.samples == kRecordingFineBlockSamples && fine.runStarts == 0 ? kRecordingFineBlockSamples : 0;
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

void ClearBlocks(RecordingRing& ring) {
    for (RecordingBlock& block : ring.fineBlocks) block.samples = block.orbitSamples = block.runStarts = 0;
    for (RecordingBlock& block : ring.coarseBlocks) block.samples = block.orbitSamples = block.runStarts = 0;
}

}  // namespace

double RecordedField(const TelemetrySample& sample, int32_t field) {
    switch (field) {
        case 0: return sample.altitude;
        case 1: return sample.speed;
        case 2: return sample.dragAcceleration;
        case 3: return sample.dragForce;
        case 4: return sample.thrust;
        case 5: return sample.throttle;
        case 6: return sample.propellantFraction;
        case 7: return sample.mass;
        case 8: return static_cast<double>(sample.periapsisAltitude);
        case 9: return static_cast<double>(sample.apoapsisAltitude);
        case 10: return static_cast<double>(sample.inclination);
        case 11: return static_cast<double>(sample.raan);
        case 12: return static_cast<double>(sample.eccentricity);
        default: return 0.0;
    }
}

bool RecordedFieldHasValue(const TelemetrySample& sample, int32_t field) {
    if (field < 0 || field >= kRecordedFieldCount) return false;
    return field < kFirstOrbitField || sample.hasOrbit != 0;
}

int32_t RecordingRunEnd(const RecordingRing& ring, int32_t begin) {
    const int32_t count = RecordingSampleCount(ring);
    const int32_t newest = RecordingNewestRunStart(ring);
    if (begin >= newest) return count;
    int32_t end = begin + 1;
    while (end < newest) {
        if (const int32_t length = RunFreeBlockAt(ring, end, newest)) {
            end += length;
            continue;
        }
        if (ring.samples[RecordingSampleIndex(ring, end)].time <
            ring.samples[RecordingSampleIndex(ring, end - 1)].time) {
            break;
        }
        ++end;
    }
    return std::min(end, newest);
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
    const int32_t count = RecordingSampleCount(ring);
    end = std::clamp(end, 0, count);
    for (int32_t k = std::clamp(first, 0, count); k < end;) {
        int32_t length = 0;
        if (const RecordingBlock* block = RecordingWholeBlockAt(ring, k, end, length)) {
            if ((field < kFirstOrbitField ? block->samples : block->orbitSamples) > 0) {
                MergeAt(range, block->low[field], block->high[field], k);
            }
            k += length;
            continue;
        }
        // The samples up to the next fine block's first slot, which a wrap never splits.
        const int32_t slot = RecordingSampleIndex(ring, k);
        const int32_t run = std::min(end - k, kRecordingFineBlockSamples - slot % kRecordingFineBlockSamples);
        for (int32_t i = 0; i < run; ++i) {
            const TelemetrySample& sample = ring.samples[slot + i];
            if (RecordedFieldHasValue(sample, field)) {
                const double value = RecordedField(sample, field);
                MergeAt(range, value, value, k + i);
            }
        }
        k += run;
    }
    return range;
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
    KeepBlocks(ring, ring.head, sample, !sameRun);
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
    ClearBlocks(ring);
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
    // The blocks as the appends would have left them: the held samples again in the order taken.
    ClearBlocks(ring);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t slot = RecordingSampleIndex(ring, k);
        const bool runStart = k == 0 || ring.samples[slot].time < ring.samples[RecordingSampleIndex(ring, k - 1)].time;
        KeepBlocks(ring, slot, ring.samples[slot], runStart);
    }
}

}  // namespace tavrin::files
