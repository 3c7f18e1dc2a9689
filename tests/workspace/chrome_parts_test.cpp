// The pure parts of the workspace chrome: the ribbon's rate text and right block, the status bar's
// 15-second status line, the tool panel's card grid, the presentation's model badge, the capability
// colours and the Export Center's product choice.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "workspace/chrome/model_badge.h"
#include "workspace/chrome/ribbon.h"
#include "workspace/chrome/status_bar.h"
#include "workspace/chrome/tool_category_panel.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/export_center.h"
#include "workspace/windows/model_status_window.h"

using namespace tavrin::workspace;

// The warp in force, and the warp flown beside it while the frames fly less (three figures, whole
// from 100).
TEST(Ribbon, RateText) {
    struct Case { double scale; double flown; const char* text; };
    const Case cases[] = {{1.0, 0.0, "1x"}, {32768.0, 0.0, "32768x"}, {0.125, 0.0, "0.125x"}, {0.5, 0.0, "0.5x"},
                          {16.0, 0.0, "16x"}, {0.25, 0.0, "0.25x"},
                          {600.0, 320.0, "600x \xC2\xB7 320x flown"}, {2048.0, 1416.84, "2048x \xC2\xB7 1417x flown"},
                          {16.0, 8.53333, "16x \xC2\xB7 8.53x flown"}, {1.0, 0.533333, "1x \xC2\xB7 0.533x flown"},
                          {32768.0, 18641.5, "32768x \xC2\xB7 18642x flown"}};
    for (const Case& c : cases) {
        char text[64];
        RibbonRateText(c.scale, c.flown, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.scale << ", " << c.flown;
    }
}

TEST(Ribbon, RightBlockGivesWayTogether) {
    // Clock 100 wide, no date, rate 40, "RATE" 30: rate column 40, right edge 1270.
    const RibbonRightBlock wide = LayoutRibbonRightBlock(1280.0f, 600.0f, 100.0f, 0.0f, 40.0f, 30.0f);
    EXPECT_TRUE(wide.fits);
    EXPECT_FLOAT_EQ(wide.clockRight, 1270.0f);
    EXPECT_FLOAT_EQ(wide.rateLeft, 1270.0f - 100.0f - 16.0f - 40.0f);
    EXPECT_FLOAT_EQ(wide.chooserLeft, wide.rateLeft - 216.0f);
    // A date line wider than the clock widens the clock column.
    const RibbonRightBlock dated = LayoutRibbonRightBlock(1280.0f, 600.0f, 100.0f, 180.0f, 40.0f, 30.0f);
    EXPECT_FLOAT_EQ(dated.rateLeft, 1270.0f - 180.0f - 16.0f - 40.0f);
    // The groups reaching to within 12 px of the chooser: nothing of the right block.
    EXPECT_FALSE(LayoutRibbonRightBlock(1280.0f, wide.chooserLeft - 12.0f, 100.0f, 0.0f, 40.0f, 30.0f).fits);
    EXPECT_TRUE(LayoutRibbonRightBlock(1280.0f, wide.chooserLeft - 12.5f, 100.0f, 0.0f, 40.0f, 30.0f).fits);
}

TEST(StatusBar, StatusLineShowsFifteenSecondsAfterItChangesOrWhileItStands) {
    StatusLineMemory memory{};
    struct Step { double now; const char* text; bool standing; bool shown; };
    const Step steps[] = {
        {0.0, "", false, false},                  // empty shows nothing
        {1.0, "Wrote a.csv", false, true},        // a change starts the 15 s
        {15.9, "Wrote a.csv", false, true},
        {16.0, "Wrote a.csv", false, false},      // the same text does not restart them
        {17.0, "Wrote b.csv", false, true},       // a different text does
        {31.9, "Wrote b.csv", false, true},
        {32.0, "Wrote b.csv", false, false},
        {40.0, "", false, false},
        {41.0, "Wrote b.csv", false, true},       // back after being emptied counts as a change
        {50.0, "Time warp lowered", true, true},  // a standing line holds past its 15 s...
        {120.0, "Time warp lowered", true, true},
        {121.0, "Time warp lowered", false, false},  // ...until it no longer stands
        {122.0, "", true, false},                 // an empty line shows nothing, standing or not
        {130.0, "Wrote c.csv", false, true},      // the next line has its own 15 s
        {145.0, "Wrote c.csv", false, false},
    };
    for (const Step& s : steps)
        EXPECT_EQ(UpdateStatusLineMemory(memory, s.text, s.standing, s.now), s.shown) << s.now;
    EXPECT_FLOAT_EQ(StatusReminderLeft(1280.0f, 300.0f), 968.0f);
    EXPECT_FLOAT_EQ(StatusReminderLeft(200.0f, 300.0f), 0.0f);  // never left of the bar
}

TEST(ToolPanel, CardGrid) {
    struct Case { int32_t index; float x, y; };
    const Case cases[] = {{0, 16, 100}, {1, 264, 100}, {2, 512, 100}, {3, 16, 208}, {5, 512, 208}};
    for (const Case& c : cases) {
        float x = 0, y = 0;
        ToolCardPosition(c.index, 100.0f, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.index;
        EXPECT_FLOAT_EQ(y, c.y) << c.index;
    }
}

TEST(Presentation, ModelBadge) {
    struct Case { const char* integrator; const char* field; bool j2, drag; const char* badge; };
    const Case cases[] = {
        {"Dormand-Prince 5(4), adaptive", "", true, true, "DP 5(4)  \xC2\xB7  J2  \xC2\xB7  DRAG"},
        {"Fehlberg 7(8)", "EGM96 70x70", true, false, "RKF 7(8)  \xC2\xB7  EGM96"},
        {"Semi-implicit Euler, 1/120 s", "Off", false, false, "Euler"},
        {"RK4, fixed step", "Off", true, false, "RK4  \xC2\xB7  J2"},
        {"", "", false, true, "-  \xC2\xB7  DRAG"},
        {", leading comma", "", false, false, "-"},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<WorkspaceSnapshot>();
        *s = WorkspaceSnapshot{};
        std::strcpy(s->integratorText, c.integrator);
        std::strcpy(s->gravityFieldText, c.field);
        s->j2Enabled = c.j2;
        s->dragEnabled = c.drag;
        EXPECT_EQ(ModelBadgeText(*s), c.badge) << c.integrator;
    }
}

TEST(ModelStatus, CapabilityColoursAndRows) {
    struct Case { int32_t level; bool dark; float r, g, b; };
    const Case cases[] = {{1, true, 0.86f, 0.70f, 0.32f},  {1, false, 0.184f, 0.435f, 0.561f},
                          {2, true, 0.37f, 0.86f, 0.52f},  {3, false, 0.063f, 0.439f, 0.290f},
                          {0, true, 0.42f, 0.48f, 0.54f},  {7, false, 0.478f, 0.478f, 0.447f}};
    for (const Case& c : cases) {
        const ImVec4 colour = CapabilityLevelColourFor(c.level, 0.5f, c.dark);
        EXPECT_FLOAT_EQ(colour.x, c.r) << c.level;
        EXPECT_FLOAT_EQ(colour.y, c.g) << c.level;
        EXPECT_FLOAT_EQ(colour.z, c.b) << c.level;
        EXPECT_FLOAT_EQ(colour.w, 0.5f);
    }
    // Indexes 6, 7, 8, 10, 11 and 19 are not shown; every other one below 19 is, once.
    bool shown[20] = {};
    for (const CapabilityRow& row : kCapabilityRows) {
        ASSERT_GE(row.index, 0);
        ASSERT_LT(row.index, 20);
        EXPECT_FALSE(shown[row.index]) << row.label;
        shown[row.index] = true;
    }
    for (int32_t hidden : {6, 7, 8, 10, 11, 19}) EXPECT_FALSE(shown[hidden]);
}

TEST(ExportCenter, Columns) {
    const ExportColumns wide = LayoutExportColumns(1000.0f, 500.0f);
    EXPECT_TRUE(wide.wide);
    EXPECT_FLOAT_EQ(wide.typeWidth, 260.0f);
    EXPECT_FLOAT_EQ(wide.previewWidth, 300.0f);
    EXPECT_FLOAT_EQ(wide.productsWidth, 1000.0f - 260.0f - 300.0f - 24.0f);
    EXPECT_FLOAT_EQ(wide.height, 460.0f);
    const ExportColumns narrow = LayoutExportColumns(700.0f, 60.0f);  // below 760: no preview column
    EXPECT_FALSE(narrow.wide);
    EXPECT_FLOAT_EQ(narrow.typeWidth, 210.0f);
    EXPECT_FLOAT_EQ(narrow.previewWidth, 0.0f);
    EXPECT_FLOAT_EQ(narrow.productsWidth, 700.0f - 210.0f - 12.0f);
    EXPECT_FLOAT_EQ(narrow.height, 80.0f);
}

TEST(ExportCenter, ChosenProductsInTableOrder) {
    auto s = std::make_unique<WorkspaceSnapshot>();
    *s = WorkspaceSnapshot{};
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    ActionQueue queue;
    ResetActionQueue(queue);
    ToolWindowContext context{};
    context.snapshot = s.get();
    context.uiState = &ui;
    context.queue = &queue;
    for (bool& tick : ui.exportProducts) tick = false;

    // Nothing recorded, no closest approach: every technical product is unavailable, ticked or not.
    ui.exportChoice = 0;
    ui.exportProducts[0] = ui.exportProducts[1] = ui.exportProducts[2] = true;
    EXPECT_EQ(ExportSelectedProducts(context, true), 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(ExportRequirementMet(GetExportProducts()[i].requirement, *s));
    s->hasStartDate = true;
    s->hasRecording = true;
    EXPECT_EQ(ExportSelectedProducts(context, true), 2);  // the ticks were kept while unavailable
    EXPECT_EQ(queue.count, 0);                            // counting pushes nothing

    // The PDF report and the picture, ticked picture first: pushed in table order.
    ui.exportChoice = 1;
    ui.exportProducts[5] = true;
    ui.exportProducts[3] = true;
    EXPECT_EQ(ExportSelectedProducts(context, false), 2);
    ASSERT_EQ(queue.count, 2);
    EXPECT_EQ(queue.requests[0].action, ActionId_ExportMissionReportPdf);
    EXPECT_EQ(queue.requests[1].action, ActionId_ExportPicture);

    // The validation type lists no products.
    ui.exportChoice = 2;
    EXPECT_EQ(ExportSelectedProducts(context, false), 0);
    // A full queue refuses, but the products still count.
    for (int32_t i = queue.count; i < kMaxActionRequests; ++i) PushActionRequest(queue, MakeDefaultActionRequest());
    ui.exportChoice = 1;
    EXPECT_EQ(ExportSelectedProducts(context, false), 2);
    EXPECT_EQ(queue.overflow, 2);
}

// Each technical product is offered only when its writer will write it; otherwise the reason stands
// in place of its description before anything is exported.
TEST(ExportCenter, ProductsOfferedOnlyWhenTheyCanBeWritten) {
    struct Case {
        const char* name;
        bool recording, dated, approach;
        const char* telemetry;   // the reasons, "" when offered
        const char* ephemeris;
        const char* closestApproach;
    };
    const char* const kRecord = "Record some telemetry first";
    const char* const kDate = "Needs a start date: an ephemeris gives a date on every line";
    const char* const kApproach = "Needs two spacecraft with a closest approach";
    const Case kCases[] = {
        {"nothing recorded, no date", false, false, false, kRecord, kDate, kApproach},
        {"nothing recorded, dated", false, true, false, kRecord, kRecord, kApproach},
        {"recorded, no start date: no ephemeris", true, false, true, "", kDate, ""},
        {"recorded and dated: everything", true, true, true, "", "", ""},
    };
    for (const Case& c : kCases) {
        auto s = std::make_unique<WorkspaceSnapshot>();
        *s = WorkspaceSnapshot{};
        s->hasRecording = c.recording;
        s->hasStartDate = c.dated;
        s->closestApproachHasResult = c.approach;
        const char* expected[3] = {c.telemetry, c.ephemeris, c.closestApproach};
        for (int32_t i = 0; i < 3; ++i) {
            const ExportProduct& product = GetExportProducts()[i];
            EXPECT_STREQ(ExportRequirementReason(product.requirement, *s), expected[i]) << c.name << ": " << product.name;
            EXPECT_EQ(ExportRequirementMet(product.requirement, *s), expected[i][0] == '\0') << c.name << ": " << product.name;
        }
    }
}

TEST(Presentation, InsetGeometry) {
    struct Case { float w, h; float insetWidth; };
    // A narrow screen still gives 240 px, a wide one never more than 340.
    const Case cases[] = {{800, 600, 240}, {1280, 720, 307.2f}, {1600, 900, 340}, {3840, 2160, 340}};
    for (const Case& c : cases) {
        const PresentationInset inset = ComputePresentationInset(c.w, c.h);
        EXPECT_FLOAT_EQ(inset.width, c.insetWidth) << c.w;
        EXPECT_FLOAT_EQ(inset.height, 0.56f * c.insetWidth) << c.w;
        EXPECT_FLOAT_EQ(inset.barTop, c.h - 58.0f);
        EXPECT_FLOAT_EQ(inset.left, c.w - c.insetWidth - 24.0f);
        EXPECT_FLOAT_EQ(inset.top, c.h - 84.0f - inset.height);
        EXPECT_FLOAT_EQ(inset.opening.x, inset.left + 1.0f);
        EXPECT_FLOAT_EQ(inset.opening.y, inset.top + 34.0f);
        EXPECT_FLOAT_EQ(inset.opening.width, inset.width - 2.0f);
        EXPECT_FLOAT_EQ(inset.opening.height, inset.height - 35.0f);
    }
}
