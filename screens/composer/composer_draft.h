// Small queries on the Composer's draft that every step shares: which bodies are celestial bodies,
// vehicles and roots, which are the primary and the reference body, where a body is in absolute
// terms, and the rotation that turns a model's length axis away from its parent.
// A celestial body has a catalog row of kind 0, a craft kind 1, a render proxy kind 2; a root body is
// a celestial body without a parent.
#pragma once
#include <cstdint>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "mission/scenario_queries.h"

namespace tavrin::screens::composer {

using engine::core::Quat;
using engine::core::Vec3;
using mission::CatalogEntry;
using mission::ScenarioBody;
using mission::ScenarioDescription;
// The queries building a mission shares with the steps.
using mission::BodyKind;
using mission::DraftBodyPosition;
using mission::FirstCraftIndex;
using mission::FirstRootBodyIndex;
using mission::IsCelestialBody;
using mission::IsCraftBody;
using mission::IsDraftIndex;
using mission::IsVehicleBody;
using mission::kMaxParentDepth;
using mission::RotationBetween;
using mission::UnitVectorOrUp;
using mission::ValidParentIndex;

// The draft's primary body when it is a root body, else the first root body.
int32_t PrimaryBodyIndex(const ScenarioDescription& draft);
// The draft's reference body when it is celestial, else the first vehicle's parent, else the first root.
int32_t ReferenceBodyIndex(const ScenarioDescription& draft);
// The first body made from a row with the same id, -1 when none.
int32_t FindDraftBodyByCatalog(const ScenarioDescription& draft, const CatalogEntry& entry);
int32_t CountCelestialBodies(const ScenarioDescription& draft);

// A body index after body `removed` was erased: the removed one becomes -1, later ones move down.
void ShiftIndexAfterRemoval(int32_t& index, int32_t removed);

// Erases body `index`, renumbers every parent, the primary and the reference body (the removed one
// becomes -1), and clears the selection. Nothing for an index outside the draft.
void RemoveDraftBody(ScenarioDescription& draft, int32_t index);

// Brings the propagator's numbers into the ranges the Models step allows: accuracy 1e-15..1e-3,
// minimum step at least 1e-6 s, maximum and initial step at least the minimum, reflectivity 1..2.
// A value that is not a number (or infinite) is left as it is: its field shows the table's sentence
// (NumberFieldProblem) and creating the mission refuses it.
void ClampPropagatorInputs(ScenarioDescription& draft);
// The step-attempts number typed as a double: rounded to the nearest integer, 1..1000, into
// `attempts`. False for a value that is not a number or infinite, which leaves `attempts` as it was.
bool StepAttemptsFromTyped(double typed, int32_t& attempts);

}  // namespace tavrin::screens::composer
