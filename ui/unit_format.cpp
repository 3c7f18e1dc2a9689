/*
 * Turns plain numbers into the short texts shown on screen. The fixed-buffer functions pick a unit
 * or layout by size and let snprintf cut the text to fit; durations and clocks first pass through
 * WholeSecondsNotNegative, and signed distances and speeds end in DropSignOfZero. Grouped integers
 * are built as a string instead.
 */
#include "ui/unit_format.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/text_field.h"

namespace tavrin::ui {

int64_t WholeSecondsNotNegative(double seconds) {
    if (!(seconds > 0.0)) return 0;                      // also NaN
    // 2^63 is the first double past INT64_MAX.
    if (seconds >= 9223372036854775808.0) return INT64_MAX;
    // Here the value lies above 0 and below 2^63, so the cast is defined; it truncates, 59.9
    // giving 59.
    return static_cast<int64_t>(seconds);
}

// A negative value that prints as zero ("-0.0 m/s") reads as a direction that is not there: the
// sign goes when no digit 1 to 9 follows it.
static void DropSignOfZero(char* buffer) {
    if (buffer == nullptr || buffer[0] != '-') return;
    // Stops at the space before the unit, so just the number is searched: "-0.1 m" keeps its sign,
    // "-0.0 m" loses it.
    for (const char* c = buffer + 1; *c != '\0' && *c != ' '; ++c) {
        if (*c >= '1' && *c <= '9') return;
    }
    // Shifts the text left by one, the terminator included.
    for (char* c = buffer; *c != '\0'; ++c) c[0] = c[1];
}

// The unit goes by magnitude, so -12500 gives "-12.500 km"; from a million kilometres the decimals
// are dropped.
void FormatDistance(double metres, char* buffer, size_t size) {
    const double magnitude = std::fabs(metres);
    if (magnitude >= 1e9)
        std::snprintf(buffer, size, "%.0f km", metres / 1000.0);
    else if (magnitude >= 1000.0)
        std::snprintf(buffer, size, "%.3f km", metres / 1000.0);
    else
        std::snprintf(buffer, size, "%.1f m", metres);
    DropSignOfZero(buffer);
}

// Shows the two largest units and truncates the rest: 3725 seconds give "1h 02m".
void FormatDuration(double seconds, char* buffer, size_t size) {
    const long long s = WholeSecondsNotNegative(seconds);
    if (s < 60)
        std::snprintf(buffer, size, "%llds", s);
    else if (s < 3600)
        std::snprintf(buffer, size, "%lldm %02llds", s / 60, s % 60);
    else if (s < 86400)
        std::snprintf(buffer, size, "%lldh %02lldm", s / 3600, (s % 3600) / 60);
    else
        std::snprintf(buffer, size, "%lldd %02lldh", s / 86400, (s % 86400) / 3600);
}

void FormatMass(double kilograms, char* buffer, size_t size) {
    // Written as a negation so that NaN also gives "n/a", along with zero and negative masses.
    if (!(kilograms > 0.0))
        std::snprintf(buffer, size, "n/a");
    else if (kilograms >= 1e9)
        std::snprintf(buffer, size, "%.3e kg", kilograms);
    else
        std::snprintf(buffer, size, "%.0f kg", kilograms);
}

void FormatSpeed(double metresPerSecond, char* buffer, size_t size) {
    if (std::fabs(metresPerSecond) >= 1000.0)
        std::snprintf(buffer, size, "%.3f km/s", metresPerSecond / 1000.0);
    else
        std::snprintf(buffer, size, "%.1f m/s", metresPerSecond);
    DropSignOfZero(buffer);
}

void FormatClock(double seconds, char* buffer, size_t size) {
    const long long s = WholeSecondsNotNegative(seconds);
    const long long h = s / 3600;
    // Minutes left after the hours: 3725 seconds hold 62 minutes and 1 hour, so m is 2 and the
    // text "1:02:05". Hours are not wrapped into days.
    const long long m = s / 60 - 60 * h;
    if (h == 0)
        std::snprintf(buffer, size, "%02lld:%02lld", m, s % 60);
    else
        std::snprintf(buffer, size, "%lld:%02lld:%02lld", h, m, s % 60);
}

std::string FormatGroupedInteger(int64_t value) {
    // The magnitude in unsigned arithmetic: -INT64_MIN does not fit a signed value.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) grouped.push_back('-');
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
        // and i = 4. The i > 0 test keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

void FormatWarpFlown(double warp, char* buffer, size_t size) {
    // From 100 up "%.3g" would not do, as it writes 1000 as "1e+03".
    std::snprintf(buffer, size, warp >= 100.0 ? "%.0f" : "%.3g", warp);
}

void FormatWarpShown(const char* warpText, double flownWarp, const char* times, char* buffer, size_t size) {
    std::string text = warpText;
    if (flownWarp > 0.0) {
        char flown[32];
        FormatWarpFlown(flownWarp, flown, sizeof flown);
        // The two escaped bytes are the UTF-8 middle dot.
        text = text + " \xC2\xB7 " + flown + times + " flown";
    }
    engine::core::CopyTextField(buffer, size, text);
}

}  // namespace tavrin::ui
