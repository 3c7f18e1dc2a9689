// Spheres of influence and the body a body flies about.
#include "engine/scene/flight_parent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/scene/visit_marks.h"

namespace tavrin::engine::scene {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One gravitating body of positive mass, in the order of the spheres (most massive first).
struct Sphere {
    int32_t body;      // index into the scene's bodies
    int32_t parent;    // position of its parent in the order, -1 for the root
    double radius;     // world units; infinity for the root
};

// A fixed array for a usual mission, a heap one past it, so a question allocates nothing per frame.
template <typename T>
class SmallArray {
public:
    explicit SmallArray(size_t count) : items_(small_) {
        if (count > kSmall) {
            large_.resize(count);
            items_ = large_.data();
        }
    }
    SmallArray(const SmallArray&) = delete;
    SmallArray& operator=(const SmallArray&) = delete;
    T& operator[](size_t index) { return items_[index]; }
    T* begin() { return items_; }

private:
    static constexpr size_t kSmall = 256;
    T small_[kSmall];
    std::vector<T> large_;
    T* items_;
};

bool IsSphereBody(const SceneBody& body) {
    return body.gravitating && std::isfinite(body.mass) && body.mass > 0.0;
}

bool Holds(const SceneEnginePart& scene, const Sphere& sphere, const core::Vec3& position) {
    if (sphere.parent < 0) return true;
    const double distance = core::Length(position - scene.bodies[static_cast<size_t>(sphere.body)].position);
    return distance < sphere.radius;
}

// Among the first `count` spheres, the position of the smallest that holds `position` and does not
// belong to body `excluded` (an index, -1 none); an earlier sphere wins a tie. -1 when none does.
int32_t SmallestHolding(const SceneEnginePart& scene, Sphere* spheres, int32_t count, const core::Vec3& position,
                        int32_t excluded) {
    int32_t best = -1;
    for (int32_t i = 0; i < count; ++i) {
        const Sphere& sphere = spheres[i];
        if (sphere.body == excluded || !Holds(scene, sphere, position)) continue;
        if (best < 0 || sphere.radius < spheres[best].radius) best = i;
    }
    return best;
}

// The spheres of every gravitating body of positive mass, most massive first (an earlier body in
// the scene wins a tie), each with its parent and radius; returns how many. `slotOfBody` gets each
// body's position in that order (-1 for a body that is no sphere).
int32_t BuildSpheres(const SceneEnginePart& scene, Sphere* spheres, int32_t* slotOfBody) {
    const size_t bodyCount = scene.bodies.size();
    int32_t count = 0;
    for (size_t i = 0; i < bodyCount; ++i) {
        slotOfBody[i] = -1;
        if (IsSphereBody(scene.bodies[i])) spheres[count++] = {static_cast<int32_t>(i), -1, kInfinity};
    }
    std::sort(spheres, spheres + count, [&scene](const Sphere& a, const Sphere& b) {
        const double ma = scene.bodies[static_cast<size_t>(a.body)].mass;
        const double mb = scene.bodies[static_cast<size_t>(b.body)].mass;
        return ma != mb ? ma > mb : a.body < b.body;
    });
    for (int32_t i = 0; i < count; ++i) slotOfBody[spheres[i].body] = i;
    // Parents come before their children in this order, so each sphere is known before it is needed.
    for (int32_t i = 1; i < count; ++i) {
        Sphere& sphere = spheres[i];
        const SceneBody& body = scene.bodies[static_cast<size_t>(sphere.body)];
        int32_t parent = -1;
        if (const SceneBody* held = FindRailsOrCarrier(scene, body)) {
            const int32_t slot = slotOfBody[held - scene.bodies.data()];
            if (slot >= 0 && slot < i) parent = slot;
        }
        if (parent < 0) parent = SmallestHolding(scene, spheres, i, body.position, -1);
        sphere.parent = parent;
        const SceneBody& parentBody = scene.bodies[static_cast<size_t>(spheres[parent].body)];
        sphere.radius = LaplaceRadius(core::Length(body.position - parentBody.position), body.mass, parentBody.mass);
    }
    return count;
}

}  // namespace

double LaplaceRadius(double distance, double mass, double parentMass) {
    if (!std::isfinite(distance) || !(distance >= 0.0)) return 0.0;
    if (!std::isfinite(mass) || !std::isfinite(parentMass) || !(mass > 0.0) || !(parentMass > 0.0)) return 0.0;
    return distance * std::pow(mass / parentMass, 0.4);
}

const SceneBody* FindRailsOrCarrier(const SceneEnginePart& scene, const SceneBody& body) {
    if (IsCarried(body) && body.attachParentId != 0 && body.attachParentId != body.id)
        if (const SceneBody* carrier = FindSceneBody(scene, body.attachParentId)) return carrier;
    if (body.onRails && body.railsEnabled && body.railsParentId != 0 && body.railsParentId != body.id)
        if (const SceneBody* parent = FindSceneBody(scene, body.railsParentId)) return parent;
    return nullptr;
}

const SceneBody* FindSphereBody(const SceneEnginePart& scene, const core::Vec3& position, uint64_t excludedId) {
    const size_t bodyCount = scene.bodies.size();
    SmallArray<Sphere> spheres(bodyCount);
    SmallArray<int32_t> slotOfBody(bodyCount);
    const int32_t count = BuildSpheres(scene, spheres.begin(), slotOfBody.begin());
    const int64_t excluded = FindBodyIndex(scene.bodies, excludedId);
    const int32_t best = SmallestHolding(scene, spheres.begin(), count, position, static_cast<int32_t>(excluded));
    return best >= 0 ? &scene.bodies[static_cast<size_t>(spheres[static_cast<size_t>(best)].body)] : nullptr;
}

const SceneBody* FindFlightParent(const SceneEnginePart& scene, const SceneBody& body) {
    if (const SceneBody* held = FindRailsOrCarrier(scene, body)) return held;
    if (!IsSphereBody(body)) return FindSphereBody(scene, body.position, body.id);
    const size_t bodyCount = scene.bodies.size();
    SmallArray<Sphere> spheres(bodyCount);
    SmallArray<int32_t> slotOfBody(bodyCount);
    BuildSpheres(scene, spheres.begin(), slotOfBody.begin());
    const int64_t index = FindBodyIndex(scene.bodies, body.id);
    if (index < 0) return nullptr;  // not one of this scene's bodies
    const int32_t slot = slotOfBody[static_cast<size_t>(index)];
    const int32_t parent = slot >= 0 ? spheres[static_cast<size_t>(slot)].parent : -1;
    return parent >= 0 ? &scene.bodies[static_cast<size_t>(spheres[static_cast<size_t>(parent)].body)] : nullptr;
}

double SphereOfInfluenceRadius(const SceneEnginePart& scene, uint64_t bodyId) {
    const int64_t index = FindBodyIndex(scene.bodies, bodyId);
    if (index < 0 || !IsSphereBody(scene.bodies[static_cast<size_t>(index)])) return 0.0;
    const size_t bodyCount = scene.bodies.size();
    SmallArray<Sphere> spheres(bodyCount);
    SmallArray<int32_t> slotOfBody(bodyCount);
    BuildSpheres(scene, spheres.begin(), slotOfBody.begin());
    return spheres[static_cast<size_t>(slotOfBody[static_cast<size_t>(index)])].radius;
}

}  // namespace tavrin::engine::scene
