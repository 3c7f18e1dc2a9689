// Number and time texts of the reports and exports. Every number goes through std::to_chars, so the
// decimal mark is a full stop whatever the process locale says.
#pragma once
#include <string>

namespace tavrin::files {

// The number with `decimals` digits after the point, as printf's "%.*f" would write it in the C locale.
std::string FormatFixed(double value, int decimals);
void AppendFixed(std::string& out, double value, int decimals);

// Mission time: "T+ hh:mm:ss" under a day, "T+ Nd hh:mm:ss" from one day on; negatives give T+ 00:00:00.
std::string FormatElapsed(double seconds);

}  // namespace tavrin::files
