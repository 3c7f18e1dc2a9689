/*
 * Turns numbers into short display texts, choosing the unit and the number of decimals from the
 * size of the value. Both number formatters share one helper that writes grouped whole numbers and
 * reports when a value is too large for that, so each has a plain printf form to fall back on.
 */
#include "validation/screen/result_formats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/unit_format.h"

namespace tavrin::validation {

// The value rounded to a whole number and grouped; false when it would not fit a 64-bit integer.
static bool GroupedWhole(double value, const char* suffix, std::string& out) {
    // Halves round away from zero, so 2.5 becomes 3. The limits lie just inside the 64-bit range,
    // because casting a larger value would be undefined. On false the output string is left
    // untouched.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18) return false;
    out = ui::FormatGroupedInteger(static_cast<int64_t>(rounded)) + suffix;
    return true;
}

std::string FormatMetresOrKm(double metres, bool allowKilometres) {
    if (!std::isfinite(metres)) return "n/a";
    // The limits are tested before rounding: 999.6 m stays in metres and reads "1,000 m", and
    // 99999.6 m reads "100.00 km" rather than "100 km".
    const double magnitude = std::fabs(metres);
    std::string text;
    char buffer[64];
    if (allowKilometres && magnitude >= 100000.0) {
        if (GroupedWhole(metres / 1000.0, " km", text)) return text;
        std::snprintf(buffer, sizeof buffer, "%.3e km", metres / 1000.0);
        return buffer;
    }
    if (allowKilometres && magnitude >= 1000.0) {
        std::snprintf(buffer, sizeof buffer, "%.2f km", metres / 1000.0);
        return buffer;
    }
    if (GroupedWhole(metres, " m", text)) return text;
    // Reached only when kilometres are not allowed, since otherwise anything left here is below
    // 1000 m and always fits.
    std::snprintf(buffer, sizeof buffer, "%.3e m", metres);
    return buffer;
}

std::string FormatCheckCaseValue(double value, const char* unit, bool compact) {
    char buffer[48];
    const char* u = unit ? unit : "";
    const double magnitude = std::fabs(value);
    if (std::strcmp(u, "m") == 0) {
        if (compact) {
            // Below one metre the compact form changes to millimetres: 0.01234 m becomes "12.3
            // mm".
            if (magnitude < 1.0) std::snprintf(buffer, sizeof buffer, "%.3g mm", value * 1000.0);
            else std::snprintf(buffer, sizeof buffer, "%.2f m", value);
        } else {
            std::string grouped;
            // From 100000 m the decimals are dropped for grouping, so 123456.7 reads "123,457 m",
            // while 99999.5 keeps them as "99999.500 m".
            if (magnitude >= 100000.0 && GroupedWhole(value, " m", grouped)) {
                std::snprintf(buffer, sizeof buffer, "%s", grouped.c_str());
            } else {
                std::snprintf(buffer, sizeof buffer, "%.3f m", value);
            }
        }
    } else if (std::strcmp(u, "m/s") == 0) {
        if (compact) {
            if (magnitude < 1.0) std::snprintf(buffer, sizeof buffer, "%.3g mm/s", value * 1000.0);
            else std::snprintf(buffer, sizeof buffer, "%.3g m/s", value);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.4f m/s", value);
        }
    } else if (std::strcmp(u, "deg") == 0) {
        std::snprintf(buffer, sizeof buffer, compact ? "%.3g deg" : "%.7f deg", value);
    } else {
        std::snprintf(buffer, sizeof buffer, compact ? "%.3g %s" : "%.5f %s", value, u);
    }
    return buffer;
}

std::string IntegratorSentence(int32_t integrator, double stepSeconds) {
    char buffer[96];
    switch (integrator) {
    case 0: std::snprintf(buffer, sizeof buffer, "Flown with semi-implicit Euler at a %.0f s step.", stepSeconds); break;
    case 2: std::snprintf(buffer, sizeof buffer, "Flown with Dormand-Prince 5(4), error-controlled."); break;
    case 3: std::snprintf(buffer, sizeof buffer, "Flown with Fehlberg 7(8), error-controlled."); break;
    // Any number without a case of its own, 1 included, is described as RK4.
    default: std::snprintf(buffer, sizeof buffer, "Flown with RK4 at a %.0f s step.", stepSeconds); break;
    }
    return buffer;
}

}  // namespace tavrin::validation
