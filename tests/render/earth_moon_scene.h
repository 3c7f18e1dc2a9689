// The Earth-and-Moon scene of the picture test and the frame benchmark: the catalog's Earth and
// Moon with their real textures at 1,000,000 m per world unit, the Sun as the light at 1 AU, a
// star field, a trail and a predicted path. The eye sits behind the Moon looking back at the Earth.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"

namespace tavrin::render::testing {

inline void SetSlot(TextureSlot& slot, const char* path) {
    slot.enabled = true;
    std::strncpy(slot.path, path, sizeof slot.path - 1);
}

// Where the Moon sits so that, seen from just beyond it, the Sun stands `sunAngleDegrees` away from
// the Earth: 90 shows a half-lit Earth, a few degrees puts the Sun in the frame beside a crescent.
inline void EarthMoonDirection(double sunAngleDegrees, double out[3]) {
    const double a = sunAngleDegrees * M_PI / 180.0;
    const double sun[3] = {-0.8, 0.0, -0.6}, side[3] = {-0.6, 0.0, 0.8};
    for (int k = 0; k < 3; ++k) out[k] = -(std::cos(a) * sun[k] + std::sin(a) * side[k]);
}

inline std::unique_ptr<RenderScene> MakeEarthMoonScene(double sunAngleDegrees = 90.0) {
    auto scene = std::make_unique<RenderScene>();
    ResetRenderScene(*scene);
    scene->metresPerUnit = 1e6;
    const double sun[3] = {-149597.870700 * 0.8, 0.0, -149597.870700 * 0.6};  // 1 AU, off to the left

    BodyView& earth = scene->bodies[0];
    earth.id = 1;
    // Spin the Earth so that the Americas face the Sun and Europe's night lights face the camera.
    earth.orientation = {std::cos(0.9), 0.0, std::sin(0.9), 0.0};
    earth.radius = 6.371f;
    earth.scale[0] = earth.scale[1] = earth.scale[2] = 1.0;
    earth.color[0] = 0.12; earth.color[1] = 0.38; earth.color[2] = 0.88;
    earth.specularStrength = 0.5f;
    earth.specularPower = 16.0f;
    earth.nightLightStrength = 0.25f;
    SetSlot(earth.albedo, "assets/textures/earth/earthmap5k.png");
    SetSlot(earth.normal, "assets/textures/earth/earth-normal-8k.png");
    SetSlot(earth.specular, "assets/textures/earth/earthspec1k.jpg");
    SetSlot(earth.night, "assets/textures/earth/earthlights4k.png");
    SetSlot(earth.displacement, "assets/textures/earth/earthbump1k.jpg");
    earth.displacementStrength = 0.0013887930f;
    earth.displacementBias = 0.0f;
    earth.modelScale = 1.0f;
    earth.visible = true;

    BodyView& moon = scene->bodies[1];
    moon.id = 2;
    double direction[3];
    EarthMoonDirection(sunAngleDegrees, direction);
    for (int k = 0; k < 3; ++k) moon.position[k] = 384.4 * direction[k];
    moon.orientation = {std::cos(-1.4), 0.0, std::sin(-1.4), 0.0};
    moon.radius = 1.737f;
    moon.scale[0] = moon.scale[1] = moon.scale[2] = 1.0;
    moon.color[0] = 0.80; moon.color[1] = 0.82; moon.color[2] = 0.86;
    moon.specularStrength = 1.0f;
    moon.specularPower = 64.0f;
    moon.nightLightStrength = 1.0f;
    SetSlot(moon.albedo, "assets/textures/moon/moon.jpg");
    SetSlot(moon.normal, "assets/textures/moon/moon-normal-2k.png");
    SetSlot(moon.displacement, "assets/textures/moon/moon-height-1k.jpg");
    moon.displacementStrength = 0.02f;
    moon.displacementBias = 0.5f;
    moon.modelScale = 1.0f;
    moon.visible = true;

    BodyView& star = scene->bodies[2];
    star.id = 3;
    std::memcpy(star.position, sun, sizeof sun);
    star.orientation = {1, 0, 0, 0};
    star.radius = 696.34f;
    star.scale[0] = star.scale[1] = star.scale[2] = 1.0;
    star.color[0] = 1.0; star.color[1] = 0.95; star.color[2] = 0.82;
    star.emissive = 24.0f;
    star.specularStrength = 1.0f;
    star.specularPower = 64.0f;
    SetSlot(star.albedo, "assets/textures/sun.jpg");
    star.modelScale = 1.0f;
    star.visible = true;
    scene->bodyCount = 3;

    scene->hasLight = true;
    scene->lightBodyId = 3;
    std::memcpy(scene->lightPosition, sun, sizeof sun);
    scene->lightIntensity = 1.25f;

    // A craft's trail round the Earth at 400 km and its predicted path ahead.
    TrailRing& trail = scene->trails[0];
    for (int k = 0; k < 300; ++k) {
        const double a = k * 0.02, r = 6.771;
        const double point[3] = {r * std::cos(a), r * std::sin(a) * 0.45, r * std::sin(a) * 0.89};
        PushTrailPoint(trail, PathSample{}, point);
    }
    trail.drawable = true;
    trail.color[0] = 1.0; trail.color[1] = 0.3; trail.color[2] = 0.27;
    scene->prediction.hasPath = true;
    scene->prediction.count = 200;
    for (int k = 0; k < 200; ++k) {
        const double a = 6.0 + k * 0.02, r = 6.771;
        scene->prediction.positions[k] = {r * std::cos(a), r * std::sin(a) * 0.45, r * std::sin(a) * 0.89};
    }

    // A deterministic star field on a large sphere.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    scene->starCount = 1400;
    for (int i = 0; i < scene->starCount; ++i) {
        StarPoint& s = scene->stars[i];
        const double z = next() * 2 - 1, a = next() * 2 * M_PI, r = std::sqrt(1 - z * z);
        s.id = static_cast<uint64_t>(i + 1);
        s.position[0] = 1e9 * r * std::cos(a); s.position[1] = 1e9 * z; s.position[2] = 1e9 * r * std::sin(a);
        const double warm = next();
        s.color[0] = 0.8 + 0.2 * warm; s.color[1] = 0.85; s.color[2] = 1.0 - 0.2 * warm;
        const double brightness = std::pow(next(), 4.0);
        s.intensity = static_cast<float>(0.3 + 1.7 * brightness);
        s.size = static_cast<float>(1.0 + 1.2 * brightness);
        s.visible = true;
    }
    return scene;
}

// Eye 10 units beyond the Moon and a little above it, looking back at the Earth with a 8 degree
// field: the Moon's limb along the bottom, the half-lit Earth above it, the Sun off to the left.
inline CameraView EarthMoonCamera(float aspect, double sunAngleDegrees = 90.0) {
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, 1.0f);
    double direction[3];
    EarthMoonDirection(sunAngleDegrees, direction);
    const double k = 384.4 + 10.0;
    const double eye[3] = {k * direction[0], 2.1, k * direction[2]};
    const double d = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    camera.orbitDistance = static_cast<float>(d);
    camera.orbitPitch = static_cast<float>(std::asin(eye[1] / d));
    camera.orbitYaw = static_cast<float>(std::atan2(eye[0], eye[2]));
    return ComputeCameraView(camera, aspect, 8.0f, 1e6);
}

}  // namespace tavrin::render::testing
