// Reads the report chart's SVG as the tests check it: each <text> element's opening tag and words,
// a number attribute of a tag, and where each line drawn begins and ends.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::files::testing {

struct SvgText {
    std::string tag;    // "<text ...>"
    std::string text;   // what it says, as written (escaped)
};

inline std::vector<SvgText> SvgTexts(const std::string& svg) {
    std::vector<SvgText> texts;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const size_t close = svg.find('>', at);
        const size_t end = svg.find("</text>", close);
        texts.push_back({svg.substr(at, close + 1 - at), svg.substr(close + 1, end - close - 1)});
    }
    return texts;
}

inline bool SvgHasAttribute(const std::string& tag, const char* key) {
    return tag.find(std::string(" ") + key + "=\"") != std::string::npos;
}

// The attribute's number; a missing one fails the test and reads as -1e9.
inline double SvgAttribute(const std::string& tag, const char* key) {
    const size_t from = tag.find(std::string(" ") + key + "=\"");
    EXPECT_NE(from, std::string::npos) << key << " in " << tag;
    return from == std::string::npos ? -1.0e9 : std::stod(tag.substr(from + std::strlen(key) + 3));
}

// The plot's left edge: where the first grid line starts.
inline double SvgPlotLeft(const std::string& svg) {
    const size_t at = svg.find("<line ");
    EXPECT_NE(at, std::string::npos) << svg;
    return at == std::string::npos ? -1.0e9 : SvgAttribute(svg.substr(at, svg.find('>', at) + 1 - at), "x1");
}

// The first and last x of each <polyline> of the SVG.
inline std::vector<std::pair<double, double>> PolylineEnds(const std::string& svg) {
    std::vector<std::pair<double, double>> lines;
    for (size_t at = svg.find("points=\""); at != std::string::npos; at = svg.find("points=\"", at + 1)) {
        std::istringstream points(svg.substr(at + 8, svg.find('"', at + 8) - at - 8));
        double x = 0.0, y = 0.0, firstX = -1.0;
        char comma = 0;
        while (points >> x >> comma >> y)
            if (firstX < 0.0) firstX = x;
        lines.push_back({firstX, x});
    }
    return lines;
}

}  // namespace tavrin::files::testing
