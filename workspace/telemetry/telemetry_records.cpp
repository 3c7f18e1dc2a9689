/*
 * Gives the telemetry channels their labels, units and scales, and manages the per-body sample
 * rings of a recording buffer. A ring is claimed once for a body and found again by its id;
 * readers then address samples by age, with 0 the oldest, whatever slot they lie in. Span and
 * range queries look at the newest run only, because time may jump between runs. The layout of a
 * ring and the access to its fields are left to the files namespace.
 */
#include "workspace/telemetry/telemetry_records.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/text_field.h"

namespace tavrin::workspace {

const TelemetryChannel kTelemetryChannels[kTelemetryChannelCount] = {
    {"Altitude", "Altitude (km)", "km", 0.001, ChannelAppliesTo_Orbiting},
    {"Speed", "Speed (m/s)", "m/s", 1.0, ChannelAppliesTo_Any},
    {"Drag Accel", "Drag Accel (m/s^2)", "m/s^2", 1.0, ChannelAppliesTo_Drag},
    {"Drag Force", "Drag Force (N)", "N", 1.0, ChannelAppliesTo_Drag},
    {"Thrust", "Thrust (N)", "N", 1.0, ChannelAppliesTo_Engine},
    {"Throttle", "Throttle (%)", "%", 100.0, ChannelAppliesTo_Engine},
    {"Propellant", "Propellant (%)", "%", 100.0, ChannelAppliesTo_Engine},
    {"Mass", "Mass (kg)", "kg", 1.0, ChannelAppliesTo_Any},
    {"Perigee", "Perigee altitude (km)", "km", 0.001, ChannelAppliesTo_Orbiting},
    {"Apogee", "Apogee altitude (km)", "km", 0.001, ChannelAppliesTo_Orbiting},
    {"Inclination", "Inclination (deg)", "deg", 1.0, ChannelAppliesTo_Orbiting},
    {"RAAN", "RAAN (deg)", "deg", 1.0, ChannelAppliesTo_Orbiting},
    {"Eccentricity", "Eccentricity", "", 1.0, ChannelAppliesTo_Orbiting},
};

namespace {

// Bounds a count outside 0 to kMaxRecordingRings, so that loops over the rings stay inside the
// array.
int32_t RingsInUse(const RecordingBuffer& buffer) {
    if (buffer.ringCount < 0) return 0;
    return buffer.ringCount > kMaxRecordingRings ? kMaxRecordingRings : buffer.ringCount;
}

}  // namespace

// An unknown channel gives 0.0, which looks like a measured zero; ChannelHasValue is the separate
// question of whether there is a value.
double ChannelValue(const TelemetrySample& sample, int32_t channel) {
    if (channel < 0 || channel >= kTelemetryChannelCount) return 0.0;
    return files::RecordedField(sample, channel) * kTelemetryChannels[channel].scale;
}

bool ChannelHasValue(const TelemetrySample& sample, int32_t channel) {
    return files::RecordedFieldHasValue(sample, channel);
}

bool ChannelMeasuredFromBody(int32_t channel) {
    return channel >= 0 && channel < kTelemetryChannelCount &&
           kTelemetryChannels[channel].appliesTo == ChannelAppliesTo_Orbiting;
}

bool ChannelApplies(int32_t channel, bool hasTelemetry, bool hasParent, bool hasDrag, bool hasEngine) {
    // Without telemetry even the channels that apply to any craft are refused.
    if (!hasTelemetry || channel < 0 || channel >= kTelemetryChannelCount) return false;
    switch (kTelemetryChannels[channel].appliesTo) {
        case ChannelAppliesTo_Orbiting: return hasParent;
        case ChannelAppliesTo_Drag: return hasDrag;
        case ChannelAppliesTo_Engine: return hasEngine;
        default: return true;
    }
}

int32_t ClampChannel(int32_t channel) {
    if (channel < 0) return 0;
    return channel >= kTelemetryChannelCount ? kTelemetryChannelCount - 1 : channel;
}

// Until the ring wraps, the oldest sample is in slot 0. After that it is at head, the slot where
// the ring's order begins; a head outside the array falls back to 0.
int32_t RecordingOldestSlot(const RecordingRing& ring) {
    if (!ring.wrapped) return 0;
    return ring.head >= 0 && ring.head < kRecordingRingSamples ? ring.head : 0;
}

int32_t RecordingSlotOf(const RecordingRing& ring, int32_t k) {
    return files::RecordingSampleIndex(ring, k);
}

// The reference points into the ring, so it shows whatever the slot holds later. The callers here
// check the sample count first, since an empty ring has no sample to refer to.
const TelemetrySample& RecordingSampleAt(const RecordingRing& ring, int32_t k) {
    return ring.samples[RecordingSlotOf(ring, k)];
}

const RecordingRing* FindRecordingRing(const RecordingBuffer& buffer, uint64_t bodyId) {
    // A zeroed ring carries id 0, so a search for 0 could otherwise return a ring that belongs to
    // no body.
    if (bodyId == 0) return nullptr;
    const int32_t inUse = RingsInUse(buffer);
    for (int32_t i = 0; i < inUse; ++i) {
        if (buffer.rings[i].bodyId == bodyId) return &buffer.rings[i];
    }
    return nullptr;
}

RecordingRing* FindRecordingRing(RecordingBuffer& buffer, uint64_t bodyId) {
    // The cast only takes off the const added for the call; the buffer came in as non-const.
    return const_cast<RecordingRing*>(FindRecordingRing(static_cast<const RecordingBuffer&>(buffer), bodyId));
}

double RecordingSpanSeconds(const RecordingRing* ring) {
    if (!ring) return 0.0;
    const int32_t count = files::RecordingSampleCount(*ring);
    if (count < 2) return 0.0;
    // Of the run on screen: an earlier run's first sample (before a restart, whether the clock went
    // back or flew on) would give a span that was never recorded (even a negative one).
    return RecordingSampleAt(*ring, count - 1).time - RecordingSampleAt(*ring, files::RecordingNewestRunStart(*ring)).time;
}

// With times 0, 10, 20, 30, 40 and a range of 25 the cutoff is 15. The search looks at index 2
// (20, not older), then index 1 (10, older), and returns 2.
int32_t FirstSampleInRange(const RecordingRing& ring, double rangeSeconds) {
    const int32_t count = files::RecordingSampleCount(ring);
    // A range of zero, below zero or NaN means no limit: index 0 is returned, which takes in
    // earlier runs as well.
    if (!(rangeSeconds > 0.0) || count <= 0) return 0;
    const double cutoff = RecordingSampleAt(ring, count - 1).time - rangeSeconds;
    // The range is of the run on screen: an earlier run (the clock went back at its end) is never in it.
    // Within the run the times never go back, so the last sample older than the cutoff is found by
    // halving, whatever the length of the recording.
    const int32_t runStart = files::RecordingNewestRunStart(ring);
    int32_t low = runStart, high = count;   // the first sample not older than the cutoff is in [low, high]
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (RecordingSampleAt(ring, middle).time < cutoff) low = middle + 1;
        else high = middle;
    }
    if (low == runStart) return runStart;
    // Capped at the newest sample, so the result for a non-empty ring is an index that exists.
    return low < count - 1 ? low : count - 1;
}

// Memory from calloc has to go back through free; the default deleter would use delete.
void RecordingBufferFree::operator()(RecordingBuffer* buffer) const { std::free(buffer); }

RecordingBufferPtr AllocateRecordingBuffer() {
    // calloc hands back zeroed pages that are only touched when written.
    RecordingBufferPtr buffer(static_cast<RecordingBuffer*>(std::calloc(1, sizeof(RecordingBuffer))));
    // A failed allocation comes back as a null pointer, which the caller has to test.
    if (buffer) buffer->sampleInterval = kRecordingSampleIntervalSeconds;
    return buffer;
}

// Does not look for a ring the body already has: a second claim for one id takes another ring,
// which FindRecordingRing never reaches because it stops at the first match. Returns null when all
// rings are taken.
RecordingRing* ClaimRecordingRing(RecordingBuffer& buffer, uint64_t bodyId, const char* name) {
    const int32_t inUse = RingsInUse(buffer);
    if (inUse >= kMaxRecordingRings) return nullptr;
    RecordingRing& ring = buffer.rings[inUse];
    ring.bodyId = bodyId;
    engine::core::CopyTextField(ring.bodyName, sizeof ring.bodyName, name ? name : "");
    files::EmptyRecordingRing(ring);
    ring.inUse = true;
    buffer.ringCount = inUse + 1;
    return &ring;
}

// The next sample time is set to now, not one interval ahead. Samples already in the rings are
// kept.
void StartRecording(RecordingBuffer& buffer, double missionTime) {
    buffer.recording = true;
    buffer.nextSampleTime = missionTime;
}

void StopRecording(RecordingBuffer& buffer) { buffer.recording = false; }

// The ring keeps its place and ringCount stays as it is, so pointers to other rings still hold.
// False means the body has no ring; an already empty ring gives true.
bool ClearRecordingOfBody(RecordingBuffer& buffer, uint64_t bodyId) {
    RecordingRing* ring = FindRecordingRing(buffer, bodyId);
    if (!ring) return false;
    files::EmptyRecordingRing(*ring);
    return true;
}

}  // namespace tavrin::workspace
