// Collision-shape geometry: bounding radius, semi-axes, extent and support point along a world
// direction. A box uses the body's orientation only; an ellipsoid adds its local orientation.
#include <algorithm>
#include <cmath>

#include "engine/core/contacts.h"

namespace tavrin::engine::core {

static Quat EllipsoidOrientation(const RigidBodyState& state, const CollisionShape& shape) {
    return QuatProduct(state.orientation, shape.localOrientation);
}

double ShapeBoundingRadius(const CollisionShape& shape) {
    if (shape.boundingRadius > 0.0) return shape.boundingRadius;
    if (shape.kind == ShapeKind_Sphere) return shape.radius;
    // A box reaches out to its corners: the half-diagonal, not the largest half extent, or
    // corner contacts would be missed by the bounds test.
    if (shape.kind == ShapeKind_Box) return Length(shape.halfExtents);
    const Vec3 axes = ShapeSemiAxes(shape);
    return std::max({axes.x, axes.y, axes.z});
}

Vec3 ShapeSemiAxes(const CollisionShape& shape) {
    if (shape.kind != ShapeKind_Sphere && shape.kind != ShapeKind_Box) {
        auto positive = [](double v) { return v > 0.0 ? v : 1.0; };
        return {positive(shape.semiAxes.x), positive(shape.semiAxes.y), positive(shape.semiAxes.z)};
    }
    const double r = shape.radius > 0.0 ? shape.radius : ShapeBoundingRadius(shape);
    return {r, r, r};
}

double ShapeExtentAlong(const RigidBodyState& state, const CollisionShape& shape, Vec3 direction) {
    const Vec3 n = NormalizeOrZero(direction);
    if (n == Vec3{0.0, 0.0, 0.0}) return ShapeBoundingRadius(shape);
    if (shape.kind == ShapeKind_Sphere) return shape.radius;
    if (shape.kind == ShapeKind_Box) {
        const Vec3 l = InverseRotateByQuat(state.orientation, n);
        const Vec3 h = shape.halfExtents;
        return std::fabs(l.x) * h.x + std::fabs(l.y) * h.y + std::fabs(l.z) * h.z;
    }
    const Vec3 l = InverseRotateByQuat(EllipsoidOrientation(state, shape), n);
    const Vec3 a = ShapeSemiAxes(shape);
    return std::sqrt(a.x * a.x * l.x * l.x + a.y * a.y * l.y * l.y + a.z * a.z * l.z * l.z);
}

Vec3 ShapeSupportPoint(const RigidBodyState& state, const CollisionShape& shape, Vec3 direction) {
    const Vec3 n = NormalizeOrZero(direction);
    if (n == Vec3{0.0, 0.0, 0.0}) return state.position;
    if (shape.kind == ShapeKind_Sphere) return state.position + n * shape.radius;
    if (shape.kind == ShapeKind_Box) {
        const Vec3 l = InverseRotateByQuat(state.orientation, n);
        const Vec3 h = shape.halfExtents;
        const Vec3 corner{l.x >= 0.0 ? h.x : -h.x, l.y >= 0.0 ? h.y : -h.y, l.z >= 0.0 ? h.z : -h.z};
        return state.position + RotateByQuat(state.orientation, corner);
    }
    const Quat q = EllipsoidOrientation(state, shape);
    const Vec3 l = InverseRotateByQuat(q, n);
    const Vec3 a = ShapeSemiAxes(shape);
    const Vec3 scaled{a.x * a.x * l.x, a.y * a.y * l.y, a.z * a.z * l.z};
    const double root = std::sqrt(a.x * a.x * l.x * l.x + a.y * a.y * l.y * l.y + a.z * a.z * l.z * l.z);
    if (!(root > 1e-12)) return state.position;
    return state.position + RotateByQuat(q, scaled / root);
}

BodyBounds ComputeBodyBounds(const RigidBodyState& state, const CollisionShape& shape) {
    const double r = shape.kind == ShapeKind_Sphere ? shape.radius : ShapeBoundingRadius(shape);
    const Vec3 extent{r, r, r};
    return {state.position - extent, state.position + extent};
}

}  // namespace tavrin::engine::core
