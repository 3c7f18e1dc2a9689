// The closest-approach CSV: comment lines naming the mission, a header line and exactly one data row.
#pragma once
#include <string>
#include <string_view>

#include "files/report_snapshot.h"

namespace tavrin::files {

// RFC 4180: a field holding a comma, a double quote, CR or LF is enclosed in double quotes with every
// double quote doubled; any other field (the empty one included) is written as it is.
std::string CsvQuote(std::string_view text);

// A text for a "# ..." comment line: CR and LF become blanks, so a name can never start a line of its own.
std::string CsvCommentText(std::string_view text);

// The whole file text, every line ending with one LF.
std::string BuildClosestApproachCsv(const ReportSnapshot& snapshot);

}  // namespace tavrin::files
