// The two exports of the telemetry recording: a CSV with every recorded quantity of every sample and
// the run it belongs to, and a CCSDS Orbit Ephemeris Message 2.0 (key-value text) of one object, as the
// message is defined (a reader refuses a second object), over the newest run: one segment opened by a
// COMMENT naming the run, positions in km and velocities in km/s about the centre body on the Earth's
// equatorial axes. A run here is a flight of the recording (files/recording_buffer.h), named by the
// number the run history gives it when the export is made.
// Both stream through a temporary file that replaces the target only when everything was written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/vec3.h"
#include "engine/ephemeris/calendar_time.h"
#include "files/recording_buffer.h"

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::files {

// Where the centre body is at a sample's time (scene inertial frame, m and m/s); false when unknown.
using CentreStateFunction =
    std::function<bool(double timeSeconds, engine::core::Vec3& position, engine::core::Vec3& velocity)>;

// The mission's identity and the centre body, kept up to date by the shell.
struct ExportContext {
    const char* missionName;        // or null
    const char* version;            // "0.1.1", or null
    bool hasStartDate;
    engine::ephemeris::CalendarTime startDate;  // UTC
    const char* centreName;         // the mission's central body, or null ("EARTH" in the ephemeris)
    engine::core::Vec3 centrePosition;          // m, used when centreStateAt is empty or has no answer
    engine::core::Vec3 centreVelocity;          // m/s, likewise
    CentreStateFunction centreStateAt;          // the centre's state at each sample's own time
    uint64_t objectId;                          // the body the ephemeris is of (the controlled craft); 0 or
                                                // not recorded in the newest run: the first body that was
    // The number the run history gives a flight of the recording at the moment of the export (0: none),
    // asked once for each stretch of one flight's samples; empty: the number the recording noted while
    // the flight flew (RecordedFlightRunNumber).
    std::function<int32_t(uint16_t flight)> flightRunNumber;
};

// "YYYY-MM-DDThh:mm:ss.ffffff" of start + seconds, microseconds rounded to the nearest: a millisecond
// is metres along a low orbit, a microsecond millimetres.
std::string FormatOemDate(const engine::ephemeris::CalendarTime& start, double seconds);

// A text for a KVN value: control bytes become blanks and non-ASCII bytes "?", so the value stays one
// line of plain ASCII as the message format requires.
std::string KvnValueText(const char* text);

// `note`, when given, is told what stood at `path` and how far the write went (platform/atomic_target.h).
bool WriteTelemetryCsv(const RecordingBuffer& recording, const char* path, char* message, size_t messageSize,
                       const ExportContext* context, platform::AtomicWriteNote* note = nullptr);
bool WriteOemEphemeris(const RecordingBuffer& recording, const char* path, const ExportContext& context,
                       const engine::ephemeris::CalendarTime& writtenAt, char* message, size_t messageSize,
                       platform::AtomicWriteNote* note = nullptr);

}  // namespace tavrin::files
