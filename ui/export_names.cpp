/*
 * Builds the default file name of an export from a cleaned title, a time stamp and the ending its
 * kind has in a table.
 */
#include "ui/export_names.h"

namespace tavrin::ui {

// Indexed by the kind's number, so the rows must keep the order of the kinds.
static const ExportKindInfo kExportKinds[] = {
    {"Save Scenario", "Scenario Files (*.json)", "*.json", "json", "Scenarios", ".json"},
    {"Export Telemetry", "CSV Files (*.csv)", "*.csv", "csv", "Telemetry", ".csv"},
    {"Export Mission Report", "Web Page (*.html)", "*.html", "html", "Reports", "_report.html"},
    {"Export Closest Approach", "CSV Files (*.csv)", "*.csv", "csv", "Reports", "_closest_approach.csv"},
    {"Export Mission Report as PDF", "PDF Document (*.pdf)", "*.pdf", "pdf", "Reports", "_report.pdf"},
    {"Export Ephemeris", "CCSDS OEM (*.oem)", "*.oem", "oem", "Telemetry", ".oem"},
    {"Save a Picture of the Workspace", "PNG Image (*.png)", "*.png", "png", "Pictures", ".png"},
};

const ExportKindInfo& ExportKindInfoFor(uint32_t kind) {
    // A kind past the last row gets the closest approach entry instead of reading outside the
    // table.
    return kExportKinds[kind <= ExportKind_Picture ? kind : ExportKind_ClosestApproachCsv];
}

std::string SafeExportName(const char* title) {
    std::string name = (title && *title) ? title : "mission";
    for (char& c : name) {
        // Tested byte by byte, so a two-byte UTF-8 letter becomes two underscores and the cut
        // below cannot split a character.
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    if (name.size() > 63) name.resize(63);
    return name;
}

std::string ExportStamp(const std::tm& localTime) {
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &localTime) == 0) return "00000000_000000";
    return stamp;
}

std::string DefaultExportFileName(uint32_t kind, const char* title, const std::tm& localTime) {
    // "Moon Trip" as an HTML report gives "Moon_Trip_", the stamp, then "_report.html".
    return SafeExportName(title) + "_" + ExportStamp(localTime) + ExportKindInfoFor(kind).fileEnding;
}

}  // namespace tavrin::ui
