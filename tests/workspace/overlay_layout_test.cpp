// Texts and windows that can meet keep apart: labels of bodies seen close together stack, the
// wordmark gives way to the 3D view's own lines, a timeline label keeps to the room before the next
// line of its row (markers and flags alike), and a floating window opens inside the main area.
#include <gtest/gtest.h>

#include <memory>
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

TEST(OverlayLayout, TimelineLabelsKeepToTheRoomOfTheirRow) {
    struct Case {
        const char* name;
        std::vector<TimelineRowLabel> labels;
        std::vector<float> rooms;
        int32_t crossedRow = -1;
    };
    const float right = 1000.0f;
    const Case cases[] = {
        // The lines of both rows run down through the lower row: a text there stops before the next
        // line whatever its row ("Gravity turn: nose-first through the air" was struck through).
        {"the lower row stops at the upper row's next line", {{100, 1}, {200, 0}, {300, 1}}, {90, 790, 690}, 1},
        {"the upper row is not crossed", {{100, 0}, {200, 1}, {300, 0}}, {190, 90, 690}, 1},
        {"a line of the other row at the same x is the same place", {{100, 1}, {100, 0}, {300, 1}}, {190, 890, 690}, 1},
        // One burn added at T+0 and the sequence's end flag 60 s later on the same (lower) row.
        {"burn before the sequence end on one row", {{24, 1}, {147, 1}}, {113, 843}},
        {"flag listed first, still next on the row", {{147, 1}, {24, 1}}, {843, 113}},
        {"different rows do not limit each other", {{24, 0}, {147, 1}}, {966, 843}},
        {"two rows of alternating markers", {{100, 1}, {200, 0}, {300, 1}, {400, 0}}, {190, 190, 690, 590}},
        {"two lines at one x: the later one is next", {{500, 0}, {500, 0}}, {-10, 490}},
        {"a closest-approach flag between markers", {{100, 0}, {400, 0}, {250, 0}}, {140, 590, 140}},
    };
    for (const Case& c : cases) {
        std::vector<float> rooms(c.labels.size(), -1.0f);
        TimelineLabelRooms(c.labels.data(), static_cast<int32_t>(c.labels.size()), right, c.crossedRow, rooms.data());
        for (size_t i = 0; i < rooms.size(); ++i) EXPECT_FLOAT_EQ(rooms[i], c.rooms[i]) << c.name << " label " << i;
    }
}

// Where each label of the rows goes: right of its line, left of it when there is more room there, and
// hidden only when neither side has room. The rows are 0 (upper) and 1 (lower, crossed by every line).
TEST(OverlayLayout, TimelineLabelsHideOnlyWhereThereIsNoRoom) {
    struct Expected { bool shown; bool leftOfLine; };
    struct Case {
        const char* name;
        std::vector<TimelineRowLabel> labels;
        std::vector<float> widths;
        std::vector<Expected> placed;
    };
    const float left = 10.0f, right = 1910.0f;
    const Case cases[] = {
        // At 1920 wide: the last step, a burn added after it and its engine-off marker 22 px apart, the
        // sequence's end flag further on. Every label shows: the step's goes left of its line.
        {"a burn added after the last step at 1920",
         {{900, 0}, {1415, 0}, {1437, 1}, {1437, 0}, {1625, 1}},
         {330, 110, 90, 100, 100},
         {{true, false}, {true, true}, {true, false}, {true, false}, {true, false}}},
        {"a short label that fits a room under 48 px shows whole", {{100, 0}, {140, 0}}, {25, 60}, {{true, false}, {true, false}}},
        {"no room on either side of the middle one: hidden", {{100, 0}, {120, 0}, {140, 0}}, {200, 200, 200},
         {{true, true}, {false, false}, {true, false}}},
        {"a long label cut to a room of 48 px or more", {{100, 0}, {200, 0}}, {400, 60}, {{true, false}, {true, false}}},
    };
    for (const Case& c : cases) {
        const int32_t count = static_cast<int32_t>(c.labels.size());
        std::vector<TimelineLabelPlace> placed(c.labels.size());
        std::unique_ptr<bool[]> flags(new bool[c.labels.size()]());
        PlaceTimelineLabels(c.labels.data(), c.widths.data(), flags.get(), count, left, right, 1, placed.data());
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(placed[i].shown, c.placed[i].shown) << c.name << " label " << i;
            if (placed[i].shown) {
                EXPECT_EQ(placed[i].leftOfLine, c.placed[i].leftOfLine) << c.name << " label " << i;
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
