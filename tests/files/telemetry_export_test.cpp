#include "files/telemetry_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "tests/files/file_test_helpers.h"
#include "tests/files/oem_test_reader.h"
#include "tests/files/python_reader.h"
#include "tests/platform/csv_formula_cells.h"
#include "tests/platform/small_disk.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ExportedRunsSeenByPython;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::RunPythonReader;
using tavrin::files::testing::TempFolder;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::SmallDisk;
using tavrin::engine::ephemeris::CalendarTime;
using tavrin::engine::ephemeris::MakeCalendarTime;

namespace {

std::unique_ptr<RecordingBuffer> MakeRecording() {
    auto recording = std::make_unique<RecordingBuffer>();  // value-initialised: all zero
    recording->sampleInterval = 1.0;
    return recording;
}

TelemetrySample MakeSample(double time) {
    TelemetrySample s{};  // of no known run
    s.time = time;
    s.positionX = 7000000;
    s.positionY = 1000000;
    s.positionZ = -2000000;
    s.velocityX = 100;
    s.velocityY = 200;
    s.velocityZ = 7500;
    s.altitude = 408000.25;
    s.speed = 7503.5;
    s.mass = 420000;
    s.dragAcceleration = 1.5e-7;
    s.dragForce = 0.063;
    s.thrust = 0;
    s.throttle = 0;
    s.propellantFraction = 0.5;
    return s;
}

TelemetrySample RunSample(uint16_t run, double time) {
    TelemetrySample s = MakeSample(time);
    s.run = run;
    return s;
}

void AddRing(RecordingBuffer& recording, const char* name, const std::vector<TelemetrySample>& samples) {
    RecordingRing& ring = recording.rings[recording.ringCount++];
    ring.bodyId = static_cast<uint64_t>(recording.ringCount);  // 1, 2, ... in the order added
    ring.inUse = true;
    std::snprintf(ring.bodyName, sizeof ring.bodyName, "%s", name);
    for (const TelemetrySample& s : samples) {
        ring.samples[ring.count++] = s;
        // The flights here are numbered as the run history numbers their runs, the highest flown last.
        if (s.run == 0) continue;
        recording.flightRunNumbers[s.run] = s.run;
        if (s.run > recording.flight) recording.flight = s.run;
    }
    ring.head = ring.count;
    RecountRecordingRing(ring);
}

ExportContext MakeContext(bool dated) {
    ExportContext context{};
    context.missionName = "Demo";
    context.version = "0.1.1";
    context.hasStartDate = dated;
    context.startDate = MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
    context.centreName = "earth";
    return context;
}

// The recording exported as the exports name its runs, to the ephemeris `oem` (written at 2026-01-02
// 03:04:05) and the CSV `csv`, and the ephemeris read back into `read`; `what` opens the failure's
// sentence when it cannot be read.
void ExportBothAndReadTheEphemeris(const RecordingBuffer& recording, const fs::path& oem, const fs::path& csv,
                                   tavrin::files::testing::OemMessage& read, const std::string& what) {
    const ExportContext context = MakeContext(true);
    char message[160] = "";
    ASSERT_TRUE(WriteOemEphemeris(recording, oem.c_str(), context, MakeCalendarTime(2026, 1, 2, 3, 4, 5), message,
                                  sizeof message)) << message;
    ASSERT_TRUE(WriteTelemetryCsv(recording, csv.c_str(), message, sizeof message, &context)) << message;
    std::string problem;
    ASSERT_TRUE(tavrin::files::testing::ReadOemMessage(ReadAll(oem), read, problem)) << what << problem;
}

}  // namespace

TEST(TelemetryExport, OemDates) {
    const CalendarTime start = MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
    struct Case { double seconds; const char* text; };
    // Microseconds, rounded to the nearest: a millisecond is 7.6 m along a low orbit.
    const Case kCases[] = {{0.9996, "2026-01-01T00:00:00.999600"},
                           {0.9999996, "2026-01-01T00:00:01.000000"},
                           {0.9999994, "2026-01-01T00:00:00.999999"},
                           {86399.9999999, "2026-01-02T00:00:00.000000"},
                           {3723.25, "2026-01-01T01:02:03.250000"},
                           {7511.000125, "2026-01-01T02:05:11.000125"},
                           {-0.5, "2025-12-31T23:59:59.500000"},
                           // 60 days on, through February: the day comes from the calendar, the
                           // microseconds stay exact (a Julian date alone is only good to tens of them).
                           {60.0 * 86400.0 + 45296.000001, "2026-03-02T12:34:56.000001"}};
    for (const Case& c : kCases) EXPECT_EQ(FormatOemDate(start, c.seconds), c.text) << c.seconds;
    // A start with a fraction of a second and a time of day carries into the next day.
    EXPECT_EQ(FormatOemDate(MakeCalendarTime(2024, 2, 28, 23, 59, 59.75), 0.5), "2024-02-29T00:00:00.250000");
    EXPECT_EQ(KvnValueText("Moon\t2\xC3\xA9\n"), "Moon 2?? ");
}

TEST(TelemetryExport, CsvRowsAndHeader) {
    TempFolder folder("tavrin-telemetry-csv");
    auto recording = MakeRecording();
    TelemetrySample orbit = MakeSample(0.9996);
    orbit.hasOrbit = 1;
    orbit.periapsisAltitude = 400000.0f;
    orbit.apoapsisAltitude = 420000.0f;
    orbit.inclination = 51.5f;
    orbit.raan = 10.25f;
    orbit.eccentricity = 0.0015f;
    orbit.run = 3;
    AddRing(*recording, "Alpha, 2", {orbit, MakeSample(2.0)});  // the second of no known run
    const fs::path dated = folder.path / "dated.csv", plain = folder.path / "plain.csv";
    const ExportContext context = MakeContext(true);
    char message[128] = "untouched";
    ASSERT_TRUE(WriteTelemetryCsv(*recording, dated.c_str(), message, sizeof message, &context));
    EXPECT_STREQ(message, "untouched");
    const std::string text = ReadAll(dated);
    const std::string expectedHead =
        "# Tavrin OVL 0.1.1 telemetry\n# mission: Demo\n# mission_start_utc: 2026-01-01 00:00:00\n"
        "# run: the run each row was recorded in, numbered as in the run history; time_s starts again\n"
        "#      at 0 with every run\n"
        "# frame: scenario inertial. Y is north (the Earth's pole), X is toward the equinox of date,\n"
        "#        Z completes it; to the usual equatorial axes: x = X, y = -Z, z = Y\n"
        "# units: metres, metres per second, kilograms, newtons, seconds from mission start\n"
        "# altitude_m is above the parent body's reference radius\n"
        "body_name,run,time_s,utc,pos_x_m,pos_y_m,pos_z_m,vel_x_mps,vel_y_mps,vel_z_mps,altitude_m,speed_mps,mass_kg,"
        "drag_accel_mps2,drag_force_n,thrust_n,throttle,propellant_frac,perigee_alt_m,apogee_alt_m,inclination_deg,"
        "raan_deg,eccentricity\n";
    const std::string row1 =
        "\"Alpha, 2\",3,0.999600,2026-01-01T00:00:00.999600Z,7000000.000000,1000000.000000,-2000000.000000,100.000000,"
        "200.000000,7500.000000,408000.250000,7503.500000,420000.000000,0.000000150,0.063000,0.000000,0.000000,"
        "0.500000,400000.0,420000.0,51.50000,10.25000,0.0015000\n";
    const std::string row2 =
        "\"Alpha, 2\",,2.000000,2026-01-01T00:00:02.000000Z,7000000.000000,1000000.000000,-2000000.000000,100.000000,"
        "200.000000,7500.000000,408000.250000,7503.500000,420000.000000,0.000000150,0.063000,0.000000,0.000000,"
        "0.500000,,,,,\n";  // propellant fraction, then five empty-column commas
    EXPECT_EQ(text, expectedHead + row1 + row2);

    ASSERT_TRUE(WriteTelemetryCsv(*recording, plain.c_str(), message, sizeof message, nullptr));
    const std::string undated = ReadAll(plain);
    EXPECT_NE(undated.find("# mission_start_utc: none (time_s is elapsed time only)\n"), std::string::npos);
    EXPECT_NE(undated.find("body_name,run,time_s,pos_x_m,"), std::string::npos);
    EXPECT_NE(undated.find("\n\"Alpha, 2\",,2.000000,7000000.000000,"), std::string::npos);

    EXPECT_FALSE(WriteTelemetryCsv(*recording, "", message, sizeof message, nullptr));
    EXPECT_STREQ(message, "No file was named.");
}

TEST(TelemetryExport, OemLinesSegmentsAndRefusals) {
    TempFolder folder("tavrin-oem");
    auto recording = MakeRecording();
    // Run 2 is the newest: the ephemeris is about it. The second ring's run 1 and the third ring, recorded
    // in run 1 only, are not in it.
    AddRing(*recording, "Kestrel", {RunSample(2, 0.9996), RunSample(2, 1.9996)});
    AddRing(*recording, "Moon-2 craft", {RunSample(1, 5), RunSample(1, 6), RunSample(2, 0), RunSample(2, 1)});
    AddRing(*recording, "Gamma", {RunSample(1, 3), RunSample(1, 4)});
    recording->rings[recording->ringCount++].inUse = true;  // in use without samples: no segment
    const fs::path path = folder.path / "ephemeris.oem";
    ExportContext context = MakeContext(true);
    const CalendarTime written = MakeCalendarTime(2026, 3, 4, 5, 6, 7.25);
    char message[160] = "";
    ASSERT_TRUE(WriteOemEphemeris(*recording, path.c_str(), context, written, message, sizeof message)) << message;
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(0, text.find("\nMETA_START")),
              "CCSDS_OEM_VERS = 2.0\nCOMMENT Tavrin OVL 0.1.1, mission: Demo\n"
              "COMMENT Positions in km and velocities in km/s, relative to the centre body.\n"
              "COMMENT Axes: the Earth's equator and equinox of date; a state started from a TLE is in TEME.\n"
              "COMMENT One object over the newest run, opened by a COMMENT naming the run as the run history\n"
              "COMMENT numbers it; the telemetry CSV holds every recorded object and run.\n"
              "CREATION_DATE = 2026-03-04T05:06:07.250000\nORIGINATOR = ZORVA CORPORATION\n");
    EXPECT_NE(text.find("\nMETA_START\nCOMMENT Run 2\nOBJECT_NAME = Kestrel\nOBJECT_ID = Kestrel\nCENTER_NAME = EARTH\n"
                        "REF_FRAME = TEME\nTIME_SYSTEM = UTC\nSTART_TIME = 2026-01-01T00:00:00.999600\n"
                        "STOP_TIME = 2026-01-01T00:00:01.999600\nMETA_STOP\n\n"
                        "2026-01-01T00:00:00.999600 7000.000000 2000.000000 1000.000000 0.100000000 -7.500000000 "
                        "0.200000000\n"),
              std::string::npos);
    // One object, the first recorded in the newest run when none is named.
    const auto count = [](const std::string& in, const char* what) {
        size_t n = 0;
        for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(text, "META_START"), 1u);
    EXPECT_EQ(text.find("Moon-2"), std::string::npos);

    // The object named (the controlled craft): its newest run alone; one not recorded in that run
    // gives way to the first that was.
    struct Named { const char* name; uint64_t objectId; const char* object; };
    const Named kObjects[] = {
        {"the craft named", 2, "Moon-2 craft"},
        {"the first ring named", 1, "Kestrel"},
        {"named but not in the newest run", 3, "Kestrel"},
        {"never recorded", 99, "Kestrel"},
    };
    for (const Named& c : kObjects) {
        ExportContext named = context;
        named.objectId = c.objectId;
        ASSERT_TRUE(WriteOemEphemeris(*recording, path.c_str(), named, written, message, sizeof message)) << c.name;
        const std::string one = ReadAll(path);
        EXPECT_EQ(count(one, "META_START"), 1u) << c.name;
        EXPECT_EQ(count(one, "OBJECT_NAME = "), 1u) << c.name;
        EXPECT_NE(one.find(std::string("COMMENT Run 2\nOBJECT_NAME = ") + c.object + "\n"), std::string::npos) << c.name;
        EXPECT_EQ(one.find("2026-01-01T00:00:05.000000"), std::string::npos) << c.name;  // run 1's samples
    }
    ExportContext moon = context;
    moon.objectId = 2;
    ASSERT_TRUE(WriteOemEphemeris(*recording, path.c_str(), moon, written, message, sizeof message));
    EXPECT_NE(ReadAll(path).find("COMMENT Run 2\nOBJECT_NAME = Moon-2 craft\nOBJECT_ID = Moon-2 craft\nCENTER_NAME = EARTH\n"
                                 "REF_FRAME = TEME\nTIME_SYSTEM = UTC\nSTART_TIME = 2026-01-01T00:00:00.000000\n"
                                 "STOP_TIME = 2026-01-01T00:00:01.000000\nMETA_STOP\n\n"),
              std::string::npos);

    context.centreName = "Moon-2";
    ASSERT_TRUE(WriteOemEphemeris(*recording, path.c_str(), context, written, message, sizeof message));
    EXPECT_NE(ReadAll(path).find("CENTER_NAME = MOON-2\n"), std::string::npos);

    struct Case { const char* name; bool dated; bool empty; const char* message; };
    const Case kCases[] = {
        {"no start date", false, false, "An ephemeris file gives a date on every line, so the mission needs a start date."},
        {"nothing recorded", true, true, "No telemetry recorded yet. Record in the Plots window first."},
    };
    for (const Case& c : kCases) {
        auto empty = MakeRecording();
        const ExportContext refused = MakeContext(c.dated);
        EXPECT_FALSE(WriteOemEphemeris(c.empty ? *empty : *recording, path.c_str(), refused, written, message,
                                       sizeof message)) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
    }
}

// A body named by someone else's scenario never reaches a spreadsheet as a formula; its numbers,
// negative ones included, are written as they were.
TEST(TelemetryExport, NoTextCellStartsAFormula) {
    TempFolder folder("tavrin-telemetry-formula");
    auto recording = MakeRecording();
    const char* const kNames[] = {"=1+1", "@SUM(A1)", "+cmd", "-Z", "\t=1", "a;=1+1", "b\t=1+1"};
    for (const char* name : kNames) AddRing(*recording, name, {MakeSample(1.0)});
    const ExportContext context = MakeContext(true);
    const fs::path path = folder.path / "t.csv";
    char message[128] = "";
    ASSERT_TRUE(WriteTelemetryCsv(*recording, path.c_str(), message, sizeof message, &context)) << message;
    const std::string text = ReadAll(path);
    EXPECT_EQ(tavrin::platform::testing::CsvFormulaCellsInEveryReading(text), std::vector<std::string>{}) << text;
    EXPECT_NE(text.find("\n'=1+1,,1.000000,"), std::string::npos) << text;  // no run known: an empty run cell
    EXPECT_NE(text.find(",-2000000.000000,"), std::string::npos) << text;
}

TEST(TelemetryExport, IndependentOemReaderAgreesWithTheCsv) {
    TempFolder folder("tavrin-oem-oracle");
    std::vector<TelemetrySample> a, b;
    for (int k = 0; k < 40; ++k) {
        TelemetrySample s = MakeSample(k * 1.0 + 0.25);
        s.positionX = 6800000.0 * std::cos(k * 0.01) + 12.5;
        s.positionZ = -6800000.0 * std::sin(k * 0.01);
        s.positionY = 1000.0 * k;
        s.velocityX = -7600.0 * std::sin(k * 0.01);
        s.velocityZ = -7600.0 * std::cos(k * 0.01);
        s.velocityY = 3.0 * k;
        a.push_back(s);
        TelemetrySample t = s;
        t.time = k * 0.5;
        b.push_back(t);
    }
    ExportContext context = MakeContext(true);
    // The centre moves: 1 km/s along X from 5000 km out, taken at each sample's own time.
    context.centreStateAt = [](double t, tavrin::engine::core::Vec3& position, tavrin::engine::core::Vec3& velocity) {
        position = {5.0e6 + 1000.0 * t, 0, 0};
        velocity = {1000.0, 0, 0};
        return true;
    };
    const fs::path script = folder.path / "check.py";
    std::ofstream(script) << R"PY(
import sys, csv
from oem import OrbitEphemerisMessage
from astropy.time import Time
message = OrbitEphemerisMessage.open(sys.argv[1])
states = [(seg.metadata["OBJECT_NAME"], s) for seg in message.segments for s in seg.states]
rows = [r for r in csv.reader(l for l in open(sys.argv[2]) if not l.startswith("#"))][1:]
assert len(message.segments) == int(sys.argv[3]), len(message.segments)
assert len(rows) == len(states) == 40, (len(rows), len(states))
for row, (name, state) in zip(rows, states):
    assert row[0] == name, (row[0], name)
    t = float(row[2]); cx = 5.0e6 + 1000.0 * t
    x, y, z, u, v, w = (float(c) for c in row[4:10])
    expected = [(x - cx) / 1e3, -z / 1e3, y / 1e3, (u - 1000.0) / 1e3, -w / 1e3, v / 1e3]
    got = list(state.position) + list(state.velocity)
    assert all(abs(e - g) < 2e-6 for e, g in zip(expected, got)), (expected, got)
    assert abs((Time(row[3].rstrip("Z"), scale="utc") - state.epoch).sec) < 1e-6, (row[3], state.epoch)
print("agree")
)PY";
    // The reader holds one object per message, so each body is checked in a file of its own.
    struct Case { const char* name; const std::vector<TelemetrySample>* samples; const char* segments; };
    const Case kCases[] = {{"Kestrel", &a, "1"}, {"Beta, 2", &b, "1"}};
    for (const Case& c : kCases) {
        auto recording = MakeRecording();
        AddRing(*recording, c.name, *c.samples);
        const fs::path oem = folder.path / "e.oem", csv = folder.path / "t.csv";
        char message[160] = "";
        ASSERT_TRUE(WriteOemEphemeris(*recording, oem.c_str(), context, MakeCalendarTime(2026, 1, 2, 3, 4, 5), message,
                                      sizeof message)) << message;
        ASSERT_TRUE(WriteTelemetryCsv(*recording, csv.c_str(), message, sizeof message, &context)) << message;
        std::string output, childMessage;
        EXPECT_TRUE(RunPythonReader({script.string(), oem.string(), csv.string(), c.segments}, output, childMessage))
            << c.name << ": " << childMessage;
        EXPECT_EQ(output, "agree\n") << c.name;
    }
}

// A re-run mission: each run starts again at T+0. The ephemeris holds the newest run of one object and
// reads whole by the test's own reader and by python-oem; every CSV row names its run and the CSV keeps
// every object and run.
TEST(TelemetryExport, ReRunEphemerisHoldsTheNewestRunAndTheCsvEveryRun) {
    TempFolder folder("tavrin-rerun-export");
    std::vector<TelemetrySample> kestrel, beta;
    for (int k = 0; k < 300; ++k) kestrel.push_back(RunSample(1, k));
    for (int k = 0; k < 60; ++k) kestrel.push_back(RunSample(2, k));
    for (int k = 0; k < 10; ++k) beta.push_back(RunSample(1, k));
    // Run 3 was reset before it flew, so the run after it kept its number and starts at T+0 again.
    beta.push_back(RunSample(3, 0));
    for (int k = 0; k < 5; ++k) beta.push_back(RunSample(3, k));
    std::vector<TelemetrySample> alpha;  // a second vehicle, recorded in run 2 only
    for (int k = 0; k < 30; ++k) alpha.push_back(RunSample(2, k));
    struct Segment { const char* object; const char* run; size_t states; const char* start; const char* stop; };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const std::vector<TelemetrySample>*>> rings;
        std::vector<Segment> segments;       // the ephemeris
        std::vector<Segment> stretches;      // the CSV
    };
    const Case kCases[] = {
        {"one body flown twice", {{"Kestrel", &kestrel}},
         {{"Kestrel", "Run 2", 60, "2026-01-01T00:00:00.000000", "2026-01-01T00:00:59.000000"}},
         {{"Kestrel", "Run 1", 300, "", ""}, {"Kestrel", "Run 2", 60, "", ""}}},
        {"a run reset before it flew", {{"Beta, 2", &beta}},
         {{"Beta, 2", "Run 3", 5, "2026-01-01T00:00:00.000000", "2026-01-01T00:00:04.000000"}},
         {{"Beta, 2", "Run 1", 10, "", ""}, {"Beta, 2", "Run 3", 1, "", ""}, {"Beta, 2", "Run 3", 5, "", ""}}},
        {"two objects, both flown in the newest run: the first in the file", {{"Kestrel", &kestrel}, {"Alpha", &alpha}},
         {{"Kestrel", "Run 2", 60, "2026-01-01T00:00:00.000000", "2026-01-01T00:00:59.000000"}},
         {{"Kestrel", "Run 1", 300, "", ""}, {"Kestrel", "Run 2", 60, "", ""}, {"Alpha", "Run 2", 30, "", ""}}},
    };
    for (const Case& c : kCases) {
        auto recording = MakeRecording();
        for (const auto& [name, samples] : c.rings) AddRing(*recording, name, *samples);
        const fs::path oem = folder.path / "rerun.oem", csv = folder.path / "rerun.csv";
        tavrin::files::testing::OemMessage read;
        ASSERT_NO_FATAL_FAILURE(ExportBothAndReadTheEphemeris(*recording, oem, csv, read, std::string(c.name) + ": "));
        ASSERT_EQ(read.segments.size(), c.segments.size()) << c.name;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            const tavrin::files::testing::OemSegment& got = read.segments[i];
            const Segment& want = c.segments[i];
            EXPECT_EQ(got.metadata.at("OBJECT_NAME"), want.object) << c.name;
            EXPECT_EQ(got.metadata.at("OBJECT_ID"), want.object) << c.name;
            ASSERT_EQ(got.comments.size(), 1u) << c.name;
            EXPECT_EQ(got.comments[0], want.run) << c.name;
            EXPECT_EQ(got.states.size(), want.states) << c.name;
            EXPECT_EQ(got.metadata.at("START_TIME"), want.start) << c.name;
            EXPECT_EQ(got.metadata.at("STOP_TIME"), want.stop) << c.name;
        }
        ASSERT_GE(read.headerComments.size(), 4u);
        EXPECT_EQ(read.headerComments[3], "One object over the newest run, opened by a COMMENT naming the run as the run history");

        // Python's csv module reads the CSV: the rows of each body and run in order, times increasing
        // within each; python-oem reads the ephemeris whole.
        std::string output, childMessage;
        ASSERT_TRUE(ExportedRunsSeenByPython(csv.string(), oem.string(), output, childMessage))
            << c.name << ": " << childMessage;
        std::string expected;
        for (const Segment& want : c.stretches)
            expected += std::string(want.object) + "|" + want.run + "|" + std::to_string(want.states) + "\n";
        for (const Segment& want : c.segments)
            expected += std::string("OEM ") + want.object + "|" + std::to_string(want.states) + "\n";
        EXPECT_EQ(output, expected) << c.name;
    }
}

// The exports name a flight by the number the run history gives it now, never by the flight's own
// count: a flight renumbered mid-flight is one run of one number, and the flight after 65,535 (counted
// round to 0) is the newest. The ephemeris is of the newest flight whatever numbers the history gives.
TEST(TelemetryExport, EachFlightIsNamedByTheRunHistorysNumberForIt) {
    TempFolder folder("tavrin-flight-numbers");
    auto recording = MakeRecording();
    RecordingRing& ring = recording->rings[recording->ringCount++];
    ring.bodyId = 1;
    ring.inUse = true;
    std::snprintf(ring.bodyName, sizeof ring.bodyName, "Kestrel");
    // Flight 65534: run 12 of the history; 65535: the history's run 4 (renumbered 4 mid-flight, its
    // first samples taken as run 3); the flight being flown, 0: run 5.
    const struct { uint16_t flight; int32_t count; } kFlights[] = {{65534, 3}, {65535, 40}, {0, 20}};
    for (const auto& flight : kFlights)
        for (int32_t k = 0; k < flight.count; ++k) AppendRecordingSample(ring, RunSample(flight.flight, k));
    recording->flight = 0;
    recording->flightRunNumbers[65534] = 12;
    recording->flightRunNumbers[65535] = 4;
    recording->flightRunNumbers[0] = 5;
    const fs::path oem = folder.path / "flights.oem", csv = folder.path / "flights.csv";
    tavrin::files::testing::OemMessage read;
    ASSERT_NO_FATAL_FAILURE(ExportBothAndReadTheEphemeris(*recording, oem, csv, read, ""));
    ASSERT_EQ(read.segments.size(), 1u);
    ASSERT_EQ(read.segments[0].comments.size(), 1u);
    EXPECT_EQ(read.segments[0].comments[0], "Run 5");
    EXPECT_EQ(read.segments[0].states.size(), 20u);
    std::string output, childMessage;
    ASSERT_TRUE(ExportedRunsSeenByPython(csv.string(), oem.string(), output, childMessage)) << childMessage;
    EXPECT_EQ(output, "Kestrel|Run 12|3\nKestrel|Run 4|40\nKestrel|Run 5|20\nOEM Kestrel|20\n");
}

// Where the shell looks each flight's number up at the export (the run history as it is then), that
// number names the flight rather than the one the recording noted while it flew, and a flight the
// history gives none (its run removed) is named by none. The look-up is asked once for each stretch of
// one flight in a ring and once for the ephemeris's flight, never for each row.
TEST(TelemetryExport, AFlightsNumberLookedUpAtTheExportNamesIt) {
    TempFolder folder("tavrin-flight-looked-up");
    auto recording = MakeRecording();
    const auto flight = [](uint16_t number, int32_t count) {
        std::vector<TelemetrySample> samples;
        for (int32_t k = 0; k < count; ++k) samples.push_back(RunSample(number, k));
        return samples;
    };
    const auto joined = [](std::vector<std::vector<TelemetrySample>> parts) {
        std::vector<TelemetrySample> all;
        for (const std::vector<TelemetrySample>& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    AddRing(*recording, "Kestrel", joined({flight(7, 30), flight(8, 20), flight(9, 10)}));  // noted as 7, 8, 9
    AddRing(*recording, "Gull", joined({flight(8, 5), flight(9, 4)}));
    std::map<uint16_t, int32_t> asked;
    ExportContext context = MakeContext(true);
    context.flightRunNumber = [&asked](uint16_t flown) {
        asked[flown] += 1;
        const std::map<uint16_t, int32_t> kHistory = {{7, 4}, {8, 0}, {9, 6}};
        return kHistory.at(flown);
    };
    const fs::path oem = folder.path / "flights.oem", csv = folder.path / "flights.csv";
    char message[160] = "";
    ASSERT_TRUE(WriteTelemetryCsv(*recording, csv.c_str(), message, sizeof message, &context)) << message;
    EXPECT_EQ(asked, (std::map<uint16_t, int32_t>{{7, 1}, {8, 2}, {9, 2}})) << "once for each stretch of a flight";
    ASSERT_TRUE(WriteOemEphemeris(*recording, oem.c_str(), context, context.startDate, message, sizeof message))
        << message;
    EXPECT_EQ(asked, (std::map<uint16_t, int32_t>{{7, 1}, {8, 2}, {9, 3}})) << "once for the ephemeris's flight";
    tavrin::files::testing::OemMessage read;
    std::string problem;
    ASSERT_TRUE(tavrin::files::testing::ReadOemMessage(ReadAll(oem), read, problem)) << problem;
    ASSERT_EQ(read.segments.size(), 1u);
    EXPECT_EQ(read.segments[0].comments, std::vector<std::string>{"Run 6"});
    std::string output, childMessage;
    ASSERT_TRUE(ExportedRunsSeenByPython(csv.string(), oem.string(), output, childMessage)) << childMessage;
    EXPECT_EQ(output, "Kestrel|Run 4|30\nKestrel|Run |20\nKestrel|Run 6|10\nGull|Run |5\nGull|Run 6|4\n"
                      "OEM Kestrel|10\n");
}

TEST(TelemetryExport, FailedWritesKeepThePreviousFile) {
    TempFolder folder("tavrin-full-disk");
    RunOnSmallDisk(folder.path / "small", [&](const SmallDisk& disk) {
        const fs::path target = disk.path / "telemetry.csv";
        std::ofstream(target) << "previous export\n";
        auto recording = MakeRecording();
        std::vector<TelemetrySample> many;  // ~500 kB, far more than the disk holds
        for (int k = 0; k < 2000; ++k) many.push_back(MakeSample(1.0 + k));
        AddRing(*recording, "Kestrel", many);
        const ExportContext context = MakeContext(true);
        char message[160] = "";
        EXPECT_FALSE(WriteTelemetryCsv(*recording, target.c_str(), message, sizeof message, &context));
        EXPECT_STREQ(message, "The file could not be written. The disk is full.");
        EXPECT_FALSE(WriteOemEphemeris(*recording, target.c_str(), context, context.startDate, message, sizeof message));
        EXPECT_STREQ(message, "The file could not be written. The disk is full.");
        EXPECT_EQ(ReadAll(target), "previous export\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.path), fs::directory_iterator{}), 1);
    });
}

// An export into a folder that is there but makes no file (/proc) says so, never that the folder does
// not exist; one into a folder that is missing says that.
TEST(TelemetryExport, AFileThatCannotBeMadeSaysWhyNotAMissingFolder) {
    auto recording = MakeRecording();
    AddRing(*recording, "Kestrel", {MakeSample(1.0), MakeSample(2.0)});
    const ExportContext context = MakeContext(true);
    const std::string kMadeNot =
        "The folder is there, but the system will not make a file in it (\"No such file or directory\").";
    const std::string kWrittenNot = "The folder cannot be written to.";  // another user than root
    char message[256] = "";
    EXPECT_FALSE(WriteTelemetryCsv(*recording, "/proc/tavrin-telemetry.csv", message, sizeof message, &context));
    std::string said = message;
    EXPECT_TRUE(said == "Failed to open file: \"/proc/tavrin-telemetry.csv\". " + kMadeNot ||
                said == "Failed to open file: \"/proc/tavrin-telemetry.csv\". " + kWrittenNot)
        << said;
    EXPECT_FALSE(WriteOemEphemeris(*recording, "/proc/tavrin.oem", context, context.startDate, message, sizeof message));
    said = message;
    EXPECT_TRUE(said == "The file could not be opened for writing. " + kMadeNot ||
                said == "The file could not be opened for writing. " + kWrittenNot)
        << said;
    TempFolder folder("tavrin-telemetry-missing");
    const fs::path missing = folder.path / "gone" / "telemetry.csv";
    EXPECT_FALSE(WriteTelemetryCsv(*recording, missing.c_str(), message, sizeof message, &context));
    EXPECT_EQ(std::string(message), "Failed to open file: \"" + missing.string() + "\". The folder does not exist.");
}
