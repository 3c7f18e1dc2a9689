// The ranges of the numbers read from scenario and session files are the mission's one table
// (mission/value_table.h): a finite value far outside what any mission holds (a mass of 1e308, a
// bit-flipped double) would fly the simulation to not-a-number without a word, so such a file is
// refused with a sentence naming the value instead. The names here are the table's, for the files
// and the frame loop that use them; a step is held to it by mission/sequence_step_ranges.h, and the
// numbers of runs.json by its runs rows (RunsNumberInRange).
#pragma once
#include "mission/value_table.h"

namespace tavrin::files {

using mission::kMaxTimeWarp;
using mission::kMinTimeWarp;
using mission::kMostAngleDegrees;
using mission::kMostLengthMeters;
using mission::kMostMassKg;
using mission::kMostSeconds;
using mission::kSpeedOfLightMetersPerSec;
using enum mission::RunsFileNumber;
using enum mission::ScenarioWholeNumber;
using mission::FindSessionWholeRange;
using mission::NumberRange;
using mission::NumberRowHolds;
using mission::ScenarioWholeRange;
using mission::RunsNumberInRange;
using mission::ValueRange;
using mission::ValuesInRange;

}  // namespace tavrin::files
