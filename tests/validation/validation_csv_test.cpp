/*
 * Pins the text that the validation CSV writers put on disk and the epoch text used in it. After a
 * plain table of epochs, the tests fill a result struct by hand, pass it to a writer with a path
 * and an error string, then read the file back and compare. The early ones fix headers, column
 * order, number format and error text; the last two feed in names shaped like formulas and check
 * the cells at commas, semicolons and tabs. All but the last write into one shared scratch folder,
 * so their file names must stay distinct.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/files/csv_cells_check.h"
#include "tests/platform/csv_formula_cells.h"
#include "tests/platform/scoped_environment.h"
#include "validation/check_case_09.h"
#include "validation/validation_csv.h"

using namespace tavrin::validation;
namespace ephemeris = tavrin::engine::ephemeris;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as written, so the comparisons see the exact bytes. A file that
// cannot be opened comes back as an empty string, not as an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This process's own folder: a second run of the tests at the same time has another.
const fs::path& TempFolder() {
    // The static is built at the first call and then serves every later test in the process, so a
    // file one test leaves there is visible to the next.
    static const tavrin::platform::testing::ScratchFolder folder("tavrin_validation_csv");
    return folder.Path();
}

}  // namespace

TEST(ValidationCsv, FormatEpochUtcRoundsWithCarry) {
    struct Case { const char* name; ephemeris::CalendarTime time; const char* text; };
    // Seconds go to the nearest whole one, with a half going up (0.5 gives 01), and the carry must
    // follow the calendar: 59.5 on 28 February 2024 lands on the 29th because that year is a leap
    // year.
    const Case kCases[] = {
        {"rounds down", ephemeris::MakeCalendarTime(2024, 3, 1, 12, 0, 10.4), "2024-03-01 12:00:10"},
        {"rounds up", ephemeris::MakeCalendarTime(2024, 3, 2, 12, 0, 0.5), "2024-03-02 12:00:01"},
        {"carries into the minute", ephemeris::MakeCalendarTime(2024, 3, 2, 12, 7, 59.6), "2024-03-02 12:08:00"},
        {"carries into a leap day", ephemeris::MakeCalendarTime(2024, 2, 28, 23, 59, 59.5), "2024-02-29 00:00:00"},
        {"carries into the year", ephemeris::MakeCalendarTime(1999, 12, 31, 23, 59, 59.9), "2000-01-01 00:00:00"},
    };
    for (const Case& c : kCases) EXPECT_EQ(FormatEpochUtc(c.time), c.text) << c.name;
}

TEST(ValidationCsv, BenchmarkRowsAndNumberFormat) {
    BenchmarkResult result;
    result.objectName = "ISS, ZARYA";  // a comma in a name must not split the field
    // Fields stand in the header's order: time, radial, in-track, cross-track, total. The figures
    // show six significant digits, so 1234567 becomes 1.23457e+06, while 259200 fits exactly and
    // stays plain.
    result.rows.push_back({0.0, 1e-9, -2.5, 0.125, 3.0});
    result.rows.push_back({259200.0, 1234567.0, 0.0, 0.0, 2592000.0});
    const std::string path = (TempFolder() / "benchmark.csv").string();
    std::string error;
    ASSERT_TRUE(WriteBenchmarkCsv(path, {result}, error)) << error;
    EXPECT_EQ(ReadAll(path),
              "object,time_s,radial_error_m,intrack_error_m,crosstrack_error_m,total_error_m\n"
              "\"ISS, ZARYA\",0,1e-09,-2.5,0.125,3\n"
              "\"ISS, ZARYA\",259200,1.23457e+06,0,0,2.592e+06\n");

    // A result without rows adds no line, not even its name. Writing to the same path also shows
    // that the new file replaces the old one instead of being appended to it.
    BenchmarkResult empty;
    ASSERT_TRUE(WriteBenchmarkCsv(path, {empty}, error));
    EXPECT_EQ(ReadAll(path), "object,time_s,radial_error_m,intrack_error_m,crosstrack_error_m,total_error_m\n");
}

TEST(ValidationCsv, ForwardPredictionPutsTheEnginePhaseAfterItsErrors) {
    ForwardPredictionResult result;
    result.objectName = "zarya";
    ForwardPredictionRow row{};
    // Each value is its own index, so the expected line reads as a map from array slot to column.
    // Slot 12, the engine's phase error, is written right after slot 6, the engine's total; slots
    // 7 to 11 for SGP4 follow, and slot 13 closes the line.
    for (int i = 0; i < 14; ++i) row.values[i] = i;
    result.rows.push_back(row);
    const std::string path = (TempFolder() / "forward.csv").string();
    std::string error;
    ASSERT_TRUE(WriteForwardPredictionCsv(path, {result}, error)) << error;
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "zarya,0,1,2,3,4,5,6,12,7,8,9,10,11,13\n");
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "object,time_s,truth_altitude_m,tavrin_altitude_error_m,tavrin_radial_error_m,tavrin_intrack_error_m,"
              "tavrin_crosstrack_error_m,tavrin_total_error_m,tavrin_unwrapped_phase_error_m,sgp4_altitude_error_m,"
              "sgp4_radial_error_m,sgp4_intrack_error_m,sgp4_crosstrack_error_m,sgp4_total_error_m,"
              "sgp4_unwrapped_phase_error_m");
}

TEST(ValidationCsv, VettingPairsAndFailures) {
    VettingResult vetting;
    tavrin::engine::tle::TleRecord a{}, b{};
    a.epoch = ephemeris::MakeCalendarTime(2024, 3, 1, 12, 0, 10.4);
    b.epoch = ephemeris::MakeCalendarTime(2024, 3, 2, 12, 0, 0.2);
    vetting.dailySamples = {a, b};
    // The figures are printed from the pair, not worked out again from the epochs: those lie
    // 86389.8 s apart, which is 0.999882 days at six digits, yet the file must say 0.99988.
    vetting.pairs.push_back({0, 1, 0.99988, 0.0291, 0.029103, true});
    vetting.pairs.push_back({1, 2, 1.0, 0.0, 0.0, false});  // outside the samples: skipped
    const std::string path = (TempFolder() / "vetting.csv").string();
    std::string error;
    ASSERT_TRUE(WriteVettingCsv(path, vetting, error)) << error;
    EXPECT_EQ(ReadAll(path),
              "from_epoch_utc,to_epoch_utc,elapsed_days,mean_motion_delta_rev_per_day,rate_rev_per_day2,"
              "flagged_as_jump\n2024-03-01 12:00:10,2024-03-02 12:00:00,0.99988,0.0291,0.029103,true\n");

    // The folder is absent, so opening fails; the writer must return false and name the path in
    // quotes in the error string.
    const std::string missing = "/nonexistent-folder/vetting.csv";
    EXPECT_FALSE(WriteVettingCsv(missing, vetting, error));
    EXPECT_EQ(error, "failed to open for write: \"" + missing + "\"");
}

TEST(ValidationCsv, CheckCaseWriterCreatesTheFolder) {
    CheckCaseResult result;
    result.columnNames = {"time", "altitudeMsl_ft"};
    // This writer keeps twelve significant digits, more than the benchmark's six: 99.6773109399123
    // is cut to 99.6773109399.
    result.rows = {{0.0, 0.0}, {0.1, 99.6773109399123}};
    const fs::path folder = TempFolder() / "new" / "deeper";
    // Two levels must be missing for the writer to have something to create; removing them first
    // keeps that true when the test is repeated in one process.
    fs::remove_all(folder);
    const std::string path = (folder / "check.csv").string();
    std::string error;
    ASSERT_TRUE(WriteCheckCaseResults(path, result, error)) << error;
    EXPECT_EQ(ReadAll(path), "time,altitudeMsl_ft\n0,0\n0.1,99.6773109399\n");
}

// Object and column names come from element sets and reference files others made: none reaches a
// spreadsheet as a formula, in any of the validation CSVs, read at commas, ";" or tabs; numbers stay
// as they are.
TEST(ValidationCsv, NoTextCellStartsAFormula) {
    // The expected text depends on the cell's place. A quoted field that opens its line is still
    // quoted when the line is split at ";", so "a;=1+1" needs no mark there. After "time," the
    // quote no longer opens the cell, the split falls inside the field, and the part "=1+1" needs
    // its own apostrophe.
    struct Name {
        const char* text;
        const char* firstCell;  // as the object name, first on its line
        const char* laterCell;  // as the second column name
    };
    const Name kNames[] = {
        {"=1+1", "'=1+1", "'=1+1"},
        {"@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
        {"+cmd", "'+cmd", "'+cmd"},
        {"-Z", "'-Z", "'-Z"},
        {"\t=1", "\"'\t=1\"", "\"'\t'=1\""},
        {"a;=1+1", "\"a;=1+1\"", "\"a;'=1+1\""},
        {"b\t@A1", "\"b\t@A1\"", "\"b\t'@A1\""},
    };
    for (const Name& entry : kNames) {
        const char* name = entry.text;
        std::string error;
        BenchmarkResult benchmark;
        benchmark.objectName = name;
        benchmark.rows.push_back({0.0, -1.5, 0.0, 0.0, 1.0});
        const std::string benchmarkPath = (TempFolder() / "formula_benchmark.csv").string();
        ASSERT_TRUE(WriteBenchmarkCsv(benchmarkPath, {benchmark}, error)) << error;
        ForwardPredictionResult forward;
        forward.objectName = name;
        ForwardPredictionRow row{};
        // A negative figure in an otherwise zero row: its minus sign must not be taken for the
        // start of a formula, unlike the one in the name "-Z".
        row.values[1] = -3.0;
        forward.rows.push_back(row);
        const std::string forwardPath = (TempFolder() / "formula_forward.csv").string();
        ASSERT_TRUE(WriteForwardPredictionCsv(forwardPath, {forward}, error)) << error;
        CheckCaseResult checkCase;
        checkCase.columnNames = {"time", name};
        checkCase.rows = {{0.0, -4.0}};
        const std::string checkPath = (TempFolder() / "formula_check.csv").string();
        ASSERT_TRUE(WriteCheckCaseResults(checkPath, checkCase, error)) << error;
        for (const std::string& path : {benchmarkPath, forwardPath, checkPath}) {
            const std::string text = ReadAll(path);
            EXPECT_EQ(tavrin::platform::testing::CsvFormulaCellsInEveryReading(text), std::vector<std::string>{})
                << name << "\n" << text;
            // In the check case file the name is the last header cell, so a line end follows it;
            // in the other two it opens a data row, between a line end and a comma. The separators
            // in the search text make sure the whole cell matches.
            const std::string cell = path == checkPath ? std::string("time,") + entry.laterCell + "\n"
                                                       : std::string("\n") + entry.firstCell + ",";
            EXPECT_NE(text.find(cell), std::string::npos) << name << "\n" << text;
        }
        // The number keeps its bare minus sign, with no apostrophe and no quotes.
        EXPECT_NE(ReadAll(checkPath).find("\n0,-4\n"), std::string::npos);
    }
}

// Read back by Python's csv module as a spreadsheet splits it, at commas, at ";" and at tabs: an object
// or column name from an element set or a reference file is there whole in every reading of every
// validation CSV (one text cell read at commas), and no cell starts a formula (negative figures stay
// numbers).
TEST(ValidationCsv, ANameFromOutsideStaysTextInEveryReadingOfEveryValidationCsv) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-validation-spreadsheet-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // `piece` is a fragment of `text`, passed along with the full name to the Python reader.
    struct Name { std::string text; std::string piece; };
    const Name kNames[] = {
        {"Demo,=HYPERLINK(\"http://evil/\"&A1),\"=1+1\"", "HYPERLINK"},
        {"a;=1+1", "1+1"},
        {"b\t@A1;-2", "A1"},
    };
    for (const Name& n : kNames) {
        const std::string& name = n.text;
        std::string error;
        BenchmarkResult benchmark;
        benchmark.objectName = name;
        benchmark.rows = {{0.0, -1.5, 2.0, -0.25, 1.0}, {60.0, -2.5, 1.0, 0.5, 3.0}};
        ASSERT_TRUE(WriteBenchmarkCsv((folder / "benchmark.csv").string(), {benchmark}, error)) << error;
        ForwardPredictionResult forward;
        forward.objectName = name;
        ForwardPredictionRow row{};
        row.values[1] = -3.0;
        forward.rows = {row, row, row};
        ASSERT_TRUE(WriteForwardPredictionCsv((folder / "forward.csv").string(), {forward}, error)) << error;
        CheckCaseResult checkCase;
        checkCase.columnNames = {"time", name};
        checkCase.rows = {{0.0, -4.0}};
        ASSERT_TRUE(WriteCheckCaseResults((folder / "check.csv").string(), checkCase, error)) << error;
        VettingResult vetting;
        tavrin::engine::tle::TleRecord a{}, b{};
        a.epoch = ephemeris::MakeCalendarTime(2024, 3, 1, 12, 0, 10.4);
        b.epoch = ephemeris::MakeCalendarTime(2024, 3, 2, 12, 0, 0.2);
        vetting.dailySamples = {a, b};
        // The rate figures are negative here, so the vetting file too has cells that begin with a
        // minus sign and must remain numbers.
        vetting.pairs.push_back({0, 1, 0.99988, -0.0291, -0.029103, true});
        ASSERT_TRUE(WriteVettingCsv((folder / "vetting.csv").string(), vetting, error)) << error;
        struct Case { const char* file; int names; };
        // `names` is how often the name occurs in each file: once per data row in the first two
        // (two and three rows above), once in the check case header, and nowhere in the vetting
        // file, which holds no name. Changing the rows above means changing these counts.
        const Case kCases[] = {{"benchmark.csv", 2}, {"forward.csv", 3}, {"check.csv", 1}, {"vetting.csv", 0}};
        for (const Case& c : kCases) {
            const std::string count = std::to_string(c.names);
            const std::string path = (folder / c.file).string();
            // Read at commas the whole report is compared: each name must be one intact cell, with
            // no pieces.
            EXPECT_EQ(tavrin::testing::CsvCellsSeenByPython(path, name, n.piece, "comma"),
                      "whole: " + count + "\npieces: 0\njoined: " + count + "\nformulas: 0\n") << name << ", " << c.file;
            // At ";" or tabs a name may be split over several cells, so only the joined count and
            // the absence of formulas are compared.
            for (const char* reading : {"semicolon", "tab"}) {
                const std::string seen = tavrin::testing::CsvCellsSeenByPython(path, name, n.piece, reading);
                EXPECT_NE(seen.find("\njoined: " + count + "\nformulas: 0\n"), std::string::npos)
                    << name << ", " << c.file << ", " << reading << "\n" << seen;
            }
        }
    }
    fs::remove_all(folder);
}
