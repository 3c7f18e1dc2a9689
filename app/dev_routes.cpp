// Developer routes of the workspace: with developer capture on, the route in
// TAVRIN_DEV_SCREEN can start the flight without input, so unattended
// pictures show a mission in motion. The workspace's own window routes
// (maximised tool windows, presentation) wait for the workspace subsystem.
#include <string>

#include "app/ui/dev_switches.h"
#include "app/mission_loop.h"
#include "app/mission_runtime.h"

namespace tavrin::app {

static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
static bool Begins(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

void ApplyDevMissionRoute(MissionRuntime& mission) {
    if (!DevCaptureEnabled()) return;
    const std::string& route = DevScreen();
    double warp = 0.0;
    if (Begins(route, "workspace:max3d")) {
        if (Has(route, ":run")) warp = 256.0;
    } else if (route == "workspace:recording:run" || route == "workspace:run") {
        warp = 64.0;
    } else if ((Begins(route, "workspace:present") || Begins(route, "workspace:maxplots")) && Has(route, ":run")) {
        warp = 64.0;
    }
    if (warp <= 0.0) return;
    SetMissionPaused(mission, false);
    mission.ticks.timeWarp = ClampTimeWarp(warp);
}

}  // namespace tavrin::app
