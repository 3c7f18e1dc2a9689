// The altitude labels of the report's chart for every range a flight can give, from metres to beyond
// the Moon and below a surface: each stands wholly inside the 840 x 240 picture and ends left of the
// plot, and an ordinary range keeps the plot where it always stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "files/altitude_chart.h"
#include "tests/files/svg_texts.h"
#include "tests/platform/kept_for_a_look.h"

using namespace tavrin::files;
using namespace tavrin::files::testing;

namespace {

// A text's width in ems in Arial (and the faces made to its metrics, Liberation Sans and Arimo), as
// its font tables give each letter: what the label's letters take when drawn at their own width.
double ArialEms(const std::string& text) {
    double ems = 0.0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') ems += 0.556;
        else if (c == '.' || c == ' ') ems += 0.278;
        else if (c == '-') ems += 0.333;
        else if (c == '+') ems += 0.584;
        else if (c == 'e') ems += 0.556;
        else if (c == 'k') ems += 0.5;
        else if (c == 'm') ems += 0.833;
        else ADD_FAILURE() << "no width for '" << c << "' in " << text;
    }
    return ems;
}

// One altitude label as the SVG writes it: the x it is anchored at, its baseline, the width it is
// held to (textLength; without one, the width Arial's letters take), whether it is held to it and ends
// at x, and what it says.
struct SvgAxisLabel {
    double x, y, width;
    bool heldToWidth, endsAtX;
    std::string text;
};

// Every <text> whose words end in " km".
std::vector<SvgAxisLabel> SvgAxisLabels(const std::string& svg) {
    std::vector<SvgAxisLabel> labels;
    for (const SvgText& t : SvgTexts(svg)) {
        if (t.text.size() < 3 || t.text.compare(t.text.size() - 3, 3, " km") != 0) continue;
        const bool held = SvgHasAttribute(t.tag, "textLength");
        labels.push_back({SvgAttribute(t.tag, "x"), SvgAttribute(t.tag, "y"),
                          held ? SvgAttribute(t.tag, "textLength") : ArialEms(t.text) * 11.0, held,
                          t.tag.find(" text-anchor=\"end\"") != std::string::npos, t.text});
    }
    return labels;
}

// A run of 100 samples, one a second, climbing straight from `low` to `high` metres.
std::unique_ptr<RecordingRing> ClimbingRing(double low, double high) {
    auto ring = std::make_unique<RecordingRing>();  // value-initialised: all zero
    for (int32_t k = 0; k < 100; ++k) {
        TelemetrySample sample{};
        sample.time = k;
        sample.altitude = low + (high - low) * k / 99.0;
        AppendRecordingSample(*ring, sample);
    }
    return ring;
}

}  // namespace

// Each row: the range flown, the top grid label worked out by hand (the highest plus 8 % of the range,
// or 50 m), and where the plot then starts: 64 while every label fits the 58 px left of it, else 4 px
// of edge, the widest label at 11 px (its letters at 0.56 ems, 0.3 for the point, the space and the
// minus, 0.85 for the m) and 6 px before the plot.
TEST(AltitudeChart, GridLabelsStayWithinThePictureForEveryRange) {
    struct Row {
        const char* name;
        double low, high;   // m
        const char* top;    // the top grid label
        double plotLeft;
    };
    const Row kRows[] = {
        {"metres", 10.0, 40.0, "0.1 km", 64.0},
        {"a few km", 2000.0, 5000.0, "5.2 km", 64.0},
        {"low orbit", 400.0e3, 420.0e3, "421.6 km", 64.0},
        // "-6800.7 km": 5.11 ems, 56.21 px.
        {"below a surface", -6371.0e3, -1000.0e3, "-570.3 km", 66.21},
        // "35801.1 km": 5.37 ems, 59.07 px.
        {"geostationary", 35786.0e3, 35800.0e3, "35801.1 km", 69.07},
        // "405600.0 km": 5.93 ems, 65.23 px.
        {"to the Moon", 60000.0e3, 380000.0e3, "405600.0 km", 75.23},
        // From a 400 km parking orbit to the Moon's distance: padded 31,968 km above, and below only
        // down to the ground; "431968.0 km" is 5.93 ems.
        {"parking orbit to the Moon", 400.0e3, 400000.0e3, "431968.0 km", 75.23},
        // "-39280.7 km" and "437909.7 km": 5.93 ems.
        {"from the centre to the Moon", -6371.0e3, 405000.0e3, "437909.7 km", 75.23},
        // "240400000.0 km": 7.61 ems, 83.71 px.
        {"out to Mars", 1.0e11, 2.3e11, "240400000.0 km", 93.71},
        // A damaged recording: four digits and an exponent, "-1.160e+297 km" at 7.35 ems, 80.85 px.
        {"a damaged recording", -1.0e300, 1.0e300, "1.160e+297 km", 90.85},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string svg = BuildAltitudeChartSvg(*ClimbingRing(row.low, row.high));
        std::string file = std::string("report-chart-axis-") + row.name + ".svg";
        for (char& c : file) c = c == ' ' ? '-' : c;
        tavrin::platform::testing::KeepForALook("", file, svg);

        const double plotLeft = SvgPlotLeft(svg);
        EXPECT_NEAR(plotLeft, row.plotLeft, 0.051);
        EXPECT_LE(plotLeft, 840.0 / 4) << "the plot keeps three quarters of the picture";
        const std::vector<SvgAxisLabel> labels = SvgAxisLabels(svg);
        ASSERT_EQ(labels.size(), 3u) << svg;
        EXPECT_EQ(labels[2].text, row.top);
        // Padded below the lowest altitude by 8 % of the range, or 50 m, but never below the ground
        // when no altitude is: the bottom label then reads 0.
        const double pad = std::max(50.0, 0.08 * (row.high - row.low));
        const double bottom = row.low >= 0.0 ? std::max(row.low - pad, 0.0) : row.low - pad;
        EXPECT_NEAR(std::stod(labels[0].text), bottom / 1000.0, std::fabs(bottom) * 1e-6 + 0.051);
        if (row.low >= 0.0) {
            EXPECT_NE(labels[0].text[0], '-');
        }
        for (const SvgAxisLabel& label : labels) {
            SCOPED_TRACE(label.text);
            // Wholly inside the picture: from x - width to x across, a line of 11 px about its baseline.
            EXPECT_TRUE(label.endsAtX);
            EXPECT_GE(label.x - label.width, 0.0);
            EXPECT_LE(label.x, plotLeft - 5.0) << "ends clear of the plot";
            EXPECT_GE(label.y - 11.0, 0.0);
            EXPECT_LE(label.y + 3.0, 240.0);
            // Held to about the width its letters take, neither squeezed nor spread, so that whatever
            // face draws it, it is as wide as measured.
            EXPECT_TRUE(label.heldToWidth);
            const double natural = ArialEms(label.text) * 11.0;
            EXPECT_GE(label.width, 0.98 * natural);
            EXPECT_LE(label.width, 1.15 * natural);
        }
        // The curve and the first time label start at the plot's edge, right of the labels.
        const size_t points = svg.find("points=\"");
        ASSERT_NE(points, std::string::npos);
        EXPECT_NEAR(std::stod(svg.substr(points + 8)), plotLeft, 0.051);
        const std::vector<SvgText> texts = SvgTexts(svg);
        const auto start =
            std::find_if(texts.begin(), texts.end(), [](const SvgText& t) { return t.text == "T+ 00:00:00"; });
        ASSERT_NE(start, texts.end()) << svg;
        EXPECT_NEAR(SvgAttribute(start->tag, "x"), plotLeft, 0.051);
        // An ordinary range keeps the look it always had: labels ending at 58, the plot from 64.
        if (row.plotLeft == 64.0) {
            for (const SvgAxisLabel& label : labels) EXPECT_EQ(label.x, 58.0);
        }
    }
}
