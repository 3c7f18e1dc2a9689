// Whether a sphere can be seen by a camera: the six planes of its view-projection, taken from the
// eye-relative matrices of a CameraView. Used to leave out work for what no pixel shows.
#pragma once
#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"

namespace tavrin::render {

// True when any part of the sphere (world centre, radius in world units) lies inside the frustum.
// A radius that is not finite or negative counts as 0; a centre that is not finite is never in view.
bool SphereInView(const CameraView& camera, const double centre[3], double radius);

// Whether anything in view can receive a shadow: a visible body other than the light whose bounds
// meet the frustum (a model, whose bounds the scene does not carry, always counts), while at least
// one body casts a shadow at all.
bool ShadowReceiverInView(const RenderScene& scene, const CameraView& camera);

}  // namespace tavrin::render
