// The check-case page: the engine's flight of NASA check case 09 against NASA's six simulators.
#pragma once
#include <string>
#include <vector>

#include "validation/screen/result_widgets.h"
#include "validation/validation_session.h"

namespace tavrin::validation {

struct CheckCasePageModel {
    MetricCardText cards[4];
    bool cardPresent[4];          // the two gap cards stay empty when their quantity is missing
    std::vector<double> times;    // x values
    std::vector<ChartSeries> series;
    ResultTable table;
    std::string footer;
};

CheckCasePageModel MakeCheckCasePageModel(const ValidationSession& session);

// Rows the table reserves: the quantity count, at least 3, at most what fits in `room` px
// (never fewer than 3).
int32_t CheckCaseTableRows(size_t quantityCount, float room);

bool DrawCheckCaseResult(const ValidationSession& session, float left, float right, float top, float bottom);

}  // namespace tavrin::validation
