/*
 * Checks how numbers become the short texts the interface shows, by running tables of value and
 * expected text through formatters that write into a caller's buffer. Rows sit on both sides of
 * each change of unit and cover signs, NaN, infinity and counts too large for 64 bits. Cutting to
 * a small buffer and digit grouping, which returns its text instead of filling a buffer, have
 * tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/unit_format.h"

using namespace tavrin::ui;

namespace {

using Formatter = void (*)(double, char*, size_t);

struct FormatCase { const char* name; Formatter format; double value; const char* text; };

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// 999.96 is below 1000, so it stays in metres although one decimal shows it as 1000.0. The sign
// follows the rounded text: -0.04 prints as 0.0, -0.06 as -0.1. Infinity is held at INT64_MAX
// seconds: divided by 86400 that is 106751991167300 days and 15 hours, and the clock row shows the
// same count in hours.
const FormatCase kFormatCases[] = {
    {"distance just below a km rounds up in metres", FormatDistance, 999.96, "1000.0 m"},
    {"distance of one km", FormatDistance, 1000.0, "1.000 km"},
    {"negative distance keeps its sign", FormatDistance, -2500.0, "-2.500 km"},
    {"distance of a million km", FormatDistance, 1e9, "1000000 km"},
    {"small distance", FormatDistance, 12.34, "12.3 m"},
    {"duration under a minute truncates", FormatDuration, 59.9, "59s"},
    {"duration of an hour", FormatDuration, 3600.0, "1h 00m"},
    {"duration just under a day", FormatDuration, 86399.0, "23h 59m"},
    {"duration of a day, an hour and a minute", FormatDuration, 86400.0 + 3600.0 + 60.0, "1d 01h"},
    {"negative duration prints zero", FormatDuration, -5.0, "0s"},
    {"minutes and seconds", FormatDuration, 65.0, "1m 05s"},
    {"NaN duration prints zero", FormatDuration, kNan, "0s"},
    {"infinite duration is the largest count, not undefined", FormatDuration, kInf, "106751991167300d 15h"},
    {"huge duration", FormatDuration, 1e300, "106751991167300d 15h"},
    {"zero mass", FormatMass, 0.0, "n/a"},
    {"negative mass", FormatMass, -3.0, "n/a"},
    {"NaN mass", FormatMass, kNan, "n/a"},
    {"huge mass", FormatMass, 2e9, "2.000e+09 kg"},
    {"craft mass", FormatMass, 419725.4, "419725 kg"},
    {"orbital speed", FormatSpeed, 7660.2, "7.660 km/s"},
    {"slow speed", FormatSpeed, -12.04, "-12.0 m/s"},
    {"a speed that rounds to zero has no sign", FormatSpeed, -0.04, "0.0 m/s"},
    {"negative zero speed has no sign", FormatSpeed, -0.0, "0.0 m/s"},
    {"a tenth keeps its sign", FormatSpeed, -0.06, "-0.1 m/s"},
    {"a distance that rounds to zero has no sign", FormatDistance, -0.02, "0.0 m"},
    {"clock under an hour", FormatClock, 3599.0, "59:59"},
    {"clock of an hour", FormatClock, 3600.0, "1:00:00"},
    {"negative clock", FormatClock, -1.0, "00:00"},
    {"infinite clock", FormatClock, kInf, "2562047788015215:30:07"},
};

TEST(UnitFormat, Cases) {
    for (const FormatCase& c : kFormatCases) {
        char buffer[64];
        c.format(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.name;
    }
}

TEST(UnitFormat, CutsToTheBuffer) {
    // Room for four characters and the terminator: 123456 m would read 123.456 km, and "123." is
    // what fits.
    char buffer[5];
    FormatDistance(123456.0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "123.");
}

struct GroupCase { const char* name; int64_t value; const char* text; };
// 999 and 1000 stand either side of the first comma. INT64_MIN has no positive counterpart in
// int64_t, so plain negation before grouping would overflow.
const GroupCase kGroupCases[] = {
    {"zero", 0, "0"},
    {"three digits", 999, "999"},
    {"four digits", 1000, "1,000"},
    {"seven digits", 1234567, "1,234,567"},
    {"negative", -12345, "-12,345"},
    {"most positive", INT64_MAX, "9,223,372,036,854,775,807"},
    {"most negative", INT64_MIN, "-9,223,372,036,854,775,808"},
};

TEST(UnitFormat, GroupedIntegers) {
    for (const GroupCase& c : kGroupCases) EXPECT_EQ(FormatGroupedInteger(c.value), c.text) << c.name;
}

}  // namespace
