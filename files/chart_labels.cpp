#include "files/chart_labels.h"

#include <algorithm>
#include <cstring>

namespace tavrin::files {
namespace {

bool Overlap(double leftA, double widthA, double leftB, double widthB, double gap) {
    return leftA < leftB + widthB + gap && leftB < leftA + widthA + gap;
}

}  // namespace

void PlaceChartLabels(const ChartLabel* labels, int32_t count, double plotLeft, double plotRight, double gap,
                      int32_t rows, PlacedChartLabel* placed) {
    count = std::clamp(count, 0, kMaxChartLabels);
    for (int32_t i = 0; i < count; ++i) {
        const ChartLabel& label = labels[i];
        PlacedChartLabel& out = placed[i];
        out = {false, 0.0, 0};
        const double lowest = plotLeft + gap, highest = plotRight - gap - label.width;
        if (!(label.width >= 0.0) || highest < lowest) continue;
        // Right of the mark where the name fits there, else on its left, then kept within the plot.
        double left = label.markX + gap;
        if (left > highest) left = label.markX - gap - label.width;
        left = std::clamp(left, lowest, highest);
        for (int32_t row = 0; row < rows && !out.shown; ++row) {
            bool free = true;
            for (int32_t j = 0; j < i && free; ++j)
                free = !(placed[j].shown && placed[j].row == row &&
                         Overlap(placed[j].left, labels[j].width, left, label.width, gap));
            if (free) out = {true, left, row};
        }
    }
}

double EstimatedSvgTextWidth(const char* text, double fontPixels) {
    // Widths of a sans-serif face in ems, by the shape of the letter: the narrow ones, the widest,
    // the capitals and the rest. A character is counted once however many bytes it takes.
    double ems = 0.0;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if ((byte & 0xC0) == 0x80) continue;
        if (std::strchr("ijlftrI .,:;'!|()-", *c) != nullptr) ems += 0.30;
        else if (std::strchr("mwMW", *c) != nullptr) ems += 0.85;
        else if (byte >= 'A' && byte <= 'Z') ems += 0.68;
        else ems += 0.56;
    }
    return ems * fontPixels;
}

}  // namespace tavrin::files
