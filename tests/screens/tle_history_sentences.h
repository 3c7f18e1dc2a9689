// The fixtures tests/tle/history_far_and_extreme_drag.tle (five sets of the station) and
// tests/tle/satellites_far_and_extreme_drag.tle (the same five sets, each its own satellite), and what
// the program says of the sets it leaves out: the gaps counted by hand from the epochs (the mission
// starts at the first set's, 2024-01-01 12:00:00); the drag term is 2 B* / 0.15696615 m^2/kg with
// B* = 0.99999e9, worked out apart from the program. Also the Composer's TLE form texts between which
// the import's notice stands.
#pragma once

namespace tavrin::screens::test {

// One satellite's history: its newest set (2024-04-10 12:00:00) is the one the launcher flies.
constexpr const char* kTleHistoryFarAndExtremeDrag = "tests/tle/history_far_and_extreme_drag.tle";
constexpr const char* kExtremeDrag =
    "The TLE \"ISS (ZARYA)\" (2024-01-03 12:00:00)'s \"tleDragAreaOverMassM2PerKg\" is 12741473241.20519, "
    "outside -1e+06 to 1e+06.";

// Five satellites: the launcher places the first and the last, and says why of the three between.
constexpr const char* kTleSatellitesFarAndExtremeDrag = "tests/tle/satellites_far_and_extreme_drag.tle";
constexpr const char* kHundredDaysBefore =
    "The mission starts 100.0 days before the epoch of the TLE \"OBJECT B\" (2024-04-10 12:00:00); a TLE "
    "places its craft only within 30 days of its epoch.";
constexpr const char* kSixtyFiveDaysAfter =
    "The mission starts 65.0 days after the epoch of the TLE \"OBJECT C\" (2023-10-28 12:00:00); a TLE "
    "places its craft only within 30 days of its epoch.";
constexpr const char* kObjectExtremeDrag =
    "The TLE \"OBJECT D\" (2024-01-03 12:00:00)'s \"tleDragAreaOverMassM2PerKg\" is 12741473241.20519, "
    "outside -1e+06 to 1e+06.";

// The end of the TLE form's lead-in and the start of the summary under it.
constexpr const char* kTleFormLeadInEnd = "and sets the mission start date and drag from it.";
constexpr const char* kTleFormSummaryStart = "TLE epoch";

}  // namespace tavrin::screens::test
