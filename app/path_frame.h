// Where a remembered point is drawn: in the world frame, following its reference
// body, or turning with it. Trails and the predicted path keep each point's position
// relative to the reference body, so the frame can change while a mission flies.
#pragma once
#include <cstdint>

#include "engine/core/vec3.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "render/scene/render_scene.h"

namespace tavrin::app {

enum PathFrame : int32_t {
    PathFrame_World = 0,       // where the point was
    PathFrame_Centred = 1,     // relative position + the reference's present position
    PathFrame_BodyFixed = 2,   // body-frame position turned by the reference's present orientation
};

// The sample's draw position; the world position when it has no reference, the frame is
// the world frame or the reference body has left the scene.
engine::core::Vec3 ToPathFrame(const engine::predict::PathSample& sample, const engine::scene::SimulationScene& scene,
                               int32_t pathFrame);

// Whether some point lies more than 5 cm (0.05 / lengthScale world units, at least 1e-10)
// from the first; false for one point or none.
bool TrailHasExtent(const engine::core::Vec3* points, int32_t count, double lengthScale);

// Puts every stored point and the live point of the ring into the frame; the ring is
// drawable with two points or more, and in the body-fixed frame only when it has extent
// (a body resting on the surface it is drawn against shows no trail there).
void PrepareTrail(render::TrailRing& ring, const engine::scene::SimulationScene& scene, int32_t pathFrame,
                  double lengthScale);

// The same for the predicted path's copy in the render scene (no ring order, no live
// point); `hasPath` is cleared when the path has fewer than two points or, in the
// body-fixed frame, no extent.
void PreparePredictedPath(render::PredictionView& path, const engine::scene::SimulationScene& scene,
                          int32_t pathFrame, double lengthScale);

}  // namespace tavrin::app
