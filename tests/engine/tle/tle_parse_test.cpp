// ParseTle's checks in their order, each from a one-character change to a valid pair, and the
// field readers' edge cases.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/tle/tle.h"
#include "tests/engine/tle/tle_test_lines.h"

namespace tavrin::engine::tle {
namespace {

// The station's element set of 2008-09-20, with valid check digits.
using testing::kIss1;
using testing::kIss2;

// Replaces the text at column `column` (from 1) and, unless told not to, makes column 69 right again.
std::string Change(const char* line, int column, const char* text, bool fixChecksum = true) {
    // The new text overwrites as many characters as it has, so the columns after it do not shift.
    // Redoing the check digit lets the pair fail on the changed field and not on its checksum; the
    // checksum cases pass false to keep the wrong digit.
    std::string changed(line);
    changed.replace(static_cast<size_t>(column - 1), std::strlen(text), text);
    // Without the size test a line of fewer than 69 characters would be written past its text. The
    // old digit in column 69 does not disturb the result, as the sum takes in only the 68 columns
    // before it.
    if (fixChecksum && changed.size() >= 69) changed[68] = static_cast<char>('0' + TleLineChecksum(changed.c_str()));
    return changed;
}

TEST(TleParse, ValidPairFillsEveryField) {
    TleRecord record{};
    // The stale text shows that a successful parse empties the message instead of leaving the
    // buffer alone.
    char message[256] = "stale";
    ASSERT_TRUE(ParseTle(kIss1, kIss2, record, message, sizeof message)) << message;
    EXPECT_STREQ(message, "");
    EXPECT_STREQ(record.line1, kIss1);
    EXPECT_STREQ(record.line2, kIss2);
    EXPECT_EQ(record.catalogNumber, 25544);
    EXPECT_EQ(record.classification, 'U');
    EXPECT_STREQ(record.intlDesignator, "98067A");
    EXPECT_EQ(record.epochYear, 2008);
    // The field counts days from 1, so 1 January at 0h is day 1.0 and the time elapsed in the year
    // is one day less than the number.
    EXPECT_DOUBLE_EQ(record.epochDay, 264.51782528);
    // Day 264 of 2008 (a leap year) is 20 September; .51782528 d is 12:25:40.104 UTC.
    EXPECT_EQ(record.epoch.year, 2008);
    EXPECT_EQ(record.epoch.month, 9);
    EXPECT_EQ(record.epoch.day, 20);
    EXPECT_EQ(record.epoch.hour, 12);
    EXPECT_EQ(record.epoch.minute, 25);
    EXPECT_NEAR(record.epoch.second, 40.104, 1e-3);
    // 20 September 2008 at 0h is JD 2454729.5, and adding .51782528 gives the value here. The
    // tolerance of 1e-8 day is a little under a millisecond.
    EXPECT_NEAR(record.epochJd, 2454730.01782528, 1e-8);
    // The value is kept as it stands in the columns, with no factor applied.
    EXPECT_DOUBLE_EQ(record.meanMotionDot, -0.00002182);
    EXPECT_DOUBLE_EQ(record.meanMotionDdot, 0.0);
    // The columns hold -11606-4: the decimal point is assumed before the first digit and the last
    // two characters are the power of ten, so this is -0.11606e-4.
    EXPECT_DOUBLE_EQ(record.bstar, -1.1606e-5);
    EXPECT_EQ(record.ephemerisType, 0);
    EXPECT_EQ(record.elementSetNumber, 292);
    EXPECT_DOUBLE_EQ(record.inclinationDeg, 51.6416);
    EXPECT_DOUBLE_EQ(record.raanDeg, 247.4627);
    // The eccentricity columns hold digits only, 0006703, with the decimal point assumed in front
    // of them.
    EXPECT_DOUBLE_EQ(record.eccentricity, 0.0006703);
    EXPECT_DOUBLE_EQ(record.argPerigeeDeg, 130.5360);
    EXPECT_DOUBLE_EQ(record.meanAnomalyDeg, 325.0288);
    EXPECT_DOUBLE_EQ(record.meanMotion, 15.72125391);
    // No blank parts this number from the mean motion before it: the line ends in
    // 15.72125391563537, which is 15.72125391, then 56353, then the check digit 7. Only the column
    // positions tell them apart.
    EXPECT_EQ(record.revolutionNumber, 56353);
}

TEST(TleParse, MessagesOfOneCharacterChanges) {
    struct Case {
        const char* name;
        std::string line1;
        std::string line2;
        const char* message;
    };
    // Cutting off column 69 takes away just the check digit, which is the longest line that is
    // still too short.
    const std::string shortLine1 = std::string(kIss1).substr(0, 68);
    const std::string shortLine2 = std::string(kIss2).substr(0, 68);
    const Case cases[] = {
        {"line 1 one short", shortLine1, kIss2, "TLE line 1 is 68 characters, need at least 69"},
        {"line 2 one short", kIss1, shortLine2, "TLE line 2 is 68 characters, need at least 69"},
        {"line 1 number", Change(kIss1, 1, "3"), kIss2, "TLE line 1 must start with '1', got '3'"},
        {"line 2 number", kIss1, Change(kIss2, 1, "1"), "TLE line 2 must start with '2', got '1'"},
        {"line 1 check digit", Change(kIss1, 69, "8", false), kIss2,
         "TLE line 1 checksum mismatch: computed 7, line says '8'"},
        {"line 1 blank check digit", Change(kIss1, 69, " ", false), kIss2,
         "TLE line 1 checksum mismatch: computed 7, line says ' '"},
        {"line 2 digit changed", kIss1, Change(kIss2, 10, "6", false),
         "TLE line 2 checksum mismatch: computed 8, line says '7'"},
        {"line 1 catalogue letter", Change(kIss1, 3, "A"), kIss2, "TLE line 1 satellite number 'A5544' is not numeric"},
        {"line 2 catalogue letter", kIss1, Change(kIss2, 7, "x"), "TLE line 2 satellite number '2554x' is not numeric"},
        {"catalogue numbers differ", kIss1, Change(kIss2, 7, "5"),
         "TLE satellite numbers disagree: line 1 has 25544, line 2 has 25545"},
        {"epoch year", Change(kIss1, 20, "x"), kIss2, "TLE epoch year '0x' is not numeric"},
        {"epoch day too large", Change(kIss1, 21, "4"), kIss2, "TLE epoch day-of-year '464.51782528' is invalid"},
        {"epoch day letter", Change(kIss1, 25, "x"), kIss2, "TLE epoch day-of-year '264.x1782528' is invalid"},
        {"first derivative", Change(kIss1, 39, "x"), kIss2,
         "TLE mean-motion first derivative '-.000x2182' is not numeric"},
        {"second derivative", Change(kIss1, 51, "*"), kIss2,
         "TLE mean-motion second derivative ' 00000*0' is malformed"},
        {"B*", Change(kIss1, 61, "x"), kIss2, "TLE B* field '-11606-x' is malformed"},
        {"element set number", Change(kIss1, 67, "x"), kIss2, "TLE element-set number ' 2x2' is not numeric"},
        {"inclination", kIss1, Change(kIss2, 15, "x"), "TLE inclination ' 51.64x6' is not numeric"},
        {"RAAN", kIss1, Change(kIss2, 23, "x"), "TLE RAAN '247.4x27' is not numeric"},
        {"eccentricity letter", kIss1, Change(kIss2, 33, "x"), "TLE eccentricity '000670x' has non-digit characters"},
        {"eccentricity inner blank", kIss1, Change(kIss2, 31, " "), "TLE eccentricity '0006 03' is malformed"},
        {"argument of perigee", kIss1, Change(kIss2, 41, "x"), "TLE argument of perigee '130.53x0' is not numeric"},
        {"mean anomaly", kIss1, Change(kIss2, 50, "x"), "TLE mean anomaly '325.02x8' is not numeric"},
        {"mean motion negative", kIss1, Change(kIss2, 53, "-"), "TLE mean motion '-5.72125391' is invalid"},
        {"mean motion letter", kIss1, Change(kIss2, 63, "x"), "TLE mean motion '15.7212539x' is invalid"},
        {"revolution number", kIss1, Change(kIss2, 68, "x"), "TLE revolution number '5635x' is not numeric"},
    };
    for (const Case& c : cases) {
        TleRecord record{};
        char message[256];
        EXPECT_FALSE(ParseTle(c.line1.c_str(), c.line2.c_str(), record, message, sizeof message)) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
    }
}

TEST(TleParse, NullLinesAndMessageBuffers) {
    TleRecord record{};
    char message[256];
    EXPECT_FALSE(ParseTle(nullptr, kIss2, record, message, sizeof message));
    EXPECT_STREQ(message, "TLE line is null");
    EXPECT_FALSE(ParseTle(kIss1, nullptr, record, message, sizeof message));
    EXPECT_STREQ(message, "TLE line is null");

    // A short buffer gets the message's start, zero-terminated; no buffer gets nothing.
    char small[12];
    // Filling the buffer first makes a missing terminator visible: the comparison below would run
    // on into the # characters.
    std::memset(small, '#', sizeof small);
    EXPECT_FALSE(ParseTle(nullptr, kIss2, record, small, sizeof small));
    // Twelve bytes hold eleven characters and the zero, so the message "TLE line is null" ends
    // before its last word.
    EXPECT_STREQ(small, "TLE line is");
    char untouched[4] = "abc";
    // The size decides, not the pointer: with size 0 not even a terminator is written, and the old
    // text stays.
    EXPECT_FALSE(ParseTle(nullptr, kIss2, record, untouched, 0));
    EXPECT_STREQ(untouched, "abc");
    // A null buffer is accepted with a size that is not zero; the refusal is still returned.
    EXPECT_FALSE(ParseTle(nullptr, kIss2, record, nullptr, 256));

    // Past column 69 nothing is read or stored.
    const std::string long1 = std::string(kIss1) + "   trailing text";
    ASSERT_TRUE(ParseTle(long1.c_str(), kIss2, record, message, sizeof message)) << message;
    EXPECT_STREQ(record.line1, kIss1);

    // A failure leaves the defaults in the fields not reached.
    EXPECT_FALSE(ParseTle(kIss1, Change(kIss2, 14, "x").c_str(), record, message, sizeof message));
    EXPECT_EQ(record.catalogNumber, 25544);
    // The record still held 15.72125391 from the successful parse above. Zero here shows that a
    // call puts the defaults back before it reads, while the catalogue number, read before the bad
    // inclination, is already filled in.
    EXPECT_EQ(record.meanMotion, 0.0);
}

TEST(TleParse, EpochYearsAndDays) {
    struct Case {
        const char* name;
        const char* year;   // columns 19-20
        const char* day;    // columns 21-32
        bool ok;
        int32_t epochYear;
    };
    // The two-digit year turns over between 56 and 57: 57 gives 1957 and 56 gives 2056. A blank
    // year reads as 0 and so gives 2000. The accepted days start at 1, which is why 000.99999999
    // is refused, and 2008 reaches into day 366 because it is a leap year. The year in the refused
    // rows is a filler that is not compared.
    const Case cases[] = {
        {"57 is 1957", "57", "001.00000000", true, 1957},
        {"56 is 2056", "56", "001.00000000", true, 2056},
        {"blank year is 2000", "  ", "001.00000000", true, 2000},
        {"last moment of a leap year", "08", "366.99999999", true, 2008},
        {"day 367", "08", "367.00000000", false, 0},
        {"just before day 1", "08", "000.99999999", false, 0},
    };
    for (const Case& c : cases) {
        std::string line1 = Change(kIss1, 19, c.year);
        // The second change works on the line returned by the first and computes the check digit
        // again, so it fits both new fields.
        line1 = Change(line1.c_str(), 21, c.day);
        TleRecord record{};
        char message[256];
        EXPECT_EQ(ParseTle(line1.c_str(), kIss2, record, message, sizeof message), c.ok) << c.name << ": " << message;
        if (c.ok) { EXPECT_EQ(record.epochYear, c.epochYear) << c.name; }
    }
    // 366.99999999 of 2008 is still 31 December; 001.5 of 2000 is JD 2451545.0.
    TleRecord record{};
    char message[256];
    ASSERT_TRUE(ParseTle(Change(Change(kIss1, 19, "08").c_str(), 21, "366.99999999").c_str(), kIss2, record, message,
                         sizeof message));
    // .99999999 of a day is less than a millisecond before midnight. Rounding the seconds up must
    // not carry the date into 1 January.
    EXPECT_EQ(record.epoch.month, 12);
    EXPECT_EQ(record.epoch.day, 31);
    ASSERT_TRUE(ParseTle(Change(Change(kIss1, 19, "00").c_str(), 21, "001.50000000").c_str(), kIss2, record, message,
                         sizeof message));
    // Day 1.5 is noon on 1 January. An offset of one day from the day count starting at 1 would
    // show here as 2451546.0 or 2451544.0.
    EXPECT_DOUBLE_EQ(record.epochJd, 2451545.0);
}

TEST(TleFields, Checksum) {
    struct Case { const char* name; std::string line; int32_t sum; };
    const std::string digits = "1" + std::string(67, ' ');
    // The sum needs the 68 columns it reads, so 68 characters do and 67 give -1, a value no real
    // digit can take. In the row "column 69 not counted" the 9 stands just past the sum, which
    // stays 1.
    const Case cases[] = {
        {"station line 1", kIss1, 7},
        {"station line 2", kIss2, 7},
        {"minus counts one", "-" + std::string(67, ' '), 1},
        {"plus and letters count nothing", "+AZ+" + std::string(64, ' '), 0},
        {"column 69 not counted", digits + "9", 1},
        {"68 characters are enough", digits, 1},
        {"67 are not", std::string(67, '1'), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TleLineChecksum(c.line.c_str()), c.sum) << c.name;
    EXPECT_EQ(TleLineChecksum(nullptr), -1);
}

TEST(TleFields, ExponentField) {
    struct Case { const char* field; bool ok; double value; };
    // The form is a sign, digits with the point assumed before them, then an exponent with its own
    // sign: " 12345-3" is 0.12345e-3. Without an exponent sign the last digit is still the
    // exponent, so "12345" is 0.1234e5, or 12340. By the same rule "5" and "-5" have no digits
    // left for the number and are refused, while an all-blank field counts as zero.
    const Case cases[] = {
        {" 12345-3", true, 1.2345e-4},
        {"-12345-3", true, -1.2345e-4},
        {" 00000+0", true, 0.0},
        {"        ", true, 0.0},
        {"12345", true, 12340.0},           // no exponent sign: the last digit is the exponent
        {"-1 234 5-3", true, -1.2345e-4},   // blanks anywhere are dropped
        {"+12345+2", true, 12.345},
        {"-5", false, 0.0},                 // a sign and one digit
        {"5", false, 0.0},
        {"1234-x", false, 0.0},
        {"12.45-3", false, 0.0},
        {"-", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = -99.0;
        EXPECT_EQ(ParseTleExponentField(c.field, value), c.ok) << "'" << c.field << "'";
        if (c.ok) { EXPECT_DOUBLE_EQ(value, c.value) << "'" << c.field << "'"; }
    }
}

TEST(TleFields, DecimalAndInteger) {
    struct DecimalCase { const char* field; bool ok; double value; };
    // inf, nan and 0x10 are forms the C library's strtod would accept, but the field reader
    // refuses them. Blanks may stand around a number but not inside it, and at least one digit is
    // needed, so "7." and "+.5" pass where "." does not. Numbers out of range are not refused:
    // 1e999 becomes infinity and -1e-999 becomes zero, whose sign this comparison does not tell.
    const DecimalCase decimals[] = {
        {" 51.6416", true, 51.6416}, {"-.00002182", true, -2.182e-5}, {"1e-5  ", true, 1e-5},
        {"   ", false, 0.0},         {"1.2.3", false, 0.0},           {"inf", false, 0.0},
        {"nan", false, 0.0},         {"0x10", false, 0.0},            {"1 2", false, 0.0},
        {"-", false, 0.0},           {".", false, 0.0},               {"7.", true, 7.0},
        {"+.5", true, 0.5},          {"1e999", true, HUGE_VAL},       {"-1e-999", true, -0.0},
    };
    for (const DecimalCase& c : decimals) {
        double value = -99.0;
        EXPECT_EQ(ParseTleDecimal(c.field, value), c.ok) << "'" << c.field << "'";
        if (c.ok) { EXPECT_DOUBLE_EQ(value, c.value) << "'" << c.field << "'"; }
    }
    struct IntegerCase { const char* field; bool ok; int32_t value; };
    // A blank integer field is 0, unlike a blank decimal field, which is refused. Both ends of the
    // 32-bit range are accepted and one past the top is refused instead of wrapping. The row of
    // twenty nines is too large even for 64 bits, so a reader that goes through a wider type must
    // notice that overflow too.
    const IntegerCase integers[] = {
        {"25544", true, 25544},       {"     ", true, 0},        {" -12 ", true, -12},
        {"+7", true, 7},              {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},     {"12a", false, 0},         {"1 2", false, 0},
        {"-", false, 0},              {"99999999999999999999", false, 0},
    };
    for (const IntegerCase& c : integers) {
        int32_t value = -99;
        EXPECT_EQ(ParseTleInteger(c.field, value), c.ok) << "'" << c.field << "'";
        if (c.ok) { EXPECT_EQ(value, c.value) << "'" << c.field << "'"; }
    }
}

TEST(TleFields, EccentricityColumns) {
    struct Case { const char* digits; bool ok; double value; const char* message; };
    // The place of a digit in the seven columns sets its value. Trailing blanks therefore change
    // nothing, and "7976   " is 0.7976, but a blank in front is refused instead of being read as a
    // zero. An all-blank field has its own message and is not taken as a circular orbit.
    const Case cases[] = {
        {"0007976", true, 0.0007976, ""},
        {"7976   ", true, 0.7976, ""},
        {" 007976", false, 0.0, "TLE eccentricity ' 007976' is malformed"},
        {"00A7976", false, 0.0, "TLE eccentricity '00A7976' has non-digit characters"},
        {"       ", false, 0.0, "TLE eccentricity field is blank"},
    };
    for (const Case& c : cases) {
        TleRecord record{};
        char message[256];
        const std::string line2 = Change(kIss2, 27, c.digits);
        EXPECT_EQ(ParseTle(kIss1, line2.c_str(), record, message, sizeof message), c.ok) << c.digits;
        EXPECT_STREQ(message, c.message) << c.digits;
        if (c.ok) { EXPECT_DOUBLE_EQ(record.eccentricity, c.value) << c.digits; }
    }
}

// A process locale that writes "0,5" must not change how element sets are read.
TEST(TleFields, ReadInTheCLocaleWhateverTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by the next call to it, so it is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    // A setlocale call that fails leaves the locale as it was, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TleRecord record{};
    char message[256];
    const bool ok = ParseTle(kIss1, kIss2, record, message, sizeof message);
    // The locale belongs to the whole process, and ASSERT_TRUE leaves the function when it fails.
    // Restoring before the check keeps the German locale from reaching the tests that run
    // afterwards.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok) << message;
    // A reader that follows the locale would expect a comma and stop at the point, giving 51 or a
    // refusal.
    EXPECT_DOUBLE_EQ(record.inclinationDeg, 51.6416);
    EXPECT_DOUBLE_EQ(record.meanMotion, 15.72125391);
}

}  // namespace
}  // namespace tavrin::engine::tle
