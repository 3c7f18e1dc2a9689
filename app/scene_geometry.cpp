#include "app/scene_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/contacts.h"
#include "engine/gravity/gravity_source.h"

namespace tavrin::app {

using engine::core::Vec3;

// Row `row` of a column-major 4x4 matrix applied to (x, y, z, w).
static float MatrixRow(const float (&m)[16], int32_t row, float x, float y, float z, float w) {
    return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
}

bool SphereHidesPoint(Vec3 eye, Vec3 point, Vec3 centre, double radius) {
    if (!(radius > 0.0)) return false;
    const double r2 = radius * radius;
    if (engine::core::LengthSquared(point - centre) <= r2 || engine::core::LengthSquared(eye - centre) <= r2) return false;
    const Vec3 sight = point - eye;
    const double length2 = engine::core::LengthSquared(sight);
    if (!(length2 > 0.0)) return false;
    // The point of the line of sight nearest the centre, kept between the eye and the point.
    const double t = std::clamp(engine::core::Dot(centre - eye, sight) / length2, 0.0, 1.0);
    return engine::core::LengthSquared(eye + sight * t - centre) < r2;
}

bool WorldToScreen(const render::CameraView& view, const ScreenViewport& viewport, double x, double y, double z,
                   float& screenX, float& screenY, float* clipW) {
    // Relative to the eye in doubles first: world coordinates are too large for floats.
    const float rx = static_cast<float>(x - view.eye[0]);
    const float ry = static_cast<float>(y - view.eye[1]);
    const float rz = static_cast<float>(z - view.eye[2]);
    float eyeSpace[4];
    for (int32_t row = 0; row < 4; ++row) eyeSpace[row] = MatrixRow(view.view, row, rx, ry, rz, 1.0f);
    const float w = MatrixRow(view.projection, 3, eyeSpace[0], eyeSpace[1], eyeSpace[2], eyeSpace[3]);
    if (clipW != nullptr) *clipW = w;
    if (!(w > 1e-6f)) return false;
    const float ndcX = MatrixRow(view.projection, 0, eyeSpace[0], eyeSpace[1], eyeSpace[2], eyeSpace[3]) / w;
    const float ndcY = MatrixRow(view.projection, 1, eyeSpace[0], eyeSpace[1], eyeSpace[2], eyeSpace[3]) / w;
    screenX = (ndcX * 0.5f + 0.5f) * viewport.width + viewport.x;
    screenY = (0.5f - ndcY * 0.5f) * viewport.height + viewport.y;
    return true;
}

double RenderSceneExtent(const render::RenderScene& renderScene, const render::CameraView& view) {
    double extent = 0.0;
    const int32_t count = std::clamp(renderScene.bodyCount, 0, render::kMaxBodyViews);
    for (int32_t i = 0; i < count; ++i) {
        const render::BodyView& body = renderScene.bodies[i];
        if (!body.visible || (!body.model.enabled && !(body.radius > 100.0f))) continue;
        const double distance = std::hypot(body.position[0] - view.eye[0], body.position[1] - view.eye[1],
                                           body.position[2] - view.eye[2]);
        const double stretch = std::max({render::SanitizedScale(body.scale[0]), render::SanitizedScale(body.scale[1]),
                                         render::SanitizedScale(body.scale[2])});
        const double relief = std::fabs(static_cast<double>(body.displacementStrength)) + 1.0;
        extent = std::max(extent, distance + relief * stretch * body.radius * 1.1);
    }
    return extent;
}

double ShapeSupportDistance(const engine::core::RigidBodyState& state, const engine::core::CollisionShape& shape,
                            Vec3 direction) {
    if (!(engine::core::Length(direction) > 1e-12)) direction = {1.0, 0.0, 0.0};
    return engine::core::ShapeExtentAlong(state, shape, direction);
}

double TerrainHeightAtPoint(const engine::core::DisplacementMap& map, Vec3 point, Vec3 bodyPosition,
                            engine::core::Quat bodyOrientation, double bodyRadius) {
    // The contact pass's lookup is written for a gravity source; only these three fields are read.
    engine::gravity::GravitySource body{};
    body.position = bodyPosition;
    body.orientation = bodyOrientation;
    body.radius = bodyRadius;
    return engine::core::TerrainHeight(body, point, map);
}

}  // namespace tavrin::app
