// The screen-space items the workspace draws over the 3D view: a name label per drawn body, a
// cross where an engine started or stopped, and the outline of up to three orbits of bodies on
// rails. Built every frame after the camera is set, for the rectangle the 3D view occupies.
#pragma once
#include <cstdint>

#include "app/scene_geometry.h"
#include "app/trails.h"
#include "engine/scene/simulation_scene.h"
#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"
#include "workspace/overlays/view_overlay_items.h"

namespace tavrin::app {

inline constexpr double kOtherBodyLabelColor[3] = {0.62, 0.68, 0.78};
inline constexpr double kOrbitOutlineColor[3] = {0.3, 0.62, 0.4};

// Refills `items` for `viewport` (also stored in it): not valid and empty when the viewport has no
// area. Labels need a drawn body view of the render scene with the body's id; event markers are
// placed in `pathFrame` like the trails.
void BuildOverlayItems(const engine::scene::SimulationScene& scene, const render::RenderScene& renderScene,
                       const render::CameraView& view, const EventRing& events, int32_t pathFrame,
                       const ScreenViewport& viewport, workspace::ViewOverlayItems& items);

}  // namespace tavrin::app
