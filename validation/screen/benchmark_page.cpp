#include "validation/screen/benchmark_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ui/kit_text.h"
#include "validation/screen/result_formats.h"
#include "validation/screen/validation_palette.h"

namespace tavrin::validation {

static constexpr double kEarthGm = 3.986004418e14;  // m^3/s^2

size_t NearestBenchmarkRow(const std::vector<BenchmarkRow>& rows, double seconds) {
    size_t best = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (std::fabs(rows[i].time - seconds) < std::fabs(rows[best].time - seconds)) best = i;
    return best;
}

static std::string WholeNumberText(const char* prefix, double value, const char* suffix) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s%.0f%s", prefix, value, suffix);
    return buffer;
}

static std::string HeadlineCaption(const ValidationSession& session, double seconds) {
    const double meanMotion = session.importedTles.empty() ? 0.0 : session.importedTles.front().meanMotion;
    if (!(meanMotion > 0.0)) return WholeNumberText("after ", seconds / 3600.0, " hours");
    const double orbits = meanMotion * seconds / 86400.0;
    const double radiansPerSecond = meanMotion * 2.0 * std::numbers::pi / 86400.0;
    const double semiMajorAxis = std::cbrt(kEarthGm / (radiansPerSecond * radiansPerSecond));
    const double kilometres = semiMajorAxis * 2.0 * std::numbers::pi * orbits / 1000.0;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "after %.0f orbits, %.1f million km flown", orbits, kilometres / 1e6);
    return buffer;
}

std::string BenchmarkStoppedSentence(const BenchmarkResult& result) {
    const double hours = result.rows.empty() ? 0.0 : result.rows.back().time / 3600.0;
    char text[96];
    std::snprintf(text, sizeof text, "Stopped early at %.1f h of the %.0f h asked for: ", hours,
                  kBenchmarkSeconds / 3600.0);
    return text + result.error;
}

BenchmarkPageModel MakeBenchmarkPageModel(const ValidationSession& session) {
    BenchmarkPageModel model{};
    const BenchmarkResult& result = session.benchmark;
    model.hasRows = !result.rows.empty();
    if (!model.hasRows) {
        model.error = result.error.empty() ? "The benchmark produced no samples." : result.error;
        return model;
    }
    const BenchmarkRow& last = result.rows.back();
    const double hours = last.time / 3600.0;
    const double along = std::fabs(last.inTrack), across = std::fabs(last.crossTrack), height = std::fabs(last.radial);

    // A run SGP4 cut short is never shown as the full span: the headline says where it stopped and
    // the sentence that stopped it stands under the cards.
    const bool stoppedEarly = !result.error.empty();
    char label[96];
    std::snprintf(label, sizeof label, stoppedEarly ? "STOPPED EARLY AT %.1f H" : "TOTAL DIFFERENCE AT %.0f H", hours);
    if (stoppedEarly) model.warning = BenchmarkStoppedSentence(result);
    model.cards[0] = {label, FormatMetresOrKm(last.total, true), HeadlineCaption(session, last.time)};
    model.cards[1] = {"ALONG THE ORBIT", FormatMetresOrKm(along, false),
                      along >= 0.8 * std::max(last.total, 1e-9) ? "nearly all of it: a timing difference"
                                                                : "part of the total: a timing difference"};
    model.cards[2] = {"ACROSS THE ORBIT", FormatMetresOrKm(across, false),
                      across < 100.0 ? "the orbit's plane agrees" : "the orbit's plane drifts apart"};
    model.cards[3] = {"IN HEIGHT", FormatMetresOrKm(height, false),
                      height < 100.0 ? "the orbit's size agrees" : "the orbit's size differs"};

    const bool kilometres = last.total >= 1000.0;
    const double scale = kilometres ? 0.001 : 1.0;
    char title[160];
    std::snprintf(title, sizeof title, "Difference from SGP4 over %.0f hours  (%s)", hours, kilometres ? "km" : "m");
    model.chartTitle = title;
    model.series = {{"Total", kChartGold, {}},
                    {"Along the orbit", GetValidationColor(ValidationColor_ContrastLine), {}},
                    {"Across", kChartBlue, {}},
                    {"In height", kChartSlate, {}}};
    model.hours.reserve(result.rows.size());
    for (ChartSeries& s : model.series) s.values.reserve(result.rows.size());
    for (const BenchmarkRow& row : result.rows) {
        model.hours.push_back(row.time / 3600.0);
        model.series[0].values.push_back(row.total * scale);
        model.series[1].values.push_back(std::fabs(row.inTrack) * scale);
        model.series[2].values.push_back(std::fabs(row.crossTrack) * scale);
        model.series[3].values.push_back(std::fabs(row.radial) * scale);
    }

    model.table.headers = {"AFTER", "ALONG THE ORBIT", "ACROSS", "IN HEIGHT", "TOTAL"};
    model.table.weights = {0.17f, 0.21f, 0.21f, 0.21f, 0.2f};
    const double checkpoints[3] = {6.0, 24.0, hours};
    for (double checkpoint : checkpoints) {
        // Checkpoints the stopped run never reached would repeat its last row under their names.
        if (stoppedEarly && checkpoint > hours) continue;
        const BenchmarkRow& row = result.rows[NearestBenchmarkRow(result.rows, checkpoint * 3600.0)];
        model.table.rows.push_back({WholeNumberText("", row.time / 3600.0, " h"), FormatMetresOrKm(row.inTrack, false),
                                    FormatMetresOrKm(row.crossTrack, false), FormatMetresOrKm(row.radial, false),
                                    FormatMetresOrKm(row.total, false)});
    }
    model.footer = IntegratorSentence(static_cast<int32_t>(result.integrator), result.step) +
                   (stoppedEarly ? " Every minute flown before the stop is in the CSV."
                                 : " Every minute of the run is in the CSV.");
    return model;
}

bool DrawBenchmarkResult(const ValidationSession& session, float left, float right, float top, float bottom) {
    const BenchmarkPageModel model = MakeBenchmarkPageModel(session);
    if (!model.hasRows) {
        DrawPageError({left, top}, right - left, model.error.c_str());
        return false;
    }
    const ResultPageParts parts = {model.cards, nullptr, "##vc_benchmark_chart", model.chartTitle.c_str(), "hours",
                                   &model.hours, &model.series, "##vc_benchmark_rows", &model.table, 166.0f,
                                   "A FAIR COMPARISON",
                                   "For this run Tavrin uses the same Earth constants as SGP4 (WGS-72), so what is left "
                                   "is the difference between the two models and not between two sets of constants.",
                                   &session.exportMessage, &model.footer, &model.warning};
    return DrawResultPage(parts, left, right, top, bottom);
}

}  // namespace tavrin::validation
