#include "files/closest_approach_csv.h"

#include <string_view>

#include "files/report_format.h"
#include "platform/csv_cell.h"

namespace tavrin::files {
namespace {

// A text cell after other cells on its line (platform::AppendCsvTextCell).
std::string CsvQuote(std::string_view text) {
    std::string out;
    platform::AppendCsvTextCell(out, text, platform::CsvCellPlace_AfterCells);
    return out;
}

}  // namespace

std::string BuildClosestApproachCsv(const ReportSnapshot& snapshot) {
    std::string csv;
    // The version and the mission's name are texts from outside: each line stays one cell of text.
    platform::AppendCsvCommentLine(csv, "# Tavrin OVL " + snapshot.version + " closest-approach report");
    platform::AppendCsvCommentLine(csv, "# mission: " + snapshot.mission);
    csv += "# written_utc: " + snapshot.writtenUtc + "\n";
    csv += "# mission_start_utc: " + (snapshot.hasStartDate ? snapshot.startUtc : std::string("none")) + "\n";
    csv += "# tca_elapsed_s is seconds from mission start; tca_utc is empty without a start date\n";
    csv += "# miss distance only: no probability of collision is computed\n";
    csv += "primary,secondary,miss_distance_m,tca_elapsed_s,tca_utc,relative_speed_mps,search_horizon_s,"
           "planned_burns_included,status\n";
    const char* burns = snapshot.sequenceInSearch ? "yes" : "no";
    platform::AppendCsvTextCell(csv, snapshot.controlled, platform::CsvCellPlace_LineStart);
    if (snapshot.hasConjunction) {
        csv += ',' + CsvQuote(snapshot.otherVehicle) + ',';
        AppendFixed(csv, snapshot.missDistanceKm * 1000.0, 3);
        csv += ',';
        AppendFixed(csv, snapshot.timeOfClosestApproach, 3);
        csv += ',' + snapshot.closestApproachUtc + ',';
        AppendFixed(csv, snapshot.relativeSpeed, 3);
        csv += ',';
        AppendFixed(csv, snapshot.searchHorizon, 0);
        csv += ',';
        csv += burns;
        csv += ',' + CsvQuote(snapshot.conjunctionStatus) + "\n";
    } else {
        csv += ",,,,,,,";
        csv += burns;
        csv += ',' + CsvQuote(snapshot.conjunctionStatus.empty() ? std::string("no assessment")
                                                                 : snapshot.conjunctionStatus) +
               "\n";
    }
    return csv;
}

}  // namespace tavrin::files
