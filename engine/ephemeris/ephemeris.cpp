#include "engine/ephemeris/ephemeris.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/ephemeris/calendar_time.h"
#include "engine/ephemeris/planet_elements.h"

namespace tavrin::engine::ephemeris {
namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

double SinDegrees(double degrees) { return std::sin(degrees * kRadians); }
double CosDegrees(double degrees) { return std::cos(degrees * kRadians); }

// Sun, low-precision series: mean equator and equinox of date, metres, equatorial Z-up axes.
core::Vec3 SunEquatorial(double t, double obliquity) {
    const double meanAnomaly = (357.5291092 + 35999.05034 * t) * kRadians;
    const double longitude = (280.46 + 36000.771 * t) * kRadians + 1.914666471 * kRadians * std::sin(meanAnomaly) +
                             0.019994643 * kRadians * std::sin(2.0 * meanAnomaly);
    const double distance = (1.000140612 - 0.016708617 * std::cos(meanAnomaly) -
                             0.000139589 * std::cos(2.0 * meanAnomaly)) * kAstronomicalUnitMetres;
    return {distance * std::cos(longitude), distance * std::cos(obliquity) * std::sin(longitude),
            distance * std::sin(obliquity) * std::sin(longitude)};
}

// Moon, the short series of the principal lunar terms (longitude, latitude, horizontal parallax).
core::Vec3 MoonEquatorial(double t, double obliquity) {
    const double longitude = 218.32 + 481267.8813 * t + 6.29 * SinDegrees(134.9 + 477198.85 * t) -
                             1.27 * SinDegrees(259.2 - 413335.38 * t) + 0.66 * SinDegrees(235.7 + 890534.23 * t) +
                             0.21 * SinDegrees(269.9 + 954397.70 * t) - 0.19 * SinDegrees(357.5 + 35999.05 * t) -
                             0.11 * SinDegrees(186.6 + 966404.05 * t);
    const double latitude = 5.13 * SinDegrees(93.3 + 483202.03 * t) + 0.28 * SinDegrees(228.2 + 960400.87 * t) -
                            0.28 * SinDegrees(318.3 + 6003.18 * t) - 0.17 * SinDegrees(217.6 - 407332.20 * t);
    const double parallax = 0.9508 + 0.0518 * CosDegrees(134.9 + 477198.85 * t) +
                            0.0095 * CosDegrees(259.2 - 413335.38 * t) + 0.0078 * CosDegrees(235.7 + 890534.23 * t) +
                            0.0028 * CosDegrees(269.9 + 954397.70 * t);
    const double distance = kLunarParallaxEarthRadiusMetres / SinDegrees(parallax);
    const double cl = CosDegrees(longitude), sl = SinDegrees(longitude);
    const double cb = CosDegrees(latitude), sb = SinDegrees(latitude);
    const double ce = std::cos(obliquity), se = std::sin(obliquity);
    return {distance * cb * cl, distance * (ce * cb * sl - se * sb), distance * (se * cb * sl + ce * sb)};
}

// Planet: heliocentric orbit minus the Earth-Moon barycentre's, precessed from the J2000 ecliptic to
// the ecliptic of date, turned into the equator of date, then moved from the barycentre to the Earth.
bool PlanetEquatorial(int32_t body, double t, double obliquity, core::Vec3& out) {
    const PlanetElements* planet = FindPlanetElements(body);
    const PlanetElements* barycentre = FindPlanetElements(EphemerisBody_Earth);
    if (planet == nullptr || barycentre == nullptr) return false;
    const core::Vec3 p = PlanetHeliocentric(*planet, t);
    const core::Vec3 b = PlanetHeliocentric(*barycentre, t);
    const core::Vec3 d{p.x - b.x, p.y - b.y, p.z - b.z};
    const double precession = (1.396971 * t + 0.0003086 * t * t) * kRadians;
    const double cp = std::cos(precession), sp = std::sin(precession);
    const core::Vec3 ecliptic{d.x * cp - d.y * sp, d.x * sp + d.y * cp, d.z};
    const double ce = std::cos(obliquity), se = std::sin(obliquity);
    const core::Vec3 moon = MoonEquatorial(t, obliquity);
    out = {ecliptic.x + moon.x * kMoonMassFraction,
           ecliptic.y * ce - ecliptic.z * se + moon.y * kMoonMassFraction,
           ecliptic.y * se + ecliptic.z * ce + moon.z * kMoonMassFraction};
    return true;
}

class FormulaSource final : public Source {
public:
    bool BodyPosition(int32_t body, double julianDate, core::Vec3& position) const override {
        const double t = CenturiesFromUtcJulianDate(julianDate);
        const double obliquity = MeanObliquityRadians(t);
        core::Vec3 equatorial{0.0, 0.0, 0.0};
        switch (body) {
        case EphemerisBody_Sun: equatorial = SunEquatorial(t, obliquity); break;
        case EphemerisBody_Earth: break;
        case EphemerisBody_Moon: equatorial = MoonEquatorial(t, obliquity); break;
        default:
            if (!PlanetEquatorial(body, t, obliquity, equatorial)) return false;
            break;
        }
        position = core::EquatorialToWorld(equatorial);
        return true;
    }
};

}  // namespace

double CenturiesFromUtcJulianDate(double julianDate) {
    return (julianDate + kTerrestrialMinusUtcDays - kJulianDateJ2000) / kDaysPerJulianCentury;
}

double MeanObliquityRadians(double centuriesTt) { return (23.439291 - 0.0130042 * centuriesTt) * kRadians; }

const Source& DefaultEphemerisSource() {
    // A function-local static: C++ guarantees one initialisation even when two threads arrive together.
    static const FormulaSource source;
    return source;
}

bool RelativePosition(int32_t body, int32_t centre, double julianDate, core::Vec3& position) {
    const Source& source = DefaultEphemerisSource();
    core::Vec3 bodyPosition{0.0, 0.0, 0.0};
    core::Vec3 centrePosition{0.0, 0.0, 0.0};
    if (!source.BodyPosition(body, julianDate, bodyPosition)) return false;
    if (!source.BodyPosition(centre, julianDate, centrePosition)) return false;
    position = {bodyPosition.x - centrePosition.x, bodyPosition.y - centrePosition.y,
                bodyPosition.z - centrePosition.z};
    return true;
}

bool RelativeVelocity(int32_t body, int32_t centre, double julianDate, core::Vec3& velocity) {
    constexpr double kHalfSpanSeconds = 30.0;
    core::Vec3 after{}, before{};
    if (!RelativePosition(body, centre, julianDate + kHalfSpanSeconds / kSecondsPerDay, after)) return false;
    if (!RelativePosition(body, centre, julianDate - kHalfSpanSeconds / kSecondsPerDay, before)) return false;
    const double span = 2.0 * kHalfSpanSeconds;
    velocity = {(after.x - before.x) / span, (after.y - before.y) / span, (after.z - before.z) / span};
    return true;
}

bool SubBodyPoint(int32_t body, double julianDate, double& latitudeDegrees, double& longitudeDegrees) {
    core::Vec3 p{};
    if (!RelativePosition(body, EphemerisBody_Earth, julianDate, p)) return false;
    const double distance = core::Length(p);
    if (!(distance > 0.0)) return false;
    const double rightAscension = std::atan2(-p.z, p.x);  // the equatorial y is minus the world z
    double longitude = std::fmod(rightAscension - GmstFromJulianDate(julianDate), 2.0 * std::numbers::pi);
    if (longitude > std::numbers::pi) longitude -= 2.0 * std::numbers::pi;
    if (longitude <= -std::numbers::pi) longitude += 2.0 * std::numbers::pi;
    latitudeDegrees = std::asin(p.y / distance) / kRadians;
    longitudeDegrees = longitude / kRadians;
    return true;
}

bool MoonIlluminatedFraction(double julianDate, double& fraction) {
    core::Vec3 sun{}, moon{};
    if (!RelativePosition(EphemerisBody_Sun, EphemerisBody_Earth, julianDate, sun)) return false;
    if (!RelativePosition(EphemerisBody_Moon, EphemerisBody_Earth, julianDate, moon)) return false;
    const double product = core::Length(sun) * core::Length(moon);
    if (!(product > 0.0)) return false;
    double cosine = (sun.x * moon.x + sun.y * moon.y + sun.z * moon.z) / product;
    cosine = cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine);
    fraction = (1.0 - cosine) / 2.0;
    return true;
}

bool FindEphemerisBody(const char* name, int32_t& body) {
    static constexpr const char* kNames[kEphemerisBodyCount] = {
        "sun", "mercury", "venus", "earth", "moon", "mars", "jupiter", "saturn", "uranus", "neptune"};
    if (name == nullptr) return false;
    for (int32_t id = 0; id < kEphemerisBodyCount; ++id) {
        if (std::strcmp(name, kNames[id]) == 0) {
            body = id;
            return true;
        }
    }
    return false;
}

}  // namespace tavrin::engine::ephemeris
