// Physical ranges of the numbers read from scenario and session files. A finite value far outside
// what any mission holds (a mass of 1e308, a bit-flipped double) would fly the simulation to
// not-a-number without a word; such a file is refused with a sentence naming the value instead.
#pragma once
#include <cstddef>
#include <string>

#include "engine/core/mission_records.h"
#include "mission/scenario_limits.h"

namespace tavrin::files {

constexpr double kMostMassKg = 1e33;              // some five hundred Suns
constexpr double kMostLengthMeters = 1e15;        // a light-month
constexpr double kSpeedOfLightMetersPerSec = 299792458.0;
constexpr double kMostAngleDegrees = 1e6;         // angles are wrapped; this bounds the wrapping
constexpr double kMostSeconds = 1e13;             // some three hundred thousand years
// The time warps the workspace offers (simulated seconds per wall second); a session's clock block
// carries one as its time scale.
constexpr double kMinTimeWarp = 0.125;
constexpr double kMaxTimeWarp = 32768.0;

// The range check itself is the mission's, shared with the settings' table.
using mission::ValueRange;
using mission::ValuesInRange;

// The same for a mission-sequence step, with the names the scenario file gives its members.
bool SequenceStepInRange(const engine::core::SequenceStep& step, const std::string& where, std::string& sentence);

}  // namespace tavrin::files
