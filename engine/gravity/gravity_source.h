// One gravitating body as the force model sees it. Rebuilt by the scene before every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/physics_world.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace tavrin::engine::gravity {

struct GravityField;

constexpr size_t kHeightMapPathBytes = 260;

// Atmosphere models of GravitySource::atmosphereModel; any other value is the exponential table.
enum AtmosphereModel : int32_t {
    AtmosphereModel_Exponential = 0,
    AtmosphereModel_UsStandard1976 = 1,
};

struct GravitySource {
    uint64_t id;                        // scene body id (ephemeris bodies carry their own ids)
    core::Vec3 position;                // world units
    core::Vec3 velocity;                // world units/s
    core::Vec3 angularVelocity;         // rad/s, world axes; the atmosphere turns with it
    core::Quat orientation;             // body frame of the harmonic field and the terrain
    double gm;                          // world units^3/s^2
    double radius;                      // surface of drag altitude, contacts and shadows
    double softeningLength;             // 0 for ephemeris bodies
    bool zonalEnabled;
    double j2, j3, j4;
    double referenceRadius;             // R of the zonal terms (and of a field that gives none)
    core::Vec3 poleAxis;                // (0, 1, 0), normalised where used
    bool hasAtmosphere;
    double atmosphereTop;               // world units; no drag above; <= 0 means 1,000,000 m
    double seaLevelDensity;             // kg/m^3, 1.225
    double densityScale;                // 1 (1 when not > 0)
    int32_t atmosphereModel;            // AtmosphereModel, 1
    bool hasTerrain;                    // the contact pass looks for a terrain slot with this id
    char heightMapPath[kHeightMapPathBytes];  // for display only
    float terrainStrength;              // for display only
    bool emitsLight;                    // the first such source is the light of radiation pressure
    const GravityField* gravityField;   // not owned (the field cache owns it); null: none
    int32_t fieldDegree;                // the field is used when set and fieldDegree >= 2
    int32_t fieldOrder;
    // Null. When set, every evaluation of the forces that reads this source adds one: a count of a
    // step's work kept outside the step (the tests bound a step's work with it).
    int64_t* evaluations;
};

// A source with every default: gm = mass x G of the settings, referenceRadius = radius.
GravitySource MakeGravitySource(uint64_t id, core::Vec3 position, double massKg, double radius,
                                double softeningLength, const core::WorldSettings& settings);

static_assert(std::is_trivially_copyable_v<GravitySource>);

}  // namespace tavrin::engine::gravity
