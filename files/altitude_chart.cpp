#include "files/altitude_chart.h"

#include <algorithm>

#include "files/report_format.h"

namespace tavrin::files {
namespace {

constexpr double kWidth = 840, kHeight = 240;
constexpr double kLeft = 64, kRight = 826, kTop = 12, kPlotWidth = 762, kPlotHeight = 194;

// Appends "%.1f" without consulting the locale.
void AppendOne(std::string& out, double value) { AppendFixed(out, value, 1); }

}  // namespace

std::string BuildAltitudeChartSvg(const RecordingRing& ring) {
    // The report is about the flight on screen: a re-run starts the clock again at T+0, and the runs
    // before it would stretch the time axis and be joined to it by a line that was never flown.
    const int32_t first = RecordingNewestRunStart(ring);
    const int32_t n = RecordingSampleCount(ring) - first;
    if (n <= 1) return {};
    const auto at = [&](int32_t i) -> const TelemetrySample& { return ring.samples[RecordingSampleIndex(ring, first + i)]; };
    const TelemetrySample& oldest = at(0);
    const TelemetrySample& newest = at(n - 1);
    const double t0 = oldest.time, t1 = newest.time;
    const RecordedFieldRange altitudes = FindRecordedFieldRange(ring, 0, first, first + n);
    const double lowest = altitudes.low, highest = altitudes.high;
    if (!(t0 < t1)) return {};
    const double pad = std::max(50.0, 0.08 * (highest - lowest));
    const double top = highest + pad, bottom = lowest - pad, span = top - bottom;
    const auto y = [&](double v) { return (top - v) / span * kPlotHeight + kTop; };
    const auto x = [&](double t) { return (t - t0) / (t1 - t0) * kPlotWidth + kLeft; };

    std::string svg = "<svg viewBox=\"0 0 840 240\" width=\"100%\" role=\"img\" aria-label=\"Altitude over time\" "
                      "style=\"max-width:840px;font:11px Segoe UI,Arial,sans-serif\">";
    static_assert(kWidth == 840 && kHeight == 240);
    for (int j = 0; j < 3; ++j) {
        const double v = bottom + j * span * 0.5;
        svg += "<line x1=\"";
        AppendOne(svg, kLeft);
        svg += "\" y1=\"";
        AppendOne(svg, y(v));
        svg += "\" x2=\"";
        AppendOne(svg, kRight);
        svg += "\" y2=\"";
        AppendOne(svg, y(v));
        svg += "\" stroke=\"#e3e7ec\"/><text x=\"";
        AppendOne(svg, 58);
        svg += "\" y=\"";
        AppendOne(svg, y(v) + 4);
        svg += "\" text-anchor=\"end\" fill=\"#5a6472\">";
        AppendOne(svg, v / 1000);
        svg += " km</text>";
    }
    svg += "<polyline fill=\"none\" stroke=\"#2e5fa3\" stroke-width=\"1.6\" points=\"";
    const int32_t step = std::max(1, n / 480);
    for (int32_t i = 0; i < n; i += step) {
        const TelemetrySample& sample = at(i);
        AppendOne(svg, x(sample.time));
        svg += ',';
        AppendOne(svg, y(sample.altitude));
        svg += ' ';
    }
    AppendOne(svg, x(t1));
    svg += ',';
    AppendOne(svg, y(newest.altitude));
    svg += "\"/><text x=\"";
    AppendOne(svg, kLeft);
    svg += "\" y=\"";
    AppendOne(svg, 230);
    svg += "\" fill=\"#5a6472\">";
    svg += FormatElapsed(t0);
    svg += "</text><text x=\"";
    AppendOne(svg, kRight);
    svg += "\" y=\"";
    AppendOne(svg, 230);
    svg += "\" text-anchor=\"end\" fill=\"#5a6472\">";
    svg += FormatElapsed(t1);
    svg += "</text></svg>";
    return svg;
}

}  // namespace tavrin::files
