// The body description block: how a body looks, pulls, breathes, flies, burns and shines.
// A catalog row carries one and every BodySpec carries one in the same order, so building a body
// from a row copies the block whole. Units are SI (metres, kilograms, seconds); texts are borrowed
// pointers to constant strings or to text the caller keeps alive.
#pragma once
#include <cstdint>

#include "engine/core/vec3.h"

namespace tavrin::mission {

using engine::core::Vec3;

struct BodyDescription {
    // Appearance (used only when hasVisual).
    bool hasVisual = false;
    float visualRadiusMeters = 0.0f;        // drawn radius
    float visualRadiusScale = 1.0f;         // factor on the drawn radius
    Vec3 visualShape{1.0, 1.0, 1.0};        // proportions of the drawn shape along x, y, z
    const char* modelPath = nullptr;        // 3D model drawn instead of a sphere
    float modelScale = 1.0f;                // metres per model unit
    int32_t sphereStacks = 0;               // procedural sphere subdivision, 0 = not tiled
    int32_t sphereSlices = 0;
    float color[3] = {1.0f, 1.0f, 1.0f};    // base colour, 0..1
    float emissive = 0.0f;
    float specularStrength = 1.0f;
    float specularPower = 64.0f;
    float nightLightStrength = 1.0f;
    const char* albedoTexture = nullptr;
    const char* normalTexture = nullptr;
    const char* specularTexture = nullptr;
    const char* nightTexture = nullptr;
    const char* cloudTexture = nullptr;
    const char* displacementTexture = nullptr;
    float displacementStrength = 0.0f;      // terrain height of a full-scale sample, fraction of the radius
    float displacementBias = 0.5f;          // sample value of zero height

    // Gravity and atmosphere (used only when gravitating).
    bool gravitating = false;
    double massKg = 0.0;
    double radiusMeters = 0.0;              // mean radius
    double softeningMeters = 0.0;
    bool j2Enabled = false;
    double j2 = 0.0, j3 = 0.0, j4 = 0.0;
    double harmonicRadiusMeters = 0.0;      // 0 = radiusMeters
    Vec3 poleAxis{0.0, 1.0, 0.0};           // world axes, Y up
    bool atmosphereEnabled = false;
    double atmosphereHeightMeters = 0.0;    // top of the atmosphere above the surface
    double seaLevelDensity = 1.225;         // kg/m^3
    double densityScale = 1.0;
    int32_t atmosphereModel = 1;            // 1 US Standard Atmosphere 1976, 0 exponential bands

    // Rigid body (used only when rigidBody).
    bool rigidBody = false;
    double rigidMassKg = 0.0;               // wet mass
    double restitution = 0.0;
    double sizeMeters = 0.0;                // scale of the collision shape
    Vec3 shape{1.0, 1.0, 1.0};              // equal proportions: sphere, unequal: ellipsoid
    double dragCoefficientTerms[2] = {0.0, 0.0};  // pressure and skin-friction parts; drag uses the sum
    double dragAreaM2 = 0.0;
    Vec3 initialPositionMeters{};
    Vec3 initialVelocity{};                 // m/s
    const char* velocityRelativeTo = nullptr;  // body whose velocity is added to initialVelocity

    // Engine (used only when hasEngine).
    bool hasEngine = false;
    double maxThrustNewtons = 0.0;
    double specificImpulseSeconds = 0.0;
    double dryMassKg = 0.0;                 // 0 = derived by the scene builder
    double propellantMassKg = 0.0;
    double maxTurnRateDegPerSec = 0.0;

    // Light (used only when lightSource).
    bool lightSource = false;
    Vec3 lightOffsetMeters{};               // where the light stands; the builder puts the body there
    double lightColor[3] = {1.0, 0.98, 0.92};
    float lightIntensity = 1.2f;
    float ambientIntensity = 0.0f;
    bool castShadows = true;
    bool inverseSquareLight = true;
};

}  // namespace tavrin::mission
