// Terrain for the physics of a starting mission: the height maps of the planets whose surfaces
// have relief are loaded into the world's terrain slots, and a lander attached to such a planet
// is set down on the sampled surface before it is attached.
#pragma once
#include <cstdint>

#include "engine/scene/simulation_scene.h"

namespace tavrin::app {

inline constexpr int32_t kTerrainMapLargestSide = 1024;

// For every drawn, gravitating body with a height map, while the world has a free slot: loads the
// map (its strength and bias, largest side 1024) and binds the slot to the body. Logs each load
// and failure. Returns the number of maps loaded.
int32_t LoadTerrainForPhysics(engine::scene::SimulationScene& scene);

// Moves the child onto its parent's height-mapped surface along the line from the parent's centre,
// so that its shape just touches the sampled terrain. Nothing when either body is missing, the child
// has no physics body, the parent does not gravitate or has no loaded terrain of non-zero strength,
// or the child is farther from the surface than the relief band and its own size.
void PlaceOnTerrain(engine::scene::SimulationScene& scene, uint64_t childId, uint64_t parentId);

}  // namespace tavrin::app
