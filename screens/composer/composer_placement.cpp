#include "screens/composer/composer_placement.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/placement.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_draft.h"

namespace tavrin::screens::composer {
namespace {

constexpr double kDegrees = 3.141592653589793 / 180.0;

// Half the catalog shape's size along the unit axis a.
double ExtentAlong(const mission::CatalogEntry& entry, Vec3 a) {
    const Vec3 e = entry.body.shape;
    return entry.body.sizeMeters * (std::fabs(a.x) * e.x + std::fabs(a.y) * e.y + std::fabs(a.z) * e.z);
}

void PlaceOnCircularOrbit(ComposerScreenState& state, mission::ScenarioBody& body, const mission::ScenarioBody& parent) {
    const engine::ephemeris::StateVector orbit = mission::CircularOrbitState(
        parent.massKg, kPlacementGravitationalConstant, parent.radiusMeters, body.altitudeMeters,
        body.inclinationDegrees * kDegrees, body.phaseDegrees * kDegrees);
    // A parent without a radius (or numbers that are not numbers) would give a state of NaN.
    if (!engine::core::IsFinite(orbit.position) || !engine::core::IsFinite(orbit.velocity)) {
        std::snprintf(state.placementMessage, sizeof state.placementMessage, "%s",
                      "The parent body needs a mass and a radius.");
        return;
    }
    ClearMessage(state.placementMessage);
    mission::SetBodyRelativeState(body, orbit.position, orbit.velocity);
    body.surfaceAttached = false;
}

void PlaceOnSurface(mission::ScenarioBody& body, const mission::ScenarioBody& parent) {
    const Vec3 up = mission::SurfaceDirection(body.latitudeDegrees * kDegrees, body.longitudeDegrees * kDegrees);
    const Vec3 axis = UnitVectorOrUp(mission::ModelLengthAxis(body));
    const double distance = parent.radiusMeters + ExtentAlong(*body.catalog, axis);
    mission::SetBodyRelativeState(body, up * distance, Vec3{0.0, 0.0, 0.0});
}

}  // namespace

void PlaceBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return;
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    if (body.catalog == nullptr) return;
    const int32_t parentIndex = ValidParentIndex(draft, index);
    if (parentIndex < 0) return;
    // A value outside its field's range (its field says so in red) keeps the last good position.
    std::string problem;
    if (BodyValueProblem(draft, index, problem)) return;
    const mission::ScenarioBody parent = draft.bodies[static_cast<size_t>(parentIndex)];
    if (IsCelestialBody(body)) {
        const double d = body.altitudeMeters, phase = body.phaseDegrees * kDegrees;
        mission::SetBodyRelativeState(body, Vec3{d * std::cos(phase), 0.0, d * std::sin(phase)}, Vec3{0.0, 0.0, 0.0});
        return;
    }
    if (!IsVehicleBody(body)) return;
    if (!body.useOrbitPlacement) {
        PlaceOnSurface(body, parent);
        return;
    }
    if (body.orbitEntry == mission::OrbitEntry_Circular) {
        PlaceOnCircularOrbit(state, body, parent);
        return;
    }
    ClearMessage(state.placementMessage);
    mission::ApplyOrbitElements(draft, index, state.placementMessage, sizeof state.placementMessage);
}

void ChooseBodyParent(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, int32_t choice) {
    if (!IsDraftIndex(draft, index)) return;
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const mission::ScenarioBody* chosen = IsDraftIndex(draft, choice) ? &draft.bodies[static_cast<size_t>(choice)] : nullptr;
    const char* wantedParent = body.catalog ? body.catalog->parentId : nullptr;
    // A body cannot hang below itself: the parents would run in a circle.
    if (IsBodyOrBelow(draft, choice, index)) return;
    const char* chosenId = (chosen && chosen->catalog) ? chosen->catalog->id : nullptr;
    if (wantedParent && chosenId && std::strcmp(wantedParent, chosenId) == 0)
        body.altitudeMeters = body.catalog->orbitDistanceMeters;
    else if (IsCelestialBody(body) && chosen)
        body.altitudeMeters = kParentRadiiForCelestial * chosen->radiusMeters;
    else if (IsVehicleBody(body) && body.useOrbitPlacement)
        body.altitudeMeters = kDefaultCraftAltitudeMeters;
    body.parentIndex = choice < 0 ? -1 : choice;
    PlaceBody(state, draft, index);
}

void ChooseOrbitEntry(ComposerScreenState& state, mission::ScenarioBody& body, mission::OrbitEntry entry) {
    if (body.orbitEntry == entry) return;
    if (body.orbitEntry == mission::OrbitEntry_Circular && entry == mission::OrbitEntry_Elements) {
        body.perigeeAltitudeMeters = body.altitudeMeters;
        body.apogeeAltitudeMeters = body.altitudeMeters;
    }
    body.orbitEntry = entry;
    ClearMessage(state.placementMessage);
}

void ChooseOrbitOrSurface(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, bool orbit) {
    if (!IsDraftIndex(draft, index)) return;
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    body.useOrbitPlacement = orbit;
    if (!orbit) body.surfaceAttached = true;
    PlaceBody(state, draft, index);
}

void RemoveComposerBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return;
    RemoveDraftBody(draft, index);
    ShiftIndexAfterRemoval(state.tleChoiceBody, index);
    if (state.tleChoiceBody < 0) state.tleChoices.clear();
}

static bool FitsInFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

bool DiffersInSinglePrecision(double shown, double typed) {
    // Outside the float range the conversion is not defined: compare the doubles instead.
    if (!FitsInFloat(shown) || !FitsInFloat(typed)) return !(shown == typed);
    return static_cast<float>(shown) != static_cast<float>(typed);
}

}  // namespace tavrin::screens::composer
