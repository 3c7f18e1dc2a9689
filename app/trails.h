// Where bodies have been: the trails of the drawn bodies, kept in the render
// scene's rings (which thin by halves when full, so a trail always covers the
// whole flight), and the ring of engine events (burn starts and stops) the
// view marks. Points are the engine's path samples, which remember their
// position relative to the central body.
#pragma once
#include <cstdint>

#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "render/scene/render_scene.h"

namespace tavrin::app {

using engine::predict::PathSample;

inline constexpr int32_t kEventRingCapacity = 48;

struct EventRing {
    PathSample entries[kEventRingCapacity];
    uint64_t bodyIds[kEventRingCapacity];
    int32_t count;
    int32_t head;
    bool lastThrusting[engine::core::kMaxBodies];
};

// Count, head and phase 0, stride 1, no live point, not drawable.
void EmptyTrail(render::TrailRing& ring);

// Ring i belongs to the i-th drawn body. Empties them and gives each its colour;
// returns how many rings are in use.
int32_t ResetTrails(render::RenderScene& renderScene, const engine::scene::SimulationScene& scene);

// Every ring in use takes its body's present sample (each at its own stride).
void TrailsTakePoint(render::RenderScene& renderScene, int32_t ringCount, const engine::scene::SimulationScene& scene);

// Appends, or overwrites the oldest entry once 48 are held.
void PushEvent(EventRing& ring, uint64_t bodyId, const PathSample& sample);

// Five colours cycled over the vehicles in scene order; other bodies keep their own.
void TrailColorFor(const engine::scene::SceneBody& body, int32_t& vehicleCounter, double (&color)[3]);

}  // namespace tavrin::app
