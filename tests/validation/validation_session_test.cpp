#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mission/real_world_missions.h"
#include "tests/platform/scoped_environment.h"
#include "validation/validation_csv.h"
#include "validation/validation_session.h"

using namespace tavrin::validation;
namespace fs = std::filesystem;

namespace {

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
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string BuiltInIssFile() {
    return WriteSessionFile("ISS (ZARYA).tle", std::string("ISS (ZARYA)\n") + tavrin::mission::kIssTleLine1 + "\n" +
                                            tavrin::mission::kIssTleLine2 + "\n");
}

}  // namespace

TEST(ValidationSession, ImportRoads) {
    ValidationSession session;
    InitValidationSession(session);
    const std::string pair = std::string(kIssNov20Line1) + "\n" + kIssNov20Line2 + "\n";
    const std::string single = WriteSessionFile("tavrin_single.tle", pair + pair + pair);
    EXPECT_TRUE(ImportTleFile(single, session));
    EXPECT_EQ(session.importKind, ImportKind_SingleTle);
    EXPECT_EQ(session.importState, ImportState_Loaded);
    EXPECT_EQ(session.objectName, "tavrin_single");
    EXPECT_EQ(session.status, "Loaded a single TLE epoch. Ready for Benchmark vs SGP4.");
    EXPECT_FALSE(PredictFromTleHistory(session));
    EXPECT_EQ(session.status, "Forward Prediction needs a multi-epoch history import.");

    const std::string history =
        WriteSessionFile("tavrin_two.tle", pair + kIssNov22Line1 + "\n" + kIssNov22Line2 + "\n");
    session.checkCaseOk = true;  // a check case survives every import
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
    EXPECT_EQ(session.importKind, ImportKind_None);
    EXPECT_EQ(session.importState, ImportState_Failed);
    EXPECT_EQ(session.status, "Could not load TLE file: failed to open TLE file: \"/nonexistent/zarya.txt\"");
}

// True when `name` is PREFIX + "YYYYmmdd_HHMMSS.csv".
bool IsReportName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 19 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < prefix.size() + 15; ++i)
        if ((i == prefix.size() + 8) ? name[i] != '_' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return name.compare(name.size() - 4, 4, ".csv") == 0;
}

TEST(ValidationSession, ReportNameKeepsLettersAndDigits) {
    EXPECT_TRUE(IsReportName(ValidationReportName("ISS (ZARYA)", "benchmark"), "ISS__ZARYA__benchmark_"));
    EXPECT_TRUE(IsReportName(ValidationReportName("", ""), "object_report_"));
}

TEST(Sgp4Benchmark, BuiltInStationOverThreeDays) {
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile(BuiltInIssFile(), session)) << session.status;
    ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
    const BenchmarkResult& result = session.benchmark;
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(session.status, "Loaded a single TLE epoch. Ready for Benchmark vs SGP4.");
    ASSERT_EQ(result.rows.size(), 4321u);
    EXPECT_EQ(result.rows.front().time, 0.0);
    EXPECT_EQ(result.rows.back().time, 259200.0);
    // Both start from SGP4's own state: only the axis round trip's rounding separates them.
    EXPECT_LT(result.rows.front().total, 1e-6);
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
    std::fprintf(stderr, "[benchmark] 24 h: %.1f m, 72 h: %.1f m (radial %.1f, in-track %.1f, cross-track %.1f)\n",
                 result.rows[1440].total, result.rows.back().total, result.rows.back().radial,
                 result.rows.back().inTrack, result.rows.back().crossTrack);

    const std::string path = (SessionFolder() / "tavrin_benchmark.csv").string();
    std::string error;
    ASSERT_TRUE(WriteBenchmarkCsv(path, {result}, error)) << error;
    std::ifstream in(path);
    std::string line;
    size_t lines = 0;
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
    const BenchmarkResult result = RunSgp4Benchmark("ISS", record, 90.0, 60.0, tavrin::engine::core::IntegratorType::Rk4);
    ASSERT_TRUE(result.ok);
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
    EXPECT_EQ(prediction.rows.size() + 1, vetting.window.size());
    EXPECT_TRUE(prediction.error.empty()) << prediction.error;
    std::fprintf(stderr, "[forward] %s\n[forward] window %s .. %s (samples %llu..%llu)\n", session.status.c_str(),
                 FormatEpochUtc(vetting.window.front().epoch).c_str(), FormatEpochUtc(vetting.window.back().epoch).c_str(),
                 static_cast<unsigned long long>(vetting.windowFirst), static_cast<unsigned long long>(vetting.windowLast));
    for (size_t i = 0; i < prediction.rows.size(); ++i) {
        const ForwardPredictionRow& row = prediction.rows[i];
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
