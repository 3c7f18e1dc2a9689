// The forward-prediction page: how well a flight from the oldest element set of a vetted history
// predicts the later ones, for the engine and for SGP4 side by side; or, when the prediction could
// not be scored, why, and what the vetting of the history found.
#pragma once
#include <string>
#include <vector>

#include "validation/screen/result_widgets.h"
#include "validation/validation_session.h"

namespace tavrin::validation {

struct ForwardPageModel {
    bool scored;               // ok with at least one row
    std::string error;         // shown with the vetting summary when not scored
    MetricCardText cards[4];
    std::vector<double> days;  // x values
    std::vector<ChartSeries> series;
    ResultTable table;
    std::string footer;
    std::string warning;       // scoring stopped at a checkpoint: "Scoring stopped early: " and why
};

// What the vetting found, for the failure view.
struct ExcludedEpochRow { std::string date, elapsed, meanMotionChange, rate; };
struct VettingSummary {
    bool hasSamples;            // nothing is drawn without daily samples
    std::string countsLine;     // "%zu raw epochs -> ..."
    bool hasWindow;
    std::string windowLine;     // "Window: ... (%zu epochs)"
    size_t excludedCount;       // vetting rows marked as manoeuvres
    std::vector<ExcludedEpochRow> rows;  // only those whose later sample exists
};

ForwardPageModel MakeForwardPageModel(const ValidationSession& session);
VettingSummary MakeVettingSummary(const ValidationSession& session);

bool DrawForwardPrediction(const ValidationSession& session, float left, float right, float top, float bottom);
// With the user-interface library's own widgets at the cursor.
void DrawExcludedEpochs(const ValidationSession& session);

}  // namespace tavrin::validation
