#include "engine/core/mission_records.h"

#include <cstring>

namespace tavrin::engine::core {

SequenceStep InitSequenceStep() {
    SequenceStep step;
    // Whole-record clear first: the padding goes into session files byte for byte.
    std::memset(&step, 0, sizeof step);
    step.setAttitude = true;
    step.attitude = 0;
    step.direction = {1.0, 0.0, 0.0};
    step.setEngine = true;
    step.engineOn = false;
    step.setThrottle = true;
    step.throttle = 0.0;
    return step;
}

bool SequenceStepsEqual(const SequenceStep& a, const SequenceStep& b) {
    return a.start == b.start && a.hasDuration == b.hasDuration && a.duration == b.duration &&
           a.setAttitude == b.setAttitude && a.attitude == b.attitude && a.direction.x == b.direction.x &&
           a.direction.y == b.direction.y && a.direction.z == b.direction.z && a.setEngine == b.setEngine &&
           a.engineOn == b.engineOn && a.setThrottle == b.setThrottle && a.throttle == b.throttle &&
           std::strncmp(a.label, b.label, kSequenceLabelBytes) == 0;
}

}  // namespace tavrin::engine::core
