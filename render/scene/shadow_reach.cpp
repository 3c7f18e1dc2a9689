#include "render/scene/shadow_reach.h"

#include <algorithm>
#include <cmath>

#include "render/gl/shadow_pass.h"
#include "render/scene/view_frustum.h"

namespace tavrin::render {

namespace {

// The radius of a sphere holding everything drawn of the body: its largest scale, and the lift of
// its displacement (in radii).
double BoundingRadius(const BodyView& view) {
    const double largest = std::max({SanitizedScale(view.scale[0]), SanitizedScale(view.scale[1]), SanitizedScale(view.scale[2])});
    const double lift = std::isfinite(view.displacementStrength) ? std::fabs(static_cast<double>(view.displacementStrength)) : 0.0;
    const double radius = static_cast<double>(view.radius) * largest * (1.0 + lift);
    return std::isfinite(radius) && radius > 0.0 ? radius : 0.0;
}

bool Receives(const RenderScene& scene, const BodyView& view) {
    return view.visible && !(scene.hasLight && view.id == scene.lightBodyId);
}

// Whether the receiver's bounding sphere meets the caster's shadow cylinder, `away` pointing from
// the light into the scene. A little slack keeps the test on the safe side of rounding.
bool InShadowOf(const BodyView& caster, const BodyView& receiver, const double away[3]) {
    const double reach = (BoundingRadius(caster) + BoundingRadius(receiver)) * 1.01;
    double v[3];
    for (int k = 0; k < 3; ++k) v[k] = receiver.position[k] - caster.position[k];
    const double along = v[0] * away[0] + v[1] * away[1] + v[2] * away[2];
    if (!(along > -reach)) return false;  // wholly on the light's side of the caster (or not a number)
    double across = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = v[k] - along * away[k];
        across += d * d;
    }
    return std::sqrt(across) < reach;
}

}  // namespace

void FindShadowedBodies(const RenderScene& scene, bool (&shadowed)[kMaxBodyViews]) {
    std::fill(std::begin(shadowed), std::end(shadowed), false);
    const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    float centre[3], light[3];
    ShadowLightFrame(scene, centre, light);
    const double away[3] = {-light[0], -light[1], -light[2]};
    for (int32_t r = 0; r < count; ++r) {
        const BodyView& receiver = scene.bodies[r];
        if (!Receives(scene, receiver)) continue;
        for (int32_t c = 0; c < count && !shadowed[r]; ++c)
            if (c != r && CastsShadow(scene, scene.bodies[c]) && InShadowOf(scene.bodies[c], receiver, away)) shadowed[r] = true;
    }
}

bool ShadowReceiverInView(const RenderScene& scene, const CameraView& camera, const bool (&shadowed)[kMaxBodyViews]) {
    const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    for (int32_t i = 0; i < count; ++i)
        if (shadowed[i] && SphereInView(camera, scene.bodies[i].position, BoundingRadius(scene.bodies[i]))) return true;
    return false;
}

}  // namespace tavrin::render
