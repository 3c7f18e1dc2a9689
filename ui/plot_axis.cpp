/*
 * Derives ImPlot axis constraints from the plotted values: callers can fold samples through
 * LargerMagnitude, then pass the result to KeepTicksDistinct.
 */
#include "ui/plot_axis.h"

#include <cmath>
#include <limits>

namespace tavrin::ui {

double DistinctTickSpan(double largestMagnitude) {
    if (!std::isfinite(largestMagnitude) || largestMagnitude <= 0.0) return 0.0;
    return largestMagnitude * kDistinctTickFraction;
}

double LargerMagnitude(double largest, double value) {
    return std::isfinite(value) && std::fabs(value) > largest ? std::fabs(value) : largest;
}

void KeepTicksDistinct(ImAxis axis, double largestMagnitude) {
    const double span = DistinctTickSpan(largestMagnitude);
    // A largest value of 250000 gives a span of 250. Zero, NaN and infinity give 0, which leaves
    // the axis unconstrained.
    if (span > 0.0) ImPlot::SetupAxisZoomConstraints(axis, span, std::numeric_limits<double>::infinity());
}

void KeepAxisAbove(ImAxis axis, double floor) {
    if (std::isfinite(floor))
        ImPlot::SetupAxisLimitsConstraints(axis, floor, std::numeric_limits<double>::infinity());
}

}  // namespace tavrin::ui
