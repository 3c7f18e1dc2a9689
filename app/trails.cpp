#include "app/trails.h"

#include "engine/core/quat.h"

namespace tavrin::app {

using engine::scene::SceneBody;
using engine::scene::SimulationScene;

void EmptyTrail(TrailRing& ring) {
    ring.count = 0;
    ring.head = 0;
    ring.phase = 0;
    ring.stride = 1;
}

void TrailTakePoint(TrailRing& ring, const StateSample& sample) {
    if (ring.stride >= 2) {
        ring.phase += 1;
        if (ring.phase < ring.stride) return;
        ring.phase = 0;
    }
    if (ring.count == kTrailCapacity) {
        // Full: the head is back at 0, so storage order is age order.
        for (int32_t i = 0; i < kTrailCapacity / 2; ++i) {
            ring.samples[i] = ring.samples[2 * i];
            ring.drawPositions[i] = ring.drawPositions[2 * i];
        }
        ring.count = kTrailCapacity / 2;
        ring.head = kTrailCapacity / 2;
        ring.stride = (ring.stride > 1 ? ring.stride : 1) * 2;
    }
    ring.samples[ring.head] = sample;
    ring.drawPositions[ring.head] = sample.worldPosition;
    ring.head = (ring.head + 1) % kTrailCapacity;
    if (ring.count < kTrailCapacity) ring.count += 1;
}

void PushEvent(EventRing& ring, uint64_t bodyId, const StateSample& sample) {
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

static const SceneBody* ReferenceOf(const SimulationScene& scene, const SceneBody& body) {
    if (body.attached && body.attachmentEnabled && !body.released)
        if (const SceneBody* parent = engine::scene::FindSceneBody(scene, body.attachParentId)) return parent;
    if (body.onRails && body.onCircularOrbit)
        if (const SceneBody* centre = engine::scene::FindSceneBody(scene, body.railsParentId)) return centre;
    const SceneBody* nearest = nullptr;
    double best = 0.0;
    for (const SceneBody& other : scene.bodies) {
        if (&other == &body || !other.gravitating) continue;
        const Vec3 d = other.position - body.position;
        const double d2 = engine::core::Dot(d, d);
        if (!nearest || d2 < best) nearest = &other, best = d2;
    }
    return nearest;
}

StateSample DescribeBodyState(const SimulationScene& scene, const SceneBody& body) {
    StateSample sample{};
    sample.worldPosition = body.position;
    sample.time = scene.world.settings.time;
    if (const SceneBody* reference = ReferenceOf(scene, body)) {
        sample.relativePosition = body.position - reference->position;
        sample.bodyFramePosition = engine::core::InverseRotateByQuat(reference->orientation, sample.relativePosition);
        sample.referenceId = reference->id;
        sample.hasReference = true;
    }
    return sample;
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
