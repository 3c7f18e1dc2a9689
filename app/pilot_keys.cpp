#include "app/pilot_keys.h"

#include <algorithm>

namespace tavrin::app {

PilotControls ResetPilotControls() {
    PilotControls controls{};
    controls.thrustDirection[0] = 1.0;
    return controls;
}

PilotKeys DerivePilotKeys(const bool (&downNow)[PilotControl_Count], PilotKeyHistory& history) {
    PilotKeys keys{};
    for (int i = 0; i < PilotControl_Count; ++i) {
        const bool before = history.down[i];
        keys.keys[i] = {downNow[i], downNow[i] && !before, !downNow[i] && before};
        history.down[i] = downNow[i];
    }
    return keys;
}

PilotCommand UpdatePilotControls(PilotControls& controls, const PilotKeys& keys, double dtSeconds,
                                 PilotRates rates) {
    const double dt = dtSeconds > 0.0 ? dtSeconds : 0.0;
    const PilotKeyState* k = keys.keys;
    if (k[PilotControl_ThrottleUp].down) controls.throttle += rates.throttlePerSecond * dt;
    if (k[PilotControl_ThrottleDown].down) controls.throttle -= rates.throttlePerSecond * dt;
    if (k[PilotControl_CutEngine].pressed) {
        controls.throttle = 0.0;
        controls.engineLatch = false;
    }
    if (k[PilotControl_ToggleLatch].pressed) controls.engineLatch = !controls.engineLatch;
    controls.throttle = std::clamp(controls.throttle, 0.0, 1.0);

    PilotCommand command{};
    const double rate = rates.turnRadiansPerSecond;
    command.turnBodyFrame[0] = (double(k[PilotControl_RollPositive].down) - double(k[PilotControl_RollNegative].down)) * rate;
    command.turnBodyFrame[1] = (double(k[PilotControl_YawRight].down) - double(k[PilotControl_YawLeft].down)) * rate;
    command.turnBodyFrame[2] = (double(k[PilotControl_PitchUp].down) - double(k[PilotControl_PitchDown].down)) * rate;
    command.anyTurnKey = AttitudeKeysHeld(keys);
    command.engineOn = k[PilotControl_FireWhileHeld].down || controls.engineLatch;
    command.throttle = std::clamp(controls.throttle, 0.0, 1.0);
    return command;
}

bool AttitudeKeysHeld(const PilotKeys& keys) {
    for (int i = PilotControl_PitchUp; i <= PilotControl_RollPositive; ++i)
        if (keys.keys[i].down) return true;
    return false;
}

bool ThrottleKeysHeld(const PilotKeys& keys) {
    const PilotKeyState* k = keys.keys;
    return k[PilotControl_ThrottleUp].down || k[PilotControl_ThrottleDown].down ||
           k[PilotControl_CutEngine].pressed || k[PilotControl_ToggleLatch].pressed ||
           k[PilotControl_FireWhileHeld].down;
}

}  // namespace tavrin::app
