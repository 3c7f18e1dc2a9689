// The procedural background stars every built mission carries: points in a thick shell 0.6 to 14.6
// light-years from a centre, crowded towards the horizontal plane, warm to white to blue, a few very
// bright. The field depends only on count, unit scale and centre, so a mission always shows one sky.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::mission {

constexpr int32_t kMissionStarCount = 1400;  // stars of every built mission
constexpr double kLightYearMeters = 9.4607e15;

// `count` stars in order of id (1 for the first) about `centre` (world units) at `unitScale` metres per
// world unit; empty when the count is below 1 or the scale is not positive.
std::vector<engine::scene::BackgroundStar> MakeStarField(engine::core::Vec3 centre, double unitScale,
                                                         int32_t count);

}  // namespace tavrin::mission
