// Classical orbital elements and their conversion to and from a state vector. Elements are
// relative to the equatorial frame (Z-up); states are in world axes (Y-up). The length unit is
// the caller's (metres, m/s and m^3/s^2 throughout the system).
#pragma once

#include <type_traits>

#include "engine/core/vec3.h"

namespace tavrin::engine::ephemeris {

struct OrbitalElements {
    double semiMajorAxis;
    double eccentricity;
    double inclination;             // radians
    double raan;                    // right ascension of the ascending node, radians
    double argumentOfPeriapsis;     // radians
    double trueAnomaly;             // radians
};

struct StateVector {
    core::Vec3 position;            // world axes
    core::Vec3 velocity;
};

double ApoapsisRadius(const OrbitalElements& elements);    // a (1 + e)
double PeriapsisRadius(const OrbitalElements& elements);   // a (1 - e)
double OrbitalPeriod(const OrbitalElements& elements, double mu);  // 2pi sqrt(a^3/mu); 0 when a or mu <= 0

// In orbit: a closed path about the reference body (`closedPath`, an ellipse StateToElements could
// form) whose lowest point is above its surface. The one rule for every sentence and figure that says
// a body orbits: a path that meets the ground (a ball in flight, or at rest on a turning body) has no
// apoapsis or periapsis to show.
bool InOrbitAbove(bool closedPath, double periapsisAltitude);

// Altitudes in either order above a body of radius bodyRadius.
OrbitalElements ElementsFromApsides(double altitudeA, double altitudeB, double bodyRadius, double inclination,
                                    double raan, double argumentOfPeriapsis, double trueAnomaly);

// The osculating ellipse of a state in world axes. False (out untouched) for mu <= 0, a zero
// position, an unbound orbit, zero angular momentum or eccentricity >= 1.
bool StateToElements(core::Vec3 position, core::Vec3 velocity, double mu, OrbitalElements& out);

// The state in world axes. Not validated: e >= 1 or a <= 0 give values that are not finite.
StateVector ElementsToState(const OrbitalElements& elements, double mu);

static_assert(std::is_trivially_copyable_v<OrbitalElements> && sizeof(OrbitalElements) == 48);
static_assert(std::is_trivially_copyable_v<StateVector> && sizeof(StateVector) == 48);

}  // namespace tavrin::engine::ephemeris
