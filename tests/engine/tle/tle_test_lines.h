// Element-set lines the TLE tests share: a real ISS set, and a line given the check digit its
// columns call for.
#pragma once
#include <string>

#include "engine/tle/tle.h"

namespace tavrin::engine::tle::testing {

inline constexpr char kIss1[] = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline constexpr char kIss2[] = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

// The line's first 69 columns with column 69 made the check digit of the 68 before it.
inline std::string WithCheckDigit(const std::string& line) {
    std::string fixed = line.substr(0, 69);
    fixed[68] = static_cast<char>('0' + TleLineChecksum(fixed.c_str()));
    return fixed;
}

}  // namespace tavrin::engine::tle::testing
