/*
 * Fills the physics world's terrain slots from the scene's displacement maps, then uses a slot to
 * set a body down on its parent's relief. The two steps share only the world's slot array, matched
 * by body id, so maps must be loaded before a placement can find one. A placement reads the
 * child's pose from the world but the parent's from the scene body, so both must describe the same
 * moment.
 */
#include "app/terrain_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/scene_geometry.h"
#include "engine/core/contacts.h"
#include "engine/core/text_field.h"
#include "render/image/image_decode.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;

int32_t LoadTerrainForPhysics(engine::scene::SimulationScene& scene) {
    engine::core::PhysicsWorld& world = scene.world;
    int32_t loaded = 0;
    for (const SceneBody& body : scene.bodies) {
        if (world.terrainCount >= engine::core::kMaxTerrainSlots) break;
        const engine::scene::ScenePath& map = body.textures[engine::scene::SceneTextureSlot_Displacement];
        if (!body.gravitating || !body.hasVisual || !map.present || !map.path[0]) continue;
        std::fprintf(stderr, "[RealWorld] Loading displacement map for physics: %s (strength: %.4f)\n",
                     engine::core::QuotedForSentence(map.path).c_str(),
                     body.displacementStrength);
        engine::core::DisplacementMap terrain = render::LoadDisplacementMap(
            map.path, body.displacementStrength, body.displacementBias, kTerrainMapLargestSide);
        if (!terrain.loaded) {
            std::fprintf(stderr, "[RealWorld] Failed to load displacement map\n");
            // A failed load takes no slot, so the next body can still use it.
            continue;
        }
        terrain.bodyId = body.id;
        std::fprintf(stderr, "[RealWorld] Displacement map loaded: %dx%d, strength=%.4f\n", terrain.width,
                     terrain.height, terrain.strength);
        // Maps are appended after those already in the world; the move comes last because the log
        // above still reads the map.
        world.terrain[world.terrainCount++] = std::move(terrain);
        loaded += 1;
    }
    return loaded;
}

// Returns the first loaded slot with this body id, or null; the clamp keeps a bad count from
// indexing outside the array.
static const engine::core::DisplacementMap* TerrainOf(const engine::core::PhysicsWorld& world, uint64_t bodyId) {
    const int32_t count = std::clamp(world.terrainCount, 0, engine::core::kMaxTerrainSlots);
    for (int32_t i = 0; i < count; ++i)
        if (world.terrain[i].loaded && world.terrain[i].bodyId == bodyId) return &world.terrain[i];
    return nullptr;
}

void PlaceOnTerrain(engine::scene::SimulationScene& scene, uint64_t childId, uint64_t parentId) {
    SceneBody* child = engine::scene::FindSceneBody(scene, childId);
    const SceneBody* parent = engine::scene::FindSceneBody(scene, parentId);
    engine::core::PhysicsWorld& world = scene.world;
    if (!child || !parent || !child->physicsLinked || !engine::scene::IsWorldBodyIndex(world, child->physicsIndex) ||
        !parent->gravitating)
        return;
    const engine::core::DisplacementMap* terrain = TerrainOf(world, parentId);
    if (!terrain || terrain->strength == 0.0f) return;
    engine::core::RigidBodyState& state = world.current[child->physicsIndex];
    const Vec3 offset = state.position - parent->position;
    const double distance = engine::core::Length(offset);
    // With the centres coinciding there is no direction to normalise, so +X stands in and the
    // division by zero is avoided.
    const Vec3 dir = distance < 1e-12 ? Vec3{1.0, 0.0, 0.0} : offset / distance;
    const engine::core::CollisionShape& shape = world.shapes[child->physicsIndex];
    // The shape's reach towards the parent, hence the reversed direction.
    const double support = ShapeSupportDistance(state, shape, dir * -1.0);
    const double size = engine::core::ShapeBoundingRadius(shape);
    const double bias = terrain->bias, strength = terrain->strength;
    // Twice the largest offset from the bias of a sample in 0 to 1, scaled by strength and radius:
    // bias 0.25, strength 0.01 and radius 1000 give 0.75 * 0.01 * 1000 * 2 = 15, before size and
    // ground height are added.
    const double tolerance = std::max(std::fabs(1.0 - bias), std::fabs(bias)) * std::fabs(strength) * parent->radius * 2.0 +
                             size + world.settings.groundHeight;
    // The gap is measured to the bare sphere, above or below it; a child beyond the tolerance
    // stays where it is.
    if (std::fabs(distance - parent->radius - support) > tolerance) return;
    const double height =
        TerrainHeightAtPoint(*terrain, state.position, parent->position, parent->orientation, parent->radius);
    const Vec3 placed = parent->position + dir * (parent->radius + height + support);
    state.position = placed;
    // Current state, initial state and scene body must all hold the same position; velocity and
    // orientation are left alone.
    world.initial[child->physicsIndex].position = placed;
    child->position = placed;
}

}  // namespace tavrin::app
