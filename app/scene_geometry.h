// Geometry the shell needs around the 3D view: projecting a world point to the
// screen, how far the drawn scene reaches from the eye, a shape's extent along a
// direction and the terrain height under a point.
#pragma once
#include <cstdint>

#include "engine/core/physics_world.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"

namespace tavrin::app {

// A rectangle of the window in pixels, y measured down from the top.
struct ScreenViewport {
    float x, y;
    float width, height;
};

// The screen point of a world point (world units). False when the point is behind the
// camera or in the eye's plane (clip w not above 1e-6); `clipW` receives w when given.
bool WorldToScreen(const render::CameraView& view, const ScreenViewport& viewport, double x, double y, double z,
                   float& screenX, float& screenY, float* clipW = nullptr);

// Whether a sphere (a planet as drawn) stands between the eye and a point: the line of sight passes
// inside it before it reaches the point. A point inside the sphere, or an eye inside it, is never
// counted as hidden; a point on the near side above the surface is seen.
bool SphereHidesPoint(engine::core::Vec3 eye, engine::core::Vec3 point, engine::core::Vec3 centre, double radius);

// The largest reach from the eye of the visible body views that carry a model or are
// larger than 100 units (relief and per-axis stretch included, 10 % margin); 0 for none.
// The camera takes it as the far-plane hint.
double RenderSceneExtent(const render::RenderScene& renderScene, const render::CameraView& view);

// How far the shape reaches from the body's centre along a world direction; a direction
// too short to have one counts as +X.
double ShapeSupportDistance(const engine::core::RigidBodyState& state, const engine::core::CollisionShape& shape,
                            engine::core::Vec3 direction);

// The terrain height (world units) under `point` of a body with this position,
// orientation and radius: the map sampled in the body's turning frame, minus its bias,
// times its strength and the radius. 0 for a map without usable data.
double TerrainHeightAtPoint(const engine::core::DisplacementMap& map, engine::core::Vec3 point,
                            engine::core::Vec3 bodyPosition, engine::core::Quat bodyOrientation, double bodyRadius);

}  // namespace tavrin::app
