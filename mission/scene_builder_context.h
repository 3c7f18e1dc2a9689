// The scene builder's working state for one call, shared by its files (not for other callers).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "mission/scene_builder.h"

namespace tavrin::mission {

struct SceneBuildContext {
    WorldSetup setup;                                   // private copy: placement moves bodies here only
    std::vector<std::pair<const char*, uint64_t>> ids;  // (name, id) per BodySpec, in setup order
    BuiltWorld built;
    double unitScale = 1.0;                             // s as given; divisions use it only when > 0
};

// Steps 5 to 12 for the BodySpec at `index`: appearance, gravity, rigid body with its attitude, drag and
// engine, light, and the controlled craft's id.
void BuildSceneBody(SceneBuildContext& context, size_t index);

// The id of the first body named `name`; 0 when the name is absent or matches none.
uint64_t BodyIdOfName(const SceneBuildContext& context, const char* name);

// A length divided by the unit scale when the scale is positive, unchanged otherwise.
double ToWorldUnits(const SceneBuildContext& context, double meters);
Vec3 ToWorldUnits(const SceneBuildContext& context, Vec3 meters);

// Each component that is not finite or not positive replaced by 1.
Vec3 SanitizeProportions(Vec3 proportions);

// The body's largest drawn half-size in world units.
double VisualExtent(const BodySpec& spec, double unitScale);

// Start velocity of a rigid body in world units per second, with its velocityRelativeTo body's added.
Vec3 RigidStartVelocity(const SceneBuildContext& context, const BodySpec& spec);

// Appends one view target for the request, or nothing when no spec has its body name.
void AddViewTarget(SceneBuildContext& context, const ViewRequest& request);

// The builder's view pass: the setup's requests, the controlled craft's default view when none was
// asked for, then one view for every drawn body that has none yet.
void AddSceneViews(SceneBuildContext& context);

}  // namespace tavrin::mission
