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

// What the spheres need of each body, by body index, read from the scene once (a scene body is a
// large record: the passes below would otherwise walk the whole list again and again). A sphere's
// parent is a body index, -1 for the root and for a body that is no sphere; its distance from the
// parent is in world units (infinity for the root, 0 for no sphere); ratio is its mass over the
// parent's. The radius is distance * ratio^(2/5).
struct Sphere {
    core::Vec3 position;
    double mass;
    double distance;
    double ratio;
    int32_t parent;
    bool sphere;       // gravitating with a finite mass above 0
};

double RadiusOf(const Sphere& sphere) {
    if (sphere.distance == kInfinity) return kInfinity;
    return sphere.parent >= 0 ? sphere.distance * std::pow(sphere.ratio, 0.4) : 0.0;
}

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

// The order of the spheres: the more massive first, an earlier body first on equal masses. A parent
// always comes before its children, so the parents never run in a circle.
bool Precedes(const Sphere* spheres, size_t a, size_t b) {
    return spheres[a].mass != spheres[b].mass ? spheres[a].mass > spheres[b].mass : a < b;
}

// d < a * ratio^(2/5) taken as d^5 < a^5 * ratio^2 (d below a first): no power is taken of the
// many spheres that do not hold the point.
bool Holds(const Sphere& sphere, const core::Vec3& position) {
    if (sphere.distance == kInfinity) return true;
    if (sphere.parent < 0) return false;
    const double d = core::Length(position - sphere.position);
    if (!(d < sphere.distance)) return false;
    const double d2 = d * d, a2 = sphere.distance * sphere.distance;
    return d2 * d2 * d < a2 * a2 * sphere.distance * sphere.ratio * sphere.ratio;
}

// The body of the smallest sphere that holds `position`, among the `count` spheres, those before
// `before` in the order of the spheres (all of them for -1) and other than body `excluded` (-1
// none); the earlier in that order wins a tie. -1 when none does.
int64_t SmallestHolding(const Sphere* spheres, size_t count, const core::Vec3& position, int64_t before,
                        int64_t excluded) {
    int64_t best = -1;
    double bestRadius = 0.0;
    for (size_t i = 0; i < count; ++i) {
        if (!spheres[i].sphere || static_cast<int64_t>(i) == excluded) continue;
        if (before >= 0 && !Precedes(spheres, i, static_cast<size_t>(before))) continue;
        if (!Holds(spheres[i], position)) continue;
        const double radius = RadiusOf(spheres[i]);
        if (best < 0 || radius < bestRadius || (radius == bestRadius && Precedes(spheres, i, static_cast<size_t>(best)))) {
            best = static_cast<int64_t>(i);
            bestRadius = radius;
        }
    }
    return best;
}

void SetParent(Sphere* spheres, size_t body, size_t parent) {
    Sphere& sphere = spheres[body];
    const double distance = core::Length(sphere.position - spheres[parent].position);
    sphere.parent = static_cast<int32_t>(parent);
    sphere.distance = std::isfinite(distance) ? distance : 0.0;
    sphere.ratio = sphere.mass / spheres[parent].mass;
}

// The spheres of every gravitating body of positive mass. A body riding rails about (or carried by)
// a body before it in the order of the spheres has that body as its parent; the others (usually the
// few bodies not on rails) take, in that order, the smallest sphere before them that holds them, the
// first of them being the root. Linear in the bodies but for those others.
void BuildSpheres(const SceneEnginePart& scene, Sphere* spheres, int32_t* others) {
    const std::vector<SceneBody>& bodies = scene.bodies;
    const size_t count = bodies.size();
    for (size_t i = 0; i < count; ++i)
        spheres[i] = {bodies[i].position, bodies[i].mass, 0.0, 0.0, -1, IsSphereBody(bodies[i])};
    size_t otherCount = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!spheres[i].sphere) continue;
        const SceneBody* held = FindRailsOrCarrier(scene, bodies[i]);
        const size_t parent = held != nullptr ? static_cast<size_t>(held - bodies.data()) : 0;
        if (held != nullptr && spheres[parent].sphere && Precedes(spheres, parent, i)) {
            SetParent(spheres, i, parent);
        } else {
            others[otherCount++] = static_cast<int32_t>(i);
        }
    }
    std::sort(others, others + otherCount,
              [spheres](int32_t a, int32_t b) { return Precedes(spheres, static_cast<size_t>(a), static_cast<size_t>(b)); });
    for (size_t k = 0; k < otherCount; ++k) {
        const size_t body = static_cast<size_t>(others[k]);
        const int64_t parent = SmallestHolding(spheres, count, spheres[body].position, static_cast<int64_t>(body), -1);
        if (parent < 0) {
            spheres[body].distance = kInfinity;  // nothing comes before it: the root
        } else {
            SetParent(spheres, body, static_cast<size_t>(parent));
        }
    }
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
    SmallArray<int32_t> others(bodyCount);
    BuildSpheres(scene, spheres.begin(), others.begin());
    const int64_t best = SmallestHolding(spheres.begin(), bodyCount, position, -1, FindBodyIndex(scene.bodies, excludedId));
    return best >= 0 ? &scene.bodies[static_cast<size_t>(best)] : nullptr;
}

const SceneBody* FindFlightParent(const SceneEnginePart& scene, const SceneBody& body) {
    if (const SceneBody* held = FindRailsOrCarrier(scene, body)) return held;
    if (!IsSphereBody(body)) return FindSphereBody(scene, body.position, body.id);
    const int64_t index = FindBodyIndex(scene.bodies, body.id);
    if (index < 0) return nullptr;  // not one of this scene's bodies
    const size_t bodyCount = scene.bodies.size();
    SmallArray<Sphere> spheres(bodyCount);
    SmallArray<int32_t> others(bodyCount);
    BuildSpheres(scene, spheres.begin(), others.begin());
    const int32_t parent = spheres[static_cast<size_t>(index)].parent;
    return parent >= 0 ? &scene.bodies[static_cast<size_t>(parent)] : nullptr;
}

double SphereOfInfluenceRadius(const SceneEnginePart& scene, uint64_t bodyId) {
    const int64_t index = FindBodyIndex(scene.bodies, bodyId);
    if (index < 0 || !IsSphereBody(scene.bodies[static_cast<size_t>(index)])) return 0.0;
    const size_t bodyCount = scene.bodies.size();
    SmallArray<Sphere> spheres(bodyCount);
    SmallArray<int32_t> others(bodyCount);
    BuildSpheres(scene, spheres.begin(), others.begin());
    return RadiusOf(spheres[static_cast<size_t>(index)]);
}

}  // namespace tavrin::engine::scene
