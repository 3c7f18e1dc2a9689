// Holding a mission-sequence step to its ranges (the rows are in mission/value_table.h): what the
// Mission Sequence window lets the engineer enter, what a step from anywhere else (the assistant's
// suggestions, a scenario or session file) is held to. One table, so what is approved is what the
// engine flies rather than a value it would quietly clamp, and Save never writes a step the reader
// refuses.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/mission_records.h"
#include "mission/value_table.h"

namespace tavrin::mission {

// The first field the step uses whose value is outside its range (NaN and infinities included), or
// -1 when every one is inside. The start is looked at only when `checkStart` (a step placed after
// the last one ignores its own start); fields the step does not use are not looked at.
int32_t FindStepFieldOutOfRange(const engine::core::SequenceStep& step, bool checkStart);

// True when FindStepFieldOutOfRange finds nothing. Otherwise false with "<where>'s "<file key>" is
// <value>: <the range's sentence>", as "Step 2's "durationSeconds" is 0: The step's duration must be
// a number of seconds above 0 and at most 1e13.".
bool StepInRange(const engine::core::SequenceStep& step, bool checkStart, const std::string& where,
                 std::string& sentence);

// The same, naming each field by `keys[field]` (StepField_*) where that is not null: for a road that
// spells the fields otherwise (the assistant's tool arguments), so the refusal names what it was given.
bool StepInRange(const engine::core::SequenceStep& step, bool checkStart, const char* const (&keys)[StepField_Count],
                 const std::string& where, std::string& sentence);

// True when `value` lies within the range of `field` (StepField_*); otherwise false with the sentence
// StepInRange gives, naming the value by `key`: for a reader that holds a value as written before
// putting it into a step (runs.json's attitude, which the step holds as a whole number 0..7).
bool StepValueInRange(int32_t field, double value, const char* key, const std::string& where, std::string& sentence);

// Puts every finite number the step uses into its range: what the Mission Sequence window does when
// the engineer applies an edit. A value that is no number or infinite is left as it is, for
// StepEntryProblem to refuse: no number stands in for one that was never a number.
void ClampSequenceStep(engine::core::SequenceStep& step);

// The range's sentence of `field` (StepField_*) when `value`, entered for it, is no number or
// infinite; else null. The Mission Sequence window keeps such an entry as typed, says this under its
// field and applies nothing while the step holds one, as the Composer does with its fields.
const char* StepEntryProblem(int32_t field, double value);

}  // namespace tavrin::mission
