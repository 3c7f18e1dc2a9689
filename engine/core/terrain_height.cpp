// Terrain lookup of a surface contact: an equirectangular height grid around a source.
#include <algorithm>
#include <cmath>

#include "engine/core/contacts.h"
#include "engine/core/equirect_uv.h"

namespace tavrin::engine::core {

bool IsTerrainSlotUsable(const DisplacementMap& slot) {
    if (!slot.loaded || !slot.heights || slot.width <= 0 || slot.height <= 0) return false;
    // A grid smaller than width x height would be read past its end.
    return slot.heights->size() >= static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height);
}

const DisplacementMap* FindSourceTerrain(const PhysicsWorld& world, const gravity::GravitySource& source) {
    if (!source.hasTerrain) return nullptr;
    const int32_t slots = std::clamp(world.terrainCount, int32_t{0}, kMaxTerrainSlots);
    for (int32_t k = 0; k < slots; ++k) {
        if (world.terrain[k].bodyId == source.id && IsTerrainSlotUsable(world.terrain[k])) return &world.terrain[k];
    }
    return nullptr;
}

// Bilinear sample of the grid at texture coordinates (u, v); the bias when the grid cannot be read.
static float SampleGrid(const DisplacementMap& slot, double u, double v) {
    if (!IsTerrainSlotUsable(slot)) return slot.bias;
    const int32_t width = std::max(slot.width, 1);
    const int32_t height = std::max(slot.height, 1);
    const double gx = (width - 1) * (u - std::floor(u));
    const double gy = std::clamp(v, 0.0, 1.0) * (height - 1);
    if (!std::isfinite(gx) || !std::isfinite(gy)) return slot.bias;
    const int32_t c0 = std::clamp(static_cast<int32_t>(gx), 0, width - 1);
    const int32_t c1 = (c0 + 1) % width;
    const int32_t r0 = std::clamp(static_cast<int32_t>(gy), 0, height - 1);
    const int32_t r1 = r0 + 1 < height ? r0 + 1 : r0;
    const float fx = static_cast<float>(gx - c0);
    const float fy = static_cast<float>(gy - r0);
    const std::vector<float>& h = *slot.heights;
    const size_t w = static_cast<size_t>(width);
    const float top = h[r0 * w + c0] * (1.0f - fx) + h[r0 * w + c1] * fx;
    const float bottom = h[r1 * w + c0] * (1.0f - fx) + h[r1 * w + c1] * fx;
    return top * (1.0f - fy) + bottom * fy;
}

double TerrainHeight(const gravity::GravitySource& source, Vec3 bodyPosition, const DisplacementMap& slot) {
    const Vec3 offset = bodyPosition - source.position;
    const Quat q = source.orientation;
    const double q2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    const Vec3 local = q2 < 1e-12 ? offset : InverseRotateByQuat(q, offset);
    float u = 0.0f, v = 0.0f;
    DirectionToEquirectUv(local, {0.0, 0.0, 0.0}, u, v);
    const float sample = SampleGrid(slot, u, v);
    return (static_cast<double>(sample) - slot.bias) * slot.strength * source.radius;
}

}  // namespace tavrin::engine::core
