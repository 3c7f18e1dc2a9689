#include "mission/calendar_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tavrin::mission {

bool ParseCalendarTime(const char* text, CalendarTime& out) {
    if (text == nullptr) return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0, trailing = 0;
    const int read = std::sscanf(text, " %4d-%2d-%2d%c%2d:%2d:%2d %c", &year, &month, &day, &separator, &hour,
                                 &minute, &second, &trailing);
    if (read == 3) {
        hour = minute = second = 0;
    } else if (read != 7 || (separator != ' ' && separator != 'T')) {
        return false;
    }
    if (year < 1900 || year > 2200 || month < 1 || month > 12) return false;
    if (day < 1 || day > engine::ephemeris::DaysInMonth(year, month)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    out = engine::ephemeris::MakeCalendarTime(year, month, day, hour, minute, second);
    return true;
}

void FormatCalendarTime(const CalendarTime& date, char* buffer, size_t bufferSize) {
    if (buffer == nullptr || bufferSize == 0) return;
    const double whole = std::trunc(date.second);
    const int second = (std::isfinite(whole) && whole >= -99 && whole <= 99) ? static_cast<int>(whole) : 0;
    std::snprintf(buffer, bufferSize, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                  date.minute, second);
}

CalendarTime RaiseToWholeSecond(const CalendarTime& date) {
    CalendarTime minuteStart = date;
    minuteStart.second = 0.0;
    CalendarTime raised =
        engine::ephemeris::AddSecondsToCalendar(minuteStart, std::ceil(date.second) + 0.5);
    raised.second = std::floor(raised.second);
    return raised;
}

CalendarTime CurrentUtcDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A leap second shows as :59.
    return engine::ephemeris::MakeCalendarTime(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                               utc.tm_min, utc.tm_sec > 59 ? 59 : utc.tm_sec);
}

}  // namespace tavrin::mission
