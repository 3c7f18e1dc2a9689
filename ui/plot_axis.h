// Axis ticks that always read differently. ImPlot prints tick labels with "%g", six significant
// digits, so over a range narrower than that (a value that only wobbles by float noise, like an
// astronaut standing on the pad) every tick would print the same number.
#pragma once
#include <implot.h>

namespace tavrin::ui {

// The narrowest span, as a fraction of the largest value shown, that keeps ten ticks apart in the
// sixth significant digit.
inline constexpr double kDistinctTickFraction = 1e-3;

// The narrowest axis span whose ticks print distinct when values reach `largestMagnitude`; 0 for a
// zero or unusable magnitude (ImPlot widens an empty range by itself).
double DistinctTickSpan(double largestMagnitude);

// The larger of `largest` and |value|; values that are not finite are left out.
double LargerMagnitude(double largest, double value);

// Between BeginPlot and the first item: the axis is kept at least DistinctTickSpan wide, widened about
// its centre, also when it fits itself to the data.
void KeepTicksDistinct(ImAxis axis, double largestMagnitude);

// Between BeginPlot and the first item: the axis never shows values below `floor` (a finite one; minus
// infinity keeps none), also when it fits itself to the data or widens an empty range.
void KeepAxisAbove(ImAxis axis, double floor);

}  // namespace tavrin::ui
