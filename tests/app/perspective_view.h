// A known camera for the shell's projection tests: looking down -z from `eye`, 90 degrees across,
// square, near 1, far 100.
#pragma once
#include "engine/core/vec3.h"
#include "render/camera/camera_controller.h"

namespace tavrin::app::testing {

inline render::CameraView PerspectiveView(engine::core::Vec3 eye = {}) {
    render::CameraView view{};
    for (int i = 0; i < 4; ++i) view.view[i * 5] = 1.0f;
    const float n = 1.0f, f = 100.0f;
    view.projection[0] = 1.0f;
    view.projection[5] = 1.0f;
    view.projection[10] = -(f + n) / (f - n);
    view.projection[11] = -1.0f;
    view.projection[14] = -2.0f * f * n / (f - n);
    view.eye[0] = eye.x, view.eye[1] = eye.y, view.eye[2] = eye.z;
    return view;
}

}  // namespace tavrin::app::testing
