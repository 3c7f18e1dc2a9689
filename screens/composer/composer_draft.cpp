#include "screens/composer/composer_draft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mission/scenario_limits.h"

namespace tavrin::screens::composer {

bool IsDraftIndex(const ScenarioDescription& draft, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < draft.bodies.size();
}

int32_t BodyKind(const ScenarioBody& body) { return body.catalog ? static_cast<int32_t>(body.catalog->kind) : -1; }
bool IsCelestialBody(const ScenarioBody& body) { return BodyKind(body) == mission::CatalogKind_Celestial; }
bool IsCraftBody(const ScenarioBody& body) { return BodyKind(body) == mission::CatalogKind_Craft; }
bool IsVehicleBody(const ScenarioBody& body) {
    const int32_t kind = BodyKind(body);
    return kind == mission::CatalogKind_Craft || kind == mission::CatalogKind_Proxy;
}

int32_t ValidParentIndex(const ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return -1;
    const int32_t parent = draft.bodies[static_cast<size_t>(index)].parentIndex;
    return (IsDraftIndex(draft, parent) && parent != index) ? parent : -1;
}

static bool IsRootBody(const ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return false;
    const ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    return IsCelestialBody(body) && body.parentIndex == -1;
}

int32_t FirstRootBodyIndex(const ScenarioDescription& draft) {
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (IsRootBody(draft, static_cast<int32_t>(i))) return static_cast<int32_t>(i);
    return -1;
}

int32_t PrimaryBodyIndex(const ScenarioDescription& draft) {
    return IsRootBody(draft, draft.primaryBodyIndex) ? draft.primaryBodyIndex : FirstRootBodyIndex(draft);
}

int32_t ReferenceBodyIndex(const ScenarioDescription& draft) {
    const int32_t chosen = draft.referenceBodyIndex;
    if (IsDraftIndex(draft, chosen) && IsCelestialBody(draft.bodies[static_cast<size_t>(chosen)])) return chosen;
    for (const ScenarioBody& body : draft.bodies) {
        if (!IsCraftBody(body)) continue;
        if (IsDraftIndex(draft, body.parentIndex)) return body.parentIndex;
        break;  // only the first vehicle is asked
    }
    return FirstRootBodyIndex(draft);
}

int32_t FindDraftBodyByCatalog(const ScenarioDescription& draft, const CatalogEntry& entry) {
    if (entry.id == nullptr) return -1;
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        const CatalogEntry* row = draft.bodies[i].catalog;
        if (row && row->id && std::strcmp(row->id, entry.id) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t FirstCraftIndex(const ScenarioDescription& draft) {
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (IsCraftBody(draft.bodies[i])) return static_cast<int32_t>(i);
    return -1;
}

int32_t CountCelestialBodies(const ScenarioDescription& draft) {
    int32_t count = 0;
    for (const ScenarioBody& body : draft.bodies) count += IsCelestialBody(body) ? 1 : 0;
    return count;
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

void ShiftIndexAfterRemoval(int32_t& index, int32_t removed) {
    if (index == removed) index = -1;
    else if (index > removed) index -= 1;
}

void RemoveDraftBody(ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return;
    draft.bodies.erase(draft.bodies.begin() + index);
    for (ScenarioBody& body : draft.bodies) ShiftIndexAfterRemoval(body.parentIndex, index);
    ShiftIndexAfterRemoval(draft.primaryBodyIndex, index);
    ShiftIndexAfterRemoval(draft.referenceBodyIndex, index);
    draft.selectedBody = -1;
}

void ClampPropagatorInputs(ScenarioDescription& draft) {
    ScenarioDescription defaults{};
    mission::InitScenarioDescription(defaults);
    // The same ranges the scenario readers and committing a draft hold every scenario to; a value
    // that is not a number takes its default.
    size_t count = 0;
    const mission::SettingRange* ranges = mission::SettingRanges(count);
    for (size_t i = 0; i < count; ++i) {
        if (ranges[i].field == nullptr) continue;
        double& value = draft.*ranges[i].field;
        if (!std::isfinite(value)) value = defaults.*ranges[i].field;
        value = std::clamp(value, ranges[i].lowest, ranges[i].highest);
    }
    draft.propagatorMaxStepSeconds = std::max(draft.propagatorMaxStepSeconds, draft.propagatorMinStepSeconds);
    draft.propagatorInitialStepSeconds = std::max(draft.propagatorInitialStepSeconds, draft.propagatorMinStepSeconds);
    draft.propagatorMaxStepAttempts = std::clamp(draft.propagatorMaxStepAttempts, 1, mission::kMaxStepAttempts);
}

int32_t StepAttemptsFromTyped(double typed) {
    if (std::isnan(typed)) return 1;
    const double rounded = std::round(std::clamp(typed, 1.0, 1000.0));
    return static_cast<int32_t>(rounded);
}

}  // namespace tavrin::screens::composer
