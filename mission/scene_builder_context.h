// The scene builder's working state for one call, shared by its files (not for other callers).
#pragma once
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mission/scene_builder.h"

namespace tavrin::mission {

struct SceneBuildContext {
    WorldSetup setup;                                   // private copy: placement moves bodies here only
    std::vector<std::pair<const char*, uint64_t>> ids;  // (name, id) per BodySpec, in setup order
    // The index of the first BodySpec of each name: a build of thousands of bodies looks names up
    // thousands of times, and a search through the list each time made it quadratic.
    std::unordered_map<std::string_view, size_t> firstIndexOfName;
    BuiltWorld built;
    double unitScale = 1.0;                             // s as given; divisions use it only when > 0
};

// Steps 5 to 12 for the BodySpec at `index`: appearance, gravity, rigid body with its attitude, drag and
// engine, light, and the controlled craft's id. The gravity sources are left for the caller to rebuild
// once every body stands.
void BuildSceneBody(SceneBuildContext& context, size_t index);

// The id of the first body named `name`; 0 when the name is absent or matches none.
uint64_t BodyIdOfName(const SceneBuildContext& context, const char* name);
// The index of the first BodySpec named `name`, or false when the name is absent or matches none.
bool BodyIndexOfName(const SceneBuildContext& context, const char* name, size_t& index);

// True for a finite value above zero.
inline bool Positive(double value) { return std::isfinite(value) && value > 0.0; }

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
