// The HTML mission report: the snapshot's values under the names a report layout uses, rendered with the
// layout file "assets/reports/mission_report.html" (or a built-in plain listing when it is missing).
#pragma once
#include <string>

#include "files/report_snapshot.h"
#include "files/report_template.h"

namespace tavrin::files {

constexpr const char* kReportLayoutPath = "assets/reports/mission_report.html";
constexpr const char* kReportLogoPath =
    "assets/brand/wordmark/corporate-wordmark-lg-tr-black/corporate-wordmark-lg-tr-black.png";

// Every value, flag and list of the report, numbers formatted with their fixed decimals.
ReportContext FillReportValues(const ReportSnapshot& snapshot);

// The built-in layout used when the layout file is missing or empty.
const char* BuiltInReportTemplate();

// Renders with the layout and logo at the standard paths (relative to the working folder).
std::string RenderMissionReport(const ReportSnapshot& snapshot);
// The same with other layout and logo files (tests, previews).
std::string RenderMissionReportFrom(const ReportSnapshot& snapshot, const char* layoutPath, const char* logoPath);

}  // namespace tavrin::files
