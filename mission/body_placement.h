// Where a body of a scenario starts: its placement fields (a celestial body's distance and phase, a
// craft's circular orbit, elements or TLE, or a point on its parent's surface) turned into its stored
// position and velocity relative to its parent. The Composer re-places a body with it after every
// edit, and reading a scenario file places every body with it, so a file opens as the one mission
// its fields describe whatever the position it stores: the fields are what the Composer shows and
// what a click on a body's row would place it from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"

namespace tavrin::mission {

// Whether body `index`'s fields decide where it is: a celestial body or a vehicle with a catalog row
// and a parent among the other bodies, whose parents do not run in a circle and whose values keep
// their rules (a value that breaks one keeps the last good position; the checks say why). A body
// without a parent keeps the position it stores: nothing else says where it is.
bool BodyPlacedByItsFields(const ScenarioDescription& description, int32_t index);

// Re-places body `index` from its placement fields; nothing happens (true, nothing said) for a body
// whose fields do not decide where it is. A placement that cannot be made (a parent without
// mass or radius, elements or a TLE refused) leaves the body as it was: false with the sentence in
// `message`.
bool PlaceScenarioBody(ScenarioDescription& description, int32_t index, char* message, size_t messageSize);

// A celestial body's phase was once counted from +X towards +Z, against its motion; a file written
// then stores the body at (d cos φ, 0, d sin φ). Each celestial body whose stored position is that one
// (and not where its phase puts it now) takes the phase that puts it there, -φ: an earlier file
// opens as it was saved, every body where it was shown, with no note. Called before the placement
// of a file's bodies.
void TakeEarlierCelestialPhases(ScenarioDescription& description);

// Every body placed from its fields, in index order. Where a body's stored position or velocity was
// not what its fields give (a file changed by hand), `note` says so in one sentence naming the body
// (and how many more), else it is emptied. A placement that cannot be made leaves its body as stored:
// the mission gate refuses it with its own sentence.
void PlaceBodiesFromTheirFields(ScenarioDescription& description, std::string& note);

}  // namespace tavrin::mission
