// Whether a sphere can be seen by a camera: the six planes of its view-projection, taken from the
// eye-relative matrices of a CameraView. Used to leave out work for what no pixel shows.
#pragma once
#include "render/camera/camera_controller.h"

namespace tavrin::render {

// True when any part of the sphere (world centre, radius in world units) lies inside the frustum.
// A radius that is not finite or negative counts as 0; a centre that is not finite is never in view.
bool SphereInView(const CameraView& camera, const double centre[3], double radius);

}  // namespace tavrin::render
