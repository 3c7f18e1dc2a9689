/*
 * Turns the check-case result held by the session into the texts, chart series and table rows of
 * one page, then hands them to the shared page layout. The model is built anew for each draw, so
 * the page follows whatever the session holds at that moment. Two of the four cards depend on a
 * quantity being found by its label; the other two are filled from the result alone. The table's
 * height is settled before the layout runs, because the layout gives the chart what the table
 * leaves over.
 */
#include "validation/screen/check_case_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/kit_text.h"
#include "validation/screen/result_formats.h"
#include "validation/screen/validation_palette.h"

namespace tavrin::validation {

// A room that is not finite, or that holds three rows or fewer, leaves the fit at 3. With 10
// quantities and room for 6.8 rows the fit is cut to 6 and 6 is returned; with 4 quantities in the
// same room the answer is 4. Both counts are capped at 100000 before they are cast to 32 bits.
int32_t CheckCaseTableRows(size_t quantityCount, float room) {
    int32_t fit = 3;
    const float rows = room / kTableRowHeight;
    if (std::isfinite(rows) && rows > 3.0f) fit = static_cast<int32_t>(std::min(rows, 100000.0f));
    const int32_t wanted = static_cast<int32_t>(std::min<size_t>(std::max<size_t>(quantityCount, 3), 100000));
    return std::max(3, std::min(wanted, fit));
}

// Compares the whole label, case included, and returns the first match. The pointer leads into the
// result's own vector, so it holds only while that vector is left unchanged.
static const CheckCaseQuantity* FindQuantity(const CheckCaseResult& result, const char* label) {
    for (const CheckCaseQuantity& quantity : result.quantities)
        if (quantity.label == label) return &quantity;
    return nullptr;
}

static MetricCardText GapCard(const char* label, const CheckCaseQuantity& quantity) {
    char caption[128];
    std::snprintf(caption, sizeof caption, "from NASA %s; NASA's own spread %s", quantity.nearestSimulator.c_str(),
                  FormatCheckCaseValue(quantity.nasaSpread, quantity.unit.c_str(), true).c_str());
    return {label, FormatCheckCaseValue(quantity.largestGap, quantity.unit.c_str(), true), caption};
}

CheckCasePageModel MakeCheckCasePageModel(const ValidationSession& session) {
    CheckCasePageModel model{};
    const CheckCaseResult& result = session.checkCase;
    model.cards[0] = {"AGAINST NASA", result.agrees ? "AGREES" : "DOES NOT AGREE",
                      result.agrees ? "closer to NASA than its simulators are to each other"
                                    : "further from NASA than its simulators are apart"};
    // The empty initialiser has set all four flags to false, so a card is shown only where its
    // flag is turned on here.
    model.cardPresent[0] = true;
    if (const CheckCaseQuantity* altitude = FindQuantity(result, "Altitude")) {
        model.cards[1] = GapCard("ALTITUDE, LARGEST GAP", *altitude);
        model.cardPresent[1] = true;
    }
    if (const CheckCaseQuantity* speed = FindQuantity(result, "Speed east over the ground")) {
        model.cards[2] = GapCard("SPEED, LARGEST GAP", *speed);
        model.cardPresent[2] = true;
    }
    char value[48];
    // The distance is held in metres, so 12340 prints as "12.34 km east"; it is read only when the
    // flight came down.
    if (result.cameDown) std::snprintf(value, sizeof value, "%.2f km east", result.downrange / 1000.0);
    else std::snprintf(value, sizeof value, "STILL FLYING");
    char caption[128];
    std::snprintf(caption, sizeof caption, "at T+%.1f s; %s", result.finalTime,
                  result.predictedToComeDown ? "the predicted path ends there too" : "the predicted path runs on");
    model.cards[3] = {"COMES DOWN", value, caption};
    model.cardPresent[3] = true;

    model.times = result.chartTimes;
    model.series = {{"Tavrin from the nearest NASA simulator", kChartGold, {}},
                    {"NASA's simulators, furthest apart", GetValidationColor(ValidationColor_ContrastLine),
                     result.chartNasaSpread}};
    model.series[0].values.reserve(result.chartAltitudeGap.size());
    // The gaps carry a sign but the chart compares sizes, so -2.5 is plotted as 2.5.
    for (double gap : result.chartAltitudeGap) model.series[0].values.push_back(std::fabs(gap));

    model.table.headers = {"QUANTITY", "TAVRIN AT 30 S", "LARGEST GAP", "NASA'S SPREAD", "NEAREST", "AGREES"};
    model.table.weights = {0.29f, 0.21f, 0.15f, 0.15f, 0.11f, 0.09f};
    for (const CheckCaseQuantity& q : result.quantities) {
        model.table.rows.push_back({q.label, FormatCheckCaseValue(q.engineValue, q.unit.c_str(), false),
                                    FormatCheckCaseValue(q.largestGap, q.unit.c_str(), true),
                                    FormatCheckCaseValue(q.nasaSpread, q.unit.c_str(), true), q.nearestSimulator,
                                    q.agrees ? "yes" : "NO"});
    }
    model.footer = "Flown with Fehlberg 7(8), error-controlled. Every 0.1 s of the run is in the CSV, in NASA's own "
                   "columns and units.";
    return model;
}

bool DrawCheckCaseResult(const ValidationSession& session, float left, float right, float top, float bottom) {
    const CheckCasePageModel model = MakeCheckCasePageModel(session);
    const float chartTop = top + 132.0f;
    const float footer = ui::ScaledLineHeight(12.0f) + 12.0f;
    // Repeats the vertical sums of the shared layout: the cards, the gap under the chart, the
    // footer and the chart's least height of 160 are taken off first. A change to those numbers in
    // the layout has to be made here too. When fewer than three rows fit, the three reserved rows
    // push the page past its bottom edge.
    const float room = bottom - chartTop - 24.0f - footer - 160.0f - kTableHeaderHeight;
    const int32_t rows = CheckCaseTableRows(session.checkCase.quantities.size(), room);
    const ResultPageParts parts = {
        model.cards, model.cardPresent, "##vc_checkcase_chart",
        "Altitude: Tavrin against NASA, and NASA against itself  (m)", "seconds", &model.times, &model.series,
        "##vc_checkcase_rows", &model.table, static_cast<float>(rows) * kTableRowHeight + kTableHeaderHeight,
        "WHAT IS COMPARED",
        "NASA's files give six simulators' answers every 0.1 s for 30 s. Tavrin flies the same ball over the same "
        "Earth: WGS-84 gravity with J2, the Earth turning, the U.S. 1976 atmosphere. A quantity agrees when Tavrin's "
        "largest gap from one simulator is smaller than the largest gap between NASA's own.",
        &session.exportMessage, &model.footer, nullptr};
    return DrawResultPage(parts, left, right, top, bottom);
}

}  // namespace tavrin::validation
