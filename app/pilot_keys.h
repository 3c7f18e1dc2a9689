// Keyboard piloting of the controlled craft: the eleven pilot controls with
// their keys, the per-frame key states derived from the previous frame's, and
// the pilot's persistent controls. The part that writes into the physics world
// lives beside the frame loop; everything here is pure and testable.
#pragma once
#include <cstdint>

#include "engine/core/pilot_controls.h"

namespace tavrin::app {

enum PilotControl : int32_t {
    PilotControl_ThrottleUp = 0,    // W
    PilotControl_ThrottleDown,      // S
    PilotControl_CutEngine,         // X
    PilotControl_FireWhileHeld,     // Space or Left Shift
    PilotControl_ToggleLatch,       // T
    PilotControl_PitchUp,           // Up arrow
    PilotControl_PitchDown,         // Down arrow
    PilotControl_YawLeft,           // Left arrow
    PilotControl_YawRight,          // Right arrow
    PilotControl_RollNegative,      // Q
    PilotControl_RollPositive,      // E
    PilotControl_Count
};

struct PilotKeyState { bool down; bool pressed; bool released; };
struct PilotKeys { PilotKeyState keys[PilotControl_Count]; };
// Each control's down state of the previous frame; all false at mission start.
struct PilotKeyHistory { bool down[PilotControl_Count]; };

// The pilot's controls (throttle, latch, thrust direction) live below the shell because session
// files store them.
using engine::core::PilotControls;

struct PilotRates { double throttlePerSecond; double turnRadiansPerSecond; };
inline constexpr PilotRates kPilotRates = {0.35, 0.85};

// The part of one frame's piloting that does not touch the world.
struct PilotCommand {
    double turnBodyFrame[3];   // rad/s about the body's x (roll), y (yaw), z (pitch)
    bool anyTurnKey;
    bool engineOn;             // fire key held or latch on
    double throttle;           // the pilot's throttle clamped to [0, 1]
};

PilotControls ResetPilotControls();

// States from this frame's raw key downs (index by PilotControl) and the
// history, which is updated in place.
PilotKeys DerivePilotKeys(const bool (&downNow)[PilotControl_Count], PilotKeyHistory& history);

// Throttle and latch for one frame (dt below 0 counts as 0), then the turn and
// engine command. W and S act first, then X, then T, then the clamp.
PilotCommand UpdatePilotControls(PilotControls& controls, const PilotKeys& keys, double dtSeconds,
                                 PilotRates rates);

// Flags the tick loop hands to the mission sequence, so manual input overrides a running step.
bool AttitudeKeysHeld(const PilotKeys& keys);
bool ThrottleKeysHeld(const PilotKeys& keys);

}  // namespace tavrin::app
