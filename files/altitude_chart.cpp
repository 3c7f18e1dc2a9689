#include "files/altitude_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "files/chart_axis.h"
#include "files/chart_labels.h"
#include "files/report_format.h"
#include "files/report_template.h"

namespace tavrin::files {
namespace {

constexpr double kWidth = 840, kHeight = 240;
constexpr double kLeft = 64, kRight = 826, kTop = 12, kPlotHeight = 194;
constexpr double kFontPixels = 11;        // the chart's font
constexpr double kGridLabelGap = 6;       // between a grid label's end and the plot
constexpr double kGridLabelEdge = 4;      // between the widest grid label and the picture's left edge
constexpr double kLongestFixedKm = 1e15;  // beyond it (a thousand light-months) a label gives an exponent

// Appends "%.1f" without consulting the locale.
void AppendOne(std::string& out, double value) { AppendFixed(out, value, 1); }

// The newest run's samples and where they are drawn: time across, altitude up.
struct ChartFrame {
    const RecordingRing& ring;
    int32_t first;                 // logical index of the run's first sample
    int32_t count;                 // samples of the run
    double t0, t1;                 // s, its first and last time
    double top, bottom, span;      // m, the altitudes at the plot's top and bottom, and between them
    double left;                   // the plot's left edge: kLeft, or further right for a wide grid label

    const TelemetrySample& At(int32_t i) const { return ring.samples[RecordingSampleIndex(ring, first + i)]; }
    double X(double time) const { return (time - t0) / (t1 - t0) * (kRight - left) + left; }
    double Y(double altitude) const { return (top - altitude) / span * kPlotHeight + kTop; }
};

// The three grid lines' altitudes, bottom first, with their labels and the widths they are held to.
struct GridLabels {
    double values[3];   // m
    std::string texts[3];
    double widths[3];   // px
};

// "%.1f km", or for a value no flight reaches (a damaged recording) four digits and an exponent, so that
// a label never grows past what the picture can hold.
std::string GridLabelText(double metres) {
    std::string text;
    const double km = metres / 1000;
    if (std::fabs(km) < kLongestFixedKm) {
        AppendFixed(text, km, 1);
    } else {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, km, std::chars_format::scientific, 3);
        text.append(buffer, result.ptr);
    }
    return text + " km";
}

GridLabels MakeGridLabels(const ChartFrame& frame) {
    GridLabels grid;
    for (int j = 0; j < 3; ++j) {
        grid.values[j] = frame.bottom + j * frame.span * 0.5;
        grid.texts[j] = GridLabelText(grid.values[j]);
        grid.widths[j] = EstimatedSvgTextWidth(grid.texts[j].c_str(), kFontPixels);
    }
    return grid;
}

// The labels end kGridLabelGap left of the plot, which starts at kLeft unless the widest label needs
// more room (a flight to the Moon reads "405600.0 km"): then the plot starts just right of it.
double PlotLeftForGridLabels(const GridLabels& grid) {
    const double widest = std::max({grid.widths[0], grid.widths[1], grid.widths[2]});
    return std::max(kLeft, kGridLabelEdge + widest + kGridLabelGap);
}

// Each label is held to its measured width (textLength), so that whatever face the reader has it
// ends at the plot and begins within the picture.
void AppendGrid(std::string& svg, const ChartFrame& frame, const GridLabels& grid) {
    for (int j = 0; j < 3; ++j) {
        const double y = frame.Y(grid.values[j]);
        svg += "<line x1=\"";
        AppendOne(svg, frame.left);
        svg += "\" y1=\"";
        AppendOne(svg, y);
        svg += "\" x2=\"";
        AppendOne(svg, kRight);
        svg += "\" y2=\"";
        AppendOne(svg, y);
        svg += "\" stroke=\"#e3e7ec\"/><text x=\"";
        AppendOne(svg, frame.left - kGridLabelGap);
        svg += "\" y=\"";
        AppendOne(svg, y + 4);
        svg += "\" textLength=\"";
        AppendOne(svg, grid.widths[j]);
        svg += "\" text-anchor=\"end\" fill=\"#5a6472\">";
        svg += grid.texts[j];
        svg += "</text>";
    }
}

constexpr double kNameGap = 4;           // between a name and its mark, another name or the plot's edge
constexpr double kNameRowPixels = 13;
constexpr int32_t kNameRows = 3;

// The names of the body changes, gathered while the line is drawn and placed once all are known.
struct BodyNames {
    ChartLabel labels[kMaxChartLabels];
    const char* names[kMaxChartLabels];
    int32_t count = 0;

    void Add(double x, const char* name) {
        if (name[0] == '\0' || count == kMaxChartLabels) return;
        labels[count] = {x, EstimatedSvgTextWidth(name, kFontPixels)};
        names[count++] = name;
    }
};

// A body's name at the top of the plot, in the marks' colour, held to its measured width.
void AppendBodyName(std::string& svg, const PlacedChartLabel& place, double width, const char* name) {
    svg += "<text x=\"";
    AppendOne(svg, place.left);
    svg += "\" y=\"";
    AppendOne(svg, kTop + 11 + kNameRowPixels * place.row);
    svg += "\" textLength=\"";
    AppendOne(svg, width);
    svg += "\" fill=\"#6a4fa3\">";
    svg += HtmlEscape(name);
    svg += "</text>";
}

// A dashed line down the plot where the body the altitude is measured from changes.
void AppendBodyMark(std::string& svg, double x) {
    svg += "<line x1=\"";
    AppendOne(svg, x);
    svg += "\" y1=\"";
    AppendOne(svg, kTop);
    svg += "\" x2=\"";
    AppendOne(svg, x);
    svg += "\" y2=\"";
    AppendOne(svg, kTop + kPlotHeight);
    svg += "\" stroke=\"#8a6fc0\" stroke-dasharray=\"4 3\"/>";
}

// The names placed apart and within the plot (PlaceChartLabels); a name with no room is left out.
void AppendBodyNames(std::string& svg, const BodyNames& names, double plotLeft) {
    PlacedChartLabel placed[kMaxChartLabels];
    PlaceChartLabels(names.labels, names.count, plotLeft, kRight, kNameGap, kNameRows, placed);
    for (int32_t i = 0; i < names.count; ++i)
        if (placed[i].shown) AppendBodyName(svg, placed[i], names.labels[i].width, names.names[i]);
}

// The samples from `begin` to before `end`, every `step`-th and the last: at most about 480 points
// over the whole run.
void AppendLine(std::string& svg, const ChartFrame& frame, int32_t begin, int32_t end, int32_t step) {
    svg += "<polyline fill=\"none\" stroke=\"#2e5fa3\" stroke-width=\"1.6\" points=\"";
    for (int32_t i = begin; i < end; i += step) {
        const TelemetrySample& sample = frame.At(i);
        AppendOne(svg, frame.X(sample.time));
        svg += ',';
        AppendOne(svg, frame.Y(sample.altitude));
        svg += ' ';
    }
    AppendOne(svg, frame.X(frame.At(end - 1).time));
    svg += ',';
    AppendOne(svg, frame.Y(frame.At(end - 1).altitude));
    svg += "\"/>";
}

// One line for each part of the run measured from one body, broken again at each gap in the recording
// (NextRecordingGap: nothing was seen across it). Where the body changes (the craft enters
// the Moon's sphere) the altitude jumps: the line breaks there, a mark names the new body, and the
// first part is named too once there is a change (after the body its last sample was measured from:
// its first ones may have known none).
void AppendParts(std::string& svg, const ChartFrame& frame) {
    const int32_t step = std::max(1, frame.count / 480);
    BodyNames names;
    for (int32_t begin = 0; begin < frame.count;) {
        const int32_t end =
            NextAltitudeBodyChange(frame.ring, frame.first + begin + 1, frame.first + frame.count) - frame.first;
        const TelemetrySample& start = frame.At(begin);
        if (begin > 0) {
            AppendBodyMark(svg, frame.X(start.time));
            names.Add(frame.X(start.time), RecordingAltitudeBodyName(frame.ring, start.altitudeBody));
        } else if (end < frame.count) {
            names.Add(frame.left, RecordingAltitudeBodyName(frame.ring, frame.At(end - 1).altitudeBody));
        }
        // Across a gap in the recording nothing was seen: the line breaks there too, unmarked.
        for (int32_t from = begin; from < end;) {
            const int32_t to = NextRecordingGap(frame.ring, frame.first + from + 1, frame.first + end) - frame.first;
            AppendLine(svg, frame, from, to, step);
            from = to;
        }
        begin = end;
    }
    AppendBodyNames(svg, names, frame.left);
}

}  // namespace

std::string BuildAltitudeChartSvg(const RecordingRing& ring) {
    // The report is about the flight on screen: a re-run starts the clock again at T+0, and the runs
    // before it would stretch the time axis and be joined to it by a line that was never flown.
    const int32_t first = RecordingNewestRunStart(ring);
    const int32_t n = RecordingSampleCount(ring) - first;
    if (n <= 1) return {};
    ChartFrame frame{ring, first, n, 0.0, 0.0, 0.0, 0.0, 0.0, kLeft};
    frame.t0 = frame.At(0).time;
    frame.t1 = frame.At(n - 1).time;
    if (!(frame.t0 < frame.t1)) return {};
    const RecordedFieldRange altitudes = FindRecordedFieldRange(ring, 0, first, first + n);
    const double pad = std::max(50.0, 0.08 * (altitudes.high - altitudes.low));
    frame.top = altitudes.high + pad;
    frame.bottom = PaddedAxisBottom(altitudes.low, pad);
    frame.span = frame.top - frame.bottom;
    const GridLabels grid = MakeGridLabels(frame);
    frame.left = PlotLeftForGridLabels(grid);

    std::string svg = "<svg viewBox=\"0 0 840 240\" width=\"100%\" role=\"img\" aria-label=\"Altitude over time\" "
                      "style=\"max-width:840px;font:11px Segoe UI,Arial,sans-serif\">";
    static_assert(kWidth == 840 && kHeight == 240);
    AppendGrid(svg, frame, grid);
    AppendParts(svg, frame);
    svg += "<text x=\"";
    AppendOne(svg, frame.left);
    svg += "\" y=\"";
    AppendOne(svg, 230);
    svg += "\" fill=\"#5a6472\">";
    svg += FormatElapsed(frame.t0);
    svg += "</text><text x=\"";
    AppendOne(svg, kRight);
    svg += "\" y=\"";
    AppendOne(svg, 230);
    svg += "\" text-anchor=\"end\" fill=\"#5a6472\">";
    svg += FormatElapsed(frame.t1);
    svg += "</text></svg>";
    return svg;
}

}  // namespace tavrin::files
