#include "app/path_frame.h"

#include <algorithm>

#include "engine/core/quat.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::predict::PathSample;

Vec3 ToPathFrame(const PathSample& sample, const engine::scene::SimulationScene& scene, int32_t pathFrame) {
    if (!sample.hasCentral || pathFrame == PathFrame_World) return sample.position;
    const engine::scene::SceneBody* reference = engine::scene::FindSceneBody(scene, sample.centralBodyId);
    if (reference == nullptr) return sample.position;
    if (pathFrame == PathFrame_Centred) return sample.relativePosition + reference->position;
    if (pathFrame == PathFrame_BodyFixed)
        return engine::core::RotateByQuat(reference->orientation, sample.rotatingPosition) + reference->position;
    return sample.position;
}

static double ExtentThresholdSquared(double lengthScale) {
    const double threshold = std::max(1e-10, 0.05 / std::max(lengthScale, 1e-9));
    return threshold * threshold;
}

bool TrailHasExtent(const Vec3* points, int32_t count, double lengthScale) {
    if (count <= 1) return false;
    const double limit = ExtentThresholdSquared(lengthScale);
    for (int32_t i = 1; i < count; ++i)
        if (LengthSquared(points[i] - points[0]) > limit) return true;
    return false;
}

static Vec3 PointOf(const double (&p)[3]) { return {p[0], p[1], p[2]}; }

void PrepareTrail(render::TrailRing& ring, const engine::scene::SimulationScene& scene, int32_t pathFrame,
                  double lengthScale) {
    const int32_t count = std::clamp(ring.count, 0, render::kTrailCapacity);
    // A full ring's oldest point sits at the head; otherwise storage order is age order.
    const int32_t oldest = count == render::kTrailCapacity ? ring.head : 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = (oldest + k) % render::kTrailCapacity;
        const Vec3 p = ToPathFrame(ring.samples[i], scene, pathFrame);
        ring.points[i][0] = p.x, ring.points[i][1] = p.y, ring.points[i][2] = p.z;
    }
    if (ring.hasLivePoint) {
        const Vec3 p = ToPathFrame(ring.liveSample, scene, pathFrame);
        ring.livePoint[0] = p.x, ring.livePoint[1] = p.y, ring.livePoint[2] = p.z;
    }
    ring.drawable = count > 1;
    if (!ring.drawable || pathFrame != PathFrame_BodyFixed) return;
    // The extent test measures from the oldest point; which one is first among the rest
    // does not matter, so the ring is read in place rather than copied out in age order.
    const double limit = ExtentThresholdSquared(lengthScale);
    const Vec3 first = PointOf(ring.points[oldest]);
    bool extent = false;
    for (int32_t i = 0; i < count && !extent; ++i) extent = LengthSquared(PointOf(ring.points[i]) - first) > limit;
    ring.drawable = extent;
}

void PreparePredictedPath(render::PredictionView& path, const engine::scene::SimulationScene& scene,
                          int32_t pathFrame, double lengthScale) {
    const int32_t count = std::clamp(path.count, 0, render::kMaxPredictionPoints);
    for (int32_t i = 0; i < count; ++i) path.positions[i] = ToPathFrame(path.samples[i], scene, pathFrame);
    const bool visible = count > 1 && (pathFrame != PathFrame_BodyFixed ||
                                       TrailHasExtent(path.positions, count, lengthScale));
    path.hasPath = path.hasPath && visible;
}

}  // namespace tavrin::app
