// Start dates as text ("2026-01-01 00:00:00") and the clock of the present UTC date. The mission
// model never reads the clock itself: whoever builds a dated mission passes its date in.
#pragma once
#include <cstddef>

#include "engine/ephemeris/calendar_time.h"

namespace tavrin::mission {

using engine::ephemeris::CalendarTime;

// Whether `text` is a start date: a date, or a date and a time joined by a space or "T", of a real
// calendar day in 1900..2200, with nothing but blanks after it. Fills `out` only when it is.
bool ParseCalendarTime(const char* text, CalendarTime& out);

// "%04d-%02d-%02d %02d:%02d:%02d", seconds truncated towards zero, cut to the buffer.
void FormatCalendarTime(const CalendarTime& date, char* buffer, size_t bufferSize);

// The first whole second at or after `date` (a date already on a whole second stays). Computed from
// the start of the minute with half a second to spare, so the Julian-date round trip cannot leave it a
// hair short of the second.
CalendarTime RaiseToWholeSecond(const CalendarTime& date);

// The system clock's UTC time in whole seconds.
CalendarTime CurrentUtcDate();

}  // namespace tavrin::mission
