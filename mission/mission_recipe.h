// Pieces the built-in missions share: the catalog Earth spinning with the sidereal day, the Sun that
// lights them, and one step of a plan.
#pragma once
#include <cstdint>

#include "mission/world_setup.h"

namespace tavrin::mission {

constexpr double kSunDistanceMeters = 149597870700.0;
constexpr double kEarthRadiusMeters = 6371000.0;  // the catalog Earth's mean radius

// A setup with the example missions' common fields: the unit scale, drag switch, collisions on, the craft
// as controlled and target body, the Earth as central and reference body, and the default view distance.
WorldSetup MakeExampleSetup(double unitScale, bool atmosphericDrag, const char* craftName, float defaultViewDistance);

// A view of `bodyName`, labelled with its name, looking from `direction` with +Y up.
ViewRequest MakeViewRequest(const char* bodyName, float distance, bool makeCurrent, Vec3 direction = {1.0, 0.0, 0.0});

// A body from a catalog row's description block (no ephemeris name, no spin).
BodySpec MakeCatalogBody(const char* catalogId, const char* name);

// "Earth" at the origin with every value of the catalog's Earth, spinning about +Y with the sidereal day.
BodySpec MakeRecipeEarth();

// "Sun" at 1 AU along -X: drawn, lighting with `lightIntensity`, and gravitating with the catalog Sun's
// mass only when `gravitating` (otherwise the anchoring gives it that).
BodySpec MakeRecipeSun(float lightIntensity, bool gravitating);

// One plan step: no duration, attitude `attitude` (or none when negative), custom direction +X, the
// engine and throttle set.
SequenceItem PlanItem(double start, int32_t attitude, bool engineOn, double throttle, const char* label);

}  // namespace tavrin::mission
