// The launcher's SGP4 line is the benchmark's own figure: the ISS sample flown at start-up gives
// exactly what the Validation Center's benchmark of the sample file shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mission/real_world_missions.h"
#include "validation/sgp4_proof.h"
#include "validation/validation_session.h"

namespace tavrin::validation {
namespace {

TEST(Sgp4Proof, IssFigureIsTheValidationCentersBenchmark) {
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile(std::string(TAVRIN_DATA_DIR) + "/tle/iss_25544.tle", session)) << session.status;
    ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
    ASSERT_EQ(session.benchmark.rows.size(), 4321u);
    double largest = 0.0, at = 0.0;
    int over = 0;
    for (const BenchmarkRow& row : session.benchmark.rows) {
        if (row.total > largest) largest = row.total, at = row.time;
        over += row.total > 2400.0 ? 1 : 0;
    }

    const Sgp4ProofFigure figure = MeasureIssAgainstSgp4();
    ASSERT_TRUE(figure.measured);
    EXPECT_EQ(figure.largestMetres, largest);
    EXPECT_EQ(figure.largestAtSeconds, at);
    EXPECT_EQ(figure.spanSeconds, kBenchmarkSeconds);
    // What the run measures today: 2,695 m at 54.2 h, so the old "2.4 km" was untrue for 2,023 of
    // the 4,321 samples.
    EXPECT_NEAR(figure.largestMetres, 2695.0, 5.0);
    EXPECT_NEAR(figure.largestAtSeconds / 3600.0, 54.2, 0.1);
    EXPECT_EQ(over, 2023);
}

// Why the figure is what it is. Flown with finer steps the engine converges (5 s and 10 s agree to
// metres) on a station 15.7 km behind SGP4 after 72 hours, nearly all of it along the track: SGP4's
// drag from B* pulls its station ahead faster than the engine's atmosphere does with the same
// ballistic coefficient. The benchmark's 60 s RK4 step loses a little orbital energy every step,
// which pulls the engine's station ahead by about 18 km and so hides most of that difference.
TEST(Sgp4Proof, TheSixtySecondStepHidesMostOfTheDragDifference) {
    engine::tle::TleRecord record{};
    char message[256];
    ASSERT_TRUE(engine::tle::ParseTle(mission::kIssTleLine1, mission::kIssTleLine2, record, message, sizeof message));
    auto endOf = [&](double step) {
        const BenchmarkResult result =
            RunSgp4Benchmark("ISS", record, kBenchmarkSeconds, step, engine::core::IntegratorType::Rk4);
        EXPECT_TRUE(result.ok && result.error.empty()) << step;
        return result.rows.back();
    };
    const BenchmarkRow fine = endOf(5.0), finer = endOf(10.0), benchmark = endOf(kBenchmarkStepSeconds);
    EXPECT_NEAR(fine.inTrack, finer.inTrack, 20.0);
    EXPECT_NEAR(fine.inTrack, -15720.0, 100.0);
    EXPECT_LT(std::fabs(fine.radial), 100.0);
    EXPECT_LT(std::fabs(fine.crossTrack), 100.0);
    EXPECT_NEAR(benchmark.inTrack - fine.inTrack, 18050.0, 300.0);
}

TEST(Sgp4Proof, OnlyAWholeFiniteRunCounts) {
    auto rows = [](std::initializer_list<double> totals) {
        BenchmarkResult result;
        double t = 0.0;
        for (double total : totals) {
            result.rows.push_back({t, 0.0, total, 0.0, total});
            t += 60.0;
        }
        result.ok = !result.rows.empty();
        return result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; BenchmarkResult result; bool measured; double largest, at; };
    BenchmarkResult cut = rows({0.0, 10.0, 30.0});
    cut.error = "SGP4 propagation failed at t=120.000000s: decayed";
    const Case kCases[] = {
        {"no rows", BenchmarkResult{}, false, 0.0, 0.0},
        {"the whole span", rows({0.0, 40.0, 25.0}), true, 40.0, 60.0},
        {"largest at the end", rows({0.0, 5.0, 50.0}), true, 50.0, 120.0},
        {"short of the span", rows({0.0, 40.0}), false, 40.0, 60.0},
        {"cut short by SGP4", cut, false, 30.0, 120.0},
        {"a difference that is not a number", rows({0.0, nan, 25.0}), false, 25.0, 120.0},
    };
    for (const Case& c : kCases) {
        const Sgp4ProofFigure figure = LargestBenchmarkDifference(c.result, 120.0);
        EXPECT_EQ(figure.measured, c.measured) << c.name;
        EXPECT_EQ(figure.largestMetres, c.largest) << c.name;
        EXPECT_EQ(figure.largestAtSeconds, c.at) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::validation
