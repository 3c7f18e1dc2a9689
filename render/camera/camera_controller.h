// The 3D view's camera: follows one body in one of nine modes (orbit, chase, pilot and six fixed
// views along the body's axes) and glides between modes over half a second along a smoothstep.
// The view matrix holds only the camera's rotation: everything is drawn relative to the eye.
#pragma once
#include <cstdint>

namespace tavrin::render {

enum CameraMode : int32_t {
    CameraMode_Orbit = 0,
    CameraMode_Chase = 1,
    CameraMode_Pilot = 2,
    CameraMode_Top = 3,
    CameraMode_Left = 4,
    CameraMode_Right = 5,
    CameraMode_Bottom = 6,
    CameraMode_Front = 7,
    CameraMode_Back = 8,
};

struct CameraController {
    double target[3];          // the followed point
    double forward[3];         // the followed body's forward axis, unit length
    double up[3];              // its up axis, unit length
    float orbitYaw, orbitPitch;
    float orbitDistance;
    float minDistance, maxDistance;
    float dragSensitivity;     // radians per pixel
    float chaseYaw, chasePitch;
    float chaseDistance;
    float pilotYaw, pilotPitch;
    float axisDistance;        // distance of the six fixed views
    int32_t mode;              // CameraMode
    int32_t previousMode;
    float transition;          // progress of the last mode change, 0..1
    float transitionRate;      // per second: 2 makes a change take 0.5 s
    double transitionStart[3]; // eye when the last change began
    bool dragging;             // left button held over the 3D view
    double lastCursorX, lastCursorY;
};

struct CameraView {
    float view[16];            // column-major, rotation only
    float projection[16];      // column-major
    double eye[3];             // world units
};

void InitCameraController(CameraController& camera, double targetX, double targetY, double targetZ, float distance);
void SetCameraFrame(CameraController& camera, double targetX, double targetY, double targetZ, double forwardX, double forwardY,
                    double forwardZ, double upX, double upY, double upZ);
void CycleCameraMode(CameraController& camera);           // key C: orbit, chase, pilot; fixed views go to orbit
void SetCameraMode(CameraController& camera, int32_t mode);  // nothing when already in that mode
void AdvanceCameraTransition(CameraController& camera, float seconds);
void OnCameraMouseButton(CameraController& camera, int32_t button, int32_t action, double x, double y);
void OnCameraMouseMove(CameraController& camera, double x, double y);
void OnCameraScroll(CameraController& camera, double offset);
// `farHint` pushes the far plane out to contain the scene (0 for none).
CameraView ComputeCameraView(const CameraController& camera, float aspect, float fovDegrees, double farHint);

// The eyes of the modes, exposed for the workspace and the tests.
void ComputeModeEye(const CameraController& camera, int32_t mode, double eye[3]);
void ComputeChaseEye(const CameraController& camera, double eye[3]);
void ComputeCockpitLook(const CameraController& camera, const double eye[3], double look[3]);
void ComputeAxisViewEye(const CameraController& camera, int32_t mode, double eye[3], double up[3]);

}  // namespace tavrin::render
