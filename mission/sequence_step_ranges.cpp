#include "mission/sequence_step_ranges.h"

#include <cmath>

#include "engine/core/physics_world.h"

namespace tavrin::mission {
namespace {

using engine::core::AttitudeMode_Custom;
using engine::core::SequenceStep;

bool AboveLowest(double value, const SequenceStepRange& range) {
    return range.minimumExcluded ? value > range.minimum : value >= range.minimum;
}

bool InRange(double value, int32_t field) {
    const SequenceStepRange& range = GetSequenceStepRange(field);
    return std::isfinite(value) && AboveLowest(value, range) && value <= range.maximum;
}

double Clamped(double value, int32_t field) {
    const SequenceStepRange& range = GetSequenceStepRange(field);
    if (!std::isfinite(value)) return value;
    if (!AboveLowest(value, range)) return range.clampedLowest;
    return value > range.maximum ? range.maximum : value;
}

bool UsesCustomDirection(const SequenceStep& step) { return step.setAttitude && step.attitude == AttitudeMode_Custom; }

// The file's key and the value of the field found out of range, for the sentence.
void FieldText(const SequenceStep& step, int32_t field, const char*& key, double& value) {
    key = GetSequenceStepRange(field).fileKey;
    switch (field) {
        case StepField_Start: value = step.start; return;
        case StepField_Duration: value = step.duration; return;
        case StepField_Attitude: value = step.attitude; return;
        case StepField_Direction: {
            const char* keys[3] = {"customDirX", "customDirY", "customDirZ"};
            const double values[3] = {step.direction.x, step.direction.y, step.direction.z};
            for (int32_t i = 0; i < 3; ++i) {
                key = keys[i];
                value = values[i];
                if (!InRange(value, StepField_Direction)) return;
            }
            return;
        }
        default: value = step.throttle; return;
    }
}

}  // namespace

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

bool StepInRange(const SequenceStep& step, bool checkStart, const std::string& where, std::string& sentence) {
    static constexpr const char* kFileKeys[StepField_Count] = {};
    return StepInRange(step, checkStart, kFileKeys, where, sentence);
}

bool StepInRange(const SequenceStep& step, bool checkStart, const char* const (&keys)[StepField_Count],
                 const std::string& where, std::string& sentence) {
    const int32_t field = FindStepFieldOutOfRange(step, checkStart);
    if (field < 0) return true;
    const char* key = "";
    double value = 0.0;
    FieldText(step, field, key, value);
    return StepValueInRange(field, value, keys[field] != nullptr ? keys[field] : key, where, sentence);
}

bool StepValueInRange(int32_t field, double value, const char* key, const std::string& where, std::string& sentence) {
    if (InRange(value, field)) return true;
    sentence = where + "'s \"" + key + "\" is " + ValueText(value) + ": " + GetSequenceStepRange(field).sentence;
    return false;
}

void ClampSequenceStep(SequenceStep& step) {
    step.start = Clamped(step.start, StepField_Start);
    if (step.hasDuration) step.duration = Clamped(step.duration, StepField_Duration);
    if (step.setAttitude && !InRange(static_cast<double>(step.attitude), StepField_Attitude))
        step.attitude = static_cast<int32_t>(GetSequenceStepRange(StepField_Attitude).minimum);
    if (UsesCustomDirection(step)) {
        step.direction.x = Clamped(step.direction.x, StepField_Direction);
        step.direction.y = Clamped(step.direction.y, StepField_Direction);
        step.direction.z = Clamped(step.direction.z, StepField_Direction);
    }
    if (step.setThrottle) step.throttle = Clamped(step.throttle, StepField_Throttle);
}

const char* StepEntryProblem(int32_t field, double value) {
    return std::isfinite(value) ? nullptr : GetSequenceStepRange(field).sentence;
}

}  // namespace tavrin::mission
