// The engine against SGP4 from one element set: both flown from the same state, the difference
// recorded in the SGP4 orbit's radial, in-track and cross-track directions after every step.
#pragma once
#include <string>
#include <vector>

#include "engine/core/physics_world.h"
#include "engine/gravity/gravity_source.h"
#include "engine/tle/tle.h"

namespace tavrin::validation {

// WGS-72's equatorial radius, the one SGP4 itself flies with.
constexpr double kWgs72RadiusMetres = 6378135.0;

struct BenchmarkRow {
    double time;        // s since the element set's epoch
    double radial;      // m, engine minus SGP4
    double inTrack;     // m
    double crossTrack;  // m
    double total;       // m, length of the whole difference
};

struct BenchmarkResult {
    std::string objectName;
    bool ok = false;            // at least one row was recorded
    std::string error;          // why the run stopped early, when it did
    double bstar = 0.0;
    double ballisticCoefficient = 0.0;  // m^2/kg
    engine::core::IntegratorType integrator = engine::core::IntegratorType::Rk4;
    double step = 0.0;          // s
    std::vector<BenchmarkRow> rows;
};

constexpr int kValidationSourceCount = 3;  // Earth, Sun, Moon

// A one-body, Earth-centred world in metres with drag on and no contacts; the body is a 1 kg,
// 1 m^2 sphere whose drag coefficient is the ballistic coefficient.
engine::core::PhysicsWorld MakeValidationWorld(double step, double ballisticCoefficient, engine::core::Vec3 position,
                                               engine::core::Vec3 velocity, engine::core::IntegratorType integrator);

// Earth (WGS-72, J2-J4, rotating exponential atmosphere), Sun and Moon; the caller moves the Sun
// and the Moon before each step.
void MakeValidationGravitySet(engine::gravity::GravitySource (&sources)[kValidationSourceCount]);

// Sets the Sun's and the Moon's sources to their positions relative to the Earth at a Julian date.
void PlaceValidationSunAndMoon(engine::gravity::GravitySource (&sources)[kValidationSourceCount], double julianDate);

BenchmarkResult RunSgp4Benchmark(const std::string& objectName, const engine::tle::TleRecord& tle, double duration,
                                 double step, engine::core::IntegratorType integrator);

}  // namespace tavrin::validation
