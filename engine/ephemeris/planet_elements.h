// Approximate planetary orbits: JPL's Keplerian elements and rates, "Keplerian Elements for
// Approximate Positions of the Major Planets" (E. M. Standish), Table 1, mean ecliptic and equinox of
// J2000, fitted to 1800 AD - 2050 AD. The longer-period correction terms of the note's second table
// are not used.
#pragma once
#include <cstdint>

#include "engine/core/vec3.h"

namespace tavrin::engine::ephemeris {

// One planet's elements at J2000 and their rates per Julian century.
struct PlanetElements {
    int32_t body;                       // EphemerisBody; the Earth-Moon barycentre is stored as earth
    double semiMajorAxisAu, semiMajorAxisRate;
    double eccentricity, eccentricityRate;
    double inclinationDegrees, inclinationRate;
    double meanLongitudeDegrees, meanLongitudeRate;
    double perihelionLongitudeDegrees, perihelionLongitudeRate;
    double nodeLongitudeDegrees, nodeLongitudeRate;
};

constexpr int32_t kPlanetElementCount = 8;
extern const PlanetElements kPlanetElements[kPlanetElementCount];

// The row of `body`, or null when it has none (sun, moon, unknown ids).
const PlanetElements* FindPlanetElements(int32_t body);

// Heliocentric position (metres, mean ecliptic and equinox of J2000, Z towards the ecliptic pole) of
// the orbit `row` at T Julian centuries of TT from J2000.
core::Vec3 PlanetHeliocentric(const PlanetElements& row, double centuriesTt);

}  // namespace tavrin::engine::ephemeris
