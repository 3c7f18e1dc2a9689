#include "engine/core/sequence_step_ranges.h"

#include <cfloat>
#include <cmath>

#include "engine/core/physics_world.h"

namespace tavrin::engine::core {
namespace {

// A step of no duration has no time to run in: the sequence shows it missed and it never fires, so a
// duration lies above 0, and one put back into range becomes a second, the window's smallest step.
const SequenceStepRange kRanges[StepField_Count] = {
    {0.0, DBL_MAX, "The step's start time must be a number of seconds from 0 up.", false, 0.0},
    {0.0, DBL_MAX, "The step's duration must be a number of seconds above 0.", true, 1.0},
    {AttitudeMode_Prograde, AttitudeMode_SurfacePrograde,
     "The step's direction must be one of those the Mission Sequence window offers.", false, AttitudeMode_Prograde},
    {-DBL_MAX, DBL_MAX, "The step's custom direction must be three finite numbers.", false, -DBL_MAX},
    {0.0, 1.0, "The step's throttle must be from 0 to 100%.", false, 0.0},
};

bool AboveLowest(double value, const SequenceStepRange& range) {
    return range.minimumExcluded ? value > range.minimum : value >= range.minimum;
}

bool InRange(double value, int32_t field) {
    const SequenceStepRange& range = kRanges[field];
    return std::isfinite(value) && AboveLowest(value, range) && value <= range.maximum;
}

double Clamped(double value, int32_t field) {
    const SequenceStepRange& range = kRanges[field];
    if (std::isnan(value) || !AboveLowest(value, range)) return range.clampedLowest;
    return value > range.maximum ? range.maximum : value;
}

bool UsesCustomDirection(const SequenceStep& step) { return step.setAttitude && step.attitude == AttitudeMode_Custom; }

}  // namespace

const SequenceStepRange& GetSequenceStepRange(int32_t field) {
    return kRanges[field >= 0 && field < StepField_Count ? field : StepField_Start];
}

int32_t FindStepFieldOutOfRange(const SequenceStep& step, bool checkStart) {
    if (checkStart && !InRange(step.start, StepField_Start)) return StepField_Start;
    if (step.hasDuration && !InRange(step.duration, StepField_Duration)) return StepField_Duration;
    if (step.setAttitude && !InRange(static_cast<double>(step.attitude), StepField_Attitude)) return StepField_Attitude;
    if (UsesCustomDirection(step) && !(InRange(step.direction.x, StepField_Direction) &&
                                       InRange(step.direction.y, StepField_Direction) &&
                                       InRange(step.direction.z, StepField_Direction)))
        return StepField_Direction;
    if (step.setThrottle && !InRange(step.throttle, StepField_Throttle)) return StepField_Throttle;
    return -1;
}

void ClampSequenceStep(SequenceStep& step) {
    step.start = Clamped(step.start, StepField_Start);
    if (step.hasDuration) step.duration = Clamped(step.duration, StepField_Duration);
    if (step.setAttitude && !InRange(static_cast<double>(step.attitude), StepField_Attitude))
        step.attitude = static_cast<int32_t>(kRanges[StepField_Attitude].minimum);
    if (UsesCustomDirection(step)) {
        step.direction.x = Clamped(step.direction.x, StepField_Direction);
        step.direction.y = Clamped(step.direction.y, StepField_Direction);
        step.direction.z = Clamped(step.direction.z, StepField_Direction);
    }
    if (step.setThrottle) step.throttle = Clamped(step.throttle, StepField_Throttle);
}

}  // namespace tavrin::engine::core
