// Texts and windows that can meet keep apart: labels of bodies seen close together stack, the
// wordmark gives way to the 3D view's own lines, the timeline's labels find room on either row and
// either side of their lines, and a floating window opens inside the main area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "workspace/core/dock_layout.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/windows/data_window_formats.h"
#include "workspace/windows/view_overlay_window.h"

namespace tavrin::workspace {
namespace {

TEST(OverlayLayout, LabelsThatWouldOverlapStack) {
    struct Case {
        const char* name;
        std::vector<ScreenBox> boxes;
        std::vector<float> tops;  // expected y0 of each box after stacking
    };
    const Case cases[] = {
        // The Conjunction Demo seen from afar: "Craft" and "Target" a few pixels apart.
        {"two craft labels a few pixels apart", {{550, 255, 590, 270}, {553, 258, 600, 273}}, {255, 271}},
        {"apart: nothing moves", {{10, 10, 50, 25}, {10, 40, 50, 55}}, {10, 40}},
        {"side by side on one line: nothing moves", {{10, 10, 50, 25}, {60, 10, 100, 25}}, {10, 10}},
        {"touching edges only: nothing moves", {{10, 10, 50, 25}, {10, 25, 50, 40}}, {10, 25}},
        {"three on one spot stack in order", {{0, 0, 40, 15}, {5, 2, 45, 17}, {2, 1, 42, 16}}, {0, 16, 32}},
        // Moving under the first label must not leave the third on top of the second.
        {"a move that meets a later box moves again", {{0, 0, 40, 15}, {0, 16, 40, 31}, {0, 5, 40, 20}}, {0, 16, 32}},
        // Boxes listed lower first: moving under a later box meets an earlier one, which takes another
        // pass over the boxes before it, and once more for each box the move then meets.
        {"moved under a later box, it meets an earlier one", {{0, 30, 40, 45}, {0, 0, 40, 15}, {0, 5, 40, 20}},
         {30, 0, 46}},
        {"three passes for the last box", {{0, 60, 40, 75}, {0, 43, 40, 58}, {0, 20, 40, 35}, {0, 25, 40, 40}},
         {60, 43, 20, 76}},
        {"one label", {{3, 4, 20, 18}}, {4}},
    };
    for (const Case& c : cases) {
        std::vector<ScreenBox> boxes = c.boxes;
        StackScreenBoxes(boxes.data(), static_cast<int32_t>(boxes.size()), 1.0f);
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FLOAT_EQ(boxes[i].y0, c.tops[i]) << c.name << " box " << i;
            EXPECT_FLOAT_EQ(boxes[i].y1 - boxes[i].y0, c.boxes[i].y1 - c.boxes[i].y0) << c.name << " box " << i;
            EXPECT_FLOAT_EQ(boxes[i].x0, c.boxes[i].x0) << c.name << " box " << i;
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(ScreenBoxesMeet(boxes[i], boxes[j])) << c.name << " " << i << j;
        }
    }
    StackScreenBoxes(nullptr, 3, 1.0f);  // nothing to do, nothing touched
}

TEST(OverlayLayout, WordmarkGivesWayToTheViewsLines) {
    // The strip's wordmark is 84 x 24 pixels with its bottom-right 12 pixels in from the view's right
    // and 8 above the strip; the legend line is at x 12 and some 16 pixels high just above the strip.
    const auto mark = [](float right, float top) { return ScreenBox{right - 84.0f, top, right, top + 24.2f}; };
    const ScreenBox legendWide{268, 366, 645, 380};   // "COAST PREDICTION — LIVE TRAIL — SELECTED TARGET"
    const ScreenBox frameLine{268, 316, 393, 330};
    struct Case { const char* name; ScreenBox mark; std::vector<ScreenBox> texts; bool shown; };
    const Case cases[] = {
        {"wide 3D view: the wordmark stands clear", mark(815, 358), {frameLine, legendWide}, true},
        {"Inspector open at 1280 x 720: the legend runs under it", mark(620, 358), {frameLine, legendWide}, false},
        {"the legend ends 4 pixels short of it: too close", mark(733, 358), {legendWide}, false},
        {"the legend ends 10 pixels short of it", mark(739, 358), {legendWide}, true},
        {"no texts", mark(300, 358), {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordmarkClearOf(c.mark, c.texts.data(), static_cast<int32_t>(c.texts.size())), c.shown) << c.name;
}

// The timeline's label rows at 1920 wide: the track runs from x 24 to 1896; monospaced text 7.4
// pixels a character. Labels are given by mission time (on the axis of the case), home row and text.
constexpr float kTrackLeft = 24.0f, kTrackRight = 1896.0f, kCharWidth = 7.4f;

struct RowLabelCase {
    double time;
    int32_t row;            // 0 upper, 1 lower (next to the track)
    std::string text;
};
enum Shown { Hidden, Whole, Cut, AnyWay };
struct ExpectedLabel {
    Shown shown;
    int32_t row = -1;        // -1: either row
    int32_t leftOfLine = -1; // -1: either side
};
struct PlacementCase {
    const char* name;
    double axisEnd;
    bool twoRows;
    std::vector<RowLabelCase> labels;
    std::vector<ExpectedLabel> expected;
    std::vector<TimelineTextSpan> trackTexts = {};
};

float TextWidth(const std::string& text) {
    float characters = 0.0f;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) characters += 1.0f;
    return characters * kCharWidth;
}

float AxisX(double time, double axisEnd) {
    return kTrackLeft + static_cast<float>(time / axisEnd) * (kTrackRight - kTrackLeft);
}

const char* ShownName(Shown shown) {
    return shown == Hidden ? "hidden" : shown == Whole ? "whole" : shown == Cut ? "cut" : "any";
}

// Built-in plans with one burn added by the Mission Sequence window (60 s, after the last step's
// end), with the sequence-end flag that burn brings, and smaller cases of each rule.
std::vector<PlacementCase> PlacementCases() {
    const char* burn = "Burn  \xC2\xB7  60 s";
    return {
        {"orbit-raising plan, one burn added, sequence-end flag: only the first step has no room", 3600.0, true,
         {{30, 1, "Turn to face along the orbit"}, {60, 0, "Burn 1: raise the far side to 740 km"},
          {70, 1, "Coast half an orbit to the far side"}, {2997, 0, "Burn 2: raise the near side to match"},
          {3007, 1, "Engine off: circular at about 740 km"}, {3007, 0, burn}, {3067, 1, "Sequence end"}},
         {{Hidden}, {Whole}, {Whole}, {Whole}, {Whole}, {Whole}, {Whole}}},
        {"surface launch, one burn added, sequence-end flag: the late steps all show whole", 600.0, true,
         {{0, 1, "Hold on the pad, nose straight up"}, {10, 0, "Lift-off: full thrust straight up"},
          {18.25, 1, "Pitch-over: lean a few degrees east"}, {22, 0, "Hold the lean while the velocity catches up"},
          {30, 1, "Gravity turn: nose-first through the air"}, {150, 0, "Above the air: prograde at half thrust"},
          {200, 1, "Long, gentle burn to orbital speed at 10%"}, {446, 0, "Final trim at 3%"},
          {453, 1, "Engine cut-off: in orbit, about 175 x 230 km"}, {453, 0, burn}, {513, 1, "Sequence end"}},
         {{AnyWay}, {AnyWay}, {AnyWay}, {AnyWay}, {Whole}, {Whole}, {Whole}, {Whole}, {Whole}, {Whole}, {Whole}}},
        {"everything fits: each label on its own row right of its line", 600.0, true,
         {{60, 1, "Coast check"}, {120, 0, "Raise apogee"}, {300, 1, "Trim"}, {420, 1, "Sequence end"}},
         {{Whole, 1, 0}, {Whole, 0, 0}, {Whole, 1, 0}, {Whole, 1, 0}}},
        {"the lower row stops at the next line of either row: a long label there is cut", 1872.0, true,
         {{76, 1, std::string(40, 'x')}, {176, 0, std::string(40, 'y')}, {276, 1, "z"}},
         {{Cut, 1, 0}, {Whole, 0, 0}, {Whole, 1, 0}}},
        {"the FURTHEST mark on the lower row: the label beside it moves to the upper row", 1872.0, true,
         {{76, 1, "Raise apogee now"}}, {{Whole, 0, 0}}, {{100, 170}}},
        {"one row, crossed by every line: a short label under 48 px shows whole", 1872.0, false,
         {{76, 0, "Go"}, {106, 0, "Coast"}}, {{Whole, 0, 0}, {Whole, 0, 0}}},
        {"one row: a long label cut to a room of 48 px or more", 1872.0, false,
         {{76, 0, std::string(54, 'x')}, {176, 0, "Trim"}}, {{Cut, 0, 0}, {Whole, 0, 0}}},
        {"one row: no room on either side of the middle line: hidden", 1872.0, false,
         {{226, 0, std::string(27, 'a')}, {246, 0, std::string(27, 'b')},
          {266, 0, std::string(27, 'c')}},
         {{Whole, 0, 1}, {Hidden}, {Whole, 0, 0}}},
    };
}

// Every case: the expected labels show (whole, cut or not at all, on the row and side given), and
// whatever the placement, no two texts of a row come within 10 pixels of each other, no text on the
// row next to the track comes within 4 pixels of another line or 10 of the track's own text, every
// text stays inside the track, and a cut label has at least 48 pixels.
TEST(OverlayLayout, TimelineLabelsHideOnlyWhereThereIsNoRoom) {
    for (const PlacementCase& c : PlacementCases()) {
        ASSERT_EQ(c.labels.size(), c.expected.size()) << c.name;
        const int32_t count = static_cast<int32_t>(c.labels.size());
        std::vector<TimelineRowLabel> labels;
        std::vector<float> widths;
        for (const RowLabelCase& label : c.labels) {
            labels.push_back({AxisX(label.time, c.axisEnd), label.row});
            widths.push_back(TextWidth(label.text));
        }
        std::vector<TimelineLabelPlace> placed(c.labels.size());
        PlaceTimelineLabels(labels.data(), widths.data(), count, kTrackLeft, kTrackRight, c.twoRows,
                            c.trackTexts.data(), static_cast<int32_t>(c.trackTexts.size()), placed.data());
        struct Span { float x0, x1; int32_t row; size_t label; };
        std::vector<Span> spans;
        for (size_t i = 0; i < placed.size(); ++i) {
            const TimelineLabelPlace& place = placed[i];
            const ExpectedLabel& want = c.expected[i];
            const std::string where = std::string(c.name) + ", \"" + c.labels[i].text + "\"";
            const Shown got = !place.shown ? Hidden : widths[i] <= place.room ? Whole : Cut;
            if (want.shown != AnyWay) {
                EXPECT_STREQ(ShownName(got), ShownName(want.shown)) << where;
            }
            if (!place.shown) continue;
            if (want.row >= 0) {
                EXPECT_EQ(place.row, want.row) << where;
            }
            if (want.leftOfLine >= 0) {
                EXPECT_EQ(place.leftOfLine, want.leftOfLine == 1) << where;
            }
            if (got == Cut) {
                EXPECT_GE(place.room, 48.0f) << where;
            }
            const float x = labels[i].x, taken = std::min(widths[i], place.room);
            spans.push_back(place.leftOfLine ? Span{x - 6.0f - taken, x - 6.0f, place.row, i}
                                             : Span{x + 6.0f, x + 6.0f + taken, place.row, i});
        }
        const int32_t crossedRow = c.twoRows ? 1 : 0;
        for (const Span& a : spans) {
            const std::string where = std::string(c.name) + ", \"" + c.labels[a.label].text + "\"";
            EXPECT_GE(a.x0, kTrackLeft - 0.01f) << where;
            EXPECT_LE(a.x1, kTrackRight + 0.01f) << where;
            for (const Span& b : spans) {
                if (&a == &b || a.row != b.row) continue;
                EXPECT_TRUE(a.x1 + 10.0f <= b.x0 + 0.01f || b.x1 + 10.0f <= a.x0 + 0.01f)
                    << where << " runs into \"" << c.labels[b.label].text << "\"";
            }
            if (a.row != crossedRow) continue;
            for (size_t j = 0; j < labels.size(); ++j) {
                const float line = labels[j].x;
                if (std::abs(line - labels[a.label].x) < 0.5f) continue;
                EXPECT_FALSE(line > a.x0 - 4.0f + 0.01f && line < a.x1 + 4.0f - 0.01f)
                    << where << " is struck through by the line of \"" << c.labels[j].text << "\"";
            }
            for (const TimelineTextSpan& text : c.trackTexts) {
                EXPECT_TRUE(a.x1 + 10.0f <= text.x0 + 0.01f || text.x1 + 10.0f <= a.x0 + 0.01f) << where;
            }
        }
    }
}

TEST(OverlayLayout, FloatingWindowOpensInsideTheMainArea) {
    // The main area of a 1280 x 720 workspace: under the ribbon (y 90) and above the status bar.
    const LayoutRect area{8, 98, 1264, 586};
    struct Case { const char* name; LayoutRect wanted, placed; };
    const Case cases[] = {
        {"Export Center centred at 1000 x 600 would cover the ribbon", {140, 60, 1000, 600}, {140, 98, 1000, 586}},
        {"Mission Sequence fits as it is", {260, 100, 760, 520}, {260, 100, 760, 520}},
        {"too wide and off to the left", {-300, 200, 1400, 300}, {8, 200, 1264, 300}},
        {"below the status bar", {500, 600, 400, 300}, {500, 384, 400, 300}},
        {"past the right edge", {1000, 150, 500, 300}, {772, 150, 500, 300}},
    };
    for (const Case& c : cases) {
        const LayoutRect out = FitRectInArea(c.wanted, area);
        EXPECT_FLOAT_EQ(out.x, c.placed.x) << c.name;
        EXPECT_FLOAT_EQ(out.y, c.placed.y) << c.name;
        EXPECT_FLOAT_EQ(out.width, c.placed.width) << c.name;
        EXPECT_FLOAT_EQ(out.height, c.placed.height) << c.name;
    }
    const LayoutRect wanted{1, 2, 3, 4};
    const LayoutRect unchanged = FitRectInArea(wanted, {0, 0, 0, 0});
    EXPECT_FLOAT_EQ(unchanged.x, 1.0f);
    EXPECT_FLOAT_EQ(unchanged.height, 4.0f);
}

}  // namespace
}  // namespace tavrin::workspace
