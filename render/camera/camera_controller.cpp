#include "render/camera/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin::render {

namespace {

struct Frame {
    double f[3], u[3], s[3];  // forward, re-orthogonalised up, side
};

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void NormalizeOr(double v[3], double x, double y, double z) {
    const double length = Length(v);
    if (length < 1e-12) { v[0] = x; v[1] = y; v[2] = z; return; }
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

void Cross(const double a[3], const double b[3], double out[3]) {
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

Frame BodyFrame(const CameraController& camera) {
    Frame frame;
    std::memcpy(frame.f, camera.forward, sizeof frame.f);
    NormalizeOr(frame.f, 1, 0, 0);
    double up[3];
    std::memcpy(up, camera.up, sizeof up);
    NormalizeOr(up, 0, 1, 0);
    Cross(frame.f, up, frame.s);
    NormalizeOr(frame.s, 0, 0, 1);
    Cross(frame.s, frame.f, frame.u);
    NormalizeOr(frame.u, 0, 1, 0);
    return frame;
}

float* ModeDistance(CameraController& camera) {
    switch (camera.mode) {
        case CameraMode_Orbit: return &camera.orbitDistance;
        case CameraMode_Chase: return &camera.chaseDistance;
        case CameraMode_Pilot: return nullptr;
        default: return &camera.axisDistance;
    }
}

void StartModeChange(CameraController& camera, int32_t mode) {
    ComputeModeEye(camera, camera.mode, camera.transitionStart);
    camera.previousMode = camera.mode;
    camera.mode = mode;
    camera.transition = 0.0f;
    camera.dragging = false;
}

}  // namespace

void InitCameraController(CameraController& camera, double targetX, double targetY, double targetZ, float distance) {
    camera = CameraController{};
    camera.target[0] = targetX; camera.target[1] = targetY; camera.target[2] = targetZ;
    camera.forward[0] = 1.0;
    camera.up[1] = 1.0;
    camera.orbitYaw = 0.65f;
    camera.orbitPitch = 0.38f;
    camera.orbitDistance = distance;
    camera.minDistance = 1e-4f;
    camera.maxDistance = 5e10f;
    camera.dragSensitivity = 0.0045f;
    camera.chasePitch = 0.35f;
    camera.chaseDistance = distance;
    camera.axisDistance = distance;
    camera.mode = CameraMode_Orbit;
    camera.previousMode = CameraMode_Orbit;
    camera.transition = 1.0f;
    camera.transitionRate = 2.0f;
    camera.transitionStart[0] = targetX;
    camera.transitionStart[1] = targetY + distance;
    camera.transitionStart[2] = targetZ;
}

void SetCameraFrame(CameraController& camera, double targetX, double targetY, double targetZ, double forwardX, double forwardY,
                    double forwardZ, double upX, double upY, double upZ) {
    camera.target[0] = targetX; camera.target[1] = targetY; camera.target[2] = targetZ;
    camera.forward[0] = forwardX; camera.forward[1] = forwardY; camera.forward[2] = forwardZ;
    NormalizeOr(camera.forward, 1, 0, 0);
    camera.up[0] = upX; camera.up[1] = upY; camera.up[2] = upZ;
    NormalizeOr(camera.up, 0, 1, 0);
}

void ComputeChaseEye(const CameraController& camera, double eye[3]) {
    const Frame frame = BodyFrame(camera);
    const double cy = std::cos(camera.chaseYaw), sy = std::sin(camera.chaseYaw);
    const double cp = std::cos(camera.chasePitch), sp = std::sin(camera.chasePitch);
    for (int k = 0; k < 3; ++k)
        eye[k] = camera.target[k] + camera.chaseDistance * (cy * (sp * frame.u[k] - cp * frame.f[k]) + sy * frame.s[k]);
}

void ComputeCockpitLook(const CameraController& camera, const double eye[3], double look[3]) {
    const Frame frame = BodyFrame(camera);
    const double cy = std::cos(camera.pilotYaw), sy = std::sin(camera.pilotYaw);
    const double cp = std::cos(camera.pilotPitch), sp = std::sin(camera.pilotPitch);
    for (int k = 0; k < 3; ++k) look[k] = eye[k] + cy * (cp * frame.f[k] + sp * frame.u[k]) + sy * frame.s[k];
}

void ComputeAxisViewEye(const CameraController& camera, int32_t mode, double eye[3], double up[3]) {
    const Frame frame = BodyFrame(camera);
    double direction[3];
    const double* upAxis = frame.u;
    for (int k = 0; k < 3; ++k) {
        switch (mode) {
            case CameraMode_Top: direction[k] = frame.u[k]; break;
            case CameraMode_Left: direction[k] = -frame.s[k]; break;
            case CameraMode_Right: direction[k] = frame.s[k]; break;
            case CameraMode_Bottom: direction[k] = -frame.u[k]; break;
            case CameraMode_Front: direction[k] = frame.f[k]; break;
            default: direction[k] = -frame.f[k]; break;
        }
    }
    if (mode == CameraMode_Top || mode == CameraMode_Bottom) upAxis = frame.f;
    for (int k = 0; k < 3; ++k) {
        eye[k] = camera.target[k] + camera.axisDistance * direction[k];
        up[k] = upAxis[k];
    }
}

void ComputeModeEye(const CameraController& camera, int32_t mode, double eye[3]) {
    if (mode == CameraMode_Orbit) {
        const double cp = std::cos(camera.orbitPitch);
        eye[0] = camera.target[0] + camera.orbitDistance * std::sin(camera.orbitYaw) * cp;
        eye[1] = camera.target[1] + camera.orbitDistance * std::sin(camera.orbitPitch);
        eye[2] = camera.target[2] + camera.orbitDistance * std::cos(camera.orbitYaw) * cp;
    } else if (mode == CameraMode_Chase) {
        ComputeChaseEye(camera, eye);
    } else if (mode == CameraMode_Pilot) {
        std::memcpy(eye, camera.target, sizeof camera.target);
    } else {
        double up[3];
        ComputeAxisViewEye(camera, mode, eye, up);
    }
}

void CycleCameraMode(CameraController& camera) {
    int32_t next = CameraMode_Orbit;
    if (camera.mode == CameraMode_Orbit) next = CameraMode_Chase;
    else if (camera.mode == CameraMode_Chase) next = CameraMode_Pilot;
    StartModeChange(camera, next);
}

void SetCameraMode(CameraController& camera, int32_t mode) {
    if (mode == camera.mode || mode < CameraMode_Orbit || mode > CameraMode_Back) return;
    StartModeChange(camera, mode);
}

void AdvanceCameraTransition(CameraController& camera, float seconds) {
    if (camera.transition < 1.0f) camera.transition = std::min(1.0f, camera.transition + seconds * camera.transitionRate);
}

void OnCameraMouseButton(CameraController& camera, int32_t button, int32_t action, double x, double y) {
    if (button != 0) return;
    camera.lastCursorX = x;
    camera.lastCursorY = y;
    camera.dragging = action == 1;
}

void OnCameraMouseMove(CameraController& camera, double x, double y) {
    if (!camera.dragging) return;
    const float dx = static_cast<float>(x - camera.lastCursorX);
    const float dy = static_cast<float>(y - camera.lastCursorY);
    camera.lastCursorX = x;
    camera.lastCursorY = y;
    const float k = camera.dragSensitivity;
    if (camera.mode == CameraMode_Orbit) {
        camera.orbitYaw -= k * dx;
        camera.orbitPitch = std::clamp(camera.orbitPitch - k * dy, -1.5393804f, 1.5393804f);
    } else if (camera.mode == CameraMode_Chase) {
        camera.chaseYaw -= k * dx;
        camera.chasePitch = std::clamp(camera.chasePitch - k * dy, 0.05f, 1.4137167f);
    } else if (camera.mode == CameraMode_Pilot) {
        camera.pilotYaw -= k * dx;
        camera.pilotPitch = std::clamp(camera.pilotPitch - k * dy, -1.4137167f, 1.4137167f);
    }
}

void OnCameraScroll(CameraController& camera, double offset) {
    float* distance = ModeDistance(camera);
    if (distance == nullptr) return;
    const double next = *distance - offset * *distance * 0.1;
    *distance = static_cast<float>(std::clamp(next, static_cast<double>(camera.minDistance), static_cast<double>(camera.maxDistance)));
}

CameraView ComputeCameraView(const CameraController& camera, float aspect, float fovDegrees, double farHint) {
    CameraView view{};
    double modeEye[3];
    ComputeModeEye(camera, camera.mode, modeEye);
    const double p = camera.transition;
    const double s = (3.0 - 2.0 * p) * p * p;
    double eye[3];
    for (int k = 0; k < 3; ++k) eye[k] = camera.transitionStart[k] + (modeEye[k] - camera.transitionStart[k]) * s;

    double look[3];
    if (camera.mode == CameraMode_Pilot && p >= 1.0) ComputeCockpitLook(camera, eye, look);
    else std::memcpy(look, camera.target, sizeof look);

    double up[3] = {0, 1, 0};
    double distance = camera.orbitDistance;
    if (camera.mode == CameraMode_Chase || camera.mode == CameraMode_Pilot) {
        const Frame frame = BodyFrame(camera);
        std::memcpy(up, frame.u, sizeof up);
        if (camera.mode == CameraMode_Chase) distance = camera.chaseDistance;
    } else if (camera.mode != CameraMode_Orbit) {
        double axisEye[3];
        ComputeAxisViewEye(camera, camera.mode, axisEye, up);
        distance = camera.axisDistance;
    }

    const double nearStart = std::max(1e-9, 0.01 * distance);
    const double farPlane = std::max({10.0 * nearStart, farHint, 1e5 * distance});
    const double nearPlane = std::min(0.01 * farPlane, nearStart);

    // Rotation only, in single precision, eye at the origin.
    float f[3], u[3], side[3];
    double fd[3] = {look[0] - eye[0], look[1] - eye[1], look[2] - eye[2]};
    const double fl = std::max(Length(fd), 1e-9);
    for (int k = 0; k < 3; ++k) f[k] = static_cast<float>(fd[k] / fl);
    const float upf[3] = {static_cast<float>(up[0]), static_cast<float>(up[1]), static_cast<float>(up[2])};
    side[0] = f[1] * upf[2] - f[2] * upf[1];
    side[1] = f[2] * upf[0] - f[0] * upf[2];
    side[2] = f[0] * upf[1] - f[1] * upf[0];
    const float sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    if (sl < 1e-9f) { side[0] = 1; side[1] = 0; side[2] = 0; }
    else for (float& c : side) c /= sl;
    u[0] = side[1] * f[2] - side[2] * f[1];
    u[1] = side[2] * f[0] - side[0] * f[2];
    u[2] = side[0] * f[1] - side[1] * f[0];
    // Column-major: element (row r, column c) at c * 4 + r.
    for (int c = 0; c < 3; ++c) {
        view.view[c * 4 + 0] = side[c];
        view.view[c * 4 + 1] = u[c];
        view.view[c * 4 + 2] = -f[c];
    }
    view.view[15] = 1.0f;

    const double t = std::tan(fovDegrees * 3.14159265358979323846 / 180.0 * 0.5);
    view.projection[0] = static_cast<float>(1.0 / (t * aspect));
    view.projection[5] = static_cast<float>(1.0 / t);
    view.projection[10] = static_cast<float>(-(farPlane + nearPlane) / (farPlane - nearPlane));
    view.projection[11] = -1.0f;
    view.projection[14] = static_cast<float>(-2.0 * farPlane * nearPlane / (farPlane - nearPlane));
    std::memcpy(view.eye, eye, sizeof eye);
    return view;
}

}  // namespace tavrin::render
