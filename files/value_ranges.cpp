#include "files/value_ranges.h"

#include <cmath>
#include <cstdio>

namespace tavrin::files {

bool ValuesInRange(const ValueRange* ranges, size_t count, const std::string& where, std::string& sentence) {
    for (size_t i = 0; i < count; ++i) {
        const ValueRange& range = ranges[i];
        if (std::isfinite(range.value) && range.value >= range.lowest && range.value <= range.highest) continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s's \"%s\" is %g, outside %g to %g.", where.c_str(), range.name, range.value,
                      range.lowest, range.highest);
        sentence = text;
        return false;
    }
    return true;
}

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
