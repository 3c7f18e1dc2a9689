#include "mission/calendar_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace tavrin::mission;

TEST(CalendarText, Parse) {
    struct Case { const char* text; bool ok; int year = 0, month = 0, day = 0, hour = 0, minute = 0; double second = 0.0; };
    const Case kCases[] = {
        {"2024-02-29", true, 2024, 2, 29, 0, 0, 0.0},
        {"2024-02-29T23:59:59", true, 2024, 2, 29, 23, 59, 59.0},
        {"2024-02-29 23:59:59 ", true, 2024, 2, 29, 23, 59, 59.0},
        {"  2026-01-01 12:00:00", true, 2026, 1, 1, 12, 0, 0.0},
        {"2000-02-29", true, 2000, 2, 29, 0, 0, 0.0},
        {"2023-02-29", false},
        {"1900-02-29", false},
        {"2200-12-31 24:00:00", false},
        {"1899-12-31", false},
        {"1900-01-01", true, 1900, 1, 1, 0, 0, 0.0},
        {"2200-12-31 23:59:59", true, 2200, 12, 31, 23, 59, 59.0},
        {"2201-01-01", false},
        {"2026-01-01Z", false},
        {"2026-01-01 12:00:00Z", false},
        {"2026-01-01 ", false},
        {"2026-01-01X12:00:00", false},
        {"2026-04-31", false},
        {"2026-13-01", false},
        {"2026-01-01 12:60:00", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : kCases) {
        CalendarTime out{1, 1, 1, 1, 1, 0, 1.0};
        const bool ok = ParseCalendarTime(c.text, out);
        EXPECT_EQ(ok, c.ok) << (c.text ? c.text : "(null)");
        if (!ok) {
            EXPECT_EQ(out.year, 1) << "untouched on refusal";
            continue;
        }
        EXPECT_EQ(out.year, c.year);
        EXPECT_EQ(out.month, c.month);
        EXPECT_EQ(out.day, c.day);
        EXPECT_EQ(out.hour, c.hour);
        EXPECT_EQ(out.minute, c.minute);
        EXPECT_EQ(out.second, c.second);
    }
}

TEST(CalendarText, Format) {
    char buffer[24];
    FormatCalendarTime(CalendarTime{2026, 7, 23, 19, 55, 0, 54.999}, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "2026-07-23 19:55:54");
    char small[11];
    FormatCalendarTime(CalendarTime{2026, 7, 23, 19, 55, 0, 54.0}, small, sizeof small);
    EXPECT_STREQ(small, "2026-07-23");
}

TEST(CalendarText, TheClockGivesWholeSecondsOfUtc) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const CalendarTime b = CurrentUtcDate();
    EXPECT_EQ(b.year, utc.tm_year + 1900);
    EXPECT_EQ(b.second, static_cast<double>(static_cast<int>(b.second)));  // whole seconds
}

TEST(CalendarText, RaiseToWholeSecond) {
    struct Case { CalendarTime date; const char* expected; };
    const Case kCases[] = {
        {{2026, 7, 23, 12, 0, 0, 7.25}, "2026-07-23 12:00:08"},
        {{2026, 7, 23, 12, 0, 0, 7.0}, "2026-07-23 12:00:07"},
        {{2026, 7, 23, 12, 0, 0, 0.0}, "2026-07-23 12:00:00"},
        {{2026, 12, 31, 23, 59, 0, 59.5}, "2027-01-01 00:00:00"},
        {{2024, 2, 28, 23, 59, 0, 59.001}, "2024-02-29 00:00:00"},
    };
    for (const Case& c : kCases) {
        const CalendarTime raised = RaiseToWholeSecond(c.date);
        char text[24];
        FormatCalendarTime(raised, text, sizeof text);
        EXPECT_STREQ(text, c.expected);
        EXPECT_EQ(raised.second, std::floor(raised.second));
    }
}
