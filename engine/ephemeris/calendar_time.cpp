#include "engine/ephemeris/calendar_time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrin::engine::ephemeris {

// Day numbers this calendar arithmetic handles: from year -4800 (day 0 of the algorithm) to far
// beyond any mission, small enough that every intermediate fits a 64-bit integer.
constexpr double kFirstDayNumber = -32044.0;
constexpr double kLastDayNumber = 1e9;

int32_t DaysInMonth(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

CalendarTime MakeCalendarTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                              double second) {
    CalendarTime date{};
    date.year = year;
    date.month = month;
    date.day = day;
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    return date;
}

double CalendarToJulianDate(const CalendarTime& date) {
    // Integer divisions truncate toward zero, as the published algorithm expects.
    const int64_t a = (14 - int64_t{date.month}) / 12;
    const int64_t y = int64_t{date.year} + 4800 - a;
    const int64_t m = int64_t{date.month} + 12 * a - 3;
    const int64_t dayNumber = date.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return static_cast<double>(dayNumber) + (date.hour - 12) / 24.0 + date.minute / 1440.0 +
           date.second / kSecondsPerDay;
}

CalendarTime JulianDateToCalendar(double julianDate) {
    const double dayFloor = std::floor(julianDate + 0.5);
    if (!std::isfinite(dayFloor) || dayFloor < kFirstDayNumber || dayFloor > kLastDayNumber) return CalendarTime{};
    int64_t n = static_cast<int64_t>(dayFloor);
    double s = (julianDate + 0.5 - dayFloor) * kSecondsPerDay;
    if (s >= 86399.999999) {
        s -= kSecondsPerDay;
        n += 1;
    }
    const int64_t a = n + 32044;
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t c = a - 146097 * b / 4;
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    const int64_t m = (5 * e + 2) / 153;

    CalendarTime date{};
    date.day = static_cast<int32_t>(e - (153 * m + 2) / 5 + 1);
    date.month = static_cast<int32_t>(m + 3 - 12 * (m / 10));
    date.year = static_cast<int32_t>(100 * b + d - 4800 + m / 10);
    s = std::max(s, 0.0);
    date.hour = static_cast<int32_t>(s / 3600.0);  // s < 86400 here
    s -= 3600.0 * date.hour;
    date.minute = static_cast<int32_t>(s / 60.0);
    date.second = s - 60.0 * date.minute;
    return date;
}

CalendarTime AddSecondsToCalendar(const CalendarTime& date, double seconds) {
    return JulianDateToCalendar(CalendarToJulianDate(date) + seconds / kSecondsPerDay);
}

double GmstFromJulianDate(double julianDate) {
    if (!std::isfinite(julianDate)) return 0.0;
    const double d = julianDate - kJulianDateJ2000;
    const double t = d / 36525.0;
    double degrees = 280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
    if (!std::isfinite(degrees)) return 0.0;  // far outside any mission's dates
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    const double twoPi = 2.0 * std::numbers::pi;
    double radians = std::fmod(degrees * std::numbers::pi / 180.0, twoPi);
    if (radians < 0.0) radians += twoPi;
    if (radians >= twoPi) radians = 0.0;  // rounding of a value just below 360 degrees
    return radians;
}

double GmstFromCalendar(const CalendarTime& date) { return GmstFromJulianDate(CalendarToJulianDate(date)); }

}  // namespace tavrin::engine::ephemeris
