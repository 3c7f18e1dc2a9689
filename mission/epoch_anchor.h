// Anchoring a setup at a start date with the real Sun and Moon.
#pragma once

#include "engine/ephemeris/calendar_time.h"
#include "mission/world_setup.h"

namespace tavrin::mission {

// Ties the setup to `date`: the bodies named Earth, Sun and Moon get their ephemeris names, the setup
// becomes dated with the Earth as its turning body, and with addSunAndMoon the catalog's Sun (or its
// gravity, for a Sun that has none) and Moon are added. Does nothing without an Earth.
void AnchorSetupAtEpoch(WorldSetup& setup, const CalendarTime& date, bool addSunAndMoon);

}  // namespace tavrin::mission
