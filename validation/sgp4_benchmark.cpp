/*
 * Flies one element set twice, once through SGP4 and once through the engine's integrator, and
 * records how far apart the two get. RunSgp4Benchmark takes the starting state from SGP4 at the
 * epoch, builds a world and a set of gravity sources around it, then alternates between recording
 * a row and advancing both models by the same time. The Sun and the Moon have to be placed before
 * each engine step, because the gravity set is built without their positions. Failures end up in
 * the result's error text.
 */
#include "validation/sgp4_benchmark.h"

#include <cstdio>

#include "engine/ephemeris/ephemeris.h"
#include "engine/core/world_step.h"
#include "engine/tle/sgp4.h"

namespace tavrin::validation {
namespace core = engine::core;

namespace {

// WGS-72, the constants SGP4 itself flies with, so the comparison is between models, not constants.
constexpr double kWgs72Mu = 398600.8e9;
// In rad/s: 2 pi divided by this rate gives about 86164 s, one sidereal day, not the 86400 s of a
// solar day.
constexpr double kEarthRotationRate = 7.292115857915991e-5;

}  // namespace

core::PhysicsWorld MakeValidationWorld(double step, double ballisticCoefficient, core::Vec3 position,
                                       core::Vec3 velocity, core::IntegratorType integrator) {
    core::PhysicsWorld world = core::MakeDefaultWorld();
    core::WorldSettings& settings = world.settings;
    settings.metresPerUnit = 1.0;
    settings.uniformGravity = {0.0, 0.0, 0.0};
    settings.atmosphericDrag = true;
    settings.collisions = false;
    settings.referenceBodyId = 1;  // the Earth: the indirect term keeps the world Earth-centred
    settings.surfaceRestitution = 0.0;
    settings.contactSlop = 0.0;
    // The origin is the Earth's centre, so a ground plane near height zero would cut through the
    // orbit; this puts it far out of reach.
    settings.groundHeight = -1e12;
    settings.defaultStep = step;
    settings.fixedStep = step;
    settings.integrator = integrator;

    world.bodyCount = 1;
    core::RigidBodyProperties& body = world.properties[0];
    body.mass = 1.0;
    // Kept by hand as the reciprocal of the mass: change one and the other must follow.
    body.inverseMass = 1.0;
    body.crossSectionArea = 1.0;
    body.pressureDragCoefficient = 0.0;
    body.skinFrictionCoefficient = 0.0;
    body.dragCoefficient = ballisticCoefficient;  // with 1 kg and 1 m^2, Cd is the area over mass
    body.baseRestitution = 0.0;
    body.baseMaterialB = 0.0;
    body.baseFriction = 0.0;

    core::RigidBodyState& initial = world.initial[0];
    initial = core::RigidBodyState{};
    initial.position = position;
    initial.velocity = velocity;
    initial.orientation = core::Quat{1.0, 0.0, 0.0, 0.0};

    world.shapes[0] = core::CollisionShape{};
    world.shapes[0].kind = core::ShapeKind_Sphere;
    world.shapes[0].radius = 1.0;
    world.hasEngine[0] = false;
    // Comes after the initial state is filled in, since the benchmark reads world.current before
    // it takes its first step.
    core::ResetWorld(world);
    return world;
}

void MakeValidationGravitySet(engine::gravity::GravitySource (&sources)[kValidationSourceCount]) {
    for (engine::gravity::GravitySource& source : sources) {
        source = engine::gravity::GravitySource{};
        // The world's Y axis is the pole, so the Earth's rotation vector below points along Y too.
        source.poleAxis = {0.0, 1.0, 0.0};
    }
    engine::gravity::GravitySource& earth = sources[0];
    // Must equal the referenceBodyId set in MakeValidationWorld, which names the Earth by this id.
    earth.id = 1;
    earth.angularVelocity = {0.0, kEarthRotationRate, 0.0};
    earth.gm = kWgs72Mu;
    earth.radius = kWgs72RadiusMetres;
    earth.zonalEnabled = true;
    earth.j2 = 0.001082616;
    earth.j3 = -2.53881e-6;
    earth.j4 = -1.65597e-6;
    earth.referenceRadius = kWgs72RadiusMetres;
    earth.hasAtmosphere = true;
    earth.atmosphereTop = 1500000.0;
    earth.seaLevelDensity = 1.225;
    earth.densityScale = 1.0;
    earth.atmosphereModel = 0;
    sources[1].id = 2;
    sources[1].gm = 1.32712440018e20;
    sources[2].id = 3;
    sources[2].gm = 4.9028e12;
}

// Relies on the order MakeValidationGravitySet uses, Sun at index 1 and Moon at index 2; the Earth
// at index 0 stays at the origin.
void PlaceValidationSunAndMoon(engine::gravity::GravitySource (&sources)[kValidationSourceCount], double julianDate) {
    namespace ephemeris = engine::ephemeris;
    ephemeris::RelativePosition(ephemeris::EphemerisBody_Sun, ephemeris::EphemerisBody_Earth, julianDate, sources[1].position);
    ephemeris::RelativePosition(ephemeris::EphemerisBody_Moon, ephemeris::EphemerisBody_Earth, julianDate, sources[2].position);
}

BenchmarkResult RunSgp4Benchmark(const std::string& objectName, const engine::tle::TleRecord& tle, double duration,
                                 double step, core::IntegratorType integrator) {
    BenchmarkResult result;
    result.objectName = objectName;
    result.bstar = tle.bstar;
    result.ballisticCoefficient = engine::tle::BallisticCoefficientFromBstar(tle.bstar);
    // Stands only for a run that fails before its world is built; such a result also keeps a step
    // of 0.
    result.integrator = core::IntegratorType::Rk4;

    char message[256];
    engine::tle::Sgp4Satellite satellite{};
    if (!engine::tle::InitSgp4FromTle(tle, satellite, message, sizeof message)) {
        result.error = std::string("SGP4 init failed: ") + message;
        return result;
    }
    engine::tle::TleState seed{};
    if (!engine::tle::TleToState(tle, 0.0, seed, message, sizeof message)) {
        result.error = std::string("SGP4 seed propagation failed: ") + message;
        return result;
    }
    core::PhysicsWorld world = MakeValidationWorld(step, seed.ballisticCoefficient, seed.position, seed.velocity,
                                                   integrator);
    result.integrator = integrator;
    result.step = step;
    engine::gravity::GravitySource sources[kValidationSourceCount];
    MakeValidationGravitySet(sources);

    double t = 0.0;
    engine::ephemeris::StateVector sgp4{};
    bool propagated = engine::tle::PropagateSgp4(satellite, 0.0, sgp4, message, sizeof message);
    while (propagated) {
        // SGP4's state is in equatorial axes, so the engine's position is turned into them before
        // the two are subtracted.
        const core::Vec3 enginePosition = core::WorldToEquatorial(world.current[0].position);
        const core::Vec3 d = enginePosition - sgp4.position;
        const core::Vec3 radial = core::NormalizeOrZero(sgp4.position);
        const core::Vec3 cross = core::NormalizeOrZero(core::Cross(sgp4.position, sgp4.velocity));
        // Cross and radial are perpendicular unit vectors, so this needs no normalising. With the
        // position along X and the velocity along Y, radial is X, cross is Z and in-track is Y.
        const core::Vec3 inTrack = core::Cross(cross, radial);
        result.rows.push_back({t, core::Dot(d, radial), core::Dot(d, inTrack), core::Dot(d, cross), core::Length(d)});
        // Tested after the row is stored, so the start and the end both get one. The tolerance
        // keeps rounding in the summed t from adding a sliver of a step.
        if (t >= duration - 1e-9) break;
        // Shortens the last step to end on the duration: 150 s in steps of 60 s gives rows at 0,
        // 60, 120 and 150. The step must be positive, or t would not advance.
        const double h = std::min(duration - t, step);
        // Julian dates count days, hence the 86400. Both bodies are placed for the start of the
        // step and held there while it runs.
        PlaceValidationSunAndMoon(sources, tle.epochJd + t / 86400.0);
        core::StepWorld(world, h, sources, kValidationSourceCount);
        t += h;
        // SGP4 takes minutes since the epoch, so 90 s goes in as 1.5. It is brought to the new t
        // before the next row compares the two.
        propagated = engine::tle::PropagateSgp4(satellite, t / 60.0, sgp4, message, sizeof message);
    }
    if (!propagated) {
        char text[400];
        std::snprintf(text, sizeof text, "SGP4 propagation failed at t=%fs: %s", t, message);
        result.error = text;
    }
    // A run SGP4 stops midway keeps its earlier rows and counts as ok with the error set; only a
    // failure at the epoch itself leaves no rows.
    result.ok = !result.rows.empty();
    return result;
}

}  // namespace tavrin::validation
