// NASA's cannonball of check case 09 flown as the shell's loop flies it, until it has come down.
#pragma once
#include "app/mission_runs.h"
#include "app/mission_runtime.h"

namespace tavrin::app::testing {

// Flies frames as the shell's loop does (the frame's ticks, then the run's summary) until the ball has
// lain on the ground for a while.
inline void FlyToTheGround(MissionRuntime& mission) {
    const bool noKeys[PilotControl_Count] = {};
    double landedAt = -1.0;
    while (mission.scene.world.settings.time < 400.0) {
        AdvanceMissionFrame(mission, noKeys, 1.0 / 60.0);
        UpdateMissionRuns(mission);
        const double now = mission.scene.world.settings.time;
        if (landedAt < 0.0 && mission.scene.world.contactCount > 0) landedAt = now;
        if (landedAt >= 0.0 && now > landedAt + 20.0) return;
    }
}

}  // namespace tavrin::app::testing
