#include "engine/gravity/forces.h"

#include <cmath>

#include "engine/gravity/gravity_field.h"

namespace tavrin::engine::gravity {

using core::Vec3;

const GravitySource* FindGravitySource(const GravitySource* sources, int32_t sourceCount, uint64_t id) {
    if (id == 0 || sources == nullptr) return nullptr;
    for (int32_t i = 0; i < sourceCount; ++i) {
        if (sources[i].id == id) return &sources[i];
    }
    return nullptr;
}

void PointMassGravity(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                      const GravitySource& source) {
    if (!(properties.mass > 0.0)) return;
    const Vec3 d = source.position - state.position;
    const double d2 = core::LengthSquared(d);
    const double s2 = source.softeningLength * source.softeningLength;
    const double radius = source.radius;
    // Inside the source's radius the softening grows towards s at the centre; outside it vanishes.
    const double f = radius > 0.0 ? d2 + s2 * std::fmax(0.0, 1.0 - d2 / (radius * radius)) : d2 + s2;
    const double root = std::sqrt(f);
    if (!(root > 1e-6)) return;
    state.force += d * (properties.mass * source.gm / (f * root));
}

void ZonalGravity(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                  const GravitySource& source) {
    if (!source.zonalEnabled || !(properties.mass > 0.0) || source.gm == 0.0 || !(source.referenceRadius > 0.0)) return;
    if (source.j2 == 0.0 && source.j3 == 0.0 && source.j4 == 0.0) return;
    const Vec3 pole = core::NormalizeOrZero(source.poleAxis);
    if (pole == Vec3{0.0, 0.0, 0.0}) return;
    const Vec3 r = state.position - source.position;
    const double r2 = core::LengthSquared(r);
    if (!(r2 > 1e-12)) return;
    const double rLength = std::sqrt(r2);
    const double t = core::Dot(r, pole) / rLength;
    const double rho = source.referenceRadius / rLength;
    const double u = source.gm / r2;
    const double t2 = t * t;

    // For each degree n: radial += ((n + 1) Pn + t Pn') An, polar -= Pn' An, An = Jn rho^n u.
    double radial = 0.0, polar = 0.0;
    if (source.j2 != 0.0) {
        const double a = source.j2 * rho * rho * u;
        const double p = 0.5 * (3.0 * t2 - 1.0), dp = 3.0 * t;
        radial += (3.0 * p + t * dp) * a;
        polar -= dp * a;
    }
    if (source.j3 != 0.0) {
        const double a = source.j3 * rho * rho * rho * u;
        const double p = 0.5 * t * (5.0 * t2 - 3.0), dp = 0.5 * (15.0 * t2 - 3.0);
        radial += (4.0 * p + t * dp) * a;
        polar -= dp * a;
    }
    if (source.j4 != 0.0) {
        const double a = source.j4 * rho * rho * rho * rho * u;
        const double p = (35.0 * t2 * t2 - 30.0 * t2 + 3.0) / 8.0, dp = 0.5 * t * (35.0 * t2 - 15.0);
        radial += (5.0 * p + t * dp) * a;
        polar -= dp * a;
    }
    state.force += properties.mass * (radial * (r / rLength) + polar * pole);
}

// The engine's Y-up body frame and the field's Z-up frame: (x, y, z) -> (-x, z, y), its own inverse.
static Vec3 SwapFieldAxes(Vec3 v) { return {-v.x, v.z, v.y}; }

void HarmonicFieldForce(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                        const core::WorldSettings& settings, const GravitySource& source) {
    if (!(properties.mass > 0.0) || source.gm == 0.0 || source.gravityField == nullptr) return;
    const GravityField& field = *source.gravityField;
    const Vec3 bodyFrame = core::InverseRotateByQuat(source.orientation, state.position - source.position);
    const double radius = field.referenceRadius > 0.0 ? field.referenceRadius / core::LengthScale(settings)
                                                      : source.referenceRadius;
    const Vec3 acceleration = HarmonicGravity(field, source.fieldDegree, source.fieldOrder, SwapFieldAxes(bodyFrame),
                                              source.gm, radius);
    state.force += properties.mass * core::RotateByQuat(source.orientation, SwapFieldAxes(acceleration));
}

void ComputeForces(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                   const core::WorldSettings& settings, const GravitySource* sources, int32_t sourceCount,
                   double dt) {
    if (sources == nullptr || sourceCount <= 0) return;
    for (int32_t i = 0; i < sourceCount; ++i) {
        const GravitySource& source = sources[i];
        if (source.evaluations != nullptr) *source.evaluations += 1;
        PointMassGravity(state, properties, source);
        if (source.gravityField == nullptr || source.fieldDegree < 2) {
            ZonalGravity(state, properties, source);
        } else {
            HarmonicFieldForce(state, properties, settings, source);
        }
        DragForce(state, properties, settings, source, dt);
    }
    IndirectAcceleration(state, properties, settings, sources, sourceCount);
    RadiationPressure(state, properties, settings, sources, sourceCount);
    RelativisticCorrection(state, properties, settings, sources, sourceCount);
}

}  // namespace tavrin::engine::gravity
