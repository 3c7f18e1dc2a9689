#include "mission/scenario_queries.h"

namespace tavrin::mission {

using engine::core::Quat;
using engine::core::Vec3;

bool IsDraftIndex(const ScenarioDescription& draft, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < draft.bodies.size();
}

int32_t BodyKind(const ScenarioBody& body) { return body.catalog ? static_cast<int32_t>(body.catalog->kind) : -1; }
bool IsCelestialBody(const ScenarioBody& body) { return BodyKind(body) == CatalogKind_Celestial; }
bool IsCraftBody(const ScenarioBody& body) { return BodyKind(body) == CatalogKind_Craft; }
bool IsVehicleBody(const ScenarioBody& body) {
    const int32_t kind = BodyKind(body);
    return kind == CatalogKind_Craft || kind == CatalogKind_Proxy;
}

int32_t ValidParentIndex(const ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return -1;
    const int32_t parent = draft.bodies[static_cast<size_t>(index)].parentIndex;
    return (IsDraftIndex(draft, parent) && parent != index) ? parent : -1;
}

int32_t FirstRootBodyIndex(const ScenarioDescription& draft) {
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (IsCelestialBody(draft.bodies[i]) && draft.bodies[i].parentIndex == -1) return static_cast<int32_t>(i);
    return -1;
}

int32_t FirstCraftIndex(const ScenarioDescription& draft) {
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (IsCraftBody(draft.bodies[i])) return static_cast<int32_t>(i);
    return -1;
}

Vec3 DraftBodyPosition(const ScenarioDescription& draft, int32_t index, int32_t depth) {
    if (!IsDraftIndex(draft, index) || depth > kMaxParentDepth) return Vec3{0.0, 0.0, 0.0};
    const ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    Vec3 position{body.positionXMeters, body.positionYMeters, body.positionZMeters};
    const int32_t parent = ValidParentIndex(draft, index);
    if (parent >= 0) position += DraftBodyPosition(draft, parent, depth + 1);
    return position;
}

Vec3 UnitVectorOrUp(Vec3 v) {
    const double length = engine::core::Length(v);
    // NaN fails the comparison too, so a broken vector reads as up rather than spreading NaN.
    if (!(length > 1e-9)) return Vec3{0.0, 1.0, 0.0};
    return v / length;
}

Quat RotationBetween(Vec3 a, Vec3 b) {
    const double d = engine::core::Dot(a, b);
    if (d < -0.999999) {
        Vec3 axis = engine::core::Cross(a, Vec3{1.0, 0.0, 0.0});
        if (engine::core::Length(axis) < 1e-6) axis = engine::core::Cross(a, Vec3{0.0, 0.0, 1.0});
        const double length = engine::core::Length(axis);
        if (!(length > 1e-9)) return Quat{0.0, 0.0, 1.0, 0.0};
        return Quat{0.0, axis.x / length, axis.y / length, axis.z / length};
    }
    const Vec3 c = engine::core::Cross(a, b);
    const Quat q{1.0 + d, c.x, c.y, c.z};
    const double length = engine::core::QuatLength(q);
    if (!(length > 1e-9)) return engine::core::IdentityQuat();
    return Quat{q.w / length, q.x / length, q.y / length, q.z / length};
}

}  // namespace tavrin::mission
