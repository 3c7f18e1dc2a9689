#include "engine/ephemeris/orbital_elements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrin::engine::ephemeris {

using core::Vec3;

static double WrapTwoPi(double angle) {
    const double twoPi = 2.0 * std::numbers::pi;
    double wrapped = std::fmod(angle, twoPi);
    if (wrapped < 0.0) wrapped += twoPi;
    return wrapped >= twoPi ? 0.0 : wrapped;
}

double ApoapsisRadius(const OrbitalElements& elements) {
    return elements.semiMajorAxis * (1.0 + elements.eccentricity);
}

double PeriapsisRadius(const OrbitalElements& elements) {
    return elements.semiMajorAxis * (1.0 - elements.eccentricity);
}

bool InOrbitAbove(bool closedPath, double periapsisAltitude) { return closedPath && periapsisAltitude > 0.0; }

double OrbitalPeriod(const OrbitalElements& elements, double mu) {
    const double a = elements.semiMajorAxis;
    if (!(mu > 0.0) || !(a > 0.0)) return 0.0;
    return 2.0 * std::numbers::pi * std::sqrt(a * a * a / mu);
}

OrbitalElements ElementsFromApsides(double altitudeA, double altitudeB, double bodyRadius, double inclination,
                                    double raan, double argumentOfPeriapsis, double trueAnomaly) {
    const double apoapsis = std::max(altitudeA, altitudeB) + bodyRadius;
    const double periapsis = std::min(altitudeA, altitudeB) + bodyRadius;
    OrbitalElements elements{};
    elements.semiMajorAxis = (apoapsis + periapsis) / 2.0;
    elements.eccentricity = (apoapsis - periapsis) / (apoapsis + periapsis);
    elements.inclination = inclination;
    elements.raan = raan;
    elements.argumentOfPeriapsis = argumentOfPeriapsis;
    elements.trueAnomaly = trueAnomaly;
    return elements;
}

bool StateToElements(Vec3 worldPosition, Vec3 worldVelocity, double mu, OrbitalElements& out) {
    const Vec3 position = core::WorldToEquatorial(worldPosition);
    const Vec3 velocity = core::WorldToEquatorial(worldVelocity);
    if (!(mu > 0.0)) return false;
    const double r = core::Length(position);
    if (!(r > 0.0)) return false;
    const double v2 = core::LengthSquared(velocity);
    const double energy = v2 / 2.0 - mu / r;
    if (!(energy < 0.0)) return false;
    const Vec3 h = core::Cross(position, velocity);
    const double hLength = core::Length(h);
    if (!(hLength > 0.0)) return false;
    const Vec3 eVector = ((v2 - mu / r) * position - core::Dot(position, velocity) * velocity) / mu;
    const double e = core::Length(eVector);
    if (!(e < 1.0)) return false;

    OrbitalElements elements{};
    elements.semiMajorAxis = -mu / (2.0 * energy);
    elements.eccentricity = e;
    elements.inclination = std::acos(std::clamp(h.z / hLength, -1.0, 1.0));

    const Vec3 node{-h.y, h.x, 0.0};
    const double nodeLength = core::Length(node);
    Vec3 nodeDirection{1.0, 0.0, 0.0};
    if (nodeLength > 1e-10 * hLength) {
        nodeDirection = node / nodeLength;
        elements.raan = WrapTwoPi(std::atan2(nodeDirection.y, nodeDirection.x));
    }
    if (e <= 1e-9) {
        // Circular: the periapsis is undefined, so the anomaly is the argument of latitude.
        elements.argumentOfPeriapsis = 0.0;
        elements.trueAnomaly = WrapTwoPi(std::atan2(core::Dot(core::Cross(nodeDirection, position), h) / hLength,
                                                    core::Dot(nodeDirection, position)));
    } else {
        elements.argumentOfPeriapsis = WrapTwoPi(std::atan2(
            core::Dot(core::Cross(nodeDirection, eVector), h) / hLength, core::Dot(nodeDirection, eVector)));
        elements.trueAnomaly = WrapTwoPi(
            std::atan2(core::Dot(core::Cross(eVector, position), h) / hLength, core::Dot(eVector, position)));
    }
    out = elements;
    return true;
}

// Rotation about z by angle: the perifocal-to-inertial sequence is Rz(raan) Rx(i) Rz(argp).
static Vec3 RotateZ(Vec3 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

static Vec3 RotateX(Vec3 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

StateVector ElementsToState(const OrbitalElements& elements, double mu) {
    const double e = elements.eccentricity;
    const double nu = elements.trueAnomaly;
    const double p = elements.semiMajorAxis * (1.0 - e * e);
    const double r = p / (1.0 + e * std::cos(nu));
    const double speed = std::sqrt(mu / p);
    Vec3 position{r * std::cos(nu), r * std::sin(nu), 0.0};
    Vec3 velocity{-speed * std::sin(nu), speed * (e + std::cos(nu)), 0.0};
    for (Vec3* v : {&position, &velocity}) {
        *v = RotateZ(*v, elements.argumentOfPeriapsis);
        *v = RotateX(*v, elements.inclination);
        *v = RotateZ(*v, elements.raan);
    }
    return {core::EquatorialToWorld(position), core::EquatorialToWorld(velocity)};
}

}  // namespace tavrin::engine::ephemeris
