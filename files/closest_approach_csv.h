// The closest-approach CSV: comment lines naming the mission, a header line and exactly one data row.
#pragma once
#include <string>

#include "files/report_snapshot.h"

namespace tavrin::files {

// The whole file text, every line ending with one LF.
std::string BuildClosestApproachCsv(const ReportSnapshot& snapshot);

}  // namespace tavrin::files
