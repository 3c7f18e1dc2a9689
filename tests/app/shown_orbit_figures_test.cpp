// The perigee and apogee the engineer is shown are those of an orbit flown: NASA's cannonball of check
// case 09 lying on the ground after its flight, and the capsule of "earth-orbit" on its 600 km orbit,
// each flown by the shell's own frames, then drawn in the real Inspector (its glyphs read back) and
// written into the real mission report (the model, the shipped layout and the built-in one).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "files/report_format.h"
#include "files/report_html.h"
#include "files/report_model.h"
#include "tests/app/cannonball_flight.h"
#include "tests/app/no_keys.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::app {
namespace {

using tavrin::app::testing::kNoKeys;
constexpr const char* kDash = "—";

// The cells of the report's table row that opens with the craft's name, in order.
std::vector<std::string> RowCells(const std::string& html, const std::string& name) {
    std::vector<std::string> cells;
    const size_t start = html.find("<tr><td>" + name + "</td>");
    if (start == std::string::npos) return cells;
    const size_t end = html.find("</tr>", start);
    for (size_t at = html.find("<td", start); at < end; at = html.find("<td", at)) {
        const size_t open = html.find('>', at) + 1;
        const size_t close = html.find("</td>", open);
        cells.push_back(html.substr(open, close - open));
        at = close;
    }
    return cells;
}

class ShownOrbitFigures : public workspace::fixtures::WorkspaceGlTest {
protected:
    ShownOrbitFigures() : WorkspaceGlTest("test-shown-orbit-figures") {}
};

struct FiguresCase {
    const char* name;
    const char* missionId;
    bool landed;                 // flown to the ground, else flown for `seconds`
    double seconds;
    const char* picture;
};

// The cannonball's osculating path dives 6,367 km under the ground: the Inspector and the report
// showed that as its periapsis. A sound orbit keeps its figures: NASA's ball has none, the capsule's
// periapsis is the 600 km its mission places it at.
TEST_F(ShownOrbitFigures, PerigeeAndApogeeOnlyOfAnOrbitFlown) {
    const FiguresCase kCases[] = {
        {"the cannonball on the ground", "nasa-checkcase-09", true, 0.0, "inspector-landed-cannonball.png"},
        {"the capsule in Earth orbit", "earth-orbit", false, 120.0, "inspector-earth-orbit.png"},
    };
    for (const FiguresCase& c : kCases) {
        SCOPED_TRACE(c.name);
        auto mission = StartMission(c.missionId);
        ASSERT_EQ(mission->missionId, c.missionId);
        OpenMissionRuns(*mission, true, nullptr);
        mission->ticks.timeWarp = 8.0;
        SetMissionPaused(*mission, false);
        if (c.landed) {
            testing::FlyToTheGround(*mission);
            ASSERT_GT(mission->scene.world.contactCount, 0) << "the ball never came down";
        } else {
            while (mission->scene.world.settings.time < c.seconds) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        }

        workspace::WorkspaceUiState& ui = *mission->ui;
        ui.selectedObjectId = mission->controlledCraftId;
        workspace::SetToolWindowOpen(ui, workspace::ToolWindow_Inspector, true);
        ui.maximisedWindow = workspace::ToolWindow_Inspector;
        double frameRate = 60.0;
        const workspace::WorkspaceSources sources = MakeWorkspaceSources(*mission, nullptr, &frameRate);
        auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
        workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
        const workspace::WorkspaceObjectRow* row = workspace::SelectedObjectRow(*snapshot);
        ASSERT_NE(row, nullptr);
        // Both have osculating elements, so both Inspectors draw an orbit section.
        ASSERT_TRUE(row->hasOrbit);
        if (c.landed) {
            ASSERT_LT(row->periapsisAltitude, -6000e3) << "the osculating path of a ball at rest dives under the ground";
        } else {
            // Placed at 600 km; the mission's opening burn raises the far side.
            ASSERT_NEAR(row->periapsisAltitude, 600e3, 25e3);
            ASSERT_GT(row->apoapsisAltitude, row->periapsisAltitude);
            ASSERT_LT(row->apoapsisAltitude, 1000e3);
        }

        // The Inspector: "Perigee alt" and "Apogee alt" are the two values drawn above "Period".
        for (int i = 0; i < 3; ++i) DrawFrame(*snapshot, ui, -1.0f, -1.0f, false);
        Capture(c.picture);
        const std::vector<std::string> lines =
            workspace::fixtures::DrawnMonoLines(ui::ToU32Color(ui::GetKitColor(ui::KitColor_StrongText)));
        char period[48];
        std::snprintf(period, sizeof period, "%.2fmin", row->period / 60.0);
        size_t at = 0;
        while (at < lines.size() && lines[at] != period) ++at;
        ASSERT_TRUE(at >= 2 && at < lines.size()) << "no Period row reading " << period;
        char perigee[48], apogee[48];
        ui::FormatDistance(row->periapsisAltitude, perigee, sizeof perigee);
        ui::FormatDistance(row->apoapsisAltitude, apogee, sizeof apogee);
        if (c.landed) {
            EXPECT_EQ(lines[at - 2], kDash) << "Perigee alt";
            EXPECT_EQ(lines[at - 1], kDash) << "Apogee alt";
        } else {
            EXPECT_EQ(lines[at - 2], workspace::fixtures::WithoutSpaces(perigee)) << "Perigee alt";
            EXPECT_EQ(lines[at - 1], workspace::fixtures::WithoutSpaces(apogee)) << "Apogee alt";
            EXPECT_NEAR(std::atof(lines[at - 2].c_str()), 600.0, 25.0) << "km";
        }

        // The mission report: its model, then the shipped layout (the craft's name, parent, altitude,
        // speed and mass come before perigee and apogee) and the built-in one (altitude before them).
        const files::ReportWorkspaceView view = ReportViewOfSnapshot(*snapshot, *mission);
        const files::ReportSnapshot report =
            files::BuildReportModel(mission->scene, view, mission->closestApproachSettings.horizon, mission->description);
        ASSERT_EQ(report.craft.size(), 1u);
        const files::ReportCraftRow& craft = report.craft[0];
        EXPECT_TRUE(craft.closed) << "the elements are still the report's";
        EXPECT_EQ(craft.noApsides, c.landed);
        const std::string perigeeKm = c.landed ? kDash : files::FormatFixed(row->periapsisAltitude / 1000.0, 3);
        const std::string apogeeKm = c.landed ? kDash : files::FormatFixed(row->apoapsisAltitude / 1000.0, 3);
        const std::vector<std::string> shipped = RowCells(files::RenderMissionReport(report), craft.name);
        ASSERT_GE(shipped.size(), 7u) << "the shipped layout has no row of " << craft.name;
        EXPECT_EQ(shipped[5], perigeeKm) << "shipped layout, perigee";
        EXPECT_EQ(shipped[6], apogeeKm) << "shipped layout, apogee";
        const std::vector<std::string> plain =
            RowCells(files::RenderMissionReportFrom(report, "/nonexistent/layout.html", nullptr), craft.name);
        ASSERT_GE(plain.size(), 4u) << "the built-in layout has no row of " << craft.name;
        EXPECT_EQ(plain[2], perigeeKm) << "built-in layout, perigee";
        EXPECT_EQ(plain[3], apogeeKm) << "built-in layout, apogee";
    }
}

}  // namespace
}  // namespace tavrin::app
