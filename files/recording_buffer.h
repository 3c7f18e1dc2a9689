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
// A flight is one run of the recording: from the mission's start, a reset or a restart to the next
// (BeginRecordedFlight), whatever number the run history gives it meanwhile (another window's runs
// landing in the same file renumber the run being flown). Its number is the recording's own, counted
// round in the padding after a sample's orbit flag, so the sample keeps its 144 bytes.
constexpr int32_t kRecordingFlights = 65536;
// Samples are taken a second of mission time apart. Two of one run further apart than ten of those
// have a gap between them: the recording was stopped meanwhile, or the body was not among those
// recorded. A chart breaks its line there (NextRecordingGap) rather than draw a flight nobody saw.
constexpr double kRecordingSampleSeconds = 1.0;
constexpr double kRecordingGapSeconds = 10.0 * kRecordingSampleSeconds;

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
    uint8_t altitudeBody;           // the body the altitude and orbit are measured from: 1 to
                                    // kMaxRecordingAltitudeBodies, its place in the ring's list of them
                                    // plus one; 0 when not known (in the padding after the orbit flag)
    uint16_t run;                   // the flight it was taken in (RecordingBuffer::flight), never the
                                    // run history's number, which may change mid-flight
    float periapsisAltitude;        // m
    float apoapsisAltitude;         // m
    float inclination;              // degrees
    float raan;                     // degrees
    float eccentricity;
};

// The 13 plotted fields of a sample, in the order of the workspace's channel table: altitude, speed,
// drag acceleration, drag force, thrust, throttle, propellant fraction, mass, then the five orbit
// fields, which hold a value only in a sample with an orbit.
constexpr int32_t kRecordedFieldCount = 13;
constexpr int32_t kFirstOrbitField = 8;

// A ring's slots in blocks of 50, and again in blocks of 2,500: each block keeps the lowest and
// highest of every plotted field of the samples written into it since its first slot was last
// written, so a frame's lows and highs read about 240 samples and blocks at most, never the whole ring.
constexpr int32_t kRecordingFineBlockSamples = 50;
constexpr int32_t kRecordingFineBlocks = kRecordingRingSamples / kRecordingFineBlockSamples;
constexpr int32_t kRecordingCoarseBlockSamples = 2500;
constexpr int32_t kRecordingCoarseBlocks = kRecordingRingSamples / kRecordingCoarseBlockSamples;
static_assert(kRecordingFineBlocks * kRecordingFineBlockSamples == kRecordingRingSamples &&
              kRecordingCoarseBlocks * kRecordingCoarseBlockSamples == kRecordingRingSamples &&
              kRecordingCoarseBlockSamples % kRecordingFineBlockSamples == 0);

// A value that is no number (NaN) is no value: it moves no low or high, as a walk over the samples
// that compares each value with the lowest and highest so far passes it by. A field none of the
// block's samples holds a value of reads low above high.
struct RecordingBlock {
    double low[kRecordedFieldCount];    // SI, as in the sample; the orbit fields over `orbitSamples` only
    double high[kRecordedFieldCount];
    double earliestTime, latestTime;    // s; of the samples written (a run may start inside the block)
    int32_t samples;                    // written since the block's first slot, up to the block's size
    int32_t orbitSamples;               // of those, the ones with an orbit
    int32_t numberlessSamples;          // of those, the ones with a plotted field that is no number
};

// Which slots hold a sample that starts a run, one bit a slot (bit s % 64 of word s / 64), and which
// of those words have a bit set (one bit a word, likewise): the next run start is found in a few
// dozen words, never by reading samples. Kept as samples arrive, like the blocks.
constexpr int32_t kRecordingRunStartWords = (kRecordingRingSamples + 63) / 64;
constexpr int32_t kRecordingRunStartSummaryWords = (kRecordingRunStartWords + 63) / 64;

// A body altitudes of one ring are measured from. The sampler names it as it takes each sample (the
// body the recorded body flies about), so a chart can say where that body changes.
constexpr int32_t kMaxRecordingAltitudeBodies = 16;
struct RecordingAltitudeBody {
    uint64_t bodyId;
    char name[kRecordingNameBytes];         // UTF-8, zero-terminated
};

// One body's ring. The oldest sample is at `head` when the ring has wrapped, else at 0. The fields
// after `wrapped` are kept by AppendRecordingSample as samples arrive; code that writes samples,
// count or head any other way calls RecountRecordingRing once afterwards.
struct RecordingRing {
    uint64_t bodyId;
    char bodyName[kRecordingNameBytes];     // UTF-8, zero-terminated
    TelemetrySample samples[kRecordingRingSamples];
    int32_t count;                  // samples held, 0 to kRecordingRingSamples
    int32_t head;                   // where the next sample goes
    bool inUse;
    bool wrapped;
    int32_t newestRunCount;         // samples of the newest run held, 1 to count (0 when empty)
    RecordingBlock fineBlocks[kRecordingFineBlocks];
    RecordingBlock coarseBlocks[kRecordingCoarseBlocks];
    uint64_t runStartSlots[kRecordingRunStartWords];            // bit set: the slot's sample starts a run
    uint64_t runStartWordsUsed[kRecordingRunStartSummaryWords];  // bit set: that word of runStartSlots is not 0
    // The bodies the samples' altitudes are measured from, in the order first met; kept until the
    // ring is emptied.
    RecordingAltitudeBody altitudeBodies[kMaxRecordingAltitudeBodies];
    int32_t altitudeBodyCount;
    // Which slots hold a sample whose altitude is measured from another body than the sample before
    // it in the same run (both known), laid out as the run starts are: the changes in a span are found
    // in a few dozen words, never by reading samples.
    uint64_t bodyChangeSlots[kRecordingRunStartWords];
    uint64_t bodyChangeWordsUsed[kRecordingRunStartSummaryWords];
    // Which slots hold a sample taken more than kRecordingGapSeconds after the sample before it in the
    // same run, laid out as the run starts are.
    uint64_t gapSlots[kRecordingRunStartWords];
    uint64_t gapWordsUsed[kRecordingRunStartSummaryWords];
};

struct RecordingBuffer {
    RecordingRing rings[kMaxRecordingRings];
    int32_t ringCount;              // rings in use from the front, 0 to kMaxRecordingRings
    double sampleInterval;          // 1.0 s
    double nextSampleTime;          // s; 0 after a reset, the restored time after a restore
    bool recording;
    uint16_t flight;                // the flight being flown; 0 at the mission's start
    // By flight: the number the run history gave it when its newest sample was taken (0 when not
    // known), what the exports name it by where no one looks its number up at the export
    // (ExportContext::flightRunNumber).
    int32_t flightRunNumbers[kRecordingFlights];
};

// A reset or a restart: the samples from here on are of the next flight, numbered by the run
// history when they are taken.
inline void BeginRecordedFlight(RecordingBuffer& buffer) {
    buffer.flight = static_cast<uint16_t>(buffer.flight + 1);
    buffer.flightRunNumbers[buffer.flight] = 0;
}

// The number the run history gives a flight of the recording (see flightRunNumbers); 0 when not known.
inline int32_t RecordedFlightRunNumber(const RecordingBuffer& buffer, uint16_t flight) {
    return buffer.flightRunNumbers[flight];
}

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

// The newest run's first sample (in time order), read from what the ring keeps; 0 for an empty ring.
// A kept count outside 1 to the ring's count (a damaged ring) is read as the nearest of the two.
inline int32_t RecordingNewestRunStart(const RecordingRing& ring) {
    const int32_t count = RecordingSampleCount(ring);
    const int32_t kept = ring.newestRunCount < 1 ? 1 : ring.newestRunCount > count ? count : ring.newestRunCount;
    return count > 0 ? count - kept : 0;
}

// How many samples the newest run holds; 0 for an empty ring.
inline int32_t RecordingNewestRunCount(const RecordingRing& ring) {
    return RecordingSampleCount(ring) - RecordingNewestRunStart(ring);
}

// A ring holds one run after another: a run ends where the next sample's flight is another (a reset,
// a restart) or its time goes backwards (a ring filled by other code). One past the
// last sample (in time order) of the run that holds sample `begin` counted from `begin`; `begin` must
// be below the ring's count. The newest run's end is the count
// itself; an earlier run's is the next run start the ring keeps: no sample is read, however many
// runs the ring holds.
int32_t RecordingRunEnd(const RecordingRing& ring, int32_t begin);

// The place (1 to kMaxRecordingAltitudeBodies) of the body with this id in the ring's list of the
// bodies altitudes are measured from, added with its name (cut on a whole character) when new; 0 for
// body 0 and when the list is full.
uint8_t RecordingAltitudeBodyPlace(RecordingRing& ring, uint64_t bodyId, const char* name);

// The name of the body at that place in the list; "" for 0 or a place not in it.
const char* RecordingAltitudeBodyName(const RecordingRing& ring, uint8_t place);

// The first sample from logical index `begin` to before `end` (clamped to the ring) whose altitude is
// measured from another body than that of the sample before it in the same run, both known (never the
// oldest sample held, which starts a run); `end` when there is none. Read from what the ring keeps: no sample is read, however long the span.
int32_t NextAltitudeBodyChange(const RecordingRing& ring, int32_t begin, int32_t end);

// The first sample from logical index `begin` to before `end` (clamped to the ring) taken more than
// kRecordingGapSeconds after the sample before it in the same run (never the oldest sample held);
// `end` when there is none. The one rule every chart breaks its line by. Read from what the ring
// keeps: no sample is read, however long the span.
int32_t NextRecordingGap(const RecordingRing& ring, int32_t begin, int32_t end);
// Whether the sample at logical index `k` starts a run: the oldest sample held does, a later one
// when its flight differs from that of the sample before it or its time is below that one's.
// Read from what the ring keeps.
bool RecordingRunStartsAt(const RecordingRing& ring, int32_t k);

// Whether a chart's line breaks before the sample at logical index `k` of the runs behind the newest,
// drawn as one: it starts a run (RecordingRunStartsAt) or ends a gap (NextRecordingGap).
bool RecordingLineBreaksAt(const RecordingRing& ring, int32_t k);
// Field `field` (0 to 12, see kRecordedFieldCount) of a sample, in SI; 0 for another number.
// Inline: the chart's merge of many runs reads it for every sample.
inline double RecordedField(const TelemetrySample& sample, int32_t field) {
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

// Whether the sample holds a value of the field: the orbit fields have none without an orbit.
inline bool RecordedFieldHasValue(const TelemetrySample& sample, int32_t field) {
    if (field < 0 || field >= kRecordedFieldCount) return false;
    return field < kFirstOrbitField || sample.hasOrbit != 0;
}

// The lowest and highest value of a field over the samples from logical index `first` to before
// `end` (0 = oldest; both clamped to the ring) that hold one (a value that is no number is none);
// `hasValue` false when none does.
// `lowAt` and `highAt` say where they were found, to within a kept block: the logical index of the
// sample holding the value, or of the first sample of the kept block that holds it (the earliest
// such place when the value occurs more than once).
struct RecordedFieldRange {
    double low, high;
    int32_t lowAt, highAt;
    bool hasValue;
};
RecordedFieldRange FindRecordedFieldRange(const RecordingRing& ring, int32_t field, int32_t first, int32_t end);

// The earliest and latest time of the samples from logical index `first` to before `end` (clamped
// to the ring), whichever runs they belong to; `hasSamples` false when there are none. Read from the
// kept blocks as FindRecordedFieldRange reads them.
struct RecordedTimeSpan {
    double earliest, latest;   // s
    bool hasSamples;
};
RecordedTimeSpan FindRecordedTimeSpan(const RecordingRing& ring, int32_t first, int32_t end);

// The largest kept block that stands for the samples from logical index `first` to before `end`'s
// side of it: its first slot is `first`'s slot, it lies before `end`, and it has been written whole
// since its first slot was. `length` receives its size (50 or 2,500); null when there is none.
const RecordingBlock* RecordingWholeBlockAt(const RecordingRing& ring, int32_t first, int32_t end, int32_t& length);

// Writes the sample at head in constant time, keeping the newest run and the blocks; once the ring is
// full each sample replaces the oldest.
void AppendRecordingSample(RecordingRing& ring, const TelemetrySample& sample);

// Empties the ring (count, head, wrapped and what is kept); body, name and in-use stay.
void EmptyRecordingRing(RecordingRing& ring);

// Works out again, once, what AppendRecordingSample keeps (newest run, blocks) from the samples,
// count, head and wrapped flag as they stand: for a ring filled by other code. A damaged count or
// head is put back in range first.
void RecountRecordingRing(RecordingRing& ring);

static_assert(std::is_trivially_copyable_v<RecordingBuffer>);

}  // namespace tavrin::files
