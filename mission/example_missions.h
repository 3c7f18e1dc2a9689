// The built-in example missions written out in code. Each fills a WorldSetup body by body, has the
// scene builder build it, and returns the built world with its star field.
#pragma once

#include "mission/scene_builder.h"

namespace tavrin::mission {

MissionWorld BuildEarthOrbitMission();      // "earth-orbit": the station model on 600 km at 51.6 degrees
MissionWorld BuildEarthMoonMission();       // "earth-moon": a heavy craft burning towards the Moon
MissionWorld BuildSurfaceLaunchMission();   // "earth-surface-launch": the launch vehicle on its pad
MissionWorld BuildConjunctionMission();     // "conjunction-demo": two capsules on crossing orbits
MissionWorld BuildCannonballMission();      // "nasa-checkcase-09": the eastward cannonball

}  // namespace tavrin::mission
