// Equirectangular texture coordinates of a direction, shared by the terrain lookup of the contact
// pass, the renderer's height maps and the shell's readouts.
#pragma once

#include "engine/core/vec3.h"

namespace tavrin::engine::core {

// The direction from `centre` to `point` as (u, v): u = 1 - longitude / 2pi wrapped into [0, 1)
// with longitude atan2(d.z, d.x), v = acos(d.y / |d|) / pi (0 at the +Y pole, 1 at the -Y pole);
// both 0 when the points are closer than 1e-12.
void DirectionToEquirectUv(Vec3 point, Vec3 centre, float& u, float& v);

}  // namespace tavrin::engine::core
