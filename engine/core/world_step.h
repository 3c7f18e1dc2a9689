// One step of the physics world: masses, then each body in index order with the world's
// integrator (semi-implicit Euler, RK4, Dormand-Prince 5(4) or Fehlberg 7(8)) with thrust,
// propellant and steering, then contacts and the clock.
#pragma once

#include <cstdint>

#include "engine/core/attitude.h"
#include "engine/core/physics_world.h"
#include "engine/gravity/gravity_source.h"

namespace tavrin::engine::core {

constexpr int32_t kMaxTableauStages = 13;

// A constant embedded Runge-Kutta pair. `b` are the propagated weights, `e` the propagated
// minus the embedded ones; `a` is row by row, zero on and above the diagonal.
struct ButcherTableau {
    int32_t stages;
    int32_t errorOrder;
    double c[kMaxTableauStages];
    double a[kMaxTableauStages][kMaxTableauStages];
    double b[kMaxTableauStages];
    double e[kMaxTableauStages];
};

const ButcherTableau& DormandPrince54Tableau();  // RK5(4)7M, fifth order propagated
const ButcherTableau& Fehlberg78Tableau();       // RKF7(8), eighth order propagated

// Most trial steps of the adaptive pair one StepWorld takes over all its bodies, so a frame's work
// stays bounded whatever the propagator settings (an accuracy of 1e-300 once took 22 s for one
// tick). A body that uses up its share flies the rest of its stretch in one step, accepted whatever
// its error: the step sets stepLimited and stepCapped, and the shell slows the clock.
constexpr int32_t kMaxTrialStepsPerStep = 4096;

// Advances the world by dt seconds (not scaled; the clock advances by dt x timeScale). Clears
// and may set world.stepLimited and world.stepCapped; counts world.trialSteps. The sources are
// already placed at the end of the step.
void StepWorld(PhysicsWorld& world, double dt, const gravity::GravitySource* sources, int32_t sourceCount);

// A step whose burn would leave less than this share of one step's propellant in the tank uses the
// rest of it, and the tank is then exactly empty: subtracting step after step leaves rounding
// residues (2e-16 kg) that would otherwise keep the engine firing, and the burn's end late.
constexpr double kRestOfTankShare = 1e-9;

// Fixed-step thrust and propellant: adds the thrust to state.force, updates the engine record,
// mass and inverse mass. The velocity change over dt equals the rocket equation's.
void ApplyThrust(RigidBodyState& state, RigidBodyProperties& properties, const WorldSettings& settings,
                 const EngineSpec& spec, EngineState& engine, double dt);

void StepRk4(RigidBodyState& state, const RigidBodyProperties& properties, const WorldSettings& settings,
             const gravity::GravitySource* sources, int32_t sourceCount, Vec3 extraForce, double dt);

void IntegrateOrientation(RigidBodyState& state, double dt);

// Force at a position and velocity: uniform gravity plus the force model with dt 0. When
// dragAcceleration is given it receives that evaluation's drag acceleration (m/s^2).
Vec3 ForceAt(Vec3 position, Vec3 velocity, const RigidBodyProperties& properties, const WorldSettings& settings,
             const gravity::GravitySource* sources, int32_t sourceCount, Vec3* dragAcceleration);

// One body over one stretch with the adaptive pair `integrator` selects (Fehlberg78, else
// Dormand-Prince). Writes nextStep and sets stepLimited when a sub-step missed the accuracy.
// With `trialStepsLeft` each trial step is counted off it; at zero the rest of the stretch is one
// step (stepLimited set), so the stretch never takes more than the count given plus one.
void IntegrateAdaptive(RigidBodyState& state, const RigidBodyProperties& properties, const WorldSettings& settings,
                       const gravity::GravitySource* sources, int32_t sourceCount, const StretchDrive& drive,
                       double duration, IntegratorType integrator, const PropagatorSettings& propagator,
                       double& nextStep, bool& stepLimited, int32_t* trialStepsLeft = nullptr);

}  // namespace tavrin::engine::core
