// Small text helpers shared by the Validation Center's CSV writers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::validation {

// Appends `value` the way a default C++ stream prints a double with the given number of significant
// digits (the shorter of fixed and exponential notation, "%g"), independent of the process locale.
void AppendCsvNumber(std::string& out, double value, int significantDigits);

// Splits one CSV line at every comma (no quoting: the reference files use none). The views point
// into `line`.
std::vector<std::string_view> SplitCsvLine(std::string_view line);

// Reads a number as the C library's strtod would in the "C" locale (leading blanks and "+" allowed,
// trailing text ignored); 0 when the cell holds no number.
double ParseCsvNumber(std::string_view cell);

}  // namespace tavrin::validation
