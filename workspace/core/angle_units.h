// Radians to the degrees the workspace shows and records.
#pragma once
#include <numbers>

namespace tavrin::workspace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

}  // namespace tavrin::workspace
