#include "files/value_ranges.h"

#include "mission/sequence_step_ranges.h"

namespace tavrin::files {

bool SequenceStepInRange(const engine::core::SequenceStep& step, const std::string& where, std::string& sentence) {
    return mission::StepInRange(step, true, where, sentence);
}

}  // namespace tavrin::files
