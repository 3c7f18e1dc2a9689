#include "screens/composer/composer_placement.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "mission/body_placement.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "engine/core/text_field.h"
#include "mission/placement.h"
#include "platform/file_chooser.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_files.h"

namespace tavrin::screens::composer {

void PlaceBody(ComposerScreenState& state, ScenarioDescription& draft, int32_t index) {
    // A value outside its field's range (its field says so in red) keeps the last good position.
    if (!mission::BodyPlacedByItsFields(draft, index)) return;
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    // The orbit form shows the last refusal of an orbit until a placement succeeds.
    if (IsVehicleBody(body) && body.useOrbitPlacement) ClearMessage(state.placementMessage);
    mission::PlaceScenarioBody(draft, index, state.placementMessage, sizeof state.placementMessage);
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
    // A chooser up for this craft's file closes with it; one for a craft after it follows that craft.
    const bool forThisCraft = state.chooserBody == index && (state.chooser.purpose == ComposerChooser_Tle ||
                                                             state.chooser.purpose == ComposerChooser_Model);
    if (forThisCraft && platform::FileChooserUp(state.chooser)) {
        platform::CancelFileChooser(state.chooser,
                                    "The chooser for " + ComposerChooserControl(state.chooser.purpose) + " was closed: " +
                                        engine::core::QuotedForSentence(draft.bodies[static_cast<size_t>(index)].name) +
                                        " was removed.");
    }
    RemoveDraftBody(draft, index);
    ShiftIndexAfterRemoval(state.chooserBody, index);
    ShiftIndexAfterRemoval(state.tleChoiceBody, index);
    if (state.tleChoiceBody < 0) state.tleChoices.clear();
    ShiftIndexAfterRemoval(state.tleImportBody, index);  // a file on its way lands on its own craft or none
    ShiftIndexAfterRemoval(state.modelCheckBody, index);
}

static bool FitsInFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

bool DiffersInSinglePrecision(double shown, double typed) {
    // Outside the float range the conversion is not defined: compare the doubles instead.
    if (!FitsInFloat(shown) || !FitsInFloat(typed)) return !(shown == typed);
    return static_cast<float>(shown) != static_cast<float>(typed);
}

}  // namespace tavrin::screens::composer
