#include "files/chart_axis.h"

#include <algorithm>
#include <limits>

namespace tavrin::files {

double ChartAxisFloor(double lowestValue) {
    return lowestValue >= 0.0 ? 0.0 : -std::numeric_limits<double>::infinity();
}

double PaddedAxisBottom(double lowestValue, double pad) {
    return std::max(lowestValue - pad, ChartAxisFloor(lowestValue));
}

}  // namespace tavrin::files
