// The short texts the launcher shows for a recent entry: title, second line,
// start date, the UTC stamp and the "last opened" text.
#include "screens/recent/recent_missions.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/text_field.h"
#include "engine/ephemeris/calendar_time.h"
#include "mission/templates.h"

namespace tavrin::screens {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

// Indexed directly by tm_mon, which counts months from 0, so the order must stay January first.
static const char* const kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The result points into `path` itself, or at an empty literal for null, so it must not outlive
// the caller's text. Both slash kinds separate: "a/b\c.txt" gives "c.txt", and a path ending in a
// separator gives an empty name.
const char* PathFileName(const char* path) {
    if (path == nullptr) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

std::string FileNotOpenedSentence(const char* path, const char* reason) {
    return QuotedForSentence(PathFileName(path)) + " could not be opened: " +
           engine::core::SentenceAfterColon(reason != nullptr ? reason : "");
}

// The template an entry names, or null when it names none (or is a file entry).
static const mission::ScenarioTemplateInfo* EntryTemplate(const RecentMission& entry) {
    const auto& templates = mission::ScenarioTemplates();
    // A position at or past the end of the list means no template has this key, hence the bounds
    // check before indexing.
    const size_t position = FindTemplatePosition(entry.key);
    return position < templates.size() ? &templates[position] : nullptr;
}

std::string RecentTitle(const RecentMission& entry) {
    // A non-empty scenario path makes this a file entry, and its key is then not consulted.
    if (entry.scenarioPath[0] != 0) return entry.name[0] ? entry.name : PathFileName(entry.scenarioPath);
    const mission::ScenarioTemplateInfo* info = EntryTemplate(entry);
    // A key that matches no template is shown as it stands, so the row still has a title.
    return info && info->title ? info->title : entry.key;
}

std::string RecentSubtitle(const RecentMission& entry) {
    if (entry.scenarioPath[0] != 0) {
        if (entry.about[0]) return entry.about;
        // The two escaped bytes are a middle dot in UTF-8. The space after them also ends the hex
        // escape, which would otherwise take in a following hex digit.
        return std::to_string(entry.craftCount) + " spacecraft  \xC2\xB7  " + entry.scenarioPath;
    }
    const mission::ScenarioTemplateInfo* info = EntryTemplate(entry);
    return info && info->description ? info->description : "";
}

std::string JulianDateMinuteText(double julianDate) {
    // The text cuts off seconds, and a Julian date held in a double can fall a hair short of its
    // minute. Half a second more makes 11:59:59.9999 read 12:00, not 11:59.
    const engine::ephemeris::CalendarTime date =
        engine::ephemeris::JulianDateToCalendar(julianDate + 0.5 / engine::ephemeris::kSecondsPerDay);
    if (date.year == 0 && date.month == 0) return std::string();  // the calendar could not break the date down
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.day, date.hour,
                  date.minute);
    return text;
}

std::string RecentStartDateText(const RecentMission& entry) {
    if (!entry.asLeftValid || !entry.asLeft.dated) return "-";
    const std::string text = JulianDateMinuteText(entry.asLeft.startJulianDate);
    return text.empty() ? "-" : text;
}

std::string FormatUtcStamp(int64_t unixSeconds) {
    if (unixSeconds <= 0) return "";
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %d, %02d:%02d UTC", parts.tm_mday, kMonthAbbreviations[parts.tm_mon],
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min);
    return text;
}

// Seconds of local midnight starting the day of `parts` (a copy is normalised).
static bool LocalMidnight(std::tm parts, std::time_t& midnight) {
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // Minus one makes mktime work out whether summer time holds at midnight. The flag copied from
    // later in the day would be wrong on a day the clocks change.
    parts.tm_isdst = -1;
    midnight = std::mktime(&parts);
    return midnight != static_cast<std::time_t>(-1);
}

std::string FormatLastOpenedAt(int64_t unixSeconds, int64_t nowSeconds) {
    if (unixSeconds <= 0) return "-";
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    const std::time_t now = static_cast<std::time_t>(nowSeconds);
    std::tm when{}, today{};
    if (localtime_r(&time, &when) == nullptr || localtime_r(&now, &today) == nullptr) return "-";
    std::time_t whenMidnight = 0, todayMidnight = 0;
    if (!LocalMidnight(when, whenMidnight) || !LocalMidnight(today, todayMidnight)) return "-";
    // Calendar days are compared, not hours passed: opened at 23:50 and read at 00:10 gives 1.0,
    // so "Yesterday". A day of 23 or 25 hours gives about 0.96 or 1.04, which is why the limits
    // below sit at halves.
    const double days = std::difftime(todayMidnight, whenMidnight) / 86400.0;
    char text[48];
    if (days < 0.5)
        std::snprintf(text, sizeof text, "Today, %02d:%02d", when.tm_hour, when.tm_min);
    else if (days < 1.5)
        std::snprintf(text, sizeof text, "Yesterday, %02d:%02d", when.tm_hour, when.tm_min);
    else
        std::snprintf(text, sizeof text, "%d %s %d", when.tm_mday, kMonthAbbreviations[when.tm_mon],
                      when.tm_year + 1900);
    return text;
}

std::string FormatLastOpened(int64_t unixSeconds) { return FormatLastOpenedAt(unixSeconds, CurrentUnixSeconds()); }

}  // namespace tavrin::screens
