// The closest-approach CSV: comment lines naming the mission, a header line and exactly one data row.
#pragma once
#include <string>
#include <string_view>

#include "files/report_snapshot.h"

namespace tavrin::files {

// A text cell after other cells on its line, as platform::AppendCsvTextCell writes it: "'" before a
// text a spreadsheet would run as a formula, RFC 4180 quoting for a comma, ";", a tab, a double quote,
// CR or LF, and a "'" after a ";", tab, CR or LF that a formula character or a quote follows.
std::string CsvQuote(std::string_view text);

// The whole file text, every line ending with one LF.
std::string BuildClosestApproachCsv(const ReportSnapshot& snapshot);

}  // namespace tavrin::files
