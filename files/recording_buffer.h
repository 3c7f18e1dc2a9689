// The telemetry recording of one mission: up to 8 rings, one per recorded body, of one sample per
// simulated second. The shell allocates and clears it per mission; the workspace's recorder fills it;
// the exports and the report's altitude chart read it. Lives here, below the workspace, because the
// files that are written from it need its layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tavrin::files {

constexpr int32_t kMaxRecordingRings = 8;
constexpr int32_t kRecordingRingSamples = 100000;
constexpr size_t kRecordingNameBytes = 64;
// A sample's run number fits the padding after its orbit flag, so the sample keeps its 144 bytes.
constexpr int32_t kMaxRecordedRunNumber = 65535;

// One recorded sample of one body; positions and velocities in the scene's inertial frame
// (Y towards the Earth's north pole, X towards the equinox of date).
struct TelemetrySample {
    double time;                    // s from the mission's start
    double positionX, positionY, positionZ;     // m
    double velocityX, velocityY, velocityZ;     // m/s
    double altitude;                // m above the parent's reference radius
    double speed;                   // m/s
    double mass;                    // kg
    double dragAcceleration;        // m/s²
    double dragForce;               // N
    double thrust;                  // N
    double throttle;                // 0 to 1
    double propellantFraction;      // 0 to 1
    uint8_t hasOrbit;               // the five orbit fields below are valid
    uint16_t run;                   // number of the run it was recorded in (as the run history counts
                                    // them), held at kMaxRecordedRunNumber above it; 0 when not known
    float periapsisAltitude;        // m
    float apoapsisAltitude;         // m
    float inclination;              // degrees
    float raan;                     // degrees
    float eccentricity;
};

// One body's ring. The oldest sample is at `head` when the ring has wrapped, else at 0.
struct RecordingRing {
    uint64_t bodyId;
    char bodyName[kRecordingNameBytes];     // UTF-8, zero-terminated
    TelemetrySample samples[kRecordingRingSamples];
    int32_t count;                  // samples held, 0 to kRecordingRingSamples
    int32_t head;                   // where the next sample goes
    bool inUse;
    bool wrapped;
};

struct RecordingBuffer {
    RecordingRing rings[kMaxRecordingRings];
    int32_t ringCount;              // rings in use from the front, 0 to kMaxRecordingRings
    double sampleInterval;          // 1.0 s
    double nextSampleTime;          // s; 0 after a reset, the restored time after a restore
    bool recording;
};

// Index into `samples` of the k-th sample in time order (0 = oldest); `ring.count` must be above k.
inline int32_t RecordingSampleIndex(const RecordingRing& ring, int32_t k) {
    const int32_t head = ring.head >= 0 && ring.head < kRecordingRingSamples ? ring.head : 0;
    const int32_t oldest = ring.wrapped ? head : 0;
    return (oldest + k) % kRecordingRingSamples;
}

// A ring's sample count clamped to what the ring can hold, so a damaged count never reads past it.
inline int32_t RecordingSampleCount(const RecordingRing& ring) {
    if (ring.count < 0) return 0;
    return ring.count > kRecordingRingSamples ? kRecordingRingSamples : ring.count;
}

// A ring holds one run after another: a reset puts the clock back to T+0, so a run ends where the
// time goes backwards. One past the last sample (in time order) of the run that holds sample `begin`
// counted from `begin`; `begin` must be below the ring's count.
inline int32_t RecordingRunEnd(const RecordingRing& ring, int32_t begin) {
    const int32_t count = RecordingSampleCount(ring);
    int32_t end = begin + 1;
    while (end < count && ring.samples[RecordingSampleIndex(ring, end)].time >=
                              ring.samples[RecordingSampleIndex(ring, end - 1)].time) {
        ++end;
    }
    return end;
}

// The first sample (in time order) of the newest run; 0 for an empty ring.
inline int32_t RecordingNewestRunStart(const RecordingRing& ring) {
    int32_t k = RecordingSampleCount(ring) - 1;
    while (k > 0 && ring.samples[RecordingSampleIndex(ring, k - 1)].time <= ring.samples[RecordingSampleIndex(ring, k)].time) {
        --k;
    }
    return k > 0 ? k : 0;
}

// How many samples the newest run holds; 0 for an empty ring.
inline int32_t RecordingNewestRunCount(const RecordingRing& ring) {
    return RecordingSampleCount(ring) - RecordingNewestRunStart(ring);
}

static_assert(std::is_trivially_copyable_v<RecordingBuffer>);

}  // namespace tavrin::files
