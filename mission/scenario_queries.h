// Small queries on a scenario description that building a mission and the Composer's steps share:
// which bodies are celestial bodies, craft and roots, where a body is in absolute terms, and the
// rotation that turns a model's length axis away from its parent.
// A celestial body has a catalog row of kind 0, a craft kind 1, a render proxy kind 2; a root body is
// a celestial body without a parent.
#pragma once
#include <cstdint>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "mission/catalog.h"
#include "mission/scenario_description.h"

namespace tavrin::mission {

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
int32_t FirstCraftIndex(const ScenarioDescription& draft);

// The body's absolute position in metres: its own relative position plus its parents', at most 16
// levels deep (so a parent cycle ends instead of recursing for ever).
engine::core::Vec3 DraftBodyPosition(const ScenarioDescription& draft, int32_t index, int32_t depth);

// v over its length, or (0, 1, 0) when the length is at most 1e-9.
engine::core::Vec3 UnitVectorOrUp(engine::core::Vec3 v);

// The quaternion that turns unit vector a onto unit vector b (half a turn about a perpendicular axis
// when they are opposite).
engine::core::Quat RotationBetween(engine::core::Vec3 a, engine::core::Vec3 b);

}  // namespace tavrin::mission
