#include "files/telemetry_export.h"

#include <cmath>
#include <cstdio>

#include "engine/core/text_field.h"
#include "files/report_format.h"
#include "platform/atomic_stream.h"
#include "platform/csv_cell.h"
#include "platform/message.h"

namespace tavrin::files {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

using engine::core::Vec3;
using engine::ephemeris::CalendarTime;

// Rows are collected into a block of about this size before they go to the file.
constexpr size_t kFlushBytes = 1 << 20;

bool RingHasSamples(const RecordingRing& ring) { return ring.inUse && RecordingSampleCount(ring) > 0; }

int32_t RingCount(const RecordingBuffer& recording) {
    if (recording.ringCount < 0) return 0;
    return recording.ringCount > kMaxRecordingRings ? kMaxRecordingRings : recording.ringCount;
}

void AppendNumbers(std::string& out, const double* values, int count, int decimals) {
    for (int i = 0; i < count; ++i) {
        AppendFixed(out, values[i], decimals);
        out += ',';
    }
}

std::string RingName(const RecordingRing& ring) {
    return std::string(ring.bodyName, engine::core::TextFieldLength(ring.bodyName, sizeof ring.bodyName));
}

// `run`: the number the run history gives the sample's flight.
void AppendCsvRow(std::string& out, const std::string& quotedName, const TelemetrySample& s, int32_t run,
                  const ExportContext* dated) {
    out += quotedName;
    out += ',';
    if (run > 0) out += std::to_string(run);  // a sample of no known run leaves the column empty
    out += ',';
    AppendFixed(out, s.time, 6);
    out += ',';
    if (dated) {
        out += FormatOemDate(dated->startDate, s.time);
        out += "Z,";
    }
    const double first[] = {s.positionX, s.positionY, s.positionZ, s.velocityX, s.velocityY, s.velocityZ,
                            s.altitude, s.speed, s.mass};
    AppendNumbers(out, first, 9, 6);
    AppendFixed(out, s.dragAcceleration, 9);
    out += ',';
    const double last[] = {s.dragForce, s.thrust, s.throttle, s.propellantFraction};
    AppendNumbers(out, last, 4, 6);
    if (s.hasOrbit) {
        AppendFixed(out, s.periapsisAltitude, 1);
        out += ',';
        AppendFixed(out, s.apoapsisAltitude, 1);
        out += ',';
        AppendFixed(out, s.inclination, 5);
        out += ',';
        AppendFixed(out, s.raan, 5);
        out += ',';
        AppendFixed(out, s.eccentricity, 7);
    } else {
        out += ",,,,";
    }
    out += '\n';
}

void Flush(platform::AtomicStream& stream, std::string& block, bool force) {
    if (force || block.size() >= kFlushBytes) {
        platform::AppendAtomicStream(stream, block);
        block.clear();
    }
}

bool Commit(platform::AtomicStream& stream, std::string& block, char* message, size_t messageSize) {
    Flush(stream, block, true);
    if (platform::CommitAtomicStream(stream)) return true;
    platform::SetMessage(message, messageSize, "The file could not be written. " + stream.reason);
    return false;
}

std::string CentreName(const ExportContext& context) {
    if (!context.centreName || !context.centreName[0]) return "EARTH";
    std::string name = KvnValueText(context.centreName);
    if (name.size() > 63) name.resize(63);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

void AppendSegmentHeader(std::string& out, const std::string& name, const std::string& centre,
                         const CalendarTime& start, int32_t run, double firstTime, double lastTime) {
    out += "\nMETA_START\nCOMMENT ";
    out += run > 0 ? "Run " + std::to_string(run) : std::string("Run not numbered");
    out += "\nOBJECT_NAME = " + name + "\nOBJECT_ID = " + name + "\nCENTER_NAME = " + centre +
           "\nREF_FRAME = TEME\nTIME_SYSTEM = UTC\nSTART_TIME = " + FormatOemDate(start, firstTime) +
           "\nSTOP_TIME = " + FormatOemDate(start, lastTime) + "\nMETA_STOP\n\n";
}

void AppendOemLine(std::string& out, const ExportContext& context, const TelemetrySample& s) {
    Vec3 centre = context.centrePosition, centreVelocity = context.centreVelocity;
    if (context.centreStateAt) {
        Vec3 position{}, velocity{};
        if (context.centreStateAt(s.time, position, velocity)) {
            centre = position;
            centreVelocity = velocity;
        }
    }
    // Scene frame (Y up) to the equatorial axes: X = x, Y = -z, Z = y; metres to kilometres.
    const double x = s.positionX - centre.x, y = s.positionY - centre.y, z = s.positionZ - centre.z;
    const double u = s.velocityX - centreVelocity.x, v = s.velocityY - centreVelocity.y,
                 w = s.velocityZ - centreVelocity.z;
    out += FormatOemDate(context.startDate, s.time);
    const double position[] = {x / 1000, -z / 1000, y / 1000};
    const double velocity[] = {u / 1000, -w / 1000, v / 1000};
    for (double p : position) {
        out += ' ';
        AppendFixed(out, p, 6);
    }
    for (double q : velocity) {
        out += ' ';
        AppendFixed(out, q, 9);
    }
    out += '\n';
}

// The number a flight is named by (ExportContext::flightRunNumber), asked again only where the flight
// changes: a ring holds its flights one after another.
struct FlightNumbers {
    const RecordingBuffer& recording;
    const ExportContext* context;
    int32_t flight = -1;
    int32_t number = 0;
};

int32_t FlightNumber(FlightNumbers& numbers, uint16_t flight) {
    if (numbers.flight != flight) {
        numbers.flight = flight;
        numbers.number = numbers.context && numbers.context->flightRunNumber
                             ? numbers.context->flightRunNumber(flight)
                             : RecordedFlightRunNumber(numbers.recording, flight);
    }
    return numbers.number;
}

// The flight the ephemeris is about: the newest any body was recorded in (the run on screen, as the
// report's chart has it), the one fewest flights behind the flight being flown (the count goes round).
int32_t NewestRecordedFlight(const RecordingBuffer& recording) {
    int32_t newest = -1, fewestBehind = kRecordingFlights;
    for (int32_t r = 0; r < RingCount(recording); ++r) {
        const RecordingRing& ring = recording.rings[r];
        if (!RingHasSamples(ring)) continue;
        const uint16_t flight = ring.samples[RecordingSampleIndex(ring, RecordingSampleCount(ring) - 1)].run;
        const int32_t behind = static_cast<uint16_t>(recording.flight - flight);
        if (behind < fewestBehind) {
            fewestBehind = behind;
            newest = flight;
        }
    }
    return newest;
}

// The first sample of the ring's stretch of that flight ending at its newest sample, its epochs
// strictly increasing; -1 when the ring's newest sample is of another flight.
int32_t NewestRunBegin(const RecordingRing& ring, int32_t run) {
    const int32_t count = RecordingSampleCount(ring);
    if (count == 0 || ring.samples[RecordingSampleIndex(ring, count - 1)].run != run) return -1;
    int32_t begin = count - 1;
    while (begin > 0) {
        const TelemetrySample& previous = ring.samples[RecordingSampleIndex(ring, begin - 1)];
        const TelemetrySample& next = ring.samples[RecordingSampleIndex(ring, begin)];
        if (previous.run != run || !(previous.time < next.time)) break;
        --begin;
    }
    return begin;
}

// The ring the ephemeris is of: the context's object when it was recorded in the flight, else the
// first ring that was; null when none was.
const RecordingRing* EphemerisRing(const RecordingBuffer& recording, int32_t run, uint64_t objectId) {
    const RecordingRing* first = nullptr;
    for (int32_t r = 0; r < RingCount(recording); ++r) {
        const RecordingRing& ring = recording.rings[r];
        if (!RingHasSamples(ring) || NewestRunBegin(ring, run) < 0) continue;
        if (objectId != 0 && ring.bodyId == objectId) return &ring;
        if (first == nullptr) first = &ring;
    }
    return first;
}

// The ring's segment of the flight, opened by a COMMENT naming it by the run history's number.
void AppendRunSegment(platform::AtomicStream& stream, std::string& block, const RecordingBuffer& recording,
                      const RecordingRing& ring, int32_t flight, const ExportContext& context,
                      const std::string& centre) {
    const int32_t begin = NewestRunBegin(ring, flight);
    const int32_t end = RecordingSampleCount(ring);
    FlightNumbers numbers{recording, &context};
    AppendSegmentHeader(block, KvnValueText(RingName(ring).c_str()), centre, context.startDate,
                        FlightNumber(numbers, static_cast<uint16_t>(flight)),
                        ring.samples[RecordingSampleIndex(ring, begin)].time,
                        ring.samples[RecordingSampleIndex(ring, end - 1)].time);
    for (int32_t k = begin; k < end; ++k) {
        AppendOemLine(block, context, ring.samples[RecordingSampleIndex(ring, k)]);
        Flush(stream, block, false);
    }
}

}  // namespace

std::string FormatOemDate(const CalendarTime& start, double seconds) {
    // The day is found through the calendar from noon, where the Julian date's rounding (tens of
    // microseconds) can never move it; the time of day is counted in whole microseconds apart from it.
    constexpr double kDay = 86400.0;
    constexpr long long kMicrosPerDay = 86400000000LL;
    const double startOfDay = start.hour * 3600.0 + start.minute * 60.0 + (std::isfinite(start.second) ? start.second : 0.0);
    const double offset = startOfDay + (std::isfinite(seconds) ? seconds : 0.0);
    double days = std::floor(offset / kDay);
    if (!std::isfinite(days)) days = 0.0;
    long long micros = std::llround((offset - days * kDay) * 1e6);
    if (micros < 0) micros = 0;
    if (micros >= kMicrosPerDay) {
        micros -= kMicrosPerDay;
        days += 1.0;
    }
    CalendarTime noon = start;
    noon.hour = 12;
    noon.minute = 0;
    noon.second = 0.0;
    const CalendarTime date = engine::ephemeris::AddSecondsToCalendar(noon, days * kDay);
    const long long whole = micros / 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%06lld", date.year, date.month, date.day,
                  whole / 3600, whole / 60 % 60, whole % 60, micros % 1000000);
    return text;
}

std::string KvnValueText(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) c = ' ';
        else if (byte >= 128) c = '?';
    }
    return out;
}

bool WriteTelemetryCsv(const RecordingBuffer& recording, const char* path, char* message, size_t messageSize,
                       const ExportContext* context, platform::AtomicWriteNote* note) {
    if (!path || !*path) {
        platform::SetMessage(message, messageSize, "No file was named.");
        return false;
    }
    platform::AtomicStream stream{};
    if (!platform::OpenAtomicStream(stream, path, note)) {
        platform::SetMessage(message, messageSize, "Failed to open file: " + QuotedForSentence(path) + ". " + stream.reason);
        return false;
    }
    const ExportContext* dated = context && context->hasStartDate ? context : nullptr;
    // The version and the mission's name are texts from outside: each line stays one cell of text.
    std::string block;
    platform::AppendCsvCommentLine(block, std::string("# Tavrin OVL ") +
                                              (context && context->version ? context->version : "") + " telemetry");
    if (context && context->missionName) platform::AppendCsvCommentLine(block, std::string("# mission: ") + context->missionName);
    if (dated) {
        const CalendarTime& d = dated->startDate;
        const int whole = std::isfinite(d.second) && d.second >= 0 && d.second < 61 ? static_cast<int>(d.second) : 0;
        char line[96];
        std::snprintf(line, sizeof line, "# mission_start_utc: %04d-%02d-%02d %02d:%02d:%02d\n", d.year, d.month, d.day,
                      d.hour, d.minute, whole);
        block += line;
    } else {
        block += "# mission_start_utc: none (time_s is elapsed time only)\n";
    }
    block += "# run: the run each row was recorded in, numbered as in the run history; time_s starts again\n"
             "#      at 0 with every run\n";
    block += "# frame: scenario inertial. Y is north (the Earth's pole), X is toward the equinox of date,\n"
             "#        Z completes it; to the usual equatorial axes: x = X, y = -Z, z = Y\n"
             "# units: metres, metres per second, kilograms, newtons, seconds from mission start\n"
             "# altitude_m is above the parent body's reference radius\n";
    block += "body_name,run,time_s,";
    if (dated) block += "utc,";
    block += "pos_x_m,pos_y_m,pos_z_m,vel_x_mps,vel_y_mps,vel_z_mps,altitude_m,speed_mps,mass_kg,drag_accel_mps2,"
             "drag_force_n,thrust_n,throttle,propellant_frac,perigee_alt_m,apogee_alt_m,inclination_deg,raan_deg,"
             "eccentricity\n";
    for (int32_t r = 0; r < RingCount(recording); ++r) {
        const RecordingRing& ring = recording.rings[r];
        if (!RingHasSamples(ring)) continue;
        std::string name;  // the first cell of each of its rows
        platform::AppendCsvTextCell(name, RingName(ring), platform::CsvCellPlace_LineStart);
        const int32_t n = RecordingSampleCount(ring);
        FlightNumbers numbers{recording, context};
        for (int32_t k = 0; k < n; ++k) {
            const TelemetrySample& sample = ring.samples[RecordingSampleIndex(ring, k)];
            AppendCsvRow(block, name, sample, FlightNumber(numbers, sample.run), dated);
            Flush(stream, block, false);
        }
    }
    return Commit(stream, block, message, messageSize);
}

bool WriteOemEphemeris(const RecordingBuffer& recording, const char* path, const ExportContext& context,
                       const CalendarTime& writtenAt, char* message, size_t messageSize, platform::AtomicWriteNote* note) {
    if (!context.hasStartDate) {
        platform::SetMessage(message, messageSize,
                             "An ephemeris file gives a date on every line, so the mission needs a start date.");
        return false;
    }
    bool anything = false;
    for (int32_t r = 0; r < RingCount(recording); ++r) anything = anything || RingHasSamples(recording.rings[r]);
    if (!anything) {
        platform::SetMessage(message, messageSize, "No telemetry recorded yet. Record in the Plots window first.");
        return false;
    }
    platform::AtomicStream stream{};
    if (!path || !*path || !platform::OpenAtomicStream(stream, path, note)) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing. " + stream.reason);
        return false;
    }
    std::string block = "CCSDS_OEM_VERS = 2.0\nCOMMENT Tavrin OVL ";
    block += KvnValueText(context.version);
    if (context.missionName) block += ", mission: " + KvnValueText(context.missionName);
    block += "\nCOMMENT Positions in km and velocities in km/s, relative to the centre body.\n"
             "COMMENT Axes: the Earth's equator and equinox of date; a state started from a TLE is in TEME.\n"
             "COMMENT One object over the newest run, opened by a COMMENT naming the run as the run history\n"
             "COMMENT numbers it; the telemetry CSV holds every recorded object and run.\n"
             "CREATION_DATE = " + FormatOemDate(writtenAt, 0.0) + "\nORIGINATOR = ZORVA CORPORATION\n";
    // A message is of one object, and its segments one path in time: earlier runs start again at the
    // same epochs and would overlap, and a second object is refused by readers of the standard.
    const int32_t flight = NewestRecordedFlight(recording);
    if (const RecordingRing* ring = EphemerisRing(recording, flight, context.objectId))
        AppendRunSegment(stream, block, recording, *ring, flight, context, CentreName(context));
    return Commit(stream, block, message, messageSize);
}

}  // namespace tavrin::files
