#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/ephemeris/calendar_time.h"

using namespace tavrin::engine::ephemeris;

namespace {
double HoursMinutesSecondsToRadians(int h, int m, double s) {
    return (h + m / 60.0 + s / 3600.0) * 15.0 * std::numbers::pi / 180.0;
}
}  // namespace

// Julian dates: Meeus, Astronomical Algorithms, example 7.a and the J2000 epoch.
TEST(CalendarTime, JulianDates) {
    struct Case { const char* name; CalendarTime date; double julianDate; };
    const Case kCases[] = {
        {"J2000 noon", MakeCalendarTime(2000, 1, 1, 12, 0, 0), 2451545.0},
        {"J2000 midnight", MakeCalendarTime(2000, 1, 1, 0, 0, 0), 2451544.5},
        {"Meeus 7.a Sputnik 1957 Oct 4.81", MakeCalendarTime(1957, 10, 4, 19, 26, 24), 2436116.31},
        {"Meeus 12.a 1987 Apr 10 0h", MakeCalendarTime(1987, 4, 10, 0, 0, 0), 2446895.5},
        {"Meeus 12.b 1987 Apr 10 19:21", MakeCalendarTime(1987, 4, 10, 19, 21, 0), 2446896.30625},
        {"leap day 2024", MakeCalendarTime(2024, 2, 29, 6, 0, 0), 2460369.75},
    };
    for (const Case& c : kCases) {
        EXPECT_NEAR(CalendarToJulianDate(c.date), c.julianDate, 1e-9) << c.name;
        // Back again: a Julian date near 2.4e6 resolves about 40 microseconds, so 19:21:00 may
        // come back as 19:20:59.99999; the round trip is checked on the date itself.
        const CalendarTime back = JulianDateToCalendar(c.julianDate);
        EXPECT_EQ(back.year, c.date.year) << c.name;
        EXPECT_EQ(back.month, c.date.month) << c.name;
        EXPECT_EQ(back.day, c.date.day) << c.name;
        EXPECT_NEAR(CalendarToJulianDate(back), c.julianDate, 1e-9) << c.name;
    }
}

TEST(CalendarTime, RoundingAndAddingSeconds) {
    // 86399.9999995 s into the day must not become 23:59:60.
    const CalendarTime late = JulianDateToCalendar(2451544.5 + 86399.9999995 / 86400.0);
    EXPECT_EQ(late.day, 2);
    EXPECT_EQ(late.hour, 0);
    EXPECT_EQ(late.minute, 0);
    EXPECT_LT(late.second, 1e-3);

    struct Case { const char* name; CalendarTime start; double seconds; CalendarTime expected; };
    const Case kCases[] = {
        {"across the new year", MakeCalendarTime(2026, 12, 31, 23, 59, 30), 45, MakeCalendarTime(2027, 1, 1, 0, 0, 15)},
        {"backwards", MakeCalendarTime(2026, 3, 1, 0, 0, 10), -20, MakeCalendarTime(2026, 2, 28, 23, 59, 50)},
        {"fraction kept", MakeCalendarTime(2026, 1, 1, 0, 0, 0), 0.25, MakeCalendarTime(2026, 1, 1, 0, 0, 0.25)},
        {"one day", MakeCalendarTime(2024, 2, 28, 12, 0, 0), 86400, MakeCalendarTime(2024, 2, 29, 12, 0, 0)},
    };
    for (const Case& c : kCases) {
        const CalendarTime r = AddSecondsToCalendar(c.start, c.seconds);
        EXPECT_EQ(r.year, c.expected.year) << c.name;
        EXPECT_EQ(r.month, c.expected.month) << c.name;
        EXPECT_EQ(r.day, c.expected.day) << c.name;
        EXPECT_EQ(r.hour, c.expected.hour) << c.name;
        EXPECT_EQ(r.minute, c.expected.minute) << c.name;
        EXPECT_NEAR(r.second, c.expected.second, 1e-4) << c.name;
    }
}

// Mean sidereal time: Meeus examples 12.a and 12.b, and the J2000 constant.
TEST(CalendarTime, Gmst) {
    struct Case { const char* name; double julianDate; double radians; double tolerance; };
    const Case kCases[] = {
        {"J2000", 2451545.0, 280.46061837 * std::numbers::pi / 180.0, 1e-12},
        {"Meeus 12.a", 2446895.5, HoursMinutesSecondsToRadians(13, 10, 46.3668), 1e-8},
        {"Meeus 12.b", 2446896.30625, HoursMinutesSecondsToRadians(8, 34, 57.0896), 1e-8},
    };
    for (const Case& c : kCases) EXPECT_NEAR(GmstFromJulianDate(c.julianDate), c.radians, c.tolerance) << c.name;
    EXPECT_NEAR(GmstFromCalendar(MakeCalendarTime(1987, 4, 10, 19, 21, 0)),
                HoursMinutesSecondsToRadians(8, 34, 57.0896), 1e-8);
}

// Values that would overflow an integer conversion give the defined fallbacks instead.
TEST(CalendarTime, NonFiniteAndOutOfRange) {
    const double kBad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, -40000.0};
    for (double jd : kBad) {
        const CalendarTime date = JulianDateToCalendar(jd);
        EXPECT_EQ(date.year, 0) << jd;
        EXPECT_EQ(date.month, 0) << jd;
        EXPECT_EQ(date.second, 0.0) << jd;
        const double gmst = GmstFromJulianDate(jd);
        EXPECT_TRUE(gmst >= 0.0 && gmst < 2.0 * std::numbers::pi) << jd;
    }
    EXPECT_EQ(AddSecondsToCalendar(MakeCalendarTime(2026, 1, 1, 0, 0, 0), std::nan("")).year, 0);
}
