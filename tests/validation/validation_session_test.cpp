/*
 * Drives a validation session from a file of element sets to its results, and checks the state it
 * holds after each step. A session is initialised, then ImportTleFile sorts the file into a single
 * epoch or a history; the first allows only the benchmark against SGP4, the second only the
 * forward prediction. The tests read the import kind, the status text and the result rows, and the
 * status is rewritten from step to step, so it must be checked before the next call. Input files
 * are written into a scratch folder, or read from the repository's test and data folders.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mission/real_world_missions.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/platform/scoped_environment.h"
#include "validation/validation_csv.h"
#include "validation/validation_session.h"

using namespace tavrin::validation;
namespace fs = std::filesystem;

namespace {

// Two real epochs of one satellite, two days apart: the epoch field 98324 is day 324 of 1998, 20
// November, and 98326 is the 22nd. The lines have fixed columns, so spaces in them count.
const char* const kIssNov20Line1 = "1 25544U 98067A   98324.28472222 -.00003657  11563-4  00000+0 0    10";
const char* const kIssNov20Line2 = "2 25544  51.5908 168.3788 0125362  86.4185 359.7454 16.05064833    05";
const char* const kIssNov22Line1 = "1 25544U 98067A   98326.14429790  .00077952  13539-4  17917-3 0   156";
const char* const kIssNov22Line2 = "2 25544  51.5972 158.4535 0074160 101.2108 259.7279 15.92399966   306";

// This process's own folder: a second run of the tests at the same time has another.
const fs::path& SessionFolder() {
    static const tavrin::platform::testing::ScratchFolder folder("tavrin_validation_session");
    return folder.Path();
}

std::string WriteSessionFile(const char* name, const std::string& text) {
    const fs::path path = SessionFolder() / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned. A name used again is overwritten.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string BuiltInIssFile() {
    // The title line and the file's stem carry the same name, with a space and parentheses but no
    // comma, which the benchmark test needs when it checks that the CSV leaves the name unquoted.
    return WriteSessionFile("ISS (ZARYA).tle", std::string("ISS (ZARYA)\n") + tavrin::mission::kIssTleLine1 + "\n" +
                                            tavrin::mission::kIssTleLine2 + "\n");
}

// An element set of satellite `number` at `epoch` (day of 1998, as line 1 writes it) and `meanMotion`
// (rev/day, as line 2 writes it), made from the station's set of 20 November 1998 with its check
// digits set.
std::string SetOf(const char* number, const char* epoch, const char* meanMotion) {
    std::string line1 = kIssNov20Line1, line2 = kIssNov20Line2;
    // The replacements work by column: number in 2 to 6 of both lines, epoch in 18 to 31, mean
    // motion in 52 to 62, counted from zero. Arguments must be exactly 5, 14 and 11 characters
    // long, or every later column shifts.
    line1.replace(2, 5, number);
    line1.replace(18, 14, epoch);
    line2.replace(2, 5, number);
    line2.replace(52, 11, meanMotion);
    std::string text = line1 + "\n" + line2 + "\n";
    // Must come after the edits: the check digit is the digit sum modulo ten, and 99901 adds 28
    // where 25544 added 20.
    tavrin::fuzz::FixTleChecksums(text);
    return text;
}

}  // namespace

// A history is of one satellite: of a file holding the sets of two, those of the first set's
// catalogue number are loaded and the others are said by number; the vetting and the prediction are
// those of a file of the first satellite alone (the second's sets, first of their days, were its
// daily samples, their mean motion a revolution a day apart read as a manoeuvre). A file of several
// satellites with a single epoch of the first holds no history and is refused.
TEST(ForwardPrediction, AFileOfTwoSatellitesIsTheHistoryOfTheFirst) {
    // The first satellite's sets are one day apart. Those of 99902 fall 0.18 days earlier on the
    // same days and differ by a whole revolution a day, so mixing them in would visibly change the
    // vetting.
    const std::string a1 = SetOf("99901", "98324.28472222", "16.05064833");
    const std::string a2 = SetOf("99901", "98325.28472222", "16.05064900");
    const std::string a3 = SetOf("99901", "98326.28472222", "16.05065000");
    const std::string b1 = SetOf("99902", "98324.10000000", "15.05064833");
    const std::string b2 = SetOf("99902", "98325.10000000", "15.05064833");
    const std::string c1 = SetOf("99903", "98325.98472222", "14.05064833");
    // The reference run: the same three sets with nothing between them. Every loaded case below
    // must end with the same results.
    ValidationSession alone;
    InitValidationSession(alone);
    ASSERT_TRUE(ImportTleFile(WriteSessionFile("alone.tle", a1 + a2 + a3), alone)) << alone.status;
    EXPECT_EQ(alone.status, "Loaded 3 distinct epochs. Ready for Forward Prediction.");
    ASSERT_TRUE(PredictFromTleHistory(alone)) << alone.status;

    struct Case { const char* name; std::string text; bool loaded; std::string status; };
    // Each text begins with a set of 99901, since the file's first set decides whose history it
    // is. In the second case b1, b2 and c1 are left out, hence 3 sets of 2 satellites, counted as
    // 2 and 1.
    const Case kCases[] = {
        {"two satellites", a1 + b1 + a2 + b2 + a3, true,
         "Loaded 3 distinct epochs. Ready for Forward Prediction. Left out 2 element sets of another satellite, "
         "99902: a history is of one satellite, the file's first, 99901."},
        {"three satellites", a1 + b1 + c1 + a2 + a3 + b2, true,
         "Loaded 3 distinct epochs. Ready for Forward Prediction. Left out 3 element sets of 2 other satellites, "
         "99902 (2), 99903 (1): a history is of one satellite, the file's first, 99901."},
        {"a single epoch of the first", a1 + b1 + b2, false,
         "Could not load TLE file: the file holds element sets of several satellites and a single epoch of its "
         "first, 99901: a history is the sets of one satellite: \""},
    };
    for (const Case& c : kCases) {
        ValidationSession session;
        InitValidationSession(session);
        const std::string path = WriteSessionFile("mixed.tle", c.text);
        EXPECT_EQ(ImportTleFile(path, session), c.loaded) << c.name;
        // Only the start is compared, because the refusal goes on with the path of the file.
        EXPECT_EQ(session.status.substr(0, c.status.size()), c.status) << c.name;
        // A refused file leaves nothing behind to predict from, so the case ends here.
        if (!c.loaded) {
            EXPECT_EQ(session.importKind, ImportKind_None) << c.name;
            EXPECT_TRUE(session.importedTles.empty()) << c.name;
            continue;
        }
        // The import succeeded, yet the status is flagged as a warning because sets were left out.
        EXPECT_TRUE(session.statusWarns) << c.name;
        ASSERT_EQ(session.importedTles.size(), 3u) << c.name;
        for (const auto& record : session.importedTles) EXPECT_EQ(record.catalogNumber, 99901) << c.name;
        ASSERT_TRUE(PredictFromTleHistory(session)) << c.name << ": " << session.status;
        // The prediction replaces the import's status, so the note on the sets left out is gone
        // and the two texts can be equal.
        EXPECT_EQ(session.status, alone.status) << c.name;
        EXPECT_EQ(session.vetting.dailySamples.size(), alone.vetting.dailySamples.size()) << c.name;
        const auto& rows = session.forwardPrediction.rows;
        // Fatal on a mismatch, since the loop below indexes both row lists with the same `i`.
        ASSERT_EQ(rows.size(), alone.forwardPrediction.rows.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i)
            for (int v = 0; v < 14; ++v)
                EXPECT_EQ(rows[i].values[v], alone.forwardPrediction.rows[i].values[v]) << c.name << " row " << i;
    }
}

// One session goes through every import in turn, so each step also checks what the previous one
// left behind. The order matters: the failed import comes last and must clear a loaded one.
TEST(ValidationSession, ImportRoads) {
    ValidationSession session;
    InitValidationSession(session);
    const std::string pair = std::string(kIssNov20Line1) + "\n" + kIssNov20Line2 + "\n";
    // The same set three times is still one epoch: distinct epochs are counted, not sets, so this
    // is a single import and not a history. There is no title line, and the object takes the
    // file's stem as its name.
    const std::string single = WriteSessionFile("tavrin_single.tle", pair + pair + pair);
    EXPECT_TRUE(ImportTleFile(single, session));
    EXPECT_EQ(session.importKind, ImportKind_SingleTle);
    EXPECT_EQ(session.importState, ImportState_Loaded);
    EXPECT_EQ(session.objectName, "tavrin_single");
    EXPECT_EQ(session.status, "Loaded a single TLE epoch. Ready for Benchmark vs SGP4.");
    // The wrong kind of import is refused with a reason in the status.
    EXPECT_FALSE(PredictFromTleHistory(session));
    EXPECT_EQ(session.status, "Forward Prediction needs a multi-epoch history import.");

    const std::string history =
        WriteSessionFile("tavrin_two.tle", pair + kIssNov22Line1 + "\n" + kIssNov22Line2 + "\n");
    session.checkCaseOk = true;  // a check case survives every import
    // Set by hand to stand for an earlier benchmark; a new import must clear it, as that result
    // belonged to the old elements.
    session.benchmarkOk = true;
    EXPECT_TRUE(ImportTleFile(history, session));
    EXPECT_EQ(session.importKind, ImportKind_History);
    EXPECT_EQ(session.status, "Loaded 2 distinct epochs. Ready for Forward Prediction.");
    EXPECT_FALSE(session.benchmarkOk);
    EXPECT_TRUE(session.checkCaseOk);
    EXPECT_FALSE(BenchmarkImportedTle(session));
    EXPECT_EQ(session.status, "Benchmark vs SGP4 needs a single-TLE import.");

    // A set without its line 2 is named by its line under the import; the complete one is loaded.
    EXPECT_TRUE(ImportTleFile("tests/tle/last_set_without_line2.tle", session));
    EXPECT_EQ(session.importKind, ImportKind_SingleTle);
    EXPECT_EQ(session.status, "Loaded a single TLE epoch. Ready for Benchmark vs SGP4. The element set starting on "
                              "line 4 was not read: its line 2 is missing.");
    EXPECT_TRUE(session.statusWarns);

    EXPECT_FALSE(ImportTleFile("/nonexistent/zarya.txt", session));
    // The single set loaded just before must not survive the failure, or a benchmark could still
    // run on it.
    EXPECT_EQ(session.importKind, ImportKind_None);
    EXPECT_EQ(session.importState, ImportState_Failed);
    EXPECT_EQ(session.status, "Could not load TLE file: failed to open TLE file: \"/nonexistent/zarya.txt\"");
}

// True when `name` is PREFIX + "YYYYmmdd_HHMMSS.csv".
bool IsReportName(const std::string& name, const std::string& prefix) {
    // The 19 characters are 15 of date and time plus 4 of ".csv". With "object_report_", 14 long,
    // the name must have 33 characters.
    if (name.size() != prefix.size() + 19 || name.compare(0, prefix.size(), prefix) != 0) return false;
    // Position 8 of the stamp must be the underscore, the other fourteen digits. The cast keeps
    // isdigit within its domain, as a negative char would be undefined behaviour.
    for (size_t i = prefix.size(); i < prefix.size() + 15; ++i)
        if ((i == prefix.size() + 8) ? name[i] != '_' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return name.compare(name.size() - 4, 4, ".csv") == 0;
}

TEST(ValidationSession, ReportNameKeepsLettersAndDigits) {
    // Each other character becomes one underscore: the space and "(" give two, ")" gives one, and
    // the separator before the kind adds another.
    EXPECT_TRUE(IsReportName(ValidationReportName("ISS (ZARYA)", "benchmark"), "ISS__ZARYA__benchmark_"));
    // Empty arguments fall back to "object" and "report", so the name never starts with an
    // underscore.
    EXPECT_TRUE(IsReportName(ValidationReportName("", ""), "object_report_"));
}

TEST(Sgp4Benchmark, BuiltInStationOverThreeDays) {
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile(BuiltInIssFile(), session)) << session.status;
    ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
    const BenchmarkResult& result = session.benchmark;
    EXPECT_TRUE(result.error.empty()) << result.error;
    // A successful benchmark leaves the import's status as it was.
    EXPECT_EQ(session.status, "Loaded a single TLE epoch. Ready for Benchmark vs SGP4.");
    // Three days at 60 s make 259200 / 60 = 4320 steps, plus the starting row. Fatal, because row
    // 1440 is indexed below.
    ASSERT_EQ(result.rows.size(), 4321u);
    EXPECT_EQ(result.rows.front().time, 0.0);
    EXPECT_EQ(result.rows.back().time, 259200.0);
    // Both start from SGP4's own state: only the axis round trip's rounding separates them.
    EXPECT_LT(result.rows.front().total, 1e-6);
    // The session's defaults, which the row count above relies on.
    EXPECT_EQ(result.integrator, tavrin::engine::core::IntegratorType::Rk4);
    EXPECT_EQ(result.step, 60.0);
    EXPECT_GT(result.ballisticCoefficient, 0.0);
    // The two models drift apart slowly: under a few kilometres after a day, tens after three.
    for (const BenchmarkRow& row : result.rows) {
        ASSERT_TRUE(std::isfinite(row.total));
        if (row.time == 86400.0) {
            EXPECT_LT(row.total, 5000.0);
        }
    }
    EXPECT_LT(result.rows.back().total, 60000.0);
    // Row 1440 is the 24-hour mark, 1440 x 60 s = 86400 s. These figures are only logged; the
    // bounds are checked above.
    std::fprintf(stderr, "[benchmark] 24 h: %.1f m, 72 h: %.1f m (radial %.1f, in-track %.1f, cross-track %.1f)\n",
                 result.rows[1440].total, result.rows.back().total, result.rows.back().radial,
                 result.rows.back().inTrack, result.rows.back().crossTrack);

    const std::string path = (SessionFolder() / "tavrin_benchmark.csv").string();
    std::string error;
    ASSERT_TRUE(WriteBenchmarkCsv(path, {result}, error)) << error;
    std::ifstream in(path);
    std::string line;
    size_t lines = 0;
    // The header is taken off first, so the count that follows is of data lines and must equal the
    // number of rows.
    std::getline(in, line);
    EXPECT_EQ(line, "object,time_s,radial_error_m,intrack_error_m,crosstrack_error_m,total_error_m");
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_EQ(line.rfind("\"ISS (ZARYA)\",", 0), std::string::npos);  // no quoting needed here
    }
    EXPECT_EQ(lines, 4321u);
}

TEST(Sgp4Benchmark, ShortenedLastStepLandsOnTheDuration) {
    tavrin::engine::tle::TleRecord record{};
    char message[256];
    ASSERT_TRUE(tavrin::engine::tle::ParseTle(tavrin::mission::kIssTleLine1, tavrin::mission::kIssTleLine2, record,
                                              message, sizeof message));
    // Calls the benchmark directly, without a session, to choose a duration that is not a multiple
    // of the step.
    const BenchmarkResult result = RunSgp4Benchmark("ISS", record, 90.0, 60.0, tavrin::engine::core::IntegratorType::Rk4);
    ASSERT_TRUE(result.ok);
    // Rows at 0, 60 and 90 s: a second full step would reach 120, so it is cut to 30.
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[1].time, 60.0);
    EXPECT_EQ(result.rows[2].time, 90.0);
}

TEST(ForwardPrediction, ZaryaHistory) {
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile(std::string(TAVRIN_DATA_DIR) + "/tle/zarya/zarya.txt", session)) << session.status;
    EXPECT_EQ(session.importKind, ImportKind_History);
    ASSERT_TRUE(PredictFromTleHistory(session)) << session.status;
    const VettingResult& vetting = session.vetting;
    const ForwardPredictionResult& prediction = session.forwardPrediction;
    EXPECT_GE(vetting.window.size(), 2u);
    // The window's first set has no row of its own: a window of five sets gives four rows.
    EXPECT_EQ(prediction.rows.size() + 1, vetting.window.size());
    EXPECT_TRUE(prediction.error.empty()) << prediction.error;
    std::fprintf(stderr, "[forward] %s\n[forward] window %s .. %s (samples %llu..%llu)\n", session.status.c_str(),
                 FormatEpochUtc(vetting.window.front().epoch).c_str(), FormatEpochUtc(vetting.window.back().epoch).c_str(),
                 static_cast<unsigned long long>(vetting.windowFirst), static_cast<unsigned long long>(vetting.windowLast));
    for (size_t i = 0; i < prediction.rows.size(); ++i) {
        const ForwardPredictionRow& row = prediction.rows[i];
        // Prints the first five rows, every fortieth and the last to keep the log short; the check
        // below still covers each row.
        if (i < 5 || i % 40 == 0 || i + 1 == prediction.rows.size())
            std::fprintf(stderr, "[forward] t=%8.0f s  engine %9.0f m  sgp4 %9.0f m  phase engine %10.0f m sgp4 %10.0f m\n",
                         row.values[0], row.values[6], row.values[11], row.values[12], row.values[13]);
        EXPECT_TRUE(std::isfinite(row.values[6]) && std::isfinite(row.values[11]));
    }
    // One day ahead both predictions stay within tens of kilometres of the next published set.
    ASSERT_FALSE(prediction.rows.empty());
    EXPECT_LT(prediction.rows.front().values[6], 100000.0);
    EXPECT_LT(prediction.rows.front().values[11], 100000.0);
}
