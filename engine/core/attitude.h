// Attitude steering: a body turns its forward axis (local +X) towards the direction of its
// pointing mode at a rate proportional to the remaining angle (gain), never faster than maxRate.
// The fixed-step integrators apply the law in closed form (TurnTowards); the adaptive ones use it
// as a rate inside the integration (AttitudeRateCommand).
#pragma once

#include "engine/core/physics_world.h"

namespace tavrin::engine::core {

// What the mode refers to. A gravity source's state belongs to the end of the current step.
struct AttitudeReference {
    Vec3 position;
    Vec3 velocity;
    Vec3 angularVelocity;
    bool isSource;
};

struct TurnResult {
    Vec3 axis;              // unit, world axes
    double angleTurned;     // radians
    double finalRate;       // rad/s at the end of the interval
};

// The state the adaptive integrator carries.
struct FlightState {
    Vec3 position;
    Vec3 velocity;
    Quat orientation;
};

// How one adaptive stretch is driven: thrust, mass flow and steering.
struct StretchDrive {
    bool powered;
    double thrustNewtons;               // throttle x maximum thrust
    double massAtStart;                 // kg
    double massFlow;                    // kg/s
    bool hasAttitude;                   // `attitude` steers this stretch
    AttitudeCommand attitude;
    AttitudeReference reference;
    double gain;                        // 1/s
    double maxRate;                     // rad/s, >= 0, capped by the engine's maxTurnRate
    double span;                        // seconds from the stretch's start to the end of the step
    Vec3 startAngularVelocity;          // the body's spin at the start (kept without a command)
    double metresPerUnit;               // length scale of the world (1 when not > 0)
};

// The unit direction the command points to, or false. timeOffset moves a source reference back
// by timeOffset x its velocity (to the moment of interest).
bool AttitudeTargetDirection(const AttitudeCommand& command, const AttitudeReference& reference, Vec3 position,
                             Vec3 velocity, double timeOffset, double metresPerUnit, Vec3& direction);

// Turns `orientation` towards `target` over dt; all-zero result (and no change) when no turn.
TurnResult TurnTowards(Quat& orientation, Vec3 target, double gain, double maxRate, double dt);

// Angular velocity (world axes) the adaptive integrator uses at tau seconds into the stretch.
Vec3 AttitudeRateCommand(const StretchDrive& drive, double tau, const FlightState& state);

}  // namespace tavrin::engine::core
