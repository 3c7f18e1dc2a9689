#include "files/value_ranges.h"

#include "mission/scenario_gate.h"

namespace tavrin::files {

bool SequenceStepInRange(const engine::core::SequenceStep& step, const std::string& where, std::string& sentence) {
    const ValueRange ranges[] = {
        {"startTimeSeconds", step.start, -kMostSeconds, kMostSeconds},
        {"durationSeconds", step.duration, -kMostSeconds, kMostSeconds},
        {"customDirX", step.direction.x, -kMostLengthMeters, kMostLengthMeters},
        {"customDirY", step.direction.y, -kMostLengthMeters, kMostLengthMeters},
        {"customDirZ", step.direction.z, -kMostLengthMeters, kMostLengthMeters},
        {"throttle", step.throttle, 0.0, 1.0},
    };
    // Then the ranges the Mission Sequence window and the assistant keep (a duration above 0).
    return ValuesInRange(ranges, where, sentence) && mission::StepCanFly(step, where, sentence);
}

}  // namespace tavrin::files
