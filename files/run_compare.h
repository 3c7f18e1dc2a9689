// What the run history window shows: the figures of two runs side by side, and one line per step that
// was removed or added between two sequence versions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/run_store.h"

namespace tavrin::files {

enum RunFigureUnit : int32_t {
    RunFigureUnit_Distance = 0,     // metres
    RunFigureUnit_Speed = 1,        // metres per second
    RunFigureUnit_Mass = 2,         // kilograms
    RunFigureUnit_Time = 3,         // seconds
};

struct RunComparisonRow {
    std::string label;
    bool bothPresent = false;       // false: the window shows "Not in both runs"
    double firstValue = 0;
    double secondValue = 0;
    int32_t unit = RunFigureUnit_Distance;
};

std::vector<RunComparisonRow> BuildRunComparisonRows(const RunRecord& first, const RunRecord& second);
// "<label or Step>  ·  <attitude>  ·  engine 100%  ·  T+30 s for 60 s".
std::string DescribeSequenceStep(const SequenceStep& step);
// "- " lines for steps only in `from`, then "+ " lines for steps only in `to`; either may be null.
std::vector<std::string> DescribeVersionChanges(const SequenceVersion* from, const SequenceVersion* to);

}  // namespace tavrin::files
