#include "files/report_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavrin::files {

void AppendFixed(std::string& out, double value, int decimals) {
    // 309 integer digits at most for a double, plus the point, the sign and the decimals.
    char buffer[400];
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

std::string FormatFixed(double value, int decimals) {
    std::string out;
    AppendFixed(out, value, decimals);
    return out;
}

std::string FormatElapsed(double seconds) {
    // Whole seconds only after a range check: a corrupt clock must not overflow the integer.
    long long s = 0;
    if (std::isfinite(seconds) && seconds > 0) s = seconds >= 9.0e15 ? 9000000000000000LL : static_cast<long long>(seconds);
    char text[64];
    if (s < 86400) {
        std::snprintf(text, sizeof text, "T+ %02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "T+ %lldd %02lld:%02lld:%02lld", s / 86400, (s / 3600) % 24, (s / 60) % 60,
                      s % 60);
    }
    return text;
}

}  // namespace tavrin::files
