#include "app/trails.h"

namespace tavrin::app {

using engine::scene::SceneBody;
using engine::scene::SimulationScene;

void EmptyTrail(render::TrailRing& ring) {
    ring.count = 0;
    ring.head = 0;
    ring.strideCounter = 0;
    ring.stride = 1;
    ring.hasLivePoint = false;
    ring.drawable = false;
}

int32_t ResetTrails(render::RenderScene& renderScene, const SimulationScene& scene) {
    int32_t rings = 0, vehicles = 0;
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual || rings == render::kMaxBodyViews) continue;
        render::TrailRing& ring = renderScene.trails[rings++];
        EmptyTrail(ring);
        TrailColorFor(body, vehicles, ring.color);
    }
    return rings;
}

void TrailsTakePoint(render::RenderScene& renderScene, int32_t ringCount, const SimulationScene& scene) {
    int32_t ring = 0;
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual || ring == ringCount) continue;
        const PathSample sample = engine::predict::MakePredictionSample(scene, body);
        const double point[3] = {sample.position.x, sample.position.y, sample.position.z};
        render::TrailRing& trail = renderScene.trails[ring++];
        render::PushTrailPoint(trail, sample, point);
        trail.drawable = trail.count > 1;
    }
}

void PushEvent(EventRing& ring, uint64_t bodyId, const PathSample& sample) {
    if (ring.count < kEventRingCapacity) {
        ring.entries[ring.count] = sample;
        ring.bodyIds[ring.count] = bodyId;
        ring.count += 1;
        return;
    }
    ring.entries[ring.head] = sample;
    ring.bodyIds[ring.head] = bodyId;
    ring.head = (ring.head + 1) % kEventRingCapacity;
}

void TrailColorFor(const SceneBody& body, int32_t& vehicleCounter, double (&color)[3]) {
    static const double kVehicleColors[5][3] = {
        {1.0, 0.3, 0.27}, {0.36, 0.8, 0.42}, {0.98, 0.72, 0.22}, {0.72, 0.56, 1.0}, {1.0, 0.5, 0.8}};
    if (body.physicsLinked && !body.gravitating) {
        for (int i = 0; i < 3; ++i) color[i] = kVehicleColors[vehicleCounter % 5][i];
        vehicleCounter += 1;
        return;
    }
    for (int i = 0; i < 3; ++i) color[i] = body.color[i];
}

}  // namespace tavrin::app
