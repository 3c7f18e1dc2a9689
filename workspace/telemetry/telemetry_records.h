// Telemetry of the open mission: the recording buffer (one ring of 100,000 samples for each of up
// to 8 bodies, laid out in files/ because the exports write from it), the table of the 13 plotted
// channels and the readers' rules.
//
// Order of samples in a ring (every reader uses it): the oldest sample is in slot `head` when the
// ring has wrapped, else in slot 0; the k-th sample in time order is in slot (oldest + k) mod 100,000.
// A ring that has taken exactly 100,000 samples has count 100,000, head 0 and is not yet wrapped.
//
// Index
// - [SECTION] Records
// - [SECTION] Channel table
// - [SECTION] Functions
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "files/recording_buffer.h"

namespace tavrin::workspace {

// [SECTION] Records
using files::RecordingBuffer;
using files::RecordingRing;
using files::TelemetrySample;
using files::kMaxRecordingRings;       // 8
using files::kRecordingRingSamples;    // 100,000
using files::kRecordingNameBytes;      // 64

constexpr double kRecordingSampleIntervalSeconds = files::kRecordingSampleSeconds;

static_assert(sizeof(TelemetrySample) == 144 && offsetof(TelemetrySample, hasOrbit) == 120 &&
              offsetof(TelemetrySample, altitudeBody) == 121 && offsetof(TelemetrySample, run) == 122 &&
              offsetof(TelemetrySample, eccentricity) == 140);
static_assert(std::is_trivially_copyable_v<RecordingBuffer>);

// [SECTION] Channel table
// Which objects a channel is offered for (the object's snapshot row must also have telemetry).
enum ChannelAppliesTo : int32_t {
    ChannelAppliesTo_Any = 0,          // every body with telemetry
    ChannelAppliesTo_Orbiting = 1,     // a body that has a parent
    ChannelAppliesTo_Drag = 2,         // a body with drag
    ChannelAppliesTo_Engine = 3,       // a body with an engine
};

// One plotted quantity. The index into kTelemetryChannels is the channel number the settings file,
// the pop-outs and the charts use.
struct TelemetryChannel {
    const char* name;                  // "Altitude"
    const char* label;                 // the name with its unit, "Altitude (km)"
    const char* unit;                  // "km"; empty for a quantity without unit
    double scale;                      // SI value in the sample times this = displayed value
    int32_t appliesTo;                 // ChannelAppliesTo
};

constexpr int32_t kTelemetryChannelCount = 13;
// Channel c is the ring's plotted field c: the rings keep their lows and highs by field.
static_assert(kTelemetryChannelCount == files::kRecordedFieldCount);
extern const TelemetryChannel kTelemetryChannels[kTelemetryChannelCount];

// [SECTION] Functions
// The channel's sample field times its scale; 0 for a channel number outside 0 to 12.
double ChannelValue(const TelemetrySample& sample, int32_t channel);

// Whether the sample holds a value of the channel: the orbit channels (perigee to eccentricity) have
// none while the body has no orbit, and the CSV leaves those cells empty; a chart leaves a gap.
bool ChannelHasValue(const TelemetrySample& sample, int32_t channel);

// Whether a channel's values are measured from the body the recorded body flies about (the altitude
// and the orbit channels): where that body changes, its charts mark the change.
bool ChannelMeasuredFromBody(int32_t channel);

// Whether a channel is offered for an object with these telemetry flags.
bool ChannelApplies(int32_t channel, bool hasTelemetry, bool hasParent, bool hasDrag, bool hasEngine);

// Channel number clamped to 0 to 12 (a damaged focused-channel setting reads as the nearest end).
int32_t ClampChannel(int32_t channel);

// A ring's slot of its oldest sample, and of the k-th sample in time order (0 = oldest).
int32_t RecordingOldestSlot(const RecordingRing& ring);
int32_t RecordingSlotOf(const RecordingRing& ring, int32_t k);

// The k-th sample in time order; `k` must be below the ring's count.
const TelemetrySample& RecordingSampleAt(const RecordingRing& ring, int32_t k);

// The ring claimed for this body among the rings in use, or null (body 0 never has one).
const RecordingRing* FindRecordingRing(const RecordingBuffer& buffer, uint64_t bodyId);
RecordingRing* FindRecordingRing(RecordingBuffer& buffer, uint64_t bodyId);

// Newest time minus the oldest time of the newest run (samples since the clock last went back) when
// the ring holds at least 2 samples, else 0 (seconds).
double RecordingSpanSeconds(const RecordingRing* ring);

// Logical index (0 = oldest) of the first sample within `rangeSeconds` of the newest; 0 for a
// range of 0 or less (the whole recording) or an empty ring.
int32_t FirstSampleInRange(const RecordingRing& ring, double rangeSeconds);

// The recording is large (8 rings of 100,000 samples, over 100 MB): it is taken zeroed from the
// allocator, so only the pages that get samples are ever touched.
struct RecordingBufferFree {
    void operator()(RecordingBuffer* buffer) const;
};
using RecordingBufferPtr = std::unique_ptr<RecordingBuffer, RecordingBufferFree>;

// The state of a fresh mission: every ring empty, recording off, interval 1 s, next sample at 0.
// Null when the memory is not there.
RecordingBufferPtr AllocateRecordingBuffer();

// Claims the next free ring for a body (count, head and flags cleared, name cut to 63 bytes on a
// character boundary); null when all 8 rings are in use.
RecordingRing* ClaimRecordingRing(RecordingBuffer& buffer, uint64_t bodyId, const char* name);

// Writes the sample at head in constant time, keeping what the readers need of the ring; once the
// ring is full each sample replaces the oldest. A ring filled any other way is recounted once.
using files::AppendRecordingSample;
using files::RecountRecordingRing;

// Effects of the recording actions. Start: recording on, the next tick takes a sample. Stop:
// recording off, samples kept. Clear: the body's ring is emptied but stays claimed (false when the
// body has no ring). Restart: after a reset of the run, sampling restarts at T+0; rings are kept.
void StartRecording(RecordingBuffer& buffer, double missionTime);
void StopRecording(RecordingBuffer& buffer);
bool ClearRecordingOfBody(RecordingBuffer& buffer, uint64_t bodyId);

}  // namespace tavrin::workspace
