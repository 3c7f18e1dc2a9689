#include "files/run_compare.h"

#include <cstdio>

#include "engine/core/text_field.h"

namespace tavrin::files {
namespace {

constexpr const char* kSeparator = "  \xC2\xB7  ";  // two blanks, a middle dot, two blanks

const char* AttitudeName(int32_t mode) {
    switch (mode) {
        case 0: return "Prograde";
        case 1: return "Retrograde";
        case 2: return "Normal";
        case 3: return "Anti-normal";
        case 5: return "Radial out";
        case 6: return "Radial in";
        case 7: return "Surface prograde";
        default: return "Custom";
    }
}

bool HasEqualStep(const SequenceVersion* version, const SequenceStep& step) {
    if (!version) return false;
    for (const SequenceStep& other : version->steps) {
        if (SameSequenceStep(other, step)) return true;
    }
    return false;
}

}  // namespace

std::vector<RunComparisonRow> BuildRunComparisonRows(const RunRecord& a, const RunRecord& b) {
    std::vector<RunComparisonRow> rows;
    const bool orbits = a.hasOrbit && b.hasOrbit;
    rows.push_back({"APOAPSIS", orbits, a.apoapsis, b.apoapsis, RunFigureUnit_Distance});
    rows.push_back({"PERIAPSIS", orbits, a.periapsis, b.periapsis, RunFigureUnit_Distance});
    rows.push_back({"MAX SPEED", true, a.maxSpeed, b.maxSpeed, RunFigureUnit_Speed});
    rows.push_back({"PROPELLANT USED", true, a.propellantUsed, b.propellantUsed, RunFigureUnit_Mass});
    if (a.hasClosestApproach || b.hasClosestApproach) {
        rows.push_back({"CLOSEST APPROACH", a.hasClosestApproach && b.hasClosestApproach, a.closestApproach,
                        b.closestApproach, RunFigureUnit_Distance});
    }
    rows.push_back({"TIME FLOWN", true, a.duration, b.duration, RunFigureUnit_Time});
    return rows;
}

std::string DescribeSequenceStep(const SequenceStep& step) {
    const size_t labelLength = engine::core::TextFieldLength(step.label, sizeof step.label);
    std::string text = labelLength > 0 ? std::string(step.label, labelLength) : std::string("Step");
    if (step.setAttitude) {
        text += kSeparator;
        text += AttitudeName(step.attitude);
    }
    char part[96];
    if (step.setEngine) {
        if (step.engineOn) {
            std::snprintf(part, sizeof part, "%sengine %.0f%%", kSeparator, step.setThrottle ? step.throttle * 100.0 : 100.0);
        } else {
            std::snprintf(part, sizeof part, "%sengine off", kSeparator);
        }
        text += part;
    }
    if (step.hasDuration) {
        std::snprintf(part, sizeof part, "%sT+%.0f s for %.0f s", kSeparator, step.start, step.duration);
    } else {
        std::snprintf(part, sizeof part, "%sT+%.0f s", kSeparator, step.start);
    }
    text += part;
    return text;
}

std::vector<std::string> DescribeVersionChanges(const SequenceVersion* from, const SequenceVersion* to) {
    std::vector<std::string> lines;
    if (from) {
        for (const SequenceStep& step : from->steps) {
            if (!HasEqualStep(to, step)) lines.push_back("- " + DescribeSequenceStep(step));
        }
    }
    if (to) {
        for (const SequenceStep& step : to->steps) {
            if (!HasEqualStep(from, step)) lines.push_back("+ " + DescribeSequenceStep(step));
        }
    }
    return lines;
}

}  // namespace tavrin::files
