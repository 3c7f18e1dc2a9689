// Element sets made for the launcher's TLE import tests: the station's orbit under another satellite's
// catalogue number, name and epoch, each line given the check digit its columns call for.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/engine/tle/tle_test_lines.h"

namespace tavrin::screens::test {

// Three lines (the name line left out when `name` is empty); `day` is the day of 2024, 1.0 being
// 1 January 00:00.
inline std::string TleSetText(const char* name, int32_t catalogNumber, double day) {
    char line1[80], line2[80];
    std::snprintf(line1, sizeof line1, "1 %05dU 24001A   24%012.8f  .00016717  00000-0  30270-3 0  9990",
                  static_cast<int>(catalogNumber), day);
    std::snprintf(line2, sizeof line2, "2 %05d  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328 12340",
                  static_cast<int>(catalogNumber));
    const std::string named = name[0] != '\0' ? std::string(name) + "\n" : std::string();
    return named + engine::tle::testing::WithCheckDigit(line1) + "\n" + engine::tle::testing::WithCheckDigit(line2) +
           "\n";
}

// The catalogue number written in a craft's line 1 (columns 3 to 7).
inline int32_t CatalogNumberOfLine1(const char* line1) { return std::atoi(std::string(line1 + 2, 5).c_str()); }

// The epoch written in a craft's line 1 (columns 19 to 32), as the day of its year.
inline double EpochDayOfLine1(const char* line1) { return std::atof(std::string(line1 + 20, 12).c_str()); }

}  // namespace tavrin::screens::test
