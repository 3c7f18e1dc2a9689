#include "render/camera/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrin::render;

TEST(CameraController, ModeChanges) {
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, 10.0f);
    struct Step { const char* name; int action; int32_t argument; int32_t mode; float transition; };
    // action 0: cycle, 1: set mode, 2: advance by argument tenths of a second
    const Step kSteps[] = {
        {"C from orbit goes to chase", 0, 0, CameraMode_Chase, 0.0f},
        {"half a second completes it", 2, 5, CameraMode_Chase, 1.0f},
        {"C again goes to pilot", 0, 0, CameraMode_Pilot, 0.0f},
        {"C a third time is orbit again", 0, 0, CameraMode_Orbit, 0.0f},
        {"quarter second is halfway", 2, 2, CameraMode_Orbit, 0.4f},
        {"key 1 sets top", 1, CameraMode_Top, CameraMode_Top, 0.0f},
        {"the same mode changes nothing", 2, 1, CameraMode_Top, 0.2f},
        {"setting top again does not restart", 1, CameraMode_Top, CameraMode_Top, 0.2f},
        {"C in a fixed view goes to orbit", 0, 0, CameraMode_Orbit, 0.0f},
    };
    for (const Step& s : kSteps) {
        if (s.action == 0) CycleCameraMode(camera);
        else if (s.action == 1) SetCameraMode(camera, s.argument);
        else AdvanceCameraTransition(camera, static_cast<float>(s.argument) / 10.0f);
        EXPECT_EQ(camera.mode, s.mode) << s.name;
        EXPECT_NEAR(camera.transition, s.transition, 1e-6) << s.name;
    }
}

TEST(CameraController, HalfwayTransitionAndPilotLook) {
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, 10.0f);
    double start[3];
    ComputeModeEye(camera, CameraMode_Orbit, start);
    SetCameraMode(camera, CameraMode_Front);
    AdvanceCameraTransition(camera, 0.25f);  // progress 0.5: smoothstep(0.5) = 0.5
    double target[3];
    ComputeModeEye(camera, CameraMode_Front, target);
    const CameraView view = ComputeCameraView(camera, 1.0f, 60.0f, 0.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(view.eye[k], 0.5 * (start[k] + target[k]), 1e-6);
    EXPECT_NEAR(target[0], 10.0, 1e-9) << "front is along the body's forward axis";

    // During a change into pilot the camera still looks at the target; afterwards ahead along +X.
    SetCameraMode(camera, CameraMode_Pilot);
    AdvanceCameraTransition(camera, 0.25f);
    CameraView during = ComputeCameraView(camera, 1.0f, 60.0f, 0.0);
    const double toTarget[3] = {-during.eye[0], -during.eye[1], -during.eye[2]};
    const double length = std::sqrt(toTarget[0] * toTarget[0] + toTarget[1] * toTarget[1] + toTarget[2] * toTarget[2]);
    // Row 2 of the view matrix is -forward.
    EXPECT_NEAR(-during.view[2], toTarget[0] / length, 1e-5);
    AdvanceCameraTransition(camera, 1.0f);
    const CameraView after = ComputeCameraView(camera, 1.0f, 60.0f, 0.0);
    EXPECT_NEAR(-after.view[2], 1.0, 1e-6) << "the pilot looks along the body's forward axis";
}

TEST(CameraController, FrameFallbacksAndMouse) {
    CameraController camera;
    InitCameraController(camera, 1, 2, 3, 10.0f);
    SetCameraFrame(camera, 0, 0, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(camera.forward[0], 1.0) << "a zero forward becomes +X";
    SetCameraFrame(camera, 0, 0, 0, 0, 1, 0, 0, 1, 0);  // forward parallel to up
    double eye[3], up[3];
    ComputeAxisViewEye(camera, CameraMode_Right, eye, up);
    EXPECT_NEAR(eye[2], 10.0, 1e-9) << "the side vector falls back to +Z";

    OnCameraMouseButton(camera, 1, 1, 0, 0);
    EXPECT_FALSE(camera.dragging) << "the right button is ignored";
    OnCameraMouseButton(camera, 0, 1, 100, 100);
    OnCameraMouseButton(camera, 1, 0, 100, 100);
    EXPECT_TRUE(camera.dragging) << "a right-button release does not end a drag";
    const float yaw = camera.orbitYaw;
    OnCameraMouseMove(camera, 110, 100);
    EXPECT_NEAR(camera.orbitYaw, yaw - 0.045f, 1e-6);
    OnCameraMouseMove(camera, 110, -100000);
    EXPECT_NEAR(camera.orbitPitch, 1.5393804f, 1e-6) << "pitch is clamped at 88.2 degrees";

    OnCameraScroll(camera, -20);
    EXPECT_NEAR(camera.orbitDistance, 30.0f, 1e-4) << "twenty notches back triples the distance";
    OnCameraScroll(camera, 100);
    EXPECT_EQ(camera.orbitDistance, camera.minDistance);
}

TEST(CameraController, ProjectionAndClipPlanes) {
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, 100.0f);
    const CameraView view = ComputeCameraView(camera, 2.0f, 90.0f, 0.0);
    EXPECT_NEAR(view.projection[5], 1.0, 1e-6) << "tan 45 = 1";
    EXPECT_NEAR(view.projection[0], 0.5, 1e-6);
    // near = min(0.01 far, 1) = 1, far = 1e7: the depth terms of the usual perspective matrix.
    const double nearPlane = 1.0, farPlane = 1e7;
    EXPECT_NEAR(view.projection[10], -(farPlane + nearPlane) / (farPlane - nearPlane), 1e-6);
    EXPECT_NEAR(view.projection[14], -2 * farPlane * nearPlane / (farPlane - nearPlane), 1e-3);
    EXPECT_EQ(view.view[12], 0.0f) << "the view holds no translation";
    const CameraView hinted = ComputeCameraView(camera, 2.0f, 90.0f, 1e9);
    EXPECT_NEAR(hinted.projection[10], -(1e9 + 1.0) / (1e9 - 1.0), 1e-7);
}
