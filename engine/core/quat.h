// Quaternions (w, x, y, z) with Hamilton products. A body's orientation maps body axes to world
// axes; its forward (thrust) axis is local +X and its up axis local +Y. A rotation applied after q
// in world axes is composed on the left: dq ⊗ q.
#pragma once

#include "engine/core/vec3.h"

namespace tavrin::engine::core {

// A quaternion this short or shorter counts as the identity wherever one is normalised.
constexpr double kMinQuatLength = 1e-18;

struct Quat {
    double w;
    double x;
    double y;
    double z;
};

// A body's forward (thrust) axis and up axis, in body axes.
constexpr Vec3 kBodyForward{1.0, 0.0, 0.0};
constexpr Vec3 kBodyUp{0.0, 1.0, 0.0};

inline Quat IdentityQuat() { return {1.0, 0.0, 0.0, 0.0}; }
inline double QuatLength(Quat q) { return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z); }

Quat NormalizeQuat(Quat q);                         // q / |q|, or the identity when |q| <= 1e-18
Vec3 RotateByQuat(Quat q, Vec3 v);                  // body to world: q v q* with q normalised first
Vec3 InverseRotateByQuat(Quat q, Vec3 v);           // world to body: by the conjugate of normalised q
Quat MultiplyQuat(Quat a, Quat b);                  // a ⊗ b normalised (identity when the product is ~0)
Quat QuatProduct(Quat a, Quat b);                   // a ⊗ b as it stands
Quat QuatFromAxisAngle(Vec3 unitAxis, double angleRadians);  // normalised; identity when ~0

}  // namespace tavrin::engine::core
