// Names the export command proposes: the kind's dialog title, filter, folder and
// file name under the application's documents folder. Nothing is written here.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace tavrin::ui {

// Shared with the report text: 0 scenario, 1 telemetry CSV, 2 HTML report,
// 3 closest-approach CSV, 4 PDF report, 5 CCSDS OEM, 6 PNG picture.
enum ExportKind : uint32_t {
    ExportKind_Scenario = 0,
    ExportKind_TelemetryCsv = 1,
    ExportKind_HtmlReport = 2,
    ExportKind_ClosestApproachCsv = 3,
    ExportKind_PdfReport = 4,
    ExportKind_CcsdsOem = 5,
    ExportKind_Picture = 6,
};

struct ExportKindInfo {
    const char* dialogTitle;        // "Export Telemetry"
    const char* filterDescription;  // "CSV Files (*.csv)"
    const char* filterPattern;      // "*.csv"
    const char* defaultExtension;   // "csv"
    const char* folder;             // documents sub-folder: "Telemetry"
    const char* fileEnding;         // after name and stamp: ".csv", "_report.html"
};

// Any kind above 6 is treated as the closest-approach CSV.
const ExportKindInfo& ExportKindInfoFor(uint32_t kind);

// The mission's title made safe for a file name: "mission" when empty, every
// byte that is not an ASCII letter or digit turned into "_", at most 63 bytes.
std::string SafeExportName(const char* title);

// "%Y%m%d_%H%M%S" of a local time.
std::string ExportStamp(const std::tm& localTime);

// File name (no folder) the dialog proposes for a kind other than the scenario:
// name + "_" + stamp + the kind's ending.
std::string DefaultExportFileName(uint32_t kind, const char* title, const std::tm& localTime);

}  // namespace tavrin::ui
