// The telemetry charts' body-change names and pop-outs drawn for real (ImPlot under a GL 3.3 window):
// names of changes near either edge of the chart stand apart and inside the plot, read back from the
// glyphs drawn; a pop-out chart kept in the settings in one mission opens in no other mission, and
// in its own again.
#include <gtest/gtest.h>

#include <implot.h>
#include <implot_internal.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "workspace/core/layout_settings.h"
#include "workspace/windows/plots_logic.h"
#include "workspace/windows/telemetry_chart.h"

namespace tavrin::workspace {
namespace {

// One name as drawn: the box around its glyphs and what they spell.
struct DrawnName {
    ScreenBox box;
    std::string text;
};

// The names the last frame drew in the marks' colour: glyphs on one baseline apart by more than
// half a letter belong to different names.
std::vector<DrawnName> DrawnBodyNames() {
    std::vector<DrawnName> names;
    for (const auto& line : fixtures::DrawnMonoGlyphLines(ui::ToU32Color(ChartBodyMarkColor()))) {
        std::vector<fixtures::DrawnMonoGlyph> glyphs;
        const auto close = [&] {
            if (glyphs.empty()) return;
            DrawnName name{glyphs.front().quad.box, fixtures::SpelledMonoGlyphs(glyphs)};
            for (const auto& glyph : glyphs) {
                name.box.x0 = std::min(name.box.x0, glyph.quad.box.x0);
                name.box.y0 = std::min(name.box.y0, glyph.quad.box.y0);
                name.box.x1 = std::max(name.box.x1, glyph.quad.box.x1);
                name.box.y1 = std::max(name.box.y1, glyph.quad.box.y1);
            }
            names.push_back(name);
            glyphs.clear();
        };
        for (const auto& glyph : line) {
            if (!glyphs.empty() && glyph.quad.box.x0 - glyphs.back().quad.box.x1 > 4.0f) close();
            glyphs.push_back(glyph);
        }
        close();
    }
    return names;
}

bool Overlap(const ScreenBox& a, const ScreenBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

class ChartMarks : public fixtures::WorkspaceGlTest {
protected:
    ChartMarks() : WorkspaceGlTest("test-chart-marks") {}

    // Draws the altitude chart of `ring` `width` pixels wide for three frames (the axes fit to the
    // data of the frame before); the plot's rectangle of the last.
    ImRect DrawChart(const files::RecordingRing& ring, float width) {
        ImRect plotRect;
        for (int frame = 0; frame < 3; ++frame) {
            WindowFrame("##chart_marks", {width + 40.0f, 400.0f}, [&] {
                DrawTelemetryChart("##marks_chart", ring, 0, 0.0, {width, 320.0f}, true);
                if (const ImPlotPlot* plot = ImPlot::GetPlot("##marks_chart")) plotRect = plot->PlotRect;
            });
        }
        return plotRect;
    }
};

// A flight measured from the Earth for its first two seconds, from the Moon until two seconds before
// its end, then from the Earth again: the first part's name and the two marks' names all lie in the
// corners of the plot. Drawn wide and narrow, each name is whole, inside the plot and clear of the
// others.
TEST_F(ChartMarks, NamesOfChangesNearEitherEdgeStandApartInsideThePlot) {
    auto ring = std::make_unique<files::RecordingRing>();
    ring->inUse = true;
    ring->bodyId = 7;
    const uint8_t earth = files::RecordingAltitudeBodyPlace(*ring, 3, "Earth");
    const uint8_t moon = files::RecordingAltitudeBodyPlace(*ring, 4, "Moon");
    for (int k = 0; k < 200; ++k) {
        files::TelemetrySample sample{};
        sample.time = k;
        const bool nearEarth = k < 2 || k >= 198;
        sample.altitude = nearEarth ? 3.8e8 : 6.0e7 + 1.0e5 * k;
        sample.altitudeBody = nearEarth ? earth : moon;
        files::AppendRecordingSample(*ring, sample);
    }
    struct Case {
        const char* name;
        float width;
    };
    const Case kCases[] = {{"wide", 900.0f}, {"narrow", 320.0f}};
    for (const Case& c : kCases) {
        const ImRect plot = DrawChart(*ring, c.width);
        Capture((std::string("body-names-at-both-edges-") + c.name + ".png").c_str());
        const std::vector<DrawnName> names = DrawnBodyNames();
        ASSERT_EQ(names.size(), 3u) << c.name;
        int earths = 0, moons = 0;
        for (const DrawnName& name : names) {
            earths += name.text == "Earth" ? 1 : 0;
            moons += name.text == "Moon" ? 1 : 0;
            EXPECT_GE(name.box.x0, plot.Min.x) << c.name << ": " << name.text;
            EXPECT_LE(name.box.x1, plot.Max.x) << c.name << ": " << name.text;
            EXPECT_GE(name.box.y0, plot.Min.y) << c.name << ": " << name.text;
            EXPECT_LE(name.box.y1, plot.Max.y) << c.name << ": " << name.text;
            for (const DrawnName& other : names) {
                if (&name == &other) continue;
                EXPECT_FALSE(Overlap(name.box, other.box)) << c.name << ": " << name.text << " over " << other.text;
            }
        }
        EXPECT_EQ(earths, 2) << c.name << ": each name whole, none cut at an edge";
        EXPECT_EQ(moons, 1) << c.name;
    }
}

// The workspace of a built-in mission drawn with the pop-out slots of `ui`, three frames.
class PopoutMissions : public fixtures::WorkspaceGlTest {
protected:
    PopoutMissions() : WorkspaceGlTest("test-chart-marks") {}

    void DrawMission(fixtures::MissionFixture& mission) {
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<WorkspaceSnapshot> snapshot = mission.Build();
            DrawFrame(*snapshot, mission.ui, -1.0f, -1.0f, false);
        }
    }

    // Whether the last frame drew a pop-out window of `channel` for body `bodyId`.
    static bool PopoutDrawn(int32_t channel, uint64_t bodyId) {
        char identifier[64];
        std::snprintf(identifier, sizeof identifier, "##telemetry_popout_%d_%llu", channel,
                      static_cast<unsigned long long>(bodyId));
        const ImGuiWindow* window = ImGui::FindWindowByName(identifier);
        return window != nullptr && window->WasActive;
    }

    // What the settings file keeps of the layout, read into a fresh state: a new start of the program.
    static void KeepAndRead(const WorkspaceUiState& from, WorkspaceUiState& into) {
        ImGuiTextBuffer text;
        AppendLayoutSection(from, text);
        into = MakeDefaultWorkspaceUiState();
        std::string all = text.c_str();
        for (size_t start = 0, end = 0; start < all.size(); start = end + 1) {
            end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            ApplyLayoutLine(into, all.substr(start, end - start).c_str());
        }
    }
};

TEST_F(PopoutMissions, AChartKeptInOneMissionOpensOnlyInAMissionWithItsBody) {
    // The Earth-Moon mission, the altitude of one of its bodies popped out: a body whose id names
    // another body in Earth Orbit.
    auto earthMoon = std::make_unique<fixtures::MissionFixture>("earth-moon");
    auto earthOrbit = std::make_unique<fixtures::MissionFixture>("earth-orbit");
    const std::unique_ptr<WorkspaceSnapshot> a = earthMoon->Build();
    const std::unique_ptr<WorkspaceSnapshot> b = earthOrbit->Build();
    uint64_t bodyId = 0;
    std::string nameThere;
    for (int32_t i = 0; i < a->objectCount && bodyId == 0; ++i) {
        const WorkspaceObjectRow& row = a->objects[i];
        const WorkspaceObjectRow* other = row.body ? FindObjectRow(*b, row.id) : nullptr;
        if (other != nullptr && std::strcmp(other->name, row.name) != 0) {
            bodyId = row.id;
            nameThere = other->name;
        }
    }
    ASSERT_NE(bodyId, 0u) << "a body id the two missions give to different bodies";
    ASSERT_TRUE(TogglePopoutSlot(earthMoon->ui, 0, bodyId, a->missionName));
    DrawMission(*earthMoon);
    EXPECT_TRUE(PopoutDrawn(0, bodyId)) << "opened in its own mission";
    EXPECT_STREQ(earthMoon->ui.popouts[0].missionName, a->missionName);

    // Kept in the settings; the program started again and Earth Orbit opened: no chart of its body
    // of that id, and the slot kept for its own mission.
    KeepAndRead(earthMoon->ui, earthOrbit->ui);
    ResetWorkspaceUiForMission(earthOrbit->ui);
    ASSERT_EQ(earthOrbit->ui.popouts[0].bodyId, bodyId) << "the settings keep it";
    DrawMission(*earthOrbit);
    Capture("popout-kept-in-earth-moon-opened-in-earth-orbit.png");
    EXPECT_FALSE(PopoutDrawn(0, bodyId)) << "no \"Altitude · km · " << nameThere << "\" in Earth Orbit";
    EXPECT_STREQ(earthOrbit->ui.popouts[0].missionName, a->missionName) << "kept for the Earth-Moon mission";

    // Kept again by Earth Orbit's save and the Earth-Moon mission opened: the chart is back.
    auto again = std::make_unique<fixtures::MissionFixture>("earth-moon");
    KeepAndRead(earthOrbit->ui, again->ui);
    ResetWorkspaceUiForMission(again->ui);
    DrawMission(*again);
    Capture("popout-kept-in-earth-moon-opened-in-earth-moon.png");
    EXPECT_TRUE(PopoutDrawn(0, bodyId)) << "opened again in the mission it was kept in";
}

// Each mission's pop-outs of the Earth, a body of the same id and name in both, kept through the saves
// of the other mission and the program's new starts, each opened in its own mission only: the
// mission's name tells them apart where the body's cannot.
TEST_F(PopoutMissions, EachMissionsChartsOfOneBodyComeBackInTheirOwnMissionThroughTheOthersSaves) {
    std::unique_ptr<fixtures::MissionFixture> mission = std::make_unique<fixtures::MissionFixture>("earth-moon");
    const std::unique_ptr<WorkspaceSnapshot> a = mission->Build();
    auto orbit = std::make_unique<fixtures::MissionFixture>("earth-orbit");
    const std::unique_ptr<WorkspaceSnapshot> b = orbit->Build();
    uint64_t earth = 0;
    for (int32_t i = 0; i < a->objectCount && earth == 0; ++i) {
        const WorkspaceObjectRow* there = a->objects[i].body ? FindObjectRow(*b, a->objects[i].id) : nullptr;
        if (there != nullptr && std::strcmp(a->objects[i].name, "Earth") == 0 && std::strcmp(there->name, "Earth") == 0)
            earth = a->objects[i].id;
    }
    ASSERT_NE(earth, 0u) << "the Earth of one id in both missions";
    const std::string moonMission = a->missionName, orbitMission = b->missionName;
    ASSERT_NE(moonMission, orbitMission);

    // The Earth-Moon mission: the Earth's altitude popped out.
    ASSERT_TRUE(TogglePopoutSlot(mission->ui, 0, earth, a->missionName));
    DrawMission(*mission);
    ASSERT_TRUE(PopoutDrawn(0, earth));

    // Saved at exit, a new start, and each mission opened in turn, each saving at its exit: Earth Orbit
    // first, where its own chart of the Earth's speed is opened.
    WorkspaceUiState kept = mission->ui;
    struct Visit { const char* templateId; const char* picture; };
    const Visit kVisits[] = {
        {"earth-orbit", "popouts-two-missions-1-earth-orbit.png"},
        {"earth-moon", "popouts-two-missions-2-earth-moon.png"},
        {"earth-orbit", "popouts-two-missions-3-earth-orbit.png"},
        {"earth-moon", "popouts-two-missions-4-earth-moon.png"},
    };
    for (const Visit& visit : kVisits) {
        SCOPED_TRACE(visit.picture);
        mission = std::make_unique<fixtures::MissionFixture>(visit.templateId);
        KeepAndRead(kept, mission->ui);
        ResetWorkspaceUiForMission(mission->ui);   // as each mission's start does
        DrawMission(*mission);
        const bool inOrbit = std::strcmp(visit.templateId, "earth-orbit") == 0;
        if (&visit == &kVisits[0]) {
            EXPECT_FALSE(PopoutDrawn(0, earth)) << "the Earth-Moon mission's chart, opened in Earth Orbit";
            ASSERT_TRUE(TogglePopoutSlot(mission->ui, 1, earth, orbitMission.c_str()));
        }
        DrawMission(*mission);
        Capture(visit.picture);
        // Drawn only in its own mission: the speed in Earth Orbit, the altitude in the Earth-Moon mission.
        EXPECT_EQ(PopoutDrawn(0, earth), !inOrbit) << "the Earth-Moon mission's Earth altitude";
        EXPECT_EQ(PopoutDrawn(1, earth), inOrbit) << "Earth Orbit's Earth speed";
        // Both kept through this mission's save.
        int32_t altitudeSlots = 0, speedSlots = 0;
        for (const PopoutSlot& slot : mission->ui.popouts) {
            if (slot.channel == 0 && slot.bodyId == earth && moonMission == slot.missionName) altitudeSlots += 1;
            if (slot.channel == 1 && slot.bodyId == earth && orbitMission == slot.missionName) speedSlots += 1;
        }
        EXPECT_EQ(altitudeSlots, 1);
        EXPECT_EQ(speedSlots, 1);
        kept = mission->ui;
    }
}

}  // namespace
}  // namespace tavrin::workspace
