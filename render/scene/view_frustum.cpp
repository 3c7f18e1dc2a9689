#include "render/scene/view_frustum.h"

#include <algorithm>
#include <cmath>

#include "render/gl/shadow_pass.h"
#include "render/scene/matrix4.h"

namespace tavrin::render {

bool SphereInView(const CameraView& camera, const double centre[3], double radius) {
    const double d[3] = {centre[0] - camera.eye[0], centre[1] - camera.eye[1], centre[2] - camera.eye[2]};
    if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2])) return false;
    const double r = std::isfinite(radius) && radius > 0.0 ? radius : 0.0;
    float m[16];
    Matrix4Multiply(camera.projection, camera.view, m);
    auto row = [&m](int i, int k) { return static_cast<double>(m[k * 4 + i]); };
    // Each plane is row 3 plus or minus row 0, 1 or 2 of the view-projection.
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {1.0, -1.0}) {
            double plane[4];
            for (int k = 0; k < 4; ++k) plane[k] = row(3, k) + sign * row(axis, k);
            const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            if (!(length > 0.0)) continue;
            const double distance = (plane[0] * d[0] + plane[1] * d[1] + plane[2] * d[2] + plane[3]) / length;
            if (distance < -r) return false;
        }
    return true;
}

bool ShadowReceiverInView(const RenderScene& scene, const CameraView& camera) {
    const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    bool anyCaster = false;
    for (int32_t i = 0; i < count; ++i) anyCaster = anyCaster || CastsShadow(scene, scene.bodies[i]);
    if (!anyCaster) return false;
    for (int32_t i = 0; i < count; ++i) {
        const BodyView& view = scene.bodies[i];
        if (!view.visible || (scene.hasLight && view.id == scene.lightBodyId)) continue;
        if (view.model.enabled) return true;
        const double largest = std::max({SanitizedScale(view.scale[0]), SanitizedScale(view.scale[1]), SanitizedScale(view.scale[2])});
        // Displacement lifts the surface by up to its strength in radii.
        const double lift = 1.0 + std::max(0.0, static_cast<double>(std::fabs(view.displacementStrength)));
        if (SphereInView(camera, view.position, view.radius * largest * lift)) return true;
    }
    return false;
}

}  // namespace tavrin::render
