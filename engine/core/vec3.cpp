#include "engine/core/vec3.h"

namespace tavrin::engine::core {

Vec3 NormalizeOrUnitX(Vec3 v) {
    const double length = Length(v);
    if (!(length > kMinDirectionLength)) return {1.0, 0.0, 0.0};
    return v / length;
}

Vec3 NormalizeOrZero(Vec3 v) {
    const double length = Length(v);
    if (!(length > kMinDirectionLength)) return {0.0, 0.0, 0.0};
    return v / length;
}

Vec3 EquatorialToWorld(Vec3 e) { return {e.x, e.z, -e.y}; }

Vec3 WorldToEquatorial(Vec3 w) { return {w.x, -w.z, w.y}; }

}  // namespace tavrin::engine::core
