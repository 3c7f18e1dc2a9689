#include "engine/ephemeris/planet_elements.h"

#include <cmath>
#include <numbers>

#include "engine/ephemeris/ephemeris.h"

namespace tavrin::engine::ephemeris {

// Values as published (the note heads the eccentricity column "rad"; it is a plain number).
const PlanetElements kPlanetElements[kPlanetElementCount] = {
    {EphemerisBody_Mercury, 0.38709927, 0.00000037, 0.20563593, 0.00001906, 7.00497902, -0.00594749,
     252.25032350, 149472.67411175, 77.45779628, 0.16047689, 48.33076593, -0.12534081},
    {EphemerisBody_Venus, 0.72333566, 0.00000390, 0.00677672, -0.00004107, 3.39467605, -0.00078890,
     181.97909950, 58517.81538729, 131.60246718, 0.00268329, 76.67984255, -0.27769418},
    {EphemerisBody_Earth, 1.00000261, 0.00000562, 0.01671123, -0.00004392, -0.00001531, -0.01294668,
     100.46457166, 35999.37244981, 102.93768193, 0.32327364, 0.0, 0.0},
    {EphemerisBody_Mars, 1.52371034, 0.00001847, 0.09339410, 0.00007882, 1.84969142, -0.00813131,
     -4.55343205, 19140.30268499, -23.94362959, 0.44441088, 49.55953891, -0.29257343},
    {EphemerisBody_Jupiter, 5.20288700, -0.00011607, 0.04838624, -0.00013253, 1.30439695, -0.00183714,
     34.39644051, 3034.74612775, 14.72847983, 0.21252668, 100.47390909, 0.20469106},
    {EphemerisBody_Saturn, 9.53667594, -0.00125060, 0.05386179, -0.00050991, 2.48599187, 0.00193609,
     49.95424423, 1222.49362201, 92.59887831, -0.41897216, 113.66242448, -0.28867794},
    {EphemerisBody_Uranus, 19.18916464, -0.00196176, 0.04725744, -0.00004397, 0.77263783, -0.00242939,
     313.23810451, 428.48202785, 170.95427630, 0.40805281, 74.01692503, 0.04240589},
    {EphemerisBody_Neptune, 30.06992276, 0.00026291, 0.00859048, 0.00005105, 1.77004347, 0.00035372,
     -55.12002969, 218.45945325, 44.96476227, -0.32241464, 131.78422574, -0.00508664},
};

const PlanetElements* FindPlanetElements(int32_t body) {
    for (const PlanetElements& row : kPlanetElements)
        if (row.body == body) return &row;
    return nullptr;
}

core::Vec3 PlanetHeliocentric(const PlanetElements& row, double t) {
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double a = (row.semiMajorAxisAu + row.semiMajorAxisRate * t) * kAstronomicalUnitMetres;
    const double e = row.eccentricity + row.eccentricityRate * t;
    const double inclination = (row.inclinationDegrees + row.inclinationRate * t) * kRadians;
    const double meanLongitude = row.meanLongitudeDegrees + row.meanLongitudeRate * t;
    const double perihelion = row.perihelionLongitudeDegrees + row.perihelionLongitudeRate * t;
    const double node = (row.nodeLongitudeDegrees + row.nodeLongitudeRate * t) * kRadians;
    const double argument = perihelion * kRadians - node;

    // fmod keeps the sign of the dividend, so M may stay negative; Kepler's equation does not mind.
    const double meanAnomaly = std::fmod((meanLongitude - perihelion) * kRadians, 2.0 * std::numbers::pi);
    double eccentricAnomaly = meanAnomaly + e * std::sin(meanAnomaly);
    for (int iteration = 0; iteration < 12; ++iteration) {
        const double delta = (eccentricAnomaly - e * std::sin(eccentricAnomaly) - meanAnomaly) /
                             (1.0 - e * std::cos(eccentricAnomaly));
        eccentricAnomaly -= delta;
        if (std::fabs(delta) < 1e-13) break;
    }
    const double xPlane = a * (std::cos(eccentricAnomaly) - e);
    const double yPlane = a * std::sqrt(1.0 - e * e) * std::sin(eccentricAnomaly);

    const double cw = std::cos(argument), sw = std::sin(argument);
    const double cn = std::cos(node), sn = std::sin(node);
    const double ci = std::cos(inclination), si = std::sin(inclination);
    return {(cw * cn - sw * sn * ci) * xPlane + (-sw * cn - cw * sn * ci) * yPlane,
            (cw * sn + sw * cn * ci) * xPlane + (-sw * sn + cw * cn * ci) * yPlane,
            (sw * si) * xPlane + (cw * si) * yPlane};
}

}  // namespace tavrin::engine::ephemeris
