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

}  // namespace tavrin::engine::core
