// The environment's force on one rigid body: softened point-mass gravity of every source, the
// source's harmonic field or its zonal terms J2..J4, atmospheric drag, and once per call the
// indirect term of a non-inertial reference body, radiation pressure with a cylindrical shadow
// and the post-Newtonian correction. Thrust and uniform gravity belong to the step.
// Every term adds to state.force (kg x world units/s^2); drag also adds to state.dragAcceleration
// (m/s^2). Drag, radiation and relativity compute in SI and convert with the length scale.
#pragma once

#include <cstdint>

#include "engine/core/physics_world.h"
#include "engine/gravity/gravity_source.h"

namespace tavrin::engine::gravity {

// Adds everything the sources exert. dt only damps drag implicitly (stage evaluations pass 0).
// A null array or a count <= 0 adds nothing at all.
void ComputeForces(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                   const core::WorldSettings& settings, const GravitySource* sources, int32_t sourceCount,
                   double dt);

void PointMassGravity(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                      const GravitySource& source);
void ZonalGravity(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                  const GravitySource& source);
// The source's harmonic field, in world axes (the caller checks the field is in use).
void HarmonicFieldForce(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                        const core::WorldSettings& settings, const GravitySource& source);
void DragForce(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
               const core::WorldSettings& settings, const GravitySource& source, double dt);
void IndirectAcceleration(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                          const core::WorldSettings& settings, const GravitySource* sources, int32_t sourceCount);
void RadiationPressure(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                       const core::WorldSettings& settings, const GravitySource* sources, int32_t sourceCount);
void RelativisticCorrection(core::RigidBodyState& state, const core::RigidBodyProperties& properties,
                            const core::WorldSettings& settings, const GravitySource* sources,
                            int32_t sourceCount);

// The source carrying `id`, or null (id 0 is never looked up).
const GravitySource* FindGravitySource(const GravitySource* sources, int32_t sourceCount, uint64_t id);

}  // namespace tavrin::engine::gravity
