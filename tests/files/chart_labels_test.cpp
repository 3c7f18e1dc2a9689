// Where the names of a chart's marks stand (PlaceChartLabels, which the report's SVG chart and the
// workspace's charts both place their names with): right of the mark where the name fits, else left
// of it, clear of the mark, and never past the plot's edges, however narrow the chart. Each place
// worked out by hand from the 4-pixel gap.
#include <gtest/gtest.h>

#include "files/chart_labels.h"

using namespace tavrin::files;

TEST(ChartLabels, ANameStandsBesideItsMarkAndWithinThePlot) {
    struct Case {
        const char* name;
        double plotLeft, plotRight, markX, width;
        bool shown;
        double left;
        bool clearOfMark;   // the plot leaves room on one side: the name does not cross its mark
    };
    const Case kCases[] = {
        {"room on the right", 0.0, 800.0, 100.0, 50.0, true, 104.0, true},
        // 794 + 50 would pass 796: the name stands left of its mark, ending 4 before it.
        {"near the right edge", 0.0, 800.0, 790.0, 50.0, true, 736.0, true},
        {"at the right edge", 0.0, 800.0, 800.0, 50.0, true, 746.0, true},
        {"a narrow chart, the mark near its right", 0.0, 60.0, 58.0, 40.0, true, 14.0, true},
        // Neither side has room: held 4 inside the plot's left edge (the flip would put it at -24).
        {"a narrow chart, the mark near its left", 0.0, 60.0, 20.0, 40.0, true, 4.0, false},
        // The mark left of the plot (the first part's name at the plot's edge): held inside.
        {"the mark at the plot's edge", 75.0, 826.0, 75.0, 30.0, true, 79.0, true},
        {"wider than the plot", 0.0, 30.0, 10.0, 40.0, false, 0.0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ChartLabel label{c.markX, c.width};
        PlacedChartLabel placed{};
        PlaceChartLabels(&label, 1, c.plotLeft, c.plotRight, 4.0, 3, &placed);
        ASSERT_EQ(placed.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_DOUBLE_EQ(placed.left, c.left);
        EXPECT_EQ(placed.row, 0);
        EXPECT_GE(placed.left, c.plotLeft + 4.0) << "past the plot's left edge";
        EXPECT_LE(placed.left + c.width, c.plotRight - 4.0) << "past the plot's right edge";
        if (c.clearOfMark) {
            const bool across = placed.left < c.markX + 4.0 && c.markX - 4.0 < placed.left + c.width;
            EXPECT_FALSE(across) << "drawn across its own mark";
        }
    }
}

// Names whose places would meet go a row down; with no row free one is left out.
TEST(ChartLabels, NamesThatWouldMeetTakeTheNextRowsThenAreLeftOut) {
    const ChartLabel labels[] = {{100.0, 50.0}, {110.0, 50.0}, {120.0, 50.0}, {130.0, 50.0}, {400.0, 50.0}};
    PlacedChartLabel placed[5] = {};
    PlaceChartLabels(labels, 5, 0.0, 800.0, 4.0, 3, placed);
    const int32_t rows[] = {0, 1, 2, -1, 0};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].shown, rows[i] >= 0);
        if (rows[i] >= 0) {
            EXPECT_EQ(placed[i].row, rows[i]);
        }
    }
}
