#include "render/scene/view_frustum.h"

#include <cmath>
#include <initializer_list>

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

}  // namespace tavrin::render
