// The benchmark page: how far the engine's flight of one element set ends up from SGP4's over the
// same span. The model holds every text and series the page shows, built from the session; the
// draw function lays it out.
#pragma once
#include <string>
#include <vector>

#include "validation/screen/result_widgets.h"
#include "validation/sgp4_benchmark.h"
#include "validation/validation_session.h"

namespace tavrin::validation {

struct BenchmarkPageModel {
    bool hasRows;
    std::string error;          // shown alone when there are no rows
    MetricCardText cards[4];
    std::string chartTitle;
    std::vector<double> hours;  // x values
    std::vector<ChartSeries> series;
    ResultTable table;
    std::string footer;         // the page's own sentence (the export message wins when set)
    std::string warning;        // SGP4 stopped the run early: why, and where the figures end
};

// Index of the row nearest to `seconds` (the earlier one on a tie); 0 for an empty list.
size_t NearestBenchmarkRow(const std::vector<BenchmarkRow>& rows, double seconds);

BenchmarkPageModel MakeBenchmarkPageModel(const ValidationSession& session);

// "Stopped early at %.1f h of the 72 h asked for: " and the result's error.
std::string BenchmarkStoppedSentence(const BenchmarkResult& result);

// Page area in screen pixels; true when its note card's "how to read this" was clicked.
bool DrawBenchmarkResult(const ValidationSession& session, float left, float right, float top, float bottom);

}  // namespace tavrin::validation
