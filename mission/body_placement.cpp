#include "mission/body_placement.h"

#include <cmath>
#include <cstdio>

#include "engine/core/text_field.h"
#include "engine/core/vec3.h"
#include "mission/body_value_rules.h"
#include "mission/composition.h"
#include "mission/placement.h"
#include "mission/refusal.h"
#include "mission/scenario_limits.h"
#include "mission/scenario_queries.h"

namespace tavrin::mission {
namespace {

using engine::core::Vec3;

constexpr double kDegrees = 3.141592653589793 / 180.0;
constexpr double kGravitationalConstant = 6.674e-11;  // the Composer's and the scenario's
// A stored state this close to what the fields give is theirs: the writer keeps every double whole,
// so a file the program wrote comes back to the bit; the margins only forgive a hand that copied
// the numbers with fewer digits.
constexpr double kSamePositionMeters = 1e-3;
constexpr double kSameVelocityMetersPerSec = 1e-6;

// Half the catalog shape's size along the unit axis a.
double ExtentAlong(const CatalogEntry& entry, Vec3 a) {
    const Vec3 e = entry.body.shape;
    return entry.body.sizeMeters * (std::fabs(a.x) * e.x + std::fabs(a.y) * e.y + std::fabs(a.z) * e.z);
}

bool PlaceOnCircularOrbit(ScenarioBody& body, const ScenarioBody& parent, char* message, size_t messageSize) {
    const engine::ephemeris::StateVector orbit =
        CircularOrbitState(parent.massKg, kGravitationalConstant, parent.radiusMeters, body.altitudeMeters,
                           body.inclinationDegrees * kDegrees, body.phaseDegrees * kDegrees);
    // A parent without a radius (or numbers that are not numbers) would give a state of NaN.
    if (!engine::core::IsFinite(orbit.position) || !engine::core::IsFinite(orbit.velocity)) {
        SetRefusal(message, messageSize, "The parent body needs a mass and a radius.");
        return false;
    }
    SetBodyRelativeState(body, orbit.position, orbit.velocity);
    body.surfaceAttached = false;
    return true;
}

// A celestial body's phase is a craft's: the angle from +X along the way its rails carry it about
// its parent (+X towards -Z, about +Y), so that a Moon and a craft of equal phase start on the same
// side. It stands where an equatorial circular orbit of that phase and radius `distance` puts a craft.
Vec3 CelestialPosition(double distanceMeters, double phaseDegrees) {
    const Vec3 at =
        CircularOrbitState(0.0, kGravitationalConstant, 0.0, distanceMeters, 0.0, phaseDegrees * kDegrees).position;
    return Vec3{at.x, 0.0, at.z};
}

void PlaceOnSurface(ScenarioBody& body, const ScenarioBody& parent) {
    const Vec3 up = SurfaceDirection(body.latitudeDegrees * kDegrees, body.longitudeDegrees * kDegrees);
    const Vec3 axis = UnitVectorOrUp(ModelLengthAxis(body));
    const double distance = parent.radiusMeters + ExtentAlong(*body.catalog, axis);
    SetBodyRelativeState(body, up * distance, Vec3{0.0, 0.0, 0.0});
}

}  // namespace

bool BodyPlacedByItsFields(const ScenarioDescription& description, int32_t index) {
    if (!IsDraftIndex(description, index)) return false;
    const ScenarioBody& body = description.bodies[static_cast<size_t>(index)];
    if (body.catalog == nullptr || ValidParentIndex(description, index) < 0) return false;
    if (ParentChainIsEndless(description, index)) return false;
    std::string unused;
    if (!BodyValuesKeepRules(description, index, unused)) return false;
    return IsCelestialBody(body) || IsVehicleBody(body);
}

namespace {

Vec3 StoredPosition(const ScenarioBody& body) {
    return Vec3{body.positionXMeters, body.positionYMeters, body.positionZMeters};
}

Vec3 StoredVelocity(const ScenarioBody& body) {
    return Vec3{body.velocityXMetersPerSec, body.velocityYMetersPerSec, body.velocityZMetersPerSec};
}

bool SameState(const ScenarioBody& a, const ScenarioBody& b) {
    return engine::core::Length(StoredPosition(a) - StoredPosition(b)) <= kSamePositionMeters &&
           engine::core::Length(StoredVelocity(a) - StoredVelocity(b)) <= kSameVelocityMetersPerSec;
}

// What decided the body's place, in the words of the Composer's fields.
const char* FieldsNamed(const ScenarioBody& body) {
    if (IsCelestialBody(body)) return "distance from its parent and phase";
    if (!body.useOrbitPlacement) return "latitude and longitude on its parent's surface";
    if (body.orbitEntry == OrbitEntry_Elements) return "orbital elements";
    if (body.orbitEntry == OrbitEntry_Tle) return "TLE";
    return "altitude, inclination and phase";
}

}  // namespace

bool PlaceScenarioBody(ScenarioDescription& description, int32_t index, char* message, size_t messageSize) {
    if (!BodyPlacedByItsFields(description, index)) return true;
    ScenarioBody& body = description.bodies[static_cast<size_t>(index)];
    const ScenarioBody parent = description.bodies[static_cast<size_t>(ValidParentIndex(description, index))];
    if (IsCelestialBody(body)) {
        SetBodyRelativeState(body, CelestialPosition(body.altitudeMeters, body.phaseDegrees), Vec3{0.0, 0.0, 0.0});
        return true;
    }
    if (!body.useOrbitPlacement) {
        PlaceOnSurface(body, parent);
        return true;
    }
    if (body.orbitEntry == OrbitEntry_Circular) return PlaceOnCircularOrbit(body, parent, message, messageSize);
    return ApplyOrbitElements(description, index, message, messageSize);
}

void TakeEarlierCelestialPhases(ScenarioDescription& description) {
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        ScenarioBody& body = description.bodies[i];
        if (!IsCelestialBody(body) || !BodyPlacedByItsFields(description, static_cast<int32_t>(i))) continue;
        const double d = body.altitudeMeters, phase = body.phaseDegrees * kDegrees;
        const Vec3 earlier{d * std::cos(phase), 0.0, d * std::sin(phase)};
        const Vec3 stored = StoredPosition(body);
        if (engine::core::Length(stored - earlier) > kSamePositionMeters) continue;
        if (engine::core::Length(stored - CelestialPosition(d, body.phaseDegrees)) <= kSamePositionMeters) continue;
        body.phaseDegrees = -body.phaseDegrees;
    }
}

void PlaceBodiesFromTheirFields(ScenarioDescription& description, std::string& note) {
    note.clear();
    int32_t moved = 0;
    int32_t first = -1;
    char message[256];
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        const ScenarioBody stored = description.bodies[i];
        message[0] = '\0';
        if (!PlaceScenarioBody(description, index, message, sizeof message)) {
            description.bodies[i] = stored;  // the gate names what cannot be placed
            continue;
        }
        if (SameState(stored, description.bodies[i])) continue;
        if (first < 0) first = index;
        moved += 1;
    }
    if (moved == 0) return;
    const ScenarioBody& body = description.bodies[static_cast<size_t>(first)];
    note = "The position stored in the file for " + engine::core::QuotedForSentence(body.name) + " did not agree with its " +
           FieldsNamed(body);
    if (moved == 1) {
        note += ": the mission starts where those fields put it, as shown here, not at the stored position.";
        return;
    }
    note += ", nor did those of " + std::to_string(moved - 1) + (moved == 2 ? " other body" : " other bodies") +
            " with their fields: the mission starts where the fields put them, as shown here, not at the stored "
            "positions.";
}

}  // namespace tavrin::mission
