// Where bodies have been: a trail per drawn body that always covers the whole
// flight (thinned by halves when it fills), and the ring of engine events
// (burn starts and stops) the view marks. Points remember their position
// relative to a reference body so paths can be drawn in its frame.
#pragma once
#include <cstdint>

#include "engine/core/vec3.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::app {

using engine::core::Vec3;

inline constexpr int32_t kTrailCapacity = 8192;
inline constexpr int32_t kMaxTrails = 16;
inline constexpr int32_t kEventRingCapacity = 48;

struct StateSample {
    Vec3 worldPosition;
    Vec3 relativePosition;   // to the reference body
    Vec3 bodyFramePosition;  // the same in the reference body's own frame
    uint64_t referenceId;
    bool hasReference;
    double time;             // the world's simulated time
};

struct TrailRing {
    StateSample samples[kTrailCapacity];
    Vec3 drawPositions[kTrailCapacity];
    int32_t count;
    int32_t head;            // next write index
    int32_t stride;          // a point is taken every stride-th call; 1 when emptied
    int32_t phase;
    double color[3];
    bool visible;
};

struct EventRing {
    StateSample entries[kEventRingCapacity];
    uint64_t bodyIds[kEventRingCapacity];
    int32_t count;
    int32_t head;
    bool lastThrusting[engine::core::kMaxBodies];
};

void EmptyTrail(TrailRing& ring);

// One point into the ring: every stride-th call; a full ring is first thinned
// to its even points (4096) and the stride doubles, so a trail of 8,193 taken
// points holds 4,097.
void TrailTakePoint(TrailRing& ring, const StateSample& sample);

void PushEvent(EventRing& ring, uint64_t bodyId, const StateSample& sample);

StateSample DescribeBodyState(const engine::scene::SimulationScene& scene, const engine::scene::SceneBody& body);

// Five colours cycled over the vehicles in scene order; other bodies keep their own.
void TrailColorFor(const engine::scene::SceneBody& body, int32_t& vehicleCounter, double (&color)[3]);

}  // namespace tavrin::app
