// The three terms applied once per force evaluation: the indirect acceleration of a non-inertial
// reference body, solar radiation pressure, and the post-Newtonian correction.
#include <cmath>

#include "engine/gravity/forces.h"

namespace tavrin::engine::gravity {

using core::Vec3;

constexpr double kSolarPressureAtOneAu = 4.56e-6;   // N/m^2
constexpr double kAstronomicalUnitMetres = 1.495978707e11;
constexpr double kDefaultReflectivity = 1.8;
constexpr double kSpeedOfLight = 299792458.0;

void IndirectAcceleration(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                          const core::WorldSettings& settings, const GravitySource* sources, int32_t sourceCount) {
    if (settings.referenceBodyId == 0 || !(properties.mass > 0.0)) return;
    const GravitySource* reference = FindGravitySource(sources, sourceCount, settings.referenceBodyId);
    if (reference == nullptr) return;
    // What every other source does to the reference body, taken off so a world centred on it
    // stays consistent.
    for (int32_t i = 0; i < sourceCount; ++i) {
        const GravitySource& other = sources[i];
        if (&other == reference) continue;
        const Vec3 d = other.position - reference->position;
        const double length = core::Length(d);
        if (!(length > 1e-6)) continue;
        state.force -= d * (properties.mass * other.gm / (length * length * length));
    }
}

// True when another source's disc covers the line from the body to the light.
static bool InShadow(const core::RigidBodyState& state, const GravitySource* sources, int32_t sourceCount,
                     const GravitySource& light, Vec3 towardLight, double lightDistance) {
    for (int32_t i = 0; i < sourceCount; ++i) {
        const GravitySource& occluder = sources[i];
        if (&occluder == &light || !(occluder.radius > 0.0)) continue;
        const Vec3 p = occluder.position - state.position;
        const double along = core::Dot(p, towardLight);
        if (along > 0.0 && along < lightDistance && core::Length(p - towardLight * along) < occluder.radius) return true;
    }
    return false;
}

void RadiationPressure(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                       const core::WorldSettings& settings, const GravitySource* sources, int32_t sourceCount) {
    if (!settings.solarRadiationPressure || !(properties.mass > 0.0) || !(properties.crossSectionArea > 0.0)) return;
    const GravitySource* light = nullptr;
    for (int32_t i = 0; i < sourceCount && light == nullptr; ++i) {
        if (sources[i].emitsLight) light = &sources[i];
    }
    if (light == nullptr) return;
    const Vec3 toLight = light->position - state.position;
    const double distance = core::Length(toLight);
    if (!(distance > 1e-12)) return;
    const Vec3 direction = toLight / distance;
    if (InShadow(state, sources, sourceCount, *light, direction, distance)) return;

    const double scale = core::LengthScale(settings);
    const double reflectivity = settings.srpReflectivity > 0.0 ? settings.srpReflectivity : kDefaultReflectivity;
    const double ratio = kAstronomicalUnitMetres / (distance * scale);
    const double acceleration =
        -kSolarPressureAtOneAu * ratio * ratio * reflectivity * properties.crossSectionArea / properties.mass;
    state.force += direction * (properties.mass * acceleration / scale);
}

void RelativisticCorrection(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                            const core::WorldSettings& settings, const GravitySource* sources,
                            int32_t sourceCount) {
    if (!settings.relativisticCorrection || !(properties.mass > 0.0) || settings.referenceBodyId == 0) return;
    const GravitySource* reference = FindGravitySource(sources, sourceCount, settings.referenceBodyId);
    if (reference == nullptr) return;
    const double scale = core::LengthScale(settings);
    const Vec3 r = (state.position - reference->position) * scale;
    const Vec3 v = (state.velocity - reference->velocity) * scale;
    const double rLength = core::Length(r);
    if (!(rLength > 1.0)) return;
    const double mu = reference->gm * scale * scale * scale;
    const double c = settings.speedOfLight > 0.0 ? settings.speedOfLight : kSpeedOfLight;
    const double factor = mu / (c * c * rLength * rLength * rLength);
    const Vec3 acceleration =
        factor * ((4.0 * mu / rLength - core::LengthSquared(v)) * r + 4.0 * core::Dot(r, v) * v);
    state.force += acceleration * (properties.mass / scale);
}

}  // namespace tavrin::engine::gravity
