// ImportTleText over whole texts: the verification file, name lines, comments, broken sets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tle/tle.h"
#include "tests/engine/tle/tle_test_lines.h"

namespace tavrin::engine::tle {
namespace {

using testing::kIss1;
using testing::kIss2;

// Column 69 of an element line is its check digit: the digits before it are added up, a minus sign
// counts one, and the last figure of the sum is kept. Here the sum is 109, so the line ends in 9.
// Both lines of this pair are valid, so a case that uses them unchanged can lose the set only
// through what stands around them.
const char kGps1[] = "1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459";
const char kGps2[] = "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443";
const char kNoTle[] = "No TLE was found. A TLE is two lines, the first starting with \"1 \" and the second with \"2 \".";

// The last entry gets its line feed too, so cases that need CR LF or an unfinished last line build
// their text by hand.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(TleImport, VerificationFileKeepsTheSetsWithValidCheckDigits) {
    std::ifstream file(TAVRIN_DATA_DIR "/sgp4/SGP4-VER.TLE", std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    std::vector<NamedTle> sets;
    std::string message;
    // True means that at least one set was read, not that all of them were. If the data file
    // cannot be opened the text is empty and the import returns false, so the test stops here.
    ASSERT_TRUE(ImportTleText(contents.str(), sets, message));
    // 33 sets, of which the three synthetic error cases carry wrong check digits.
    ASSERT_EQ(sets.size(), 30u);
    // Three sets are refused but only the first fault is told, so the message does not grow with
    // the number of bad sets.
    EXPECT_EQ(message,
              "The element set starting on line 100 was not read: TLE line 1 checksum mismatch: computed 2, "
              "line says '4'.");
    EXPECT_EQ(sets.front().tle.catalogNumber, 5);
    EXPECT_EQ(sets.back().tle.catalogNumber, 20413);
    for (const NamedTle& set : sets) {
        EXPECT_STREQ(set.name, "") << set.tle.catalogNumber;  // '#' lines are comments, not names
        // Integer division drops the last digit, so one comparison covers 33330 to 33339.
        EXPECT_NE(set.tle.catalogNumber / 10, 3333) << "a synthetic error set was read";
    }
}

TEST(TleImport, NamesCommentsAndBrokenSets) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::vector<std::string> names;  // one per set read
        std::string message;
    };
    // The right check digit is 7. With 0 in its place the pair is complete but refused, which
    // keeps a bad set apart from a missing line.
    const std::string badIss2 = std::string(kIss2).substr(0, 68) + "0";
    const Case cases[] = {
        {"three-line form drops the 0 prefix", Lines({"0 ISS (ZARYA)", kIss1, kIss2, "0 NAVSTAR 53", kGps1, kGps2}),
         true, {"ISS (ZARYA)", "NAVSTAR 53"}, ""},
        {"bare pairs have no names", Lines({kIss1, kIss2, kGps1, kGps2}), true, {"", ""}, ""},
        {"plain name line, leading spaces dropped", Lines({"   ISS", kIss1, kIss2}), true, {"ISS"}, ""},
        {"comments and blanks inside a set", Lines({"ISS", "# note", "", kIss1, "   ", "# more", kIss2}), true,
         {"ISS"}, ""},
        {"CR LF line ends and trailing blanks", "ISS \t\r\n" + std::string(kIss1) + "  \r\n" + kIss2 + "\r\n", true,
         {"ISS"}, ""},
        {"last line without a line feed", std::string(kIss1) + "\n" + kIss2, true, {""}, ""},
        // A line 1 that no line 2 follows is told by its line; the complete sets are imported.
        {"second line 1 replaces the first", Lines({"ISS", kGps1, kIss1, kIss2}), true, {"ISS"},
         "The element set starting on line 2 was not read: its line 2 is missing."},
        {"name between line 1 and line 2 drops line 1", Lines({kIss1, "INTRUDER", kIss2, kGps1, kGps2}), true,
         {std::string(kIss2).substr(0, 31)}, "The element set starting on line 1 was not read: its line 2 is missing."},
        {"last set without its line 2", Lines({"ISS", kIss1, kIss2, "GPS", kGps1}), true, {"ISS"},
         "The element set starting on line 5 was not read: its line 2 is missing."},
        {"the only line 1, at the end without a line feed", "ISS\n" + std::string(kIss1), false, {},
         "The element set starting on line 2 was not read: its line 2 is missing."},
        {"second of three fails", Lines({"A", kIss1, kIss2, "B", kIss1, badIss2, "C", kGps1, kGps2}), true,
         {"A", "C"},
         "The element set starting on line 5 was not read: TLE line 2 checksum mismatch: computed 7, line says '0'."},
        {"the first fault is told", Lines({kGps1, kIss1, badIss2}), false, {},
         "The element set starting on line 1 was not read: its line 2 is missing."},
        {"failure names the later line 1", Lines({kIss1, badIss2, kGps1}), false, {},
         "The element set starting on line 1 was not read: TLE line 2 checksum mismatch: computed 7, line says '0'."},
        {"empty text", "", false, {}, kNoTle},
        {"comments only", Lines({"# one", "#two", ""}), false, {}, kNoTle},
        {"line 2 without line 1 is a name", Lines({kIss2}), false, {}, kNoTle},
        {"a short line is a name", Lines({"1", kIss1, kIss2}), true, {"1"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<NamedTle> sets(3);  // cleared by the call
        // A call that meets no fault has to empty the message; leftover text would show here.
        std::string message = "stale";
        EXPECT_EQ(ImportTleText(c.text, sets, message), c.ok) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        // The loop below indexes c.names by the position in sets, so unequal sizes must end the
        // test first.
        ASSERT_EQ(sets.size(), c.names.size()) << c.name;
        for (size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(std::string(sets[i].name), c.names[i]) << c.name;
    }
}

// A UTF-8 byte-order mark at the start of a file would otherwise hide the first set's line 1.
TEST(TleImport, ByteOrderMarkIsSkipped) {
    std::vector<NamedTle> sets;
    std::string message;
    ASSERT_TRUE(ImportTleText("\xEF\xBB\xBF" + Lines({kIss1, kIss2}), sets, message)) << message;
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_EQ(message, "");
    // The literal is split after the mark because a hex escape takes in all hex digits that follow
    // it: written together, the 0 of "0 ISS" would become part of \xBF. The mark must also be gone
    // before the "0 " prefix is looked for, or the name would keep both.
    ASSERT_TRUE(ImportTleText("\xEF\xBB\xBF" "0 ISS\n" + Lines({kIss1, kIss2}), sets, message));
    EXPECT_STREQ(sets[0].name, "ISS");
}

TEST(TleImport, LongNamesAreCutOnAWholeCharacter) {
    struct Case { const char* name; std::string line; std::string stored; };
    const std::string ascii40(40, 'N');
    // 30 ASCII bytes, then a two-byte "é" that would straddle the 31-byte limit.
    const std::string straddling = std::string(30, 'a') + "\xC3\xA9" + "tail";
    // The limit counts bytes after the "0 " prefix is gone. In the third row 30 + 2 bytes would
    // make 32, so the whole character is dropped and 30 bytes remain. In the last row the
    // three-byte character leaves room for 28 of the 30 letters.
    const Case cases[] = {
        {"ASCII cut to 31 bytes", ascii40, std::string(31, 'N')},
        {"exactly 31 bytes kept", std::string(31, 'x'), std::string(31, 'x')},
        {"multi-byte character not split", straddling, std::string(30, 'a')},
        {"three-byte characters", "0 " + std::string("\xE2\x82\xAC") + std::string(30, 'b'),
         "\xE2\x82\xAC" + std::string(28, 'b')},
    };
    for (const Case& c : cases) {
        std::vector<NamedTle> sets;
        std::string message;
        ASSERT_TRUE(ImportTleText(Lines({c.line, kIss1, kIss2}), sets, message)) << c.name;
        EXPECT_EQ(std::string(sets[0].name), c.stored) << c.name;
    }
}

// The satellites of a text by catalogue number, each with its newest set, in the order each first
// appears. The sets are made here: records with only the fields the gathering reads.
TEST(TleImport, NewestSetPerSatellite) {
    struct Set {
        int32_t catalogNumber;
        double epochJd;
    };
    // The expected answer: newest is an index into the input sets, not an epoch, and setCount is
    // how many of them carry the satellite's number.
    struct Satellite {
        size_t newest;
        int32_t setCount;
    };
    struct Case {
        const char* name;
        std::vector<Set> sets;
        std::vector<Satellite> satellites;
    };
    // In the interleaved row satellite 200 holds sets 0 and 2, with epochs 5.0 and 7.0, so its
    // newest is 2. It comes first because it appears first, not because of its number or epoch.
    // With equal epochs the earlier index stays, so a later set must be strictly newer to take
    // over.
    const Case kCases[] = {
        {"nothing", {}, {}},
        {"one set", {{25544, 2460000.5}}, {{0, 1}}},
        {"one satellite, oldest first", {{43013, 1.0}, {43013, 1.5}, {43013, 2.0}}, {{2, 3}}},
        {"one satellite, newest first", {{43013, 2.0}, {43013, 1.5}, {43013, 1.0}}, {{0, 3}}},
        {"one satellite, newest between", {{43013, 1.0}, {43013, 3.0}, {43013, 2.0}}, {{1, 3}}},
        {"equal epochs: the first in the text", {{43013, 1.0}, {43013, 2.0}, {43013, 2.0}}, {{1, 3}}},
        {"interleaved, in the order each first appears",
         {{200, 5.0}, {100, 6.0}, {200, 7.0}, {300, 4.0}, {100, 5.5}, {300, 4.5}},
         {{2, 2}, {1, 2}, {5, 2}}},
        {"catalogue number 0 is a satellite too", {{0, 1.0}, {5, 1.0}, {0, 2.0}}, {{2, 2}, {1, 1}}},
    };
    for (const Case& c : kCases) {
        std::vector<NamedTle> sets;
        for (const Set& set : c.sets) {
            NamedTle named{};
            named.tle = MakeDefaultTleRecord();
            named.tle.catalogNumber = set.catalogNumber;
            named.tle.epochJd = set.epochJd;
            sets.push_back(named);
        }
        const std::vector<SatelliteSets> satellites = NewestSetPerSatellite(sets);
        // The counts must agree before c.satellites is indexed below. For the empty input both are
        // zero and the loop does not run.
        ASSERT_EQ(satellites.size(), c.satellites.size()) << c.name;
        for (size_t i = 0; i < satellites.size(); ++i) {
            EXPECT_EQ(satellites[i].newest, c.satellites[i].newest) << c.name << ", satellite " << i;
            EXPECT_EQ(satellites[i].setCount, c.satellites[i].setCount) << c.name << ", satellite " << i;
        }
    }
}

}  // namespace
}  // namespace tavrin::engine::tle
