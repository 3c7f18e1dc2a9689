// Which bodies a shadow can fall on, so that the shadow map is drawn and read only where it can
// change a pixel. The light's view is parallel (an orthographic map along one direction), so a
// caster's shadow lies in the cylinder of its bounding sphere running away from the light. A body
// whose bounding sphere meets no other caster's cylinder is lit wherever it faces the light. A
// sphere's shadow on itself is its own night side, which the lighting gives already: the map spans
// every caster, so it cannot resolve the shadows of a body's relief on itself.
#pragma once
#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"

namespace tavrin::render {

// shadowed[i]: body view i is visible, not the light, and may lie in another caster's shadow.
void FindShadowedBodies(const RenderScene& scene, bool (&shadowed)[kMaxBodyViews]);

// Whether a body that may lie in a shadow is in the camera's view: only then is the map needed.
bool ShadowReceiverInView(const RenderScene& scene, const CameraView& camera, const bool (&shadowed)[kMaxBodyViews]);

}  // namespace tavrin::render
