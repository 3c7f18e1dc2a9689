// Unit and time formatting: the short texts the inspector, status displays and
// tables show for a distance, a duration, a mass, a speed or a clock, and the
// digit grouping of large counts. One place for the display rules, so every
// screen shows a value the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::ui {

// Each writes a zero-terminated text into buffer (cut to fit size bytes).
void FormatDistance(double metres, char* buffer, size_t size);        // "1.000 km", "12.5 m"
void FormatDuration(double seconds, char* buffer, size_t size);       // "59s", "1m 05s", "1h 00m", "1d 01h"
void FormatMass(double kilograms, char* buffer, size_t size);         // "n/a", "420 kg", "2.000e+09 kg"
void FormatSpeed(double metresPerSecond, char* buffer, size_t size);  // "7.660 km/s", "12.0 m/s"
void FormatClock(double seconds, char* buffer, size_t size);          // "59:59", "1:00:00"

// A time warp flown, as every readout names it: three figures, whole from 100 ("320", "8.53", "0.533").
void FormatWarpFlown(double warp, char* buffer, size_t size);
// A readout's warp text followed by the warp flown beside it when one is named (flownWarp > 0), with
// the readout's own times sign: "600x" and 320 give "600x · 320x flown". Cut on a whole character.
void FormatWarpShown(const char* warpText, double flownWarp, const char* times, char* buffer, size_t size);

// "1,234,567", "-12,345"; exact for every 64-bit value, INT64_MIN included.
std::string FormatGroupedInteger(int64_t value);

// Whole seconds of max(seconds, 0), truncated; NaN counts as 0 and a value past
// the 64-bit range as INT64_MAX, so no conversion is ever undefined.
int64_t WholeSecondsNotNegative(double seconds);

}  // namespace tavrin::ui
