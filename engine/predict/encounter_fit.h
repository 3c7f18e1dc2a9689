// The closest approach between two flown samples of two vehicles. Each vehicle's path between the
// samples is the cubic Hermite curve through their positions and velocities, which follows an orbit
// to well under a millimetre over a few seconds; the closest moment on it is where the relative
// position is perpendicular to the relative velocity.
#pragma once

#include "engine/core/vec3.h"

namespace tavrin::engine::predict {

// Both vehicles at one moment of a flown copy, in world units and world units per second.
struct EncounterSample {
    double offset;                 // seconds after the search start
    core::Vec3 craftPosition;
    core::Vec3 craftVelocity;
    core::Vec3 otherPosition;
    core::Vec3 otherVelocity;
};

// The relative position's rate of change along it: below 0 the vehicles close, above 0 they part.
double ClosingRate(const EncounterSample& sample);

// Both vehicles at `offset` (between a.offset and b.offset) on the Hermite curves through a and b.
EncounterSample InterpolateEncounter(const EncounterSample& a, const EncounterSample& b, double offset);

// When the vehicles close at `a` and part at `b`, the moment between them where the relative position
// is perpendicular to the relative velocity; false (and `closest` untouched) otherwise.
bool FindPerpendicularMoment(const EncounterSample& a, const EncounterSample& b, EncounterSample& closest);

// A distance that the vehicles cannot come below between `a` and `b` (world units): the nearer of
// the straight-line passes flown forward from `a` and back from `b`, less what the change of relative
// velocity between them can bend the path by.
double EncounterLowerBound(const EncounterSample& a, const EncounterSample& b);

}  // namespace tavrin::engine::predict
