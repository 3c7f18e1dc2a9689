#include "mission/placement.h"

#include <cmath>

namespace tavrin::mission {

using engine::core::Cross;
using engine::core::Dot;
using engine::core::kMinDirectionLength;
using engine::core::Length;
using engine::core::NormalizeQuat;

StateVector CircularOrbitState(double parentMass, double gravitationalConstant, double radius,
                               double altitude, double inclination, double phase) {
    const double r = radius + altitude;
    const double v = std::sqrt(gravitationalConstant * parentMass / r);
    const double sinPhase = std::sin(phase), cosPhase = std::cos(phase);
    const double sinIncl = std::sin(inclination), cosIncl = std::cos(inclination);
    StateVector state{};
    state.position = Vec3{r * cosPhase, r * sinPhase * sinIncl, -r * sinPhase * cosIncl};
    state.velocity = Vec3{-v * sinPhase, v * cosPhase * sinIncl, -v * cosPhase * cosIncl};
    return state;
}

Vec3 SurfaceDirection(double latitude, double longitude) {
    return Vec3{-std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                std::cos(latitude) * std::sin(longitude)};
}

Vec3 RotateVectorAboutAxis(Vec3 v, Vec3 axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0 - c));
}

Vec3 RotateAboutAxis(Vec3 centre, Vec3 axis, double angle, Vec3 p) {
    return centre + RotateVectorAboutAxis(p - centre, axis, angle);
}

Quat QuatFromBasis(Vec3 c0, Vec3 c1, Vec3 c2) {
    const double m00 = c0.x, m10 = c0.y, m20 = c0.z;
    const double m01 = c1.x, m11 = c1.y, m21 = c1.z;
    const double m02 = c2.x, m12 = c2.y, m22 = c2.z;
    // The branch of the largest of the trace and the diagonal keeps the square root away from zero.
    Quat q{};
    const double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q = Quat{s / 4.0, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        q = Quat{(m21 - m12) / s, s / 4.0, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        q = Quat{(m02 - m20) / s, (m01 + m10) / s, s / 4.0, (m12 + m21) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        q = Quat{(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, s / 4.0};
    }
    return NormalizeQuat(q);
}

Quat RotationFromUnitXTo(Vec3 direction) {
    const double length = Length(direction);
    const Vec3 b = length > kMinDirectionLength ? direction / length : Vec3{1.0, 0.0, 0.0};
    if (b.x < -0.999999) return Quat{0.0, 0.0, 1.0, 0.0};
    return NormalizeQuat(Quat{1.0 + b.x, 0.0, -b.z, b.y});
}

}  // namespace tavrin::mission
