// Dates and time of day (UTC; UT1 is taken equal to UTC), Julian dates and Greenwich mean
// sidereal time. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tavrin::engine::ephemeris {

constexpr double kJulianDateJ2000 = 2451545.0;  // 2000-01-01 12:00:00
constexpr double kSecondsPerDay = 86400.0;

// 32 bytes, stored raw in session files as a mission's start date. The padding is a named field
// so that a date cleared with {} writes deterministic bytes.
struct CalendarTime {
    int32_t year;
    int32_t month;                  // 1..12
    int32_t day;                    // 1..31
    int32_t hour;                   // 0..23
    int32_t minute;                 // 0..59
    int32_t padding;                // not significant
    double second;                  // 0 to below 60, with fraction
};

CalendarTime MakeCalendarTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                              double second);

double CalendarToJulianDate(const CalendarTime& date);

// Days in a month of the Gregorian calendar (31 for a month outside 1..12).
int32_t DaysInMonth(int32_t year, int32_t month);

// A time of day that would round to 24:00:00 becomes 00:00:00 of the next day. A Julian date
// that is not finite or lies outside the calendar's range (before year -4800, or more than 1e9
// days) gives the all-zero CalendarTime rather than an integer conversion out of range.
CalendarTime JulianDateToCalendar(double julianDate);

// The date `seconds` later (may be negative or fractional), through the Julian date.
CalendarTime AddSecondsToCalendar(const CalendarTime& date, double seconds);

// Mean sidereal time (IAU 1982) in radians in [0, 2pi); 0 for a Julian date that is not finite
// (or so far away that the polynomial overflows).
double GmstFromJulianDate(double julianDate);
double GmstFromCalendar(const CalendarTime& date);

static_assert(std::is_trivially_copyable_v<CalendarTime> && sizeof(CalendarTime) == 32);
static_assert(offsetof(CalendarTime, minute) == 16 && offsetof(CalendarTime, second) == 24);

}  // namespace tavrin::engine::ephemeris
