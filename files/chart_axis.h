// How far down a chart's value axis may reach. The report's SVG chart pads its axis beyond the values
// drawn, and the workspace's charts fit theirs to them; neither may draw an axis below zero when no
// value is below it (an altitude above the ground, a speed): a label under the ground tells of a flight
// that never went there.
#pragma once

namespace tavrin::files {

// 0 when `lowestValue` is 0 or above, else no floor (minus infinity). A value that is no number sets
// no floor.
double ChartAxisFloor(double lowestValue);

// The bottom of an axis padded `pad` below `lowestValue`, never below ChartAxisFloor(lowestValue).
double PaddedAxisBottom(double lowestValue, double pad);

}  // namespace tavrin::files
