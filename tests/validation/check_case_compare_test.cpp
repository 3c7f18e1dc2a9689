/*
 * Tests the two halves of a check case comparison: reading reference tables from CSV, and judging
 * a flight's samples against those tables. Real NASA files show that the reader and the rule work
 * on full data, with one simulator's own rows standing in for the engine. Small handmade tables
 * then pin the edges: a single reference, a tie, and a table that ends early. Samples hold feet
 * while the altitude results come out in metres, hence the factor 0.3048 in the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/platform/scoped_environment.h"
#include "tests/validation/nasa_folder.h"
#include "validation/check_case_09.h"

using namespace tavrin::validation;
using tavrin::validation::testing::kNasaFolder;
namespace fs = std::filesystem;

namespace {

std::string NasaFile(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "/Atmos_09_sim_%02d.csv", i);
    return kNasaFolder + name;
}

// A sample whose 17 columns are read from one NASA table at one row.
CheckCaseSample SampleFromTable(const ReferenceTable& table, size_t row) {
    // Zeroed first, because a column the table lacks is never written below and stays 0.
    CheckCaseSample sample{};
    sample.time = table.rows[row][0];
    // Columns are matched by name, so the order in which a table lists them does not matter.
    for (int c = 0; c < kCheckCaseColumnCount; ++c)
        for (size_t k = 0; k < table.columnNames.size(); ++k)
            if (table.columnNames[k] == kCheckCaseColumns[c]) sample.values[c] = table.rows[row][k];
    return sample;
}

// Each row is {seconds, feet}. With no column but the altitude, a comparison against such tables
// can judge that one quantity alone.
ReferenceTable MakeTable(const char* name, std::vector<std::vector<double>> altitudeRows) {
    ReferenceTable table;
    table.name = name;
    table.columnNames = {"time", "altitudeMsl_ft"};
    table.rows = std::move(altitudeRows);
    return table;
}

}  // namespace

TEST(ReferenceCsv, ReadsNasaFiles) {
    for (int i = 1; i <= 6; ++i) {
        ReferenceTable table;
        // Stops the test on failure, since front() and back() below are undefined on an empty
        // table.
        ASSERT_TRUE(ReadReferenceCsv(NasaFile(i), table)) << i;
        EXPECT_EQ(table.columnNames.front(), "time");
        EXPECT_GE(table.rows.size(), 301u) << i;
        EXPECT_NEAR(table.rows.back()[0], 30.0, 1e-9) << i;  // 0.1 s spacing, 0.01 s in sim 05
    }
    ReferenceTable six;
    ASSERT_TRUE(ReadReferenceCsv(NasaFile(6), six));
    EXPECT_EQ(six.name, "Atmos_09_sim_06");
    // The short name is cut from the table's name, which the reader took from the file name; a
    // name without that pattern, such as "x", comes back whole.
    EXPECT_EQ(ReferenceShortName(six), "sim 06");
    ReferenceTable one;
    one.name = "x";
    EXPECT_EQ(ReferenceShortName(one), "x");
    ReferenceTable missing;
    EXPECT_FALSE(ReadReferenceCsv(kNasaFolder + "/no_such_file.csv", missing));
}

TEST(ReferenceCsv, CrLfAndByteOrderMarkReadLikePlainText) {
    const tavrin::platform::testing::ScratchFolder scratch("tavrin_refcsv");
    const fs::path& folder = scratch.Path();
    const std::string plain = "time,altitudeMsl_ft\n0.0,1.5\n0.1,2.5E1\n\n0.2,abc\n";
    // The first three bytes are the UTF-8 byte order mark. Left in place they would become part of
    // the first column's name, and the comparison of columnNames would fail.
    const std::string windows = "\xEF\xBB\xBFtime,altitudeMsl_ft\r\n0.0,1.5\r\n0.1,2.5E1\r\n\r\n0.2,abc\r\n";
    // Binary mode keeps the line ends exactly as written here. The stream is a temporary, so the
    // file is flushed and closed at the end of the statement, before it is read.
    std::ofstream(folder / "plain.csv", std::ios::binary) << plain;
    std::ofstream(folder / "windows.csv", std::ios::binary) << windows;
    ReferenceTable a, b;
    ASSERT_TRUE(ReadReferenceCsv((folder / "plain.csv").string(), a));
    ASSERT_TRUE(ReadReferenceCsv((folder / "windows.csv").string(), b));
    EXPECT_EQ(a.columnNames, b.columnNames);
    EXPECT_EQ(a.rows, b.rows);
    // Four lines follow the header, but the blank one gives no row.
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(a.rows[1][1], 25.0);
    EXPECT_DOUBLE_EQ(a.rows[2][1], 0.0);  // not a number reads as 0
}

TEST(CheckCaseCompare, SimulatorAgainstNasaIsJudgedByTheRule) {
    std::vector<ReferenceTable> tables(6);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(ReadReferenceCsv(NasaFile(i + 1), tables[static_cast<size_t>(i)]));
    // Fly "sim 03" as if it were the engine: its gap to itself is zero, so every quantity agrees
    // and it is the nearest simulator wherever it has the column.
    std::vector<CheckCaseSample> samples;
    // Index 2 is sim 03, as the files count from 1. Rows 0 to 300 at 0.1 s make 301 samples
    // covering 0 to 30 s.
    for (size_t row = 0; row <= 300; ++row) samples.push_back(SampleFromTable(tables[2], row));
    CheckCaseResult result;
    ASSERT_TRUE(CompareCheckCase(samples, tables, result)) << result.error;
    ASSERT_EQ(result.quantities.size(), 7u);
    EXPECT_TRUE(result.agrees);
    for (const CheckCaseQuantity& q : result.quantities) {
        EXPECT_EQ(q.nearestSimulator, "sim 03") << q.label;
        // The allowance scales with the value, and the added 1e-15 keeps it above zero where the
        // engine's value is 0.
        EXPECT_NEAR(q.largestGap, 0.0, 1e-9 * std::fabs(q.engineValue) + 1e-15) << q.label;
        EXPECT_GT(q.nasaSpread, 0.0) << q.label;
        // The engine's value is one of the simulators' own, so it must lie within their range.
        EXPECT_LE(q.nasaLowest, q.engineValue) << q.label;
        EXPECT_GE(q.nasaHighest, q.engineValue) << q.label;
    }
    EXPECT_EQ(result.quantities[0].label, "Altitude");
    EXPECT_EQ(result.quantities[6].unit, "kg/m3");
    EXPECT_EQ(result.chartTimes.size(), 301u);
    // The altitude spread at 30 s: sims 01 and 04 end about 4.3 ft apart.
    EXPECT_NEAR(result.quantities[0].nasaSpread, (10160.9897645 - 10156.7197821401) * 0.3048, 0.2);
}

TEST(CheckCaseCompare, EdgeCases) {
    CheckCaseSample a{}, b{};
    a.time = 0.0;
    b.time = 1.0;
    a.values[12] = 10.0;  // altitudeMsl_ft
    b.values[12] = 20.0;
    const std::vector<CheckCaseSample> samples = {a, b};

    // One table: NASA's spread is 0, so only a perfect match agrees.
    {
        CheckCaseResult result;
        std::vector<ReferenceTable> tables = {MakeTable("Atmos_09_sim_01", {{0, 10}, {1, 20}})};
        // The call fails at the first missing column yet keeps the quantity judged before it, so
        // the altitude can still be checked.
        EXPECT_FALSE(CompareCheckCase(samples, tables, result));  // no table has the other columns
        ASSERT_EQ(result.quantities.size(), 1u);
        EXPECT_EQ(result.quantities[0].nasaSpread, 0.0);
        EXPECT_TRUE(result.quantities[0].agrees);
        EXPECT_EQ(result.error, "NASA's files have no gePosition_ft_X column.");
    }
    // Equal gaps: the earlier file is the nearest.
    {
        CheckCaseResult result;
        // The engine flies 10 and 20 ft: sim 04 is 1 ft above and sim 02 1 ft below. The gap is 1
        // ft against a spread of 2 ft, which agrees. Earlier means the place in this list, not the
        // lower number.
        std::vector<ReferenceTable> tables = {MakeTable("Atmos_09_sim_04", {{0, 11}, {1, 21}}),
                                              MakeTable("Atmos_09_sim_02", {{0, 9}, {1, 19}})};
        CompareCheckCase(samples, tables, result);
        ASSERT_FALSE(result.quantities.empty());
        EXPECT_EQ(result.quantities[0].nearestSimulator, "sim 04");
        EXPECT_NEAR(result.quantities[0].largestGap, 1.0 * 0.3048, 1e-12);
        EXPECT_NEAR(result.quantities[0].nasaSpread, 2.0 * 0.3048, 1e-12);
        EXPECT_TRUE(result.quantities[0].agrees);
    }
    // A sample past a file's last row takes no value from it.
    {
        CheckCaseResult result;
        // Sim 01 ends at 0.5 s, so only the sample at 0 s counts for it, with a gap of 0. Holding
        // its last 15 ft until 1 s would give a gap of 5 ft. Sim 02 is off by 2 ft and then 6 ft.
        std::vector<ReferenceTable> tables = {MakeTable("Atmos_09_sim_01", {{0, 10}, {0.5, 15}}),
                                              MakeTable("Atmos_09_sim_02", {{0, 12}, {1, 26}})};
        CompareCheckCase(samples, tables, result);
        ASSERT_FALSE(result.quantities.empty());
        EXPECT_EQ(result.quantities[0].nearestSimulator, "sim 01");
        EXPECT_EQ(result.quantities[0].largestGap, 0.0);
        EXPECT_TRUE(result.quantities[0].agrees);
    }
}
