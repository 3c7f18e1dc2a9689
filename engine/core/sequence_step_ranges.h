// The ranges the numbers of a mission sequence step must lie in: what the Mission Sequence window
// lets the engineer enter, and what a step from anywhere else (the assistant's suggestions) is held
// to before it can be applied. One table, so what is approved is what the engine flies rather than
// a value it would quietly clamp.
#pragma once
#include <cstdint>

#include "engine/core/mission_records.h"

namespace tavrin::engine::core {

enum SequenceStepField : int32_t {
    StepField_Start = 0,      // start, seconds
    StepField_Duration = 1,   // duration, seconds (only with hasDuration)
    StepField_Attitude = 2,   // attitude mode (only with setAttitude)
    StepField_Direction = 3,  // each custom direction component (only with setAttitude and the custom mode)
    StepField_Throttle = 4,   // throttle, 0..1 (only with setThrottle)
    StepField_Count = 5,
};

struct SequenceStepRange {
    double minimum;        // inclusive unless minimumExcluded; the value must also be finite
    double maximum;        // inclusive
    const char* sentence;  // why a step with this field outside its range is refused; names the field
    bool minimumExcluded;  // the value must lie above the minimum
    double clampedLowest;  // where putting the field into range takes a value below it (or not a number)
};

// The row of `field` (StepField_*); out-of-range indices give the start's row.
const SequenceStepRange& GetSequenceStepRange(int32_t field);

// The first field the step uses whose value is outside its range (NaN and infinities included), or
// -1 when every one is inside. The start is looked at only when `checkStart` (a step placed after
// the last one ignores its own start); fields the step does not use are not looked at.
int32_t FindStepFieldOutOfRange(const SequenceStep& step, bool checkStart);

// Puts every number of the step into its range, a value that is not a number at the field's
// minimum: what the Mission Sequence window does when the engineer applies an edit.
void ClampSequenceStep(SequenceStep& step);

}  // namespace tavrin::engine::core
