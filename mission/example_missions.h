// The built-in example missions written out in code. Each fills a WorldSetup body by body, has the
// scene builder build it, and returns the built world with its star field. `date` is the present
// UTC date the caller gives: the dated missions start at it (the cannonball, which has no date, and
// the ISS, started on its element set's date, do not use it).
#pragma once

#include "mission/scene_builder.h"

namespace tavrin::mission {

// "earth-orbit": the station model on 600 km at 51.6 degrees
MissionWorld BuildEarthOrbitMission(const CalendarTime& date);
// "earth-moon": a heavy craft burning towards the Moon
MissionWorld BuildEarthMoonMission(const CalendarTime& date);
// "earth-surface-launch": the launch vehicle on its pad
MissionWorld BuildSurfaceLaunchMission(const CalendarTime& date);
// "conjunction-demo": two capsules on crossing orbits
MissionWorld BuildConjunctionMission(const CalendarTime& date);
// "nasa-checkcase-09": the eastward cannonball
MissionWorld BuildCannonballMission(const CalendarTime& date);

}  // namespace tavrin::mission
