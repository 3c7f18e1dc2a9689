// The drawn bodies of the scene for the trajectory-plane map: each with its position, colour, marker
// and one path (a body's circular rail orbit over one period from now, or the controlled craft's
// predicted path). Rebuilt whole every frame by the shell; read through the workspace snapshot.
// Lengths are world units; the set carries the world length scale it was built with.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/vec3.h"
#include "engine/scene/simulation_scene.h"
#include "render/scene/render_scene.h"

namespace tavrin::workspace {

constexpr int32_t kMaxOrbitOverlays = 16;
constexpr int32_t kOrbitOverlayPathPoints = 1024;
constexpr int32_t kOrbitOverlayNameBytes = 64;
constexpr int32_t kRailOrbitSampleCount = 384;     // what the shell asks for each frame

enum OverlayClass : int32_t {
    OverlayClass_Other = 0,
    OverlayClass_Body = 1,             // gravitating, on rails or emitting light
    OverlayClass_Vehicle = 2,          // flown by the physics world, or the controlled craft
};

enum OverlayPathKind : int32_t {
    OverlayPathKind_None = 0,
    OverlayPathKind_RailOrbit = 1,
    OverlayPathKind_Predicted = 2,
};

struct OrbitOverlay {
    uint64_t object;
    char name[kOrbitOverlayNameBytes];
    engine::core::Vec3 position;
    double color[3];                   // (0.7, 0.8, 0.9)
    float markerSize;                  // pixels, 5.0
    int32_t overlayClass;              // OverlayClass, 0
    engine::core::Vec3 path[kOrbitOverlayPathPoints];
    int32_t pathCount;
    double pathColor[3];               // (0.7, 0.8, 0.9)
    int32_t pathKind;                  // OverlayPathKind, 0
    bool pathValid;                    // at least two points
};

struct OrbitOverlaySet {
    OrbitOverlay entries[kMaxOrbitOverlays];
    int32_t count;
    double time;                       // scene time (s) when built
    double lengthScale;                // metres per world unit when built; 1.0 in a fresh set
    engine::core::Vec3 closestApproachPoint;  // the controlled craft at closest approach
    bool closestApproachShown;
};

static_assert(std::is_trivially_copyable_v<OrbitOverlaySet>);

// A fresh entry and a fresh set with the defaults above (the set is large: keep it on the heap and
// use ResetOrbitOverlaySet in place).
OrbitOverlay MakeOrbitOverlay();
void ResetOrbitOverlaySet(OrbitOverlaySet& set);

// Rebuilds the set from the scene. `prediction` is the copy the 3D view draws (its samples' world
// positions become the controlled craft's path); `railSampleCount` points cover one rail period.
void BuildOrbitOverlays(const engine::scene::SimulationScene& scene, uint64_t controlledCraftId,
                        const render::PredictionView& prediction, const int32_t& railSampleCount,
                        OrbitOverlaySet& set);

// Fills the entry's path with one period of the body's circular rail orbit from now; leaves the
// entry as it is when the body has no usable circular rail orbit.
void BuildRailOrbitPath(const engine::scene::SimulationScene& scene, const engine::scene::SceneBody& body,
                        int32_t sampleCount, OrbitOverlay& overlay);

// Where a body on a circular rail orbit is at time t, its parents moving on their own rails too.
// `visiting` holds the ids on the way down (at most 8 are followed); a body met again, or an unknown
// id, gives the origin.
struct RailVisitList {
    uint64_t ids[8];
    int32_t count;
};
engine::core::Vec3 RailOrbitPositionAt(const engine::scene::SimulationScene& scene, uint64_t bodyId,
                                       double time, RailVisitList& visiting);

}  // namespace tavrin::workspace
