// The gravity sources the world is stepped under: the scene's gravitating bodies, then the Sun, Moon
// and planets as point masses from the analytic ephemeris.
#include <cstring>

#include "engine/ephemeris/calendar_time.h"
#include "engine/ephemeris/ephemeris.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::scene {

void RebuildGravitySources(SceneEnginePart& scene) {
    // Cleared, not released: the list is rebuilt before every sub-step.
    scene.gravitySources.clear();
    scene.gravitySources.reserve(scene.bodies.size());
    for (const SceneBody& body : scene.bodies) {
        if (!body.gravitating || !(body.mass > 0.0)) continue;
        // Built in place: the list is rebuilt before every sub-step and a source is half a kilobyte.
        scene.gravitySources.push_back(gravity::MakeGravitySource(body.id, body.position, body.mass, body.radius,
                                                                  body.softeningLength, scene.world.settings));
        gravity::GravitySource& source = scene.gravitySources.back();
        source.velocity = body.velocity;
        source.angularVelocity = body.angularVelocity;
        source.orientation = body.orientation;
        source.zonalEnabled = body.zonalEnabled;
        source.j2 = body.j2;
        source.j3 = body.j3;
        source.j4 = body.j4;
        source.referenceRadius = body.referenceRadius;
        source.poleAxis = body.poleAxis;
        source.hasAtmosphere = body.hasAtmosphere;
        source.atmosphereTop = body.atmosphereTop;
        source.seaLevelDensity = body.seaLevelDensity;
        source.densityScale = body.densityScale;
        source.atmosphereModel = body.atmosphereModel;
        source.emitsLight = body.emitsLight;
        source.gravityField = body.gravityField;
        source.fieldDegree = body.fieldDegree;
        source.fieldOrder = body.fieldOrder;
        const ScenePath& displacement = body.textures[SceneTextureSlot_Displacement];
        if (body.hasVisual && displacement.present) {
            // Both fields are 260 bytes and the slot is always terminated, so the copy is whole.
            static_assert(sizeof(source.heightMapPath) == sizeof(displacement.path));
            source.hasTerrain = true;
            std::memcpy(source.heightMapPath, displacement.path, sizeof source.heightMapPath);
            source.heightMapPath[sizeof source.heightMapPath - 1] = '\0';
            source.terrainStrength = body.displacementStrength;
        }
    }
    AddEphemerisGravitySources(scene);
}

void AddEphemerisGravitySources(SceneEnginePart& scene) {
    if (scene.ephemerisMask == 0) return;
    const SceneBody* centre = FindSceneBody(scene, scene.ephemerisCentralBodyId);
    if (centre == nullptr) return;
    const double scale = core::LengthScale(scene.world.settings);
    // The world's present time: inside AdvanceScene the sources are placed before the clock moves.
    const double julianDate = scene.world.settings.time / ephemeris::kSecondsPerDay + scene.epochJulianDate;
    for (int32_t body = 0; body < ephemeris::kEphemerisBodyCount; ++body) {
        if ((scene.ephemerisMask & (1u << body)) == 0 || body == scene.ephemerisCentralBody) continue;
        bool ownSource = false;  // a gravitating body on these ephemeris rails is its own source already
        for (const SceneBody& candidate : scene.bodies)
            ownSource = ownSource || (candidate.gravitating && candidate.onRails && candidate.ephemerisRails &&
                                      candidate.ephemerisBody == body);
        if (ownSource) continue;
        core::Vec3 relative{};
        if (!ephemeris::RelativePosition(body, scene.ephemerisCentralBody, julianDate, relative)) continue;
        const EphemerisBodyConstants& constants = kEphemerisBodyConstants[body];
        gravity::GravitySource source = gravity::MakeGravitySource(
            kEphemerisSourceIdBase + static_cast<uint64_t>(body), relative / scale + centre->position, 1.0,
            constants.meanRadiusMetres / scale, 0.0, scene.world.settings);
        source.gm = constants.gm / (scale * scale * scale);
        source.emitsLight = body == ephemeris::EphemerisBody_Sun;
        scene.gravitySources.push_back(source);
    }
}

}  // namespace tavrin::engine::scene
