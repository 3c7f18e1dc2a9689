// libFuzzer entry: start-date text as scenario files bring it. Whatever the bytes, a text that is
// accepted formats back to a text that is accepted as the same date, and raising it to a whole
// second stays on a real calendar day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mission/calendar_text.h"

using namespace tavrin::mission;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at an embedded zero
    CalendarTime date{};
    if (!ParseCalendarTime(text.c_str(), date)) return 0;
    char formatted[24];
    FormatCalendarTime(date, formatted, sizeof formatted);
    CalendarTime again{};
    if (!ParseCalendarTime(formatted, again)) std::abort();
    if (again.year != date.year || again.month != date.month || again.day != date.day || again.hour != date.hour ||
        again.minute != date.minute || again.second != date.second)
        std::abort();
    const CalendarTime raised = RaiseToWholeSecond(date);
    char raisedText[24];
    FormatCalendarTime(raised, raisedText, sizeof raisedText);
    CalendarTime check{};
    if (raised.year <= 2200 && !ParseCalendarTime(raisedText, check)) std::abort();
    return 0;
}
