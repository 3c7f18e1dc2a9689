#include "engine/core/quat.h"

namespace tavrin::engine::core {

Quat NormalizeQuat(Quat q) {
    const double length = QuatLength(q);
    if (!(length > kMinQuatLength)) return IdentityQuat();
    return {q.w / length, q.x / length, q.y / length, q.z / length};
}

Vec3 RotateByQuat(Quat q, Vec3 v) {
    const Quat n = NormalizeQuat(q);
    const Vec3 u{n.x, n.y, n.z};
    const Vec3 t = Cross(u, v);
    return v + 2.0 * n.w * t + 2.0 * Cross(u, t);
}

Vec3 InverseRotateByQuat(Quat q, Vec3 v) {
    const Quat n = NormalizeQuat(q);
    return RotateByQuat({n.w, -n.x, -n.y, -n.z}, v);
}

Quat QuatProduct(Quat a, Quat b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
            a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
            a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x)};
}

Quat MultiplyQuat(Quat a, Quat b) { return NormalizeQuat(QuatProduct(a, b)); }

Quat QuatFromAxisAngle(Vec3 unitAxis, double angleRadians) {
    const double half = 0.5 * angleRadians;
    const double s = std::sin(half);
    return NormalizeQuat({std::cos(half), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s});
}

}  // namespace tavrin::engine::core
