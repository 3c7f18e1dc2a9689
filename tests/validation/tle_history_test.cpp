/*
 * Follows a satellite's element-set history from a text file to the manoeuvre-free window, and
 * checks the refusals on the way. The loading tests write small files, or use a stored one, and
 * compare the records read, the note about a set left unread and the error when nothing could be
 * read. The vetting tests go round the files: they build records with chosen epochs and mean
 * motions, so that every rate can be worked out by hand. The last test gives the forward
 * prediction too little history.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/ephemeris/calendar_time.h"
#include "tests/platform/scoped_environment.h"
#include "validation/tle_history.h"

using namespace tavrin::validation;
using tavrin::engine::tle::TleRecord;
namespace ephemeris = tavrin::engine::ephemeris;
namespace fs = std::filesystem;

namespace {

// Two ISS element sets of 20 November 1998 from the public history (valid check digits).
const char* const kIss1a = "1 25544U 98067A   98324.28472222 -.00003657  11563-4  00000+0 0    10";
const char* const kIss2a = "2 25544  51.5908 168.3788 0125362  86.4185 359.7454 16.05064833    05";
// This set's epoch, day 324.519 of 1998, is later than the first set's 324.285; the sorting check
// depends on that order.
const char* const kIss1b = "1 25544U 98067A   98324.51913017  .00713053  11562-4  34316-3 0    48";
const char* const kIss2b = "2 25544  51.5959 167.1152 0123861  87.8179 273.5890 16.05002967    44";

// Sets the calendar epoch and the Julian date from the same moment, so that grouping by day and
// measuring elapsed time agree. The mean motion is in revolutions per day.
TleRecord RecordAt(int day, int hour, double meanMotion) {
    TleRecord record{};
    record.epoch = ephemeris::MakeCalendarTime(2024, 3, day, hour, 0, 0.0);
    record.epochJd = ephemeris::CalendarToJulianDate(record.epoch);
    record.meanMotion = meanMotion;
    return record;
}

// Written in this process's own folder: a second run of the tests at the same time has another.
std::string WriteTemp(const char* name, const std::string& text) {
    // Static, so one folder serves all calls and still exists when the caller opens the returned
    // path.
    static const tavrin::platform::testing::ScratchFolder folder("tavrin_tle_history");
    const fs::path path = folder.Path() / name;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is handed out. Binary mode keeps the line endings as the test wrote them.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

}  // namespace

TEST(TleHistory, LoadsPairsWithTitlesDuplicatesAndByteOrderMark) {
    // The later set comes first here, so the order checked below can only come from sorting.
    const std::string plain = std::string(kIss1b) + "\n" + kIss2b + "\n" + kIss1a + "\n" + kIss2a + "\n";
    const std::string titled = std::string("\xEF\xBB\xBFISS (ZARYA)\r\n") + kIss1a + "\r\n" + kIss2a +
                               "\r\nISS (ZARYA)\n" + kIss1b + "\n" + kIss2b + "\n" + kIss1b + "\n" + kIss2b + "\n" +
                               "2 25544 orphan line two\n";
    std::vector<TleRecord> a, b;
    std::string error, note, leftOut;
    ASSERT_TRUE(LoadTleHistory(WriteTemp("tavrin_history_plain.txt", plain), a, error, note, leftOut)) << error;
    EXPECT_EQ(note, "");
    ASSERT_TRUE(LoadTleHistory(WriteTemp("tavrin_history_titled.txt", titled), b, error, note, leftOut)) << error;
    EXPECT_EQ(note, "");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_LT(a[0].epochJd, a[1].epochJd);  // sorted by epoch
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(a[i].epochJd, b[i].epochJd);
}

// The history reader is the import's: a set whose line 2 is missing is named by its line, the
// complete ones are read, and a set that does not parse is named too.
TEST(TleHistory, SetsNotReadAreNamedByTheirLine) {
    struct Case { const char* name; std::string path; size_t records; std::string note; };
    // Cuts off the check digit, the 69th character, and puts 0 in place of the right 5; the rest
    // of the line stays valid.
    const std::string broken = std::string(kIss2a).substr(0, 68) + "0";
    const Case kCases[] = {
        {"the last set without its line 2", "tests/tle/last_set_without_line2.tle", 1,
         "The element set starting on line 4 was not read: its line 2 is missing."},
        {"a set whose line 2 is broken",
         WriteTemp("tavrin_history_broken.txt", std::string(kIss1a) + "\n" + broken + "\n" + kIss1b + "\n" + kIss2b + "\n"),
         1, "The element set starting on line 1 was not read: TLE line 2 checksum mismatch: computed 5, line says '0'."},
    };
    for (const Case& c : kCases) {
        std::vector<TleRecord> records;
        std::string error, note, leftOut;
        // Loading succeeds as long as one set could be read; the set left out shows up only in the
        // note.
        ASSERT_TRUE(LoadTleHistory(c.path, records, error, note, leftOut)) << c.name << ": " << error;
        EXPECT_EQ(records.size(), c.records) << c.name;
        EXPECT_EQ(note, c.note) << c.name;
    }
}

TEST(TleHistory, LoadFailures) {
    std::vector<TleRecord> records;
    std::string error, note, leftOut;
    EXPECT_FALSE(LoadTleHistory("/nonexistent/zarya.txt", records, error, note, leftOut));
    EXPECT_EQ(error, "failed to open TLE file: \"/nonexistent/zarya.txt\"");
    // Both lines begin like an element set but neither parses. With no record left, the call fails
    // and the error names the file.
    const std::string path = WriteTemp("tavrin_history_bad.txt", "ISS\n1 25544U broken\n2 25544 broken\n");
    EXPECT_FALSE(LoadTleHistory(path, records, error, note, leftOut));
    EXPECT_EQ(error, "no valid TLE line-1/line-2 pairs found: \"" + path + "\"");
}

TEST(TleHistory, VettingFindsTheLongestCleanWindow) {
    // Rates 0.001, 0.029 and 0.001 rev/day^2 against 0.003: the middle pair is a manoeuvre; two
    // runs of length 2 tie and the earlier wins.
    const std::vector<TleRecord> records = {RecordAt(1, 0, 15.50), RecordAt(2, 0, 15.501), RecordAt(3, 0, 15.530),
                                            RecordAt(4, 0, 15.531)};
    VettingResult result = VetManeuvers(records, 0.003);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.pairs.size(), 3u);
    EXPECT_NEAR(result.pairs[0].rate, 0.001, 1e-9);
    EXPECT_NEAR(result.pairs[1].rate, 0.029, 1e-9);
    EXPECT_FALSE(result.pairs[0].flagged);
    EXPECT_TRUE(result.pairs[1].flagged);
    // Both window indices are inclusive: 0 to 1 is two samples joined by one unflagged pair.
    EXPECT_EQ(result.windowFirst, 0u);
    EXPECT_EQ(result.windowLast, 1u);
    EXPECT_EQ(result.window.size(), 2u);

    // A later, longer run beats an earlier short one.
    const std::vector<TleRecord> longer = {RecordAt(1, 0, 15.50), RecordAt(2, 0, 15.60), RecordAt(3, 0, 15.6001),
                                           RecordAt(4, 0, 15.6002)};
    // Only the first rate, 0.1, exceeds the limit; the two of 0.0001 after it join samples 1 to 3.
    result = VetManeuvers(longer, 0.003);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.windowFirst, 1u);
    EXPECT_EQ(result.windowLast, 3u);

    // A rate exactly at the threshold is not a manoeuvre.
    result = VetManeuvers({RecordAt(1, 0, 15.5), RecordAt(2, 0, 15.5 + 0.0625)}, 0.0625);
    // 15.5, 0.0625 and one day are all exact in binary, so the rate equals the threshold with no
    // rounding. A decimal such as 0.1 could land on either side.
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.pairs[0].flagged);
}

TEST(TleHistory, VettingResamplesToDaysAndReportsFailures) {
    // Three sets on one day and one on the next: the earliest of each day is kept.
    VettingResult result =
        VetManeuvers({RecordAt(1, 1, 15.5), RecordAt(1, 9, 15.7), RecordAt(1, 20, 15.9), RecordAt(2, 3, 15.5001)}, 0.003);
    // Had the later sets of the first day stayed, their jumps of 0.2 within hours would have been
    // flagged. The two kept differ by 0.0001 over 26 hours, far below the limit.
    ASSERT_EQ(result.dailySamples.size(), 2u);
    EXPECT_EQ(result.dailySamples[0].epoch.hour, 1);
    EXPECT_EQ(result.dailySamples[1].epoch.hour, 3);
    EXPECT_TRUE(result.ok);

    // Two ways to end without a window: both sets fall on one day and leave a single sample, or
    // the only pair's rate of 0.1 is over the limit.
    struct Case { const char* name; std::vector<TleRecord> records; const char* error; };
    const Case kCases[] = {
        {"one day", {RecordAt(1, 0, 15.5), RecordAt(1, 6, 15.5)},
         "fewer than 2 distinct UTC days after daily resampling"},
        {"only pair flagged", {RecordAt(1, 0, 15.5), RecordAt(2, 0, 15.6)},
         "no maneuver-free window found -- every consecutive pair exceeds the mean-motion-rate threshold"},
    };
    for (const Case& c : kCases) {
        result = VetManeuvers(c.records, 0.003);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
    }
}

TEST(ForwardPrediction, NeedsTwoRecords) {
    // A single record leaves no later epoch to score against, so the call reports an error instead
    // of an empty success.
    const ForwardPredictionResult result = RunForwardPrediction("ISS", {RecordAt(1, 0, 15.5)}, 60.0,
                                                                tavrin::engine::core::IntegratorType::Rk4);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "history needs at least 2 distinct epochs");
}
