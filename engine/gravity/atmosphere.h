// Air density: the US Standard Atmosphere 1976 below 84,852 m geopotential altitude, an
// exponential table of 28 bands (0 to 1000 km and beyond) above it and for any other model.
#pragma once

#include <cstdint>

namespace tavrin::engine::gravity {

constexpr double kStandardSeaLevelDensity = 1.225;  // kg/m^3

// Density in kg/m^3 at `altitudeMetres` above the surface (negative counts as 0), scaled by
// seaLevelDensity / 1.225 when seaLevelDensity > 0. model 1: US 1976; otherwise the table.
double AtmosphereDensity(double altitudeMetres, double seaLevelDensity, int32_t model);

}  // namespace tavrin::engine::gravity
