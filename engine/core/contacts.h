// Contacts after every step: the ground plane, the surfaces of gravity sources (optionally raised
// by a terrain grid) and body pairs. Positions and linear velocities change; no torque.
// Every test records exactly one point per contact.
#pragma once

#include <cstdint>

#include "engine/core/physics_world.h"
#include "engine/gravity/gravity_source.h"

namespace tavrin::engine::core {

// [SECTION] Shape queries (directions in world axes)
double ShapeBoundingRadius(const CollisionShape& shape);
Vec3 ShapeSemiAxes(const CollisionShape& shape);
double ShapeExtentAlong(const RigidBodyState& state, const CollisionShape& shape, Vec3 direction);
Vec3 ShapeSupportPoint(const RigidBodyState& state, const CollisionShape& shape, Vec3 direction);
BodyBounds ComputeBodyBounds(const RigidBodyState& state, const CollisionShape& shape);

// [SECTION] Terrain
// A slot counts only when loaded and its grid really holds width x height samples.
bool IsTerrainSlotUsable(const DisplacementMap& slot);
// Height (world units) of the terrain above the source's sphere of radius `radius` under `bodyPosition`.
double TerrainHeight(const gravity::GravitySource& source, Vec3 bodyPosition, const DisplacementMap& slot);
// The usable slot that raises this source's surface: the first bound to its id, for a source that has
// terrain; null for none. The contact pass and every figure measured from a displaced surface (the
// craft's clearance) read the surface through it.
const DisplacementMap* FindSourceTerrain(const PhysicsWorld& world, const gravity::GravitySource& source);

// [SECTION] Tests and the pass
bool ResolveGroundContact(RigidBodyState& state, const RigidBodyProperties& properties, const CollisionShape& shape,
                          double groundHeight, int32_t bodyIndex, Contact& contact);
bool ResolveSurfaceContact(RigidBodyState& state, const RigidBodyProperties& properties,
                           const CollisionShape& shape, const gravity::GravitySource& source,
                           double surfaceRestitution, double slop, const DisplacementMap* terrain,
                           int32_t bodyIndex, Contact& contact);
bool ResolveBodyContact(PhysicsWorld& world, int32_t indexA, int32_t indexB, Contact& contact);
void ResolveContacts(PhysicsWorld& world, const gravity::GravitySource* sources, int32_t sourceCount);

}  // namespace tavrin::engine::core
