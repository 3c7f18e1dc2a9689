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

double ChannelField(const TelemetrySample& sample, int32_t channel) {
    switch (channel) {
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

int32_t RingsInUse(const RecordingBuffer& buffer) {
    if (buffer.ringCount < 0) return 0;
    return buffer.ringCount > kMaxRecordingRings ? kMaxRecordingRings : buffer.ringCount;
}

}  // namespace

double ChannelValue(const TelemetrySample& sample, int32_t channel) {
    if (channel < 0 || channel >= kTelemetryChannelCount) return 0.0;
    return ChannelField(sample, channel) * kTelemetryChannels[channel].scale;
}

bool ChannelHasValue(const TelemetrySample& sample, int32_t channel) {
    if (channel < 0 || channel >= kTelemetryChannelCount) return false;
    return channel < 8 || sample.hasOrbit != 0;
}

bool ChannelApplies(int32_t channel, bool hasTelemetry, bool hasParent, bool hasDrag, bool hasEngine) {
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

int32_t RecordingOldestSlot(const RecordingRing& ring) {
    if (!ring.wrapped) return 0;
    return ring.head >= 0 && ring.head < kRecordingRingSamples ? ring.head : 0;
}

int32_t RecordingSlotOf(const RecordingRing& ring, int32_t k) {
    return files::RecordingSampleIndex(ring, k);
}

const TelemetrySample& RecordingSampleAt(const RecordingRing& ring, int32_t k) {
    return ring.samples[RecordingSlotOf(ring, k)];
}

const RecordingRing* FindRecordingRing(const RecordingBuffer& buffer, uint64_t bodyId) {
    if (bodyId == 0) return nullptr;
    const int32_t inUse = RingsInUse(buffer);
    for (int32_t i = 0; i < inUse; ++i) {
        if (buffer.rings[i].bodyId == bodyId) return &buffer.rings[i];
    }
    return nullptr;
}

RecordingRing* FindRecordingRing(RecordingBuffer& buffer, uint64_t bodyId) {
    return const_cast<RecordingRing*>(FindRecordingRing(static_cast<const RecordingBuffer&>(buffer), bodyId));
}

double RecordingSpanSeconds(const RecordingRing* ring) {
    if (!ring) return 0.0;
    const int32_t count = files::RecordingSampleCount(*ring);
    if (count < 2) return 0.0;
    // Of the run on screen: after a re-run the clock went back, and the earlier run's first sample
    // would give a span that never happened (even a negative one).
    return RecordingSampleAt(*ring, count - 1).time - RecordingSampleAt(*ring, files::RecordingNewestRunStart(*ring)).time;
}

int32_t FirstSampleInRange(const RecordingRing& ring, double rangeSeconds) {
    const int32_t count = files::RecordingSampleCount(ring);
    if (!(rangeSeconds > 0.0) || count <= 0) return 0;
    const double cutoff = RecordingSampleAt(ring, count - 1).time - rangeSeconds;
    // The range is of the run on screen: an earlier run (the clock went back at its end) is never in it.
    const int32_t runStart = files::RecordingNewestRunStart(ring);
    for (int32_t i = count - 1; i >= runStart; --i) {
        if (RecordingSampleAt(ring, i).time < cutoff) return i + 1 < count - 1 ? i + 1 : count - 1;
    }
    return runStart;
}

void RecordingBufferFree::operator()(RecordingBuffer* buffer) const { std::free(buffer); }

RecordingBufferPtr AllocateRecordingBuffer() {
    // calloc hands back zeroed pages that are only touched when written.
    RecordingBufferPtr buffer(static_cast<RecordingBuffer*>(std::calloc(1, sizeof(RecordingBuffer))));
    if (buffer) buffer->sampleInterval = kRecordingSampleIntervalSeconds;
    return buffer;
}

RecordingRing* ClaimRecordingRing(RecordingBuffer& buffer, uint64_t bodyId, const char* name) {
    const int32_t inUse = RingsInUse(buffer);
    if (inUse >= kMaxRecordingRings) return nullptr;
    RecordingRing& ring = buffer.rings[inUse];
    ring.bodyId = bodyId;
    engine::core::CopyTextField(ring.bodyName, sizeof ring.bodyName, name ? name : "");
    ring.count = 0;
    ring.head = 0;
    ring.inUse = true;
    ring.wrapped = false;
    buffer.ringCount = inUse + 1;
    return &ring;
}

void AppendRecordingSample(RecordingRing& ring, const TelemetrySample& sample) {
    // A damaged head or count is put back in range rather than written through.
    if (ring.head < 0 || ring.head >= kRecordingRingSamples) ring.head = 0;
    if (ring.count < 0) ring.count = 0;
    ring.samples[ring.head] = sample;
    ring.head = (ring.head + 1) % kRecordingRingSamples;
    if (ring.count < kRecordingRingSamples) {
        ring.count += 1;
    } else {
        ring.count = kRecordingRingSamples;
        ring.wrapped = true;
    }
}

void StartRecording(RecordingBuffer& buffer, double missionTime) {
    buffer.recording = true;
    buffer.nextSampleTime = missionTime;
}

void StopRecording(RecordingBuffer& buffer) { buffer.recording = false; }

bool ClearRecordingOfBody(RecordingBuffer& buffer, uint64_t bodyId) {
    RecordingRing* ring = FindRecordingRing(buffer, bodyId);
    if (!ring) return false;
    ring->count = 0;
    ring->head = 0;
    ring->wrapped = false;
    return true;
}

}  // namespace tavrin::workspace
