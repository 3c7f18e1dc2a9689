// Analytic ephemeris of the Sun, the Moon and the planets.
//
// Every position is geocentric, in metres, in the mean equator and equinox of date, handed out in the
// world's Y-up axes. Nothing is read from files: the Sun and Moon come from short closed-form series,
// the planets from JPL's approximate Keplerian elements (valid 1800 to 2050; later dates still give
// values of falling accuracy). Dates are UTC Julian dates; the series take Terrestrial Time, formed by
// adding 69.184 s.
#pragma once
#include <cstdint>

#include "engine/core/vec3.h"
#include "engine/ephemeris/calendar_time.h"

namespace tavrin::engine::ephemeris {

// Body ids; ephemeris point gravity sources carry kEphemerisSourceIdBase plus this id.
enum EphemerisBody : int32_t {
    EphemerisBody_Sun = 0,
    EphemerisBody_Mercury = 1,
    EphemerisBody_Venus = 2,
    EphemerisBody_Earth = 3,
    EphemerisBody_Moon = 4,
    EphemerisBody_Mars = 5,
    EphemerisBody_Jupiter = 6,
    EphemerisBody_Saturn = 7,
    EphemerisBody_Uranus = 8,
    EphemerisBody_Neptune = 9,
};
constexpr int32_t kEphemerisBodyCount = 10;

constexpr double kAstronomicalUnitMetres = 1.495978707e11;
constexpr double kLunarParallaxEarthRadiusMetres = 6378136.3;
constexpr double kMoonMassFraction = 0.012150584269940356;   // Moon / (Earth + Moon)
constexpr double kTerrestrialMinusUtcDays = 0.0008007407407407408;  // 69.184 s
constexpr double kDaysPerJulianCentury = 36525.0;

// The ephemeris seam. The process uses one formula-based source; tests and tools may offer others.
class Source {
public:
    virtual ~Source() = default;
    // Geocentric position of `body` at the UTC Julian date, metres, world axes. False (output
    // untouched) when the id is none of 0 to 9.
    virtual bool BodyPosition(int32_t body, double julianDate, core::Vec3& position) const = 0;
};

// The process's formula source, made on first use (thread-safe) and kept until exit.
const Source& DefaultEphemerisSource();

// Position of `body` minus position of `centre`, metres, world axes. False when either id is unknown.
bool RelativePosition(int32_t body, int32_t centre, double julianDate, core::Vec3& position);

// Central difference over +-30 s of RelativePosition, m/s. False when either evaluation fails.
bool RelativeVelocity(int32_t body, int32_t centre, double julianDate, core::Vec3& velocity);

// Geocentric latitude and longitude (degrees, longitude in (-180, 180]) of the point of the Earth below
// `body`. False when the body is unknown or lies at the Earth's centre.
bool SubBodyPoint(int32_t body, double julianDate, double& latitudeDegrees, double& longitudeDegrees);

// Illuminated fraction of the Moon's disc, 0 at new moon to 1 at full moon.
bool MoonIlluminatedFraction(double julianDate, double& fraction);

// Id of a body by its lower-case name ("sun" ... "neptune"), whole text, case-sensitive.
bool FindEphemerisBody(const char* name, int32_t& body);

// Mean obliquity of the ecliptic of date (radians) at T Julian centuries of TT from J2000.
double MeanObliquityRadians(double centuriesTt);

// Julian centuries of TT from J2000 for a UTC Julian date.
double CenturiesFromUtcJulianDate(double julianDate);

}  // namespace tavrin::engine::ephemeris
