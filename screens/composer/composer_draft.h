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

namespace tavrin::screens::composer {

using engine::core::Quat;
using engine::core::Vec3;
using mission::CatalogEntry;
using mission::ScenarioBody;
using mission::ScenarioDescription;

constexpr int32_t kMaxParentDepth = 16;

bool IsDraftIndex(const ScenarioDescription& draft, int32_t index);
// The body's catalog kind, -1 without a row.
int32_t BodyKind(const ScenarioBody& body);
bool IsCelestialBody(const ScenarioBody& body);
bool IsCraftBody(const ScenarioBody& body);
bool IsVehicleBody(const ScenarioBody& body);  // craft or render proxy
// The body's parent when its parent index names another body of the draft, else -1.
int32_t ValidParentIndex(const ScenarioDescription& draft, int32_t index);

int32_t FirstRootBodyIndex(const ScenarioDescription& draft);
// The draft's primary body when it is a root body, else the first root body.
int32_t PrimaryBodyIndex(const ScenarioDescription& draft);
// The draft's reference body when it is celestial, else the first vehicle's parent, else the first root.
int32_t ReferenceBodyIndex(const ScenarioDescription& draft);
// The first body made from a row with the same id, -1 when none.
int32_t FindDraftBodyByCatalog(const ScenarioDescription& draft, const CatalogEntry& entry);
int32_t FirstCraftIndex(const ScenarioDescription& draft);
int32_t CountCelestialBodies(const ScenarioDescription& draft);

// The body's absolute position in metres: its own relative position plus its parents', at most 16
// levels deep (so a parent cycle ends instead of recursing for ever).
Vec3 DraftBodyPosition(const ScenarioDescription& draft, int32_t index, int32_t depth);

// v over its length, or (0, 1, 0) when the length is at most 1e-9.
Vec3 UnitVectorOrUp(Vec3 v);

// The quaternion that turns unit vector a onto unit vector b (half a turn about a perpendicular axis
// when they are opposite).
Quat RotationBetween(Vec3 a, Vec3 b);

// A body index after body `removed` was erased: the removed one becomes -1, later ones move down.
void ShiftIndexAfterRemoval(int32_t& index, int32_t removed);

// Erases body `index`, renumbers every parent, the primary and the reference body (the removed one
// becomes -1), and clears the selection. Nothing for an index outside the draft.
void RemoveDraftBody(ScenarioDescription& draft, int32_t index);

// Brings the propagator's numbers into the ranges the Models step allows: accuracy 1e-15..1e-3,
// minimum step at least 1e-6 s, maximum and initial step at least the minimum, reflectivity 1..2.
// A value that is not a number (or infinite) goes back to the description's default first.
void ClampPropagatorInputs(ScenarioDescription& draft);
// The step-attempts number typed as a double: rounded to the nearest integer, 1..1000.
int32_t StepAttemptsFromTyped(double typed);

}  // namespace tavrin::screens::composer
