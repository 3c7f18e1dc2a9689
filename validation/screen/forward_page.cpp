/*
 * Shapes the session's forward prediction into a page of cards, four chart lines and a table, or,
 * when nothing could be scored, into an error followed by what the vetting found. The scored page
 * goes through the shared layout, while the failure view is drawn straight at the cursor. Both
 * views are rebuilt from the session on each draw. The count of flagged vetting pairs is shared by
 * the two, so the card's caption and the failure view cannot disagree about it.
 */
#include "validation/screen/forward_page.h"

#include <cmath>
#include <cstdio>

#include "ui/action_items.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "validation/screen/result_formats.h"
#include "validation/screen/validation_palette.h"

namespace tavrin::validation {

// Columns of a scored row (see ForwardPredictionRow).
enum : int { kTime = 0, kEngineAltitude = 2, kSgp4Altitude = 7, kEnginePhase = 12, kSgp4Phase = 13 };

// Keeps the day only, so two epochs on the same day give the same text.
static std::string DateText(const engine::ephemeris::CalendarTime& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

// Counts flagged pairs, whether or not the sample a pair points to exists.
static size_t ExcludedCount(const VettingResult& vetting) {
    size_t count = 0;
    for (const VettingPair& pair : vetting.pairs) count += pair.flagged ? 1 : 0;
    return count;
}

ForwardPageModel MakeForwardPageModel(const ValidationSession& session) {
    ForwardPageModel model{};
    const ForwardPredictionResult& result = session.forwardPrediction;
    // Requiring at least one row is what makes the call to back() below valid.
    model.scored = result.ok && !result.rows.empty();
    if (!model.scored) {
        model.error = result.error.empty() ? "The forward prediction could not be scored." : result.error;
        return model;
    }
    // The cards sum up the last row alone, so their figures belong to the longest span only if the
    // rows are in order of time.
    const ForwardPredictionRow& last = result.rows.back();
    const double days = last.values[kTime] / 86400.0;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "TAVRIN AFTER %.0f DAYS", days);
    // The cards show sizes without a sign; the table further down keeps the sign, so a miss of
    // -1500 m reads "1.50 km" here and "-1.50 km" there. The buffer may be reused for the next
    // card because each card holds its own copy of the text.
    model.cards[0] = {buffer, FormatMetresOrKm(std::fabs(last.values[kEnginePhase]), true),
                      "along-orbit miss against the last TLE"};
    std::snprintf(buffer, sizeof buffer, "SGP4 AFTER %.0f DAYS", days);
    model.cards[1] = {buffer, FormatMetresOrKm(std::fabs(last.values[kSgp4Phase]), true),
                      "the same, for SGP4's own extrapolation"};
    model.cards[2] = {"IN HEIGHT, TAVRIN", FormatMetresOrKm(std::fabs(last.values[kEngineAltitude]), true),
                      "the orbit's size against the truth"};
    std::snprintf(buffer, sizeof buffer, "%zu", result.rows.size());
    char caption[96];
    std::snprintf(caption, sizeof caption, "%zu left out as manoeuvres", ExcludedCount(session.vetting));
    model.cards[3] = {"LATER TLES SCORED", buffer, caption};

    // The order of these four entries is fixed by the indexes used in the loop below, and the
    // layout draws the first one on top.
    model.series = {{"Tavrin along the orbit", kChartGold, {}},
                    {"SGP4 along the orbit", GetValidationColor(ValidationColor_ContrastLine), {}},
                    {"Tavrin in height", kChartBlue, {}},
                    {"SGP4 in height", kChartSlate, {}}};
    model.table.headers = {"AFTER", "TAVRIN ALONG", "SGP4 ALONG", "TAVRIN HEIGHT", "SGP4 HEIGHT"};
    model.table.weights = {0.16f, 0.21f, 0.21f, 0.21f, 0.21f};
    for (const ForwardPredictionRow& row : result.rows) {
        const double* v = row.values;
        // Each row adds one x value and one value to all four series, which keeps the lists
        // equally long. A row at 216000 s lands at 2.5 on the day axis, and a phase miss of -3200
        // m at 3.2 km.
        model.days.push_back(v[kTime] / 86400.0);
        model.series[0].values.push_back(std::fabs(v[kEnginePhase]) * 0.001);
        model.series[1].values.push_back(std::fabs(v[kSgp4Phase]) * 0.001);
        model.series[2].values.push_back(std::fabs(v[kEngineAltitude]) * 0.001);
        model.series[3].values.push_back(std::fabs(v[kSgp4Altitude]) * 0.001);
        std::snprintf(buffer, sizeof buffer, "%.1f d", v[kTime] / 86400.0);
        model.table.rows.push_back({buffer, FormatMetresOrKm(v[kEnginePhase], true), FormatMetresOrKm(v[kSgp4Phase], true),
                                    FormatMetresOrKm(v[kEngineAltitude], true), FormatMetresOrKm(v[kSgp4Altitude], true)});
    }
    model.footer = IntegratorSentence(static_cast<int32_t>(result.integrator), result.step) +
                   " Every scored TLE is in the CSV.";
    // Scored up to a checkpoint only: said where the result is, not on the start page alone.
    if (!result.error.empty()) model.warning = "Scoring stopped early: " + result.error;
    return model;
}

VettingSummary MakeVettingSummary(const ValidationSession& session) {
    VettingSummary summary{};
    const VettingResult& vetting = session.vetting;
    summary.hasSamples = !vetting.dailySamples.empty();
    // Leaves the rest of the summary empty and zero; the drawing code stops on the same flag.
    if (!summary.hasSamples) return summary;
    summary.excludedCount = ExcludedCount(vetting);
    char buffer[192];
    std::snprintf(buffer, sizeof buffer, "%zu raw epochs -> %zu daily samples, %zu excluded as maneuver signatures",
                  session.importedTles.size(), vetting.dailySamples.size(), summary.excludedCount);
    summary.countsLine = buffer;
    // An empty window must not get past this test, as its first and last entries are read next.
    summary.hasWindow = vetting.ok && !vetting.window.empty();
    if (summary.hasWindow) {
        const engine::ephemeris::CalendarTime& first = vetting.window.front().epoch;
        const engine::ephemeris::CalendarTime& last = vetting.window.back().epoch;
        std::snprintf(buffer, sizeof buffer, "Window: %s to %s (%zu epochs)", DateText(first).c_str(),
                      DateText(last).c_str(), vetting.window.size());
        summary.windowLine = buffer;
    }
    for (const VettingPair& pair : vetting.pairs) {
        // A flagged pair whose index lies outside the daily samples is skipped, because its date
        // could not be looked up. It is still part of the excluded count, so that count can be
        // larger than the number of rows.
        if (!pair.flagged || pair.toIndex >= vetting.dailySamples.size()) continue;
        ExcludedEpochRow row;
        row.date = DateText(vetting.dailySamples[pair.toIndex].epoch);
        std::snprintf(buffer, sizeof buffer, "%.2f", pair.elapsedDays);
        row.elapsed = buffer;
        std::snprintf(buffer, sizeof buffer, "%.4f", pair.meanMotionChange);
        row.meanMotionChange = buffer;
        std::snprintf(buffer, sizeof buffer, "%.4f", pair.rate);
        row.rate = buffer;
        summary.rows.push_back(row);
    }
    return summary;
}

// Goes from the general to the particular: counts, then the window, then a folded list of the
// excluded epochs. Each early return drops what would have nothing to show.
void DrawExcludedEpochs(const ValidationSession& session) {
    const VettingSummary summary = MakeVettingSummary(session);
    if (!summary.hasSamples) return;
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    ImGui::TextColored(ui::MutedTextColor(), "%s", summary.countsLine.c_str());
    if (summary.hasWindow) ImGui::TextColored(ui::SuccessColor(1.0f), "%s", summary.windowLine.c_str());
    if (summary.excludedCount == 0) return;
    char label[64];
    std::snprintf(label, sizeof label, "Excluded epochs (%zu)", summary.excludedCount);
    // A closed node returns here, before TreePop, which may run only for a node that was opened.
    if (!ui::KitTreeNode("##excluded_epochs", ImGuiTreeNodeFlags_None, label)) return;
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY;
    // The fixed height of 160 gives the vertical scrolling its limit; without it a long list would
    // stretch the page. EndTable belongs inside this branch, since Dear ImGui allows it only after
    // BeginTable has returned true.
    if (ImGui::BeginTable("##excluded_epochs_table", 4, flags, {0.0f, 160.0f})) {
        // Keeps the header row in sight while the rows scroll.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Date");
        ImGui::TableSetupColumn("Elapsed (d)");
        ImGui::TableSetupColumn("Mean Motion Delta");
        ImGui::TableSetupColumn("Rate (rev/day^2)");
        ImGui::TableHeadersRow();
        for (const ExcludedEpochRow& row : summary.rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(row.date.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(row.elapsed.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(row.meanMotionChange.c_str());
            ImGui::TableNextColumn();
            ImGui::TextColored(ui::WarningColor(1.0f), "%s", row.rate.c_str());
        }
        ImGui::EndTable();
    }
    ImGui::TreePop();
}

bool DrawForwardPrediction(const ValidationSession& session, float left, float right, float top, float bottom) {
    const float width = right - left;
    const ForwardPageModel model = MakeForwardPageModel(session);
    if (!model.scored) {
        const float height = DrawPageError({left, top}, width, model.error.c_str());
        // The cursor is moved below the error by the height the error really took, so a message
        // that wraps over several lines does not run into the summary.
        ImGui::SetCursorScreenPos({left, top + height + 12.0f});
        ImGui::PushTextWrapPos(right);
        DrawExcludedEpochs(session);
        ImGui::PopTextWrapPos();
        // The failure view has no note card, so there is no link that could have been clicked.
        return false;
    }
    // The parts hold pointers into the local model and the session, so both have to live until the
    // layout call returns. The null in second place means that all four cards are present. The
    // table's height is fixed at 166, and longer lists scroll inside it.
    const ResultPageParts parts = {model.cards, nullptr, "##vc_forward_chart", "Distance from each later TLE  (km)",
                                   "days", &model.days, &model.series, "##vc_forward_rows", &model.table, 166.0f,
                                   "A HOME-FIELD CAVEAT",
                                   "The later TLEs used as the truth are themselves SGP4 fits, so SGP4 shares the fitting "
                                   "behind the truth it is scored against. Matching SGP4 here is credible; beating it is "
                                   "not the claim.",
                                   &session.exportMessage, &model.footer, &model.warning};
    return DrawResultPage(parts, left, right, top, bottom);
}

}  // namespace tavrin::validation
