#include "files/recording_buffer.h"

#include <algorithm>

namespace tavrin::files {
namespace {

void MergeValue(double& low, double& high, bool first, double value) {
    low = first ? value : std::min(low, value);
    high = first ? value : std::max(high, value);
}

void KeepBlock(RecordingBlock& block, bool firstSlot, int32_t size, const TelemetrySample& sample) {
    if (firstSlot || block.samples < 0 || block.samples >= size) {
        block.samples = 0;
        block.orbitSamples = 0;
    }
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
void KeepBlocks(RecordingRing& ring, int32_t slot, const TelemetrySample& sample) {
    KeepBlock(ring.fineBlocks[slot / kRecordingFineBlockSamples], slot % kRecordingFineBlockSamples == 0,
              kRecordingFineBlockSamples, sample);
    KeepBlock(ring.coarseBlocks[slot / kRecordingCoarseBlockSamples], slot % kRecordingCoarseBlockSamples == 0,
              kRecordingCoarseBlockSamples, sample);
}

void ClearBlocks(RecordingRing& ring) {
    for (RecordingBlock& block : ring.fineBlocks) block.samples = block.orbitSamples = 0;
    for (RecordingBlock& block : ring.coarseBlocks) block.samples = block.orbitSamples = 0;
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
    while (end < newest && ring.samples[RecordingSampleIndex(ring, end)].time >=
                               ring.samples[RecordingSampleIndex(ring, end - 1)].time) {
        ++end;
    }
    return end;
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
                MergeValue(range.low, range.high, !range.hasValue, block->low[field]);
                MergeValue(range.low, range.high, false, block->high[field]);
                range.hasValue = true;
            }
            k += length;
            continue;
        }
        const TelemetrySample& sample = ring.samples[RecordingSampleIndex(ring, k)];
        if (RecordedFieldHasValue(sample, field)) {
            MergeValue(range.low, range.high, !range.hasValue, RecordedField(sample, field));
            range.hasValue = true;
        }
        ++k;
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
    KeepBlocks(ring, ring.head, sample);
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
        KeepBlocks(ring, slot, ring.samples[slot]);
    }
}

}  // namespace tavrin::files
