/*
 * Flies check case 09 from start to end and holds the outcome against NASA's reference tables. The
 * first two tests read one shared result: one looks at the verdict on each quantity, the other at
 * the starting row and the CSV written from the run. The last makes a run of its own with a folder
 * that does not exist, to see the failure reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/platform/scoped_environment.h"
#include "tests/validation/nasa_folder.h"
#include "validation/check_case_run.h"

using namespace tavrin::validation;
using tavrin::validation::testing::kNasaFolder;
namespace fs = std::filesystem;

namespace {

// One run shared by the tests below: the flight is deterministic and takes a moment.
const CheckCaseResult& SharedRun() {
    // Built on the first call and kept for the process, so whichever test comes first pays for the
    // flight. It is const, so no test can change what the next one sees.
    static const CheckCaseResult result = RunCheckCase09(kNasaFolder, 0.1);
    return result;
}

}  // namespace

TEST(CheckCase09, AgreesWithNasaOnEveryQuantity) {
    const CheckCaseResult& result = SharedRun();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.caseId, "09");
    EXPECT_EQ(result.title, "Eastward cannonball");
    EXPECT_EQ(result.referenceCount, 6u);
    EXPECT_EQ(result.comparedSpan, 30.0);
    ASSERT_EQ(result.quantities.size(), 7u);
    for (const CheckCaseQuantity& q : result.quantities) {
        // Printed before the check, so the figures are in the log even when all quantities agree.
        std::fprintf(stderr, "[checkcase] %-32s engine %14.6f %-5s nearest %s gap %.6g, NASA spread %.6g -> %s\n",
                     q.label.c_str(), q.engineValue, q.unit.c_str(), q.nearestSimulator.c_str(), q.largestGap,
                     q.nasaSpread, q.agrees ? "agrees" : "DISAGREES");
        EXPECT_TRUE(q.agrees) << q.label << ": gap " << q.largestGap << " against spread " << q.nasaSpread;
    }
    EXPECT_TRUE(result.agrees);
    std::fprintf(stderr, "[checkcase] came down %d at %.1f s, downrange %.1f m, final speed %.2f m/s; predicted %d over %.1f s\n",
                 result.cameDown, result.finalTime, result.downrange, result.finalSpeed, result.predictedToComeDown,
                 result.predictedFlightTime);
    EXPECT_TRUE(result.cameDown);
    EXPECT_TRUE(result.predictedToComeDown);
}

TEST(CheckCase09, StartsWhereNasaStartsAndWritesItsColumns) {
    const CheckCaseResult& result = SharedRun();
    // 30 s at 0.1 s is 300 steps, plus the row at the start.
    ASSERT_EQ(result.rows.size(), 301u);
    // Time comes first, then the 17 columns of a sample, so an index here is one higher than in a
    // sample's values: the altitude is 13 here and 12 there.
    ASSERT_EQ(result.columnNames.size(), 18u);
    EXPECT_EQ(result.columnNames[0], "time");
    EXPECT_EQ(result.columnNames[13], "altitudeMsl_ft");
    const std::vector<double>& first = result.rows.front();
    EXPECT_EQ(first[0], 0.0);
    EXPECT_NEAR(first[1], 2.09256463253e7, 0.01);   // gePosition_ft_X: the equator's radius in feet
    EXPECT_NEAR(first[13], 0.0, 1e-3);              // altitude
    EXPECT_NEAR(first[11], 1000.0, 1e-6);           // east over the ground
    EXPECT_NEAR(first[12], -1000.0, 1e-6);          // down: climbing at 1000 ft/s
    EXPECT_NEAR(first[16], 0.0023769, 1e-6);        // sea-level density, slug/ft^3
    EXPECT_NEAR(result.rows.back()[0], 30.0, 1e-9);

    const tavrin::platform::testing::ScratchFolder scratch("tavrin_checkcase_out");
    // Not created here: the writer has to make the folder itself.
    const fs::path folder = scratch.Path() / "nested";
    const std::string path = (folder / "NASA_check_case_09_tavrin.csv").string();
    std::string error;
    ASSERT_TRUE(WriteCheckCaseResults(path, result, error)) << error;
    std::ifstream in(path);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // 18 columns need 17 commas, in the header as in the rows; a blank line would fail too.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 17) << line;
    }
    // The header and 301 rows.
    EXPECT_EQ(lines, 302);
}

TEST(CheckCase09, MissingReferenceFiles) {
    // A step of 0 asks for the default: the result reports 0.1 although the run fails. The case's
    // number is filled in as well, so a failed result still says which case it belongs to.
    const CheckCaseResult result = RunCheckCase09("/nonexistent/atmos_09", 0.0);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "NASA's reference files for case 09 were not found in \"/nonexistent/atmos_09\".");
    EXPECT_EQ(result.step, 0.1);
    EXPECT_EQ(result.caseId, "09");
}
