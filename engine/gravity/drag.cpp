#include <cmath>

#include "engine/gravity/atmosphere.h"
#include "engine/gravity/forces.h"

namespace tavrin::engine::gravity {

using core::Vec3;

constexpr double kDefaultAtmosphereTopMetres = 1e6;

void DragForce(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
               const core::WorldSettings& settings, const GravitySource& source, double dt) {
    if (!settings.atmosphericDrag || !source.hasAtmosphere) return;
    if (!(properties.mass > 0.0) || !(properties.crossSectionArea > 0.0)) return;
    double cd = std::fmax(properties.pressureDragCoefficient, 0.0) + std::fmax(properties.skinFrictionCoefficient, 0.0);
    if (!(cd > 0.0)) cd = std::fmax(properties.dragCoefficient, 0.0);
    if (!(cd > 0.0)) return;

    const double scale = core::LengthScale(settings);
    const Vec3 r = state.position - source.position;
    const double rLength = core::Length(r);
    if (!(rLength > 1e-12)) return;
    const double altitude = (rLength - source.radius) * scale;
    const double top = source.atmosphereTop > 0.0 ? source.atmosphereTop * scale : kDefaultAtmosphereTopMetres;
    if (altitude > top) return;

    const double densityScale = source.densityScale > 0.0 ? source.densityScale : 1.0;
    const double density = AtmosphereDensity(altitude, source.seaLevelDensity, source.atmosphereModel) * densityScale;
    if (!(density > 0.0)) return;

    // The air turns with the source.
    const Vec3 air = core::Cross(source.angularVelocity, r) + source.velocity;
    const Vec3 relative = (state.velocity - air) * scale;
    const double speed = core::Length(relative);
    if (!(speed > 1e-9)) return;

    // Implicit damping: over a long step the drag never removes more than the whole relative speed.
    const double k = density * 0.5 * cd * properties.crossSectionArea * speed / properties.mass;
    const double damped = k / (1.0 + std::fmax(dt, 0.0) * k);
    const Vec3 acceleration = relative * -damped;
    state.force += acceleration * (properties.mass / scale);
    state.dragAcceleration += acceleration;
}

}  // namespace tavrin::engine::gravity
