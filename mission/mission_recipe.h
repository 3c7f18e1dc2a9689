// Pieces the built-in missions share: the catalog Earth spinning with the sidereal day, the Sun that
// lights them, and one step of a plan.
#pragma once
#include <cstdint>

#include "mission/world_setup.h"

namespace tavrin::mission {

constexpr double kSunDistanceMeters = 149597870700.0;

// "Earth" at the origin with every value of the catalog's Earth, spinning about +Y with the sidereal day.
BodySpec MakeRecipeEarth();

// "Sun" at 1 AU along -X: drawn, lighting with `lightIntensity`, and gravitating with the catalog Sun's
// mass only when `gravitating` (otherwise the anchoring gives it that).
BodySpec MakeRecipeSun(float lightIntensity, bool gravitating);

// One plan step: no duration, attitude `attitude` (or none when negative), custom direction +X, the
// engine and throttle set.
SequenceItem PlanItem(double start, int32_t attitude, bool engineOn, double throttle, const char* label);

}  // namespace tavrin::mission
