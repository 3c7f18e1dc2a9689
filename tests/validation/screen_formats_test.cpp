// The Validation Center's text formats, as tables of values and the texts they must give.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "validation/screen/result_formats.h"

using namespace tavrin::validation;

TEST(ValidationFormats, MetresOrKilometres) {
    // km allows kilometres but doesn't force them: 0.0 with it set is still "0 m". With it false,
    // 1234567.4 stays in metres.
    struct Case { const char* name; double metres; bool km; const char* text; };
    const Case cases[] = {
        {"rounds to 1,000 m but stays in metres", 999.6, true, "1,000 m"},
        {"kilometres from 1,000 m", 1000.0, true, "1.00 km"},
        {"two decimals below 100 km", 99999.0, true, "100.00 km"},
        {"whole kilometres from 100 km", 100000.0, true, "100 km"},
        {"along-orbit miss of 150.4 km", 150400.0, true, "150 km"},
        {"2,346 m", 2346.0, true, "2.35 km"},
        {"grouped kilometres", 12345678.0, true, "12,346 km"},
        {"negative kilometres keep the sign", -2346.0, true, "-2.35 km"},
        {"negative whole kilometres keep the sign", -250000.0, true, "-250 km"},
        {"metres only, grouped", 1234567.4, false, "1,234,567 m"},
        {"metres only, negative", -2400.0, false, "-2,400 m"},
        {"zero", 0.0, true, "0 m"},
        {"small values round", 0.4, false, "0 m"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), true, "n/a"},
        {"infinity", std::numeric_limits<double>::infinity(), false, "n/a"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMetresOrKm(c.metres, c.km), c.text) << c.name;
    // Past the 64-bit range nothing is converted to an integer.
    EXPECT_FALSE(FormatMetresOrKm(1e30, false).empty());
}

// Compact text keeps about three significant digits and moves small metre values to thousandths,
// so 0.0123 m/s becomes "12.3 mm/s". Full text keeps the unit and takes its decimals from it:
// three for m, four for m/s, seven for deg, five for the kg row. Full metres drop their decimals
// and gain grouping for 123456.7, but not yet for 99999.5.
TEST(ValidationFormats, CheckCaseValues) {
    struct Case { const char* name; double value; const char* unit; bool compact; const char* text; };
    const Case cases[] = {
        {"half a metre compact", 0.5, "m", true, "500 mm"},
        {"half a metre full", 0.5, "m", false, "0.500 m"},
        {"altitude gap 0.42 m", 0.42, "m", true, "420 mm"},
        {"altitude gap 3.5 m", 3.5, "m", true, "3.50 m"},
        {"large full metres grouped", 123456.7, "m", false, "123,457 m"},
        {"below 100 km full", 99999.5, "m", false, "99999.500 m"},
        {"slow speed compact", 0.0123, "m/s", true, "12.3 mm/s"},
        {"speed compact", 465.1, "m/s", true, "465 m/s"},
        {"speed full", 465.1, "m/s", false, "465.1000 m/s"},
        {"angle compact", 0.000123456, "deg", true, "0.000123 deg"},
        {"angle full", 0.000123456, "deg", false, "0.0001235 deg"},
        {"other unit compact", 12.3456, "kg", true, "12.3 kg"},
        {"other unit full", 12.3456, "kg", false, "12.34560 kg"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCheckCaseValue(c.value, c.unit, c.compact), c.text) << c.name;
    // The text never passes 47 bytes, whatever the unit.
    const std::string longUnit(200, 'x');
    // This is an upper bound only; where an overlong unit gets cut is left open.
    EXPECT_LE(FormatCheckCaseValue(1.0, longUnit.c_str(), false).size(), 47u);
}

// Number 7 expects the RK4 sentence, the fallback for a number outside the named ones. The
// error-controlled rows leave the step out: 0.1 never shows in the text.
TEST(ValidationFormats, IntegratorSentences) {
    struct Case { int integrator; double step; const char* text; };
    const Case cases[] = {
        {0, 10.0, "Flown with semi-implicit Euler at a 10 s step."},
        {1, 60.0, "Flown with RK4 at a 60 s step."},
        {2, 60.0, "Flown with Dormand-Prince 5(4), error-controlled."},
        {3, 0.1, "Flown with Fehlberg 7(8), error-controlled."},
        {7, 30.0, "Flown with RK4 at a 30 s step."},
    };
    // These rows have no name, so the integrator number identifies a failing one.
    for (const Case& c : cases) EXPECT_EQ(IntegratorSentence(c.integrator, c.step), c.text) << c.integrator;
}
