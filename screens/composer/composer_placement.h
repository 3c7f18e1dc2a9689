// Where the Composer puts a body: PlaceBody turns any body's placement inputs (distance and phase of a
// celestial body, a circular orbit, orbital elements, a TLE, or a point on the parent's surface) into
// its stored position and velocity relative to its parent. The editor's placement choices that
// re-place a body (parent, orbit entry, surface or orbit) live here too, so they can be tested without
// a window.
#pragma once
#include <cstdint>

#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

using mission::ScenarioDescription;

constexpr double kPlacementGravitationalConstant = 6.674e-11;
constexpr double kDefaultCraftAltitudeMeters = 200000.0;
constexpr double kParentRadiiForCelestial = 60.0;

// Recomputes body `index`'s relative position and velocity from its placement. Nothing happens for a
// body outside the draft, without a catalog row, or whose parent is not another body of the draft.
// An elements or TLE placement that is refused leaves the body as it was and its sentence in
// state.placementMessage.
void PlaceBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index);

// The body's new parent chosen in the editor (-1: none), with the distance or altitude that suits it,
// then PlaceBody.
void ChooseBodyParent(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, int32_t choice);

// The orbit form's CIRCULAR / ELEMENTS / FROM TLE choice. Going from circular to elements starts both
// apsides at the circular altitude. Clears the placement message when the entry changes.
void ChooseOrbitEntry(ComposerScreenState& state, mission::ScenarioBody& body, mission::OrbitEntry entry);

// The editor's ORBIT / SURFACE choice for a craft, then PlaceBody. Choosing the surface attaches the
// craft to it (the surface form's toggle may then let it go).
void ChooseOrbitOrSurface(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, bool orbit);

// REMOVE BODY: erases the body (RemoveDraftBody) and keeps the TLE choices and a TLE or model file on
// its way pointing at the body they are for; offered for the removed body, the choices are withdrawn.
void RemoveComposerBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index);

// Whether a number typed over a shown value counts as a change: they differ in single precision.
bool DiffersInSinglePrecision(double shown, double typed);

}  // namespace tavrin::screens::composer
