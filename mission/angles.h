// The turns the mission model's files measure angles against, in radians.
#pragma once
#include <numbers>

namespace tavrin::mission {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace tavrin::mission
