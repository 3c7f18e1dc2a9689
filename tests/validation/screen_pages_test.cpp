// What the Validation Center's result pages show, from sessions built by hand: the cards, chart
// series, table rows and footers of the benchmark, forward-prediction and check-case pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "validation/screen/benchmark_page.h"
#include "validation/screen/check_case_page.h"
#include "validation/screen/forward_page.h"

using namespace tavrin::validation;

namespace {

// Serves the orbit-size arithmetic in HeadlineFromMeanMotion, which is worked out here so that it
// does not lean on the page's code.
constexpr double kPi = 3.14159265358979323846;

// Rows every 60 s up to `hours`; the differences grow linearly to the final values.
ValidationSession BenchmarkSession(double hours, double radial, double inTrack, double crossTrack) {
    // The row count is hours times 60, cut to a whole number, plus one for the start: 72 h gives
    // 4,321 rows, 0.5 h gives 31. `hours` must be at least one minute, or the fraction below
    // becomes 0/0 and the only row is not a number.
    ValidationSession session;
    session.benchmark.ok = true;
    session.benchmark.integrator = tavrin::engine::core::IntegratorType::Rk4;
    session.benchmark.step = 60.0;
    const int count = static_cast<int>(hours * 60.0);
    for (int i = 0; i <= count; ++i) {
        // The cast keeps this from being an integer division, which would leave every row but the
        // last at zero. At i == count the fraction is exactly 1, so the last row holds the
        // caller's figures unchanged.
        const double f = static_cast<double>(i) / count;
        const double r = radial * f, a = inTrack * f, c = crossTrack * f;
        // The total is the root of the summed squares of the three parts, so tests choose the
        // parts and the total follows from them.
        session.benchmark.rows.push_back({i * 60.0, r, a, c, std::sqrt(r * r + a * a + c * c)});
    }
    session.benchmarkOk = true;
    return session;
}

}  // namespace

TEST(BenchmarkPage, SeventyTwoHoursAtSixtySeconds) {
    // The final total is sqrt(30² + 2400² + 50²) = 2,400.7 m, shown as 2.40 km. The in-track part
    // is well over 0.8 of that, and 50 m of cross-track stays under the 100 m limit, which decides
    // the captions checked below.
    ValidationSession session = BenchmarkSession(72.0, 30.0, -2400.0, 50.0);
    const BenchmarkPageModel model = MakeBenchmarkPageModel(session);
    ASSERT_TRUE(model.hasRows);
    EXPECT_EQ(model.cards[0].label, "TOTAL DIFFERENCE AT 72 H");
    EXPECT_EQ(model.cards[0].value, "2.40 km");
    EXPECT_EQ(model.cards[0].caption, "after 72 hours");  // no element set imported
    EXPECT_EQ(model.cards[1].value, "2,400 m");           // magnitude, metres only
    EXPECT_EQ(model.cards[1].caption, "nearly all of it: a timing difference");
    EXPECT_EQ(model.cards[2].caption, "the orbit's plane agrees");
    EXPECT_EQ(model.chartTitle, "Difference from SGP4 over 72 hours  (km)");
    ASSERT_EQ(model.series.size(), 4u);
    EXPECT_EQ(model.series[0].name, "Total");
    // Rows hold metres and this chart is in kilometres, hence the division by 1000.
    EXPECT_NEAR(model.series[0].values.back(), session.benchmark.rows.back().total / 1000.0, 1e-12);
    EXPECT_NEAR(model.series[1].values.back(), 2.4, 1e-12);  // in-track as a magnitude, in km
    EXPECT_DOUBLE_EQ(model.hours.back(), 72.0);
    ASSERT_EQ(model.table.rows.size(), 3u);
    EXPECT_EQ(model.table.rows[0][0], "6 h");
    EXPECT_EQ(model.table.rows[1][0], "24 h");
    EXPECT_EQ(model.table.rows[2][0], "72 h");
    EXPECT_EQ(model.table.rows[2][1], "-2,400 m");  // signs kept in the table
    EXPECT_EQ(model.footer, "Flown with RK4 at a 60 s step. Every minute of the run is in the CSV.");
}

TEST(BenchmarkPage, VerdictThresholds) {
    // `card` is the index of the card whose caption is checked: 1 for in-track, 2 for cross-track,
    // 3 for radial.
    struct Case { const char* name; double radial, inTrack, crossTrack; int card; const char* caption; };
    // Parts of 80 m and 60 m make a total of 100 m, so the first case sits right on the 0.8 share
    // and shows that the limit itself counts as "nearly all". With the two swapped the share is
    // 0.6. The 100 m limits include their own value as well.
    const Case cases[] = {
        {"in-track exactly 0.8 of the total", 0.0, 80.0, 60.0, 1, "nearly all of it: a timing difference"},
        {"in-track below 0.8 of the total", 0.0, 60.0, 80.0, 1, "part of the total: a timing difference"},
        {"zero total compares against 0.8e-9 m", 0.0, 0.0, 0.0, 1, "part of the total: a timing difference"},
        {"cross-track exactly 100 m", 0.0, 0.0, 100.0, 2, "the orbit's plane drifts apart"},
        {"cross-track just below 100 m", 0.0, 0.0, 99.99, 2, "the orbit's plane agrees"},
        {"radial exactly 100 m", 100.0, 0.0, 0.0, 3, "the orbit's size differs"},
        {"negative radial counts by magnitude", -150.0, 0.0, 0.0, 3, "the orbit's size differs"},
    };
    for (const Case& c : cases) {
        // One hour is enough, because the verdicts are expected from the last row, where the
        // differences have grown to exactly the figures of the case.
        const BenchmarkPageModel model =
            MakeBenchmarkPageModel(BenchmarkSession(1.0, c.radial, c.inTrack, c.crossTrack));
        EXPECT_EQ(model.cards[c.card].caption, c.caption) << c.name;
    }
    // A small total keeps the chart in metres.
    EXPECT_EQ(MakeBenchmarkPageModel(BenchmarkSession(24.0, 0, 500, 0)).chartTitle,
              "Difference from SGP4 over 24 hours  (m)");
}

TEST(BenchmarkPage, HeadlineFromMeanMotion) {
    ValidationSession session = BenchmarkSession(72.0, 0, 100, 0);
    tavrin::engine::tle::TleRecord tle{};
    tle.meanMotion = 15.5;
    // With an element set present, the first card's caption turns from "after 72 hours" into
    // orbits and distance.
    session.importedTles.push_back(tle);
    // Independently: period P = 86400 / n, a = (mu P^2 / 4 pi^2)^(1/3), distance = orbits x 2 pi a.
    const double period = 86400.0 / 15.5;
    // Kepler's third law in metres and seconds: a period of about 5,574 s gives a semi-major axis
    // of about 6,795 km.
    const double a = std::pow(3.986004418e14 * period * period / (4.0 * kPi * kPi), 1.0 / 3.0);
    // Three days at 15.5 revolutions a day make 46.5 orbits, a tie that `%.0f` prints as the even
    // number, 46.
    const double orbits = 72.0 * 3600.0 / period;
    char expected[96];
    // A million kilometres is 1e9 m. The distance uses the unrounded 46.5 orbits: about 1.985e9 m,
    // printed as 2.0.
    std::snprintf(expected, sizeof expected, "after %.0f orbits, %.1f million km flown", orbits,
                  orbits * 2.0 * kPi * a / 1e9);
    EXPECT_EQ(MakeBenchmarkPageModel(session).cards[0].caption, expected);
    // The literal pins the text itself, so a slip made both in the arithmetic above and in the
    // page would still fail.
    EXPECT_EQ(std::string(expected), "after 46 orbits, 2.0 million km flown");
}

TEST(BenchmarkPage, CheckpointRowsAndEmptyRun) {
    // A 24-hour run shows its last row twice; a tie goes to the earlier row.
    const BenchmarkPageModel day = MakeBenchmarkPageModel(BenchmarkSession(24.0, 0, 10, 0));
    // Rows 1 and 2 are the 24 h and 72 h checkpoints. This run has no error, so the last one is
    // filled from the nearest row, at 24 h, and the comparison covers the label as well as the
    // figures.
    EXPECT_EQ(day.table.rows[1], day.table.rows[2]);
    // 150 s lies 50 s from both the second and the third row, which makes the tie. A time far past
    // the end gives the last row.
    const std::vector<BenchmarkRow> rows = {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {200, 0, 0, 0, 0}};
    EXPECT_EQ(NearestBenchmarkRow(rows, 150.0), 1u);
    EXPECT_EQ(NearestBenchmarkRow(rows, 1e9), 2u);
    // Zero is returned for an empty list too, where it is no valid index, so a caller has to know
    // there are rows before using it.
    EXPECT_EQ(NearestBenchmarkRow({}, 5.0), 0u);

    // Without rows the page shows the benchmark's own error if there is one, and the general
    // sentence only when that text is empty.
    ValidationSession empty;
    EXPECT_EQ(MakeBenchmarkPageModel(empty).error, "The benchmark produced no samples.");
    empty.benchmark.error = "SGP4 stopped: the orbit decayed.";
    const BenchmarkPageModel failed = MakeBenchmarkPageModel(empty);
    EXPECT_FALSE(failed.hasRows);
    EXPECT_EQ(failed.error, "SGP4 stopped: the orbit decayed.");
}

TEST(BenchmarkPage, ARunSgp4StoppedEarlySaysSoWhereTheResultIs) {
    // SGP4 gave up 18.1 hours in: nothing on the page may read as the full 72-hour run.
    ValidationSession session = BenchmarkSession(18.1, 300.0, -6000.0, 40.0);
    // An error next to existing rows is what marks a run as cut short; `ok` stays true from the
    // helper. The time in the text matches the last row: 18.1 h is 65,160 s.
    session.benchmark.error = "SGP4 propagation failed at t=65160.000000s: satellite has decayed (SGP4 error 6)";
    const BenchmarkPageModel model = MakeBenchmarkPageModel(session);
    ASSERT_TRUE(model.hasRows);
    EXPECT_EQ(model.cards[0].label, "STOPPED EARLY AT 18.1 H");
    EXPECT_EQ(model.warning, "Stopped early at 18.1 h of the 72 h asked for: " + session.benchmark.error);
    EXPECT_EQ(model.footer, "Flown with RK4 at a 60 s step. Every minute flown before the stop is in the CSV.");
    // Checkpoints it never reached are not listed under the last row's figures.
    ASSERT_EQ(model.table.rows.size(), 2u);
    EXPECT_EQ(model.table.rows[0][0], "6 h");
    // The 24 h checkpoint was not reached, so the last row stands in its place under its own time,
    // 18.1 h rounded to 18, and there is no row for 72 h.
    EXPECT_EQ(model.table.rows[1][0], "18 h");
    // A run stopped in its first hour has one row.
    session = BenchmarkSession(0.5, 0, 10, 0);
    // The assignment above replaced the whole session, so the error has to be set again.
    session.benchmark.error = "SGP4 stopped.";
    const BenchmarkPageModel early = MakeBenchmarkPageModel(session);
    EXPECT_EQ(early.cards[0].label, "STOPPED EARLY AT 0.5 H");
    // Half an hour does not reach even the 6 h checkpoint, which leaves the last row alone.
    EXPECT_EQ(early.table.rows.size(), 1u);
    // A complete run has no warning.
    EXPECT_TRUE(MakeBenchmarkPageModel(BenchmarkSession(72.0, 0, 10, 0)).warning.empty());
}

namespace {

// Fills five of the row's columns by index and leaves the others at zero. Distances are signed
// metres; the phase columns, 12 and 13, feed the headline cards and the altitude columns, 2 and 7,
// the altitude figures.
ForwardPredictionRow ForwardRow(double seconds, double engineAltitude, double sgp4Altitude, double enginePhase,
                                double sgp4Phase) {
    ForwardPredictionRow row{};
    row.values[0] = seconds;
    row.values[2] = engineAltitude;
    row.values[7] = sgp4Altitude;
    row.values[12] = enginePhase;
    row.values[13] = sgp4Phase;
    return row;
}

// Noon on a day of March 2024. Only the calendar epoch is set, which is what the summary's dates
// are made from.
tavrin::engine::tle::TleRecord Daily(int day) {
    tavrin::engine::tle::TleRecord tle{};
    tle.epoch = {2024, 3, day, 12, 0, 0, 0.0};
    return tle;
}

}  // namespace

TEST(ForwardPage, CardsTableAndChart) {
    ValidationSession session;
    session.forwardPrediction.ok = true;
    session.forwardPrediction.step = 60.0;
    // The last row is at 9.6 days, which the card labels round to 10 while the chart's time axis
    // keeps 9.6. Its negative figures show where the page drops the sign and where it keeps it.
    session.forwardPrediction.rows = {ForwardRow(86400.0, 120.0, -80.0, 2346.0, -1800.0),
                                      ForwardRow(9.6 * 86400.0, -3500.0, 900.0, -150400.0, 98000.0)};
    session.vetting.pairs = {{0, 1, 1.0, 0.0001, 0.0001, false}};
    const ForwardPageModel model = MakeForwardPageModel(session);
    ASSERT_TRUE(model.scored);
    EXPECT_EQ(model.cards[0].label, "TAVRIN AFTER 10 DAYS");
    EXPECT_EQ(model.cards[0].value, "150 km");
    EXPECT_EQ(model.cards[1].label, "SGP4 AFTER 10 DAYS");
    EXPECT_EQ(model.cards[1].value, "98.00 km");
    // The last row's engine altitude, -3500 m, shown as a magnitude.
    EXPECT_EQ(model.cards[2].value, "3.50 km");
    EXPECT_EQ(model.cards[3].value, "2");
    EXPECT_EQ(model.cards[3].caption, "0 left out as manoeuvres");
    ASSERT_EQ(model.table.rows.size(), 2u);
    EXPECT_EQ(model.table.rows[0][0], "1.0 d");
    EXPECT_EQ(model.table.rows[0][1], "2.35 km");
    EXPECT_EQ(model.table.rows[1][1], "-150 km");  // signs kept in the table
    EXPECT_EQ(model.table.rows[1][4], "900 m");
    EXPECT_DOUBLE_EQ(model.days[1], 9.6);
    EXPECT_DOUBLE_EQ(model.series[0].values[1], 150.4);  // magnitudes in km
    // Series 3 is SGP4's altitude difference: -80 m on the first day becomes 0.08 km.
    EXPECT_DOUBLE_EQ(model.series[3].values[0], 0.08);
    EXPECT_EQ(model.footer, "Flown with RK4 at a 60 s step. Every scored TLE is in the CSV.");
    EXPECT_TRUE(model.warning.empty());
    // Scoring cut short at a checkpoint: the page itself says so.
    session.forwardPrediction.error = "SGP4 could not reach the TLE of 2024-03-12.";
    EXPECT_EQ(MakeForwardPageModel(session).warning,
              "Scoring stopped early: SGP4 could not reach the TLE of 2024-03-12.");
}

TEST(ForwardPage, FailureViewSummarisesTheVetting) {
    ValidationSession session;
    // Blank records suffice, since only their number is used, as the "9 raw epochs" of the counts
    // line.
    session.importedTles.resize(9);
    session.forwardPrediction.ok = false;
    EXPECT_EQ(MakeForwardPageModel(session).error, "The forward prediction could not be scored.");
    EXPECT_FALSE(MakeVettingSummary(session).hasSamples);

    session.vetting.ok = true;
    session.vetting.dailySamples = {Daily(1), Daily(2), Daily(3), Daily(4)};
    session.vetting.window = {Daily(2), Daily(3), Daily(4)};
    // Each pair holds the indices of two daily samples, the days between them, the change in mean
    // motion, its rate and the flag. In the last pair -0.02 over 2.5 days gives -0.008, and index
    // 9 lies beyond the four samples.
    session.vetting.pairs = {{0, 1, 1.0, 0.0421, 0.0421, true},
                             {1, 2, 1.0, 0.0001, 0.0001, false},
                             {2, 9, 2.5, -0.02, -0.008, true}};  // later sample out of range
    const VettingSummary summary = MakeVettingSummary(session);
    EXPECT_EQ(summary.countsLine, "9 raw epochs -> 4 daily samples, 2 excluded as maneuver signatures");
    EXPECT_EQ(summary.windowLine, "Window: 2024-03-02 to 2024-03-04 (3 epochs)");
    // Both flagged pairs are counted, yet only one gets a row, because the other has no later
    // sample to take a date from.
    EXPECT_EQ(summary.excludedCount, 2u);
    ASSERT_EQ(summary.rows.size(), 1u);
    // A row carries the date of the pair's later sample, here index 1, which is 2 March.
    EXPECT_EQ(summary.rows[0].date, "2024-03-02");
    EXPECT_EQ(summary.rows[0].elapsed, "1.00");
    EXPECT_EQ(summary.rows[0].meanMotionChange, "0.0421");
    EXPECT_EQ(summary.rows[0].rate, "0.0421");
    // A result that is ok but has no rows is not scored either.
    session.forwardPrediction.ok = true;
    session.forwardPrediction.error = "No later TLE lies inside the window.";
    EXPECT_FALSE(MakeForwardPageModel(session).scored);
    EXPECT_EQ(MakeForwardPageModel(session).error, "No later TLE lies inside the window.");
}

namespace {

CheckCaseQuantity Quantity(const char* label, const char* unit, double value, double gap, double spread, bool agrees) {
    return {label, unit, value, 0.0, 0.0, "sim 03", gap, spread, agrees};
}

}  // namespace

TEST(CheckCasePage, CardsAndTable) {
    ValidationSession session;
    // A reference into the session, so the changes made further down reach the second model as
    // well.
    CheckCaseResult& result = session.checkCase;
    result.ok = true;
    result.agrees = true;
    // The latitude disagrees although the result as a whole is set to agree: the headline card
    // follows the result's flag, and the table's last column follows each quantity's own.
    result.quantities = {Quantity("Altitude", "m", 25123.4, 0.42, 1.7, true),
                         Quantity("Speed east over the ground", "m/s", 812.3, 0.0123, 0.5, true),
                         Quantity("Latitude", "deg", 0.0001, 3.5e-7, 1e-6, false)};
    result.cameDown = true;
    result.downrange = 12346.0;
    // 71.25 is exact in binary, so printing one decimal is a tie that goes to the even digit:
    // 71.2, not 71.3.
    result.finalTime = 71.25;
    result.predictedToComeDown = true;
    result.chartTimes = {0.0, 0.1, 0.2};
    result.chartAltitudeGap = {0.0, -0.2, 0.3};
    result.chartNasaSpread = {0.0, -0.1, 0.4};
    const CheckCasePageModel model = MakeCheckCasePageModel(session);
    EXPECT_EQ(model.cards[0].value, "AGREES");
    EXPECT_EQ(model.cards[1].value, "420 mm");
    EXPECT_EQ(model.cards[1].caption, "from NASA sim 03; NASA's own spread 1.70 m");
    EXPECT_EQ(model.cards[2].value, "12.3 mm/s");
    EXPECT_EQ(model.cards[3].value, "12.35 km east");
    EXPECT_EQ(model.cards[3].caption, "at T+71.2 s; the predicted path ends there too");
    // The gap line is a magnitude; the spread keeps its stored sign.
    EXPECT_EQ(model.series[0].values, (std::vector<double>{0.0, 0.2, 0.3}));
    EXPECT_EQ(model.series[1].values, (std::vector<double>{0.0, -0.1, 0.4}));
    ASSERT_EQ(model.table.rows.size(), 3u);
    // Comparing the whole row pins the column order: quantity, value, gap, NASA's spread,
    // simulator, verdict.
    EXPECT_EQ(model.table.rows[0], (std::vector<std::string>{"Altitude", "25123.400 m", "420 mm", "1.70 m", "sim 03", "yes"}));
    EXPECT_EQ(model.table.rows[2][5], "NO");
    EXPECT_EQ(model.footer, "Flown with Fehlberg 7(8), error-controlled. Every 0.1 s of the run is in the CSV, in "
                            "NASA's own columns and units.");

    result.agrees = false;
    result.cameDown = false;
    result.predictedToComeDown = false;
    result.quantities.erase(result.quantities.begin());  // no "Altitude" any more
    const CheckCasePageModel other = MakeCheckCasePageModel(session);
    EXPECT_EQ(other.cards[0].value, "DOES NOT AGREE");
    EXPECT_EQ(other.cards[0].caption, "further from NASA than its simulators are apart");
    // The altitude card is marked absent but keeps its slot, so the speed card is still found at
    // index 2.
    EXPECT_FALSE(other.cardPresent[1]);
    EXPECT_TRUE(other.cardPresent[2]);
    EXPECT_EQ(other.cards[3].value, "STILL FLYING");
    EXPECT_EQ(other.cards[3].caption, "at T+71.2 s; the predicted path runs on");
}

TEST(CheckCasePage, TableRowsReserved) {
    // `room` is the height in pixels left for rows, and may be negative.
    struct Case { const char* name; size_t quantities; float room; int32_t rows; };
    const Case cases[] = {
        {"two quantities still reserve three rows", 2, 1000.0f, 3},
        {"twelve quantities, room for eight", 12, 8.5f * 44.0f, 8},
        {"no room at all keeps three", 12, -50.0f, 3},
        {"all fit", 7, 1000.0f, 7},
    };
    // The count is limited by the room, rounded down to whole rows, and by the number of
    // quantities, but does not go below three. The second case's 374 px is 8.5 times 44, which
    // gives eight.
    for (const Case& c : cases) EXPECT_EQ(CheckCaseTableRows(c.quantities, c.room), c.rows) << c.name;
    // Eight rows make the table 386 px high with its header band.
    EXPECT_FLOAT_EQ(8 * kTableRowHeight + kTableHeaderHeight, 386.0f);
}

TEST(ResultWidgets, ColumnsAndPointCounts) {
    const std::vector<float> weights = {0.29f, 0.21f};
    // A 16 px margin on either side leaves 500 px of the 532, starting at 116. A column begins
    // after the weights of the columns before it; its own weight plays no part.
    EXPECT_FLOAT_EQ(TableColumnX(100.0f, 532.0f, weights, 0), 116.0f);
    EXPECT_FLOAT_EQ(TableColumnX(100.0f, 532.0f, weights, 1), 116.0f + 500.0f * 0.29f);
    // A column without a weight counts 0.2.
    EXPECT_FLOAT_EQ(TableColumnX(100.0f, 532.0f, weights, 3), 116.0f + 500.0f * (0.29f + 0.21f + 0.2f));
    // Five values against three times give three points, so that drawing does not read past the
    // shorter list.
    ChartSeries longer{"x", {}, {1, 2, 3, 4, 5}};
    EXPECT_EQ(ChartPointCount(longer, {0, 1, 2}), 3u);
    EXPECT_EQ(ChartPointCount(longer, {}), 0u);
}

// A 532 px table (500 px inside its margins) with weights 0.5, 0.3, 0.2.
TEST(ResultWidgets, ColumnsMakeRoomForTheirTexts) {
    const std::vector<float> weights = {0.5f, 0.3f, 0.2f};
    // `widest` is the widest text of each column in pixels. `edges` has one entry more than there
    // are columns, the last being the right margin.
    struct Case {
        const char* name;
        std::vector<float> widest;
        std::vector<float> edges;
    };
    // Each column but the last needs its text plus a 10 px gap. What is left over is shared by
    // weight: 280 + 10 + 50 puts the second edge at 116 + 340 = 456.
    const Case cases[] = {
        {"all fit: the weights' edges", {200, 100, 50}, {116, 366, 516, 616}},
        // Texts and gaps need 290 + 70 + 40 = 400 px; the other 100 go 50, 30, 20.
        {"a wide first text", {280, 60, 40}, {116, 456, 556, 616}},
        {"wider than the table: the weights' edges", {400, 100, 50}, {116, 366, 516, 616}},
        // 110 + 70 + 120 = 300 px; the other 200 go 100, 60, 40.
        {"a wide last text", {100, 60, 120}, {116, 326, 456, 616}},
    };
    for (const Case& c : cases) {
        const std::vector<float> edges = TableColumnEdges(100.0f, 532.0f, weights, c.widest);
        ASSERT_EQ(edges.size(), c.edges.size()) << c.name;
        for (size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(edges[i], c.edges[i], 1e-3) << c.name << " edge " << i;
    }
    const std::vector<float> edges = {116, 366, 516, 616};
    EXPECT_FLOAT_EQ(TableCellRoom(edges, 0), 240.0f);  // 10 px kept before the next column
    EXPECT_FLOAT_EQ(TableCellRoom(edges, 2), 100.0f);  // the last runs to the margin
    // Index 3 is the right margin, not a column, so it has no room.
    EXPECT_FLOAT_EQ(TableCellRoom(edges, 3), 0.0f);
}

