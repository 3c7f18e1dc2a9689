// Where the names of a chart's marks stand: each beside its mark at the top of the plot, never over
// another name and never past the plot's edges. The report's SVG chart and the workspace's charts
// place their body-change names with it, each measuring its own text.
#pragma once
#include <cstdint>

namespace tavrin::files {

constexpr int32_t kMaxChartLabels = 33;     // the first part's name and up to 32 marks

// One name to place: the x of its mark and the width of its text, in the chart's units (pixels).
struct ChartLabel {
    double markX;
    double width;
};

// Where it stands: its left edge and its row (0 the top row, each next one a line lower); not shown
// when no row had room for it (or the plot is narrower than the name).
struct PlacedChartLabel {
    bool shown;
    double left;
    int32_t row;
};

// Places `count` names (at most kMaxChartLabels; the rest are not shown) in the order given, the
// earlier ones first: each stands `gap` right of its mark, or left of it where the plot ends before
// its end, and is then kept `gap` within the plot's left and right. A name that would come within
// `gap` of one already on a row goes to the next row down, up to `rows` rows; with no row free it is
// not shown.
void PlaceChartLabels(const ChartLabel* labels, int32_t count, double plotLeft, double plotRight, double gap,
                      int32_t rows, PlacedChartLabel* placed);

// A name's width at `fontPixels` in the report's sans-serif face, from the shapes of its letters (0.3
// of the size for the narrow ones to 0.85 for m and w). The SVG holds each name to it with textLength,
// so whatever face the reader has, the drawn name is exactly this wide.
double EstimatedSvgTextWidth(const char* text, double fontPixels);

}  // namespace tavrin::files
