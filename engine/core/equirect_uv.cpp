#include "engine/core/equirect_uv.h"

#include <cmath>
#include <numbers>

namespace tavrin::engine::core {

void DirectionToEquirectUv(Vec3 point, Vec3 centre, float& u, float& v) {
    const Vec3 d = point - centre;
    const double length = Length(d);
    if (length < 1e-12) {
        u = 0.0f;
        v = 0.0f;
        return;
    }
    double longitude = std::atan2(d.z, d.x);
    if (longitude < 0.0) longitude += 2.0 * std::numbers::pi;
    float uu = static_cast<float>(1.0 - longitude / (2.0 * std::numbers::pi));
    if (uu >= 1.0f) uu -= 1.0f;
    if (uu < 0.0f) uu += 1.0f;
    double cosine = d.y / length;
    cosine = cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine);
    u = uu;
    v = static_cast<float>(std::acos(cosine) / std::numbers::pi);
}

}  // namespace tavrin::engine::core
