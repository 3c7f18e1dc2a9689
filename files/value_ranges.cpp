#include "files/value_ranges.h"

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
    return ValuesInRange(ranges, where, sentence);
}

}  // namespace tavrin::files
