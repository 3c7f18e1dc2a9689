// The views of a craft at the Moon, from the shell's own frames of the Earth-Moon mission: in a 100 km
// lunar orbit the Inspector's "Clearance" row and the timeline's clearance entry (as the Event Log
// draws it) give the height above the Moon's displaced surface, not 394,000 km above the Earth; 5 km
// under that surface the row turns the danger colour and the entry says how far below. The predicted
// coast path of a craft falling onto the Moon ends on the Moon's displaced surface too. The Moon's own
// Inspector names the Earth it rides rails about. Where the craft enters the Moon's sphere, the Plots'
// altitude chart and the report's altitude chart mark the change with the Moon's name. A recording
// stopped at T+3 h and started again at T+2 d 10 h is drawn with a gap in both, over an altitude axis
// that starts at the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/workspace_wiring.h"
#include "engine/core/contacts.h"
#include "engine/scene/flight_parent.h"
#include "files/report_model.h"
#include "tests/app/earth_moon_mission.h"
#include "tests/app/no_keys.h"
#include "tests/workspace/chart_pixels.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "ui/unit_format.h"
#include "workspace/core/craft_description.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/plots_logic.h"
#include "workspace/windows/telemetry_chart.h"

namespace tavrin::app {
namespace {

using earth_moon::BodyNamed;
using earth_moon::Scale;
using earth_moon::StartEarthMoonMission;
using engine::core::Vec3;
using engine::scene::SceneBody;
using workspace::fixtures::WithoutSpaces;

using tavrin::app::testing::kNoKeys;
constexpr double kGravitationalConstant = 6.6743e-11;

// The Moon's gravity source and the terrain slot the contact pass raises its surface by.
struct MoonSurface {
    const engine::gravity::GravitySource* source = nullptr;
    const engine::core::DisplacementMap* terrain = nullptr;
};

MoonSurface FindMoonSurface(const MissionRuntime& mission, uint64_t moonId) {
    MoonSurface surface;
    for (const engine::gravity::GravitySource& source : mission.scene.gravitySources)
        if (source.id == moonId) surface.source = &source;
    if (surface.source) surface.terrain = engine::core::FindSourceTerrain(mission.scene.world, *surface.source);
    return surface;
}

// Metres of relief of the Moon's displaced surface along a direction from its centre.
double ReliefMetres(const MissionRuntime& mission, const MoonSurface& surface, const Vec3& direction) {
    const Vec3 point = surface.source->position + direction * surface.source->radius;
    return engine::core::TerrainHeight(*surface.source, point, *surface.terrain) * Scale(mission);
}

// How far the craft reaches toward a direction, metres.
double CraftExtentMetres(const MissionRuntime& mission, const SceneBody& craft, const Vec3& direction) {
    return engine::core::ShapeExtentAlong(mission.scene.world.current[craft.physicsIndex],
                                          mission.scene.world.shapes[craft.physicsIndex], direction) *
           Scale(mission);
}

// The entry of the timeline of this kind, its detail.
std::string EntryDetail(const workspace::WorkspaceSnapshot& snapshot, int32_t kind) {
    for (int32_t i = 0; i < snapshot.eventCount; ++i)
        if (snapshot.events[i].kind == kind) return snapshot.events[i].detail;
    return "";
}

std::string ClearanceDetail(const workspace::WorkspaceSnapshot& snapshot) {
    return EntryDetail(snapshot, workspace::TimelineKind_Clearance);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

class MoonViews : public workspace::fixtures::WorkspaceGlTest {
protected:
    MoonViews() : WorkspaceGlTest("test-moon-views") {}

    // The window maximised with `selected` (the craft when 0) selected, drawn from the mission's
    // snapshot and written as `picture`.
    void DrawWindow(MissionRuntime& mission, int32_t window, const std::string& picture, uint64_t selected = 0) {
        workspace::WorkspaceUiState& ui = *mission.ui;
        ui.selectedObjectId = selected != 0 ? selected : mission.controlledCraftId;
        workspace::SetToolWindowOpen(ui, window, true);
        ui.maximisedWindow = window;
        double frameRate = 60.0;
        workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(mission, nullptr, &frameRate), *snapshot);
        for (int i = 0; i < 3; ++i) DrawFrame(*snapshot, ui, -1.0f, -1.0f, false);
        Capture(picture.c_str());
    }

    // The Inspector of the craft written as `stem`-top.png (its Parent and Reference rows, whose
    // strong lines are kept in `topLines`), then scrolled down by the mouse wheel until its
    // "Clearance" row (whose value reads `value` in `colour`) is drawn and written as `stem`.png;
    // false when that row never is.
    bool DrawInspectorAtClearance(MissionRuntime& mission, const char* value, const ImVec4& colour,
                                  const std::string& stem) {
        DrawWindow(mission, workspace::ToolWindow_Inspector, stem + "-top.png");
        // Back to the top where an earlier look left it scrolled.
        for (int i = 0; i < 3; ++i) DrawFrame(*snapshot, *mission.ui, 800.0f, 500.0f, false, 100.0f);
        for (int i = 0; i < 2; ++i) DrawFrame(*snapshot, *mission.ui, 800.0f, 500.0f, false);
        Capture((stem + "-top.png").c_str());
        topLines = MonoLines(ui::GetKitColor(ui::KitColor_StrongText));
        for (int frame = 0; frame < 60; ++frame) {
            if (HasLine(MonoLines(colour), WithoutSpaces(value))) {
                // Two frames more so the picture shows the row where the wheel left it.
                for (int i = 0; i < 2; ++i) DrawFrame(*snapshot, *mission.ui, 800.0f, 500.0f, false);
                Capture((stem + ".png").c_str());
                return HasLine(MonoLines(colour), WithoutSpaces(value));
            }
            DrawFrame(*snapshot, *mission.ui, 800.0f, 500.0f, false, -2.0f);
        }
        return false;
    }

    std::vector<std::string> topLines;

    // The Inspector's value lines in a colour (monospaced), and the Event Log's detail lines.
    static std::vector<std::string> MonoLines(const ImVec4& colour) {
        return workspace::fixtures::DrawnMonoLines(ui::ToU32Color(colour));
    }
    static std::vector<std::string> DetailLines() {
        std::vector<std::string> lines;
        for (const auto& line : workspace::fixtures::DrawnFontGlyphLines(
                 ImGui::GetIO().FontDefault, ui::ToU32Color(ui::MutedTextColor()), ImGui::GetStyle().FontSizeBase))
            lines.push_back(workspace::fixtures::SpelledMonoGlyphs(line));
        return lines;
    }

    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

// A 100 km circular orbit over the Moon's far side, one frame flown, then the craft put 5 km under
// the displaced surface on the same line (not flown: the contact pass would lift it). Each time the
// clearance is the distance from the Moon's centre less its radius (1,737 km), the relief under the
// craft and the craft's own reach, and the drawn Inspector and Event Log say so.
TEST_F(MoonViews, LunarOrbitInTheInspectorAndTheTimeline) {
    auto mission = StartEarthMoonMission();
    ASSERT_EQ(mission->missionId, "earth-moon");
    const SceneBody* earth = BodyNamed(*mission, "Earth");
    const SceneBody* moon = BodyNamed(*mission, "Moon");
    ASSERT_TRUE(earth && moon);
    const MoonSurface surface = FindMoonSurface(*mission, moon->id);
    ASSERT_TRUE(surface.source && surface.terrain) << "the Moon's height map is loaded for the contact pass";
    const double s = Scale(*mission);
    const double radius = moon->radius * s;
    EXPECT_NEAR(radius, 1737000.0, 1.0) << "the mission's Moon";

    const Vec3 outward = engine::core::NormalizeOrZero(moon->position - earth->position);
    const Vec3 normal = engine::core::NormalizeOrZero(engine::core::Cross(outward, moon->velocity - earth->velocity));
    const Vec3 along = engine::core::Cross(normal, outward);
    const double orbitRadius = radius + 100000.0;
    const double orbitSpeed = std::sqrt(kGravitationalConstant * moon->mass / orbitRadius);
    earth_moon::PlaceCraft(*mission, moon->position + outward * (orbitRadius / s),
                           moon->velocity + along * (orbitSpeed / s));
    SetMissionPaused(*mission, false);
    AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    SetMissionPaused(*mission, true);

    const SceneBody& craft = *engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    const Vec3 up = engine::core::NormalizeOrZero(craft.position - moon->position);
    const double distance = engine::core::Length(craft.position - moon->position) * s;
    const double expected = distance - radius - ReliefMetres(*mission, surface, up) - CraftExtentMetres(*mission, craft, up * -1.0);
    double frameRate = 60.0;
    workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(*mission, nullptr, &frameRate), *snapshot);
    EXPECT_NEAR(snapshot->surfaceClearance, expected, 1.0);
    EXPECT_NEAR(snapshot->surfaceClearance, 100000.0, 20000.0) << "within the Moon's relief of 100 km";
    char text[64];
    ui::FormatDistance(snapshot->surfaceClearance, text, sizeof text);
    const ImVec4 strong = ui::GetKitColor(ui::KitColor_StrongText);
    EXPECT_TRUE(DrawInspectorAtClearance(*mission, text, strong, "lunar-orbit-100km-inspector"))
        << "the Inspector's Clearance reads " << text;
    EXPECT_FALSE(HasLine(MonoLines(ui::DangerColor(1.0f)), WithoutSpaces(text)));
    EXPECT_EQ(std::count(topLines.begin(), topLines.end(), "Moon"), 2) << "its Parent and Reference rows";
    DrawWindow(*mission, workspace::ToolWindow_EventLog, "lunar-orbit-100km-event-log.png");
    char distanceText[32];
    workspace::FormatShortDistance(snapshot->surfaceClearance, distanceText);
    const std::string sentence = std::string("Surface clearance is ") + distanceText + ".";
    EXPECT_EQ(ClearanceDetail(*snapshot), sentence);
    EXPECT_TRUE(HasLine(DetailLines(), WithoutSpaces(sentence))) << "the Event Log draws " << sentence;
    std::printf("[MoonViews] 100 km lunar orbit: %s (%.0f m from the Moon's centre)\n", sentence.c_str(), distance);

    // 5 km under the displaced surface on the line the craft stands on.
    const double below = radius + ReliefMetres(*mission, surface, up) + CraftExtentMetres(*mission, craft, up * -1.0) - 5000.0;
    earth_moon::PlaceCraft(*mission, moon->position + up * (below / s), craft.velocity);
    EXPECT_TRUE(DrawInspectorAtClearance(*mission, "-5.000 km", ui::DangerColor(1.0f), "lunar-5km-below-inspector"))
        << "the Clearance row in the danger colour";
    EXPECT_NEAR(snapshot->surfaceClearance, -5000.0, 1.0);
    DrawWindow(*mission, workspace::ToolWindow_EventLog, "lunar-5km-below-event-log.png");
    EXPECT_EQ(ClearanceDetail(*snapshot), "Craft is below the displaced surface by 5.00 km.");
    EXPECT_TRUE(HasLine(DetailLines(), "Craftisbelowthedisplacedsurfaceby5.00km."));
}

// The Moon selected: the Inspector's Parent and Reference rows read "Earth", the body its rails go
// round, never "Scene root".
TEST_F(MoonViews, TheMoonsInspectorNamesTheEarth) {
    auto mission = StartEarthMoonMission();
    const SceneBody* moon = BodyNamed(*mission, "Moon");
    ASSERT_NE(moon, nullptr);
    DrawWindow(*mission, workspace::ToolWindow_Inspector, "moon-inspector.png", moon->id);
    const workspace::WorkspaceObjectRow* row = workspace::FindObjectRow(*snapshot, moon->id);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->referenceName, "Earth");
    int32_t earth = 0;
    for (const std::string& line : MonoLines(ui::GetKitColor(ui::KitColor_StrongText))) {
        if (line == "Earth") earth += 1;
        EXPECT_NE(line, "Sceneroot");
    }
    EXPECT_EQ(earth, 2) << "Parent and Reference";
}

// The direction from the Moon's centre, on a grid of 10 degrees, where its displaced surface stands
// furthest from its sphere.
Vec3 SteepestReliefDirection(const MissionRuntime& mission, const MoonSurface& surface, double& relief) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    Vec3 best{1.0, 0.0, 0.0};
    relief = 0.0;
    for (int latitude = -60; latitude <= 60; latitude += 10) {
        for (int longitude = 0; longitude < 360; longitude += 10) {
            const double b = latitude * kDegree, l = longitude * kDegree;
            const Vec3 direction{std::cos(b) * std::cos(l), std::sin(b), std::cos(b) * std::sin(l)};
            const double height = ReliefMetres(mission, surface, direction);
            if (std::fabs(height) > std::fabs(relief)) relief = height, best = direction;
        }
    }
    return best;
}

// A craft 20 km above the Moon's displaced surface where its relief is steepest, falling straight at
// it at 1 km/s: the predicted coast path ends in surface contact with the Moon, on the displaced
// surface (its radius, the relief and the craft's reach), after the time a fall of that height takes
// (worked out here from the Moon's pull); the timeline's contact entry says that time.
TEST_F(MoonViews, PredictedContactMeetsTheMoonsDisplacedSurface) {
    auto mission = StartEarthMoonMission();
    const SceneBody* moon = BodyNamed(*mission, "Moon");
    ASSERT_NE(moon, nullptr);
    const MoonSurface surface = FindMoonSurface(*mission, moon->id);
    ASSERT_TRUE(surface.source && surface.terrain);
    const double s = Scale(*mission);
    const double radius = moon->radius * s;
    double relief = 0.0;
    const Vec3 up = SteepestReliefDirection(*mission, surface, relief);
    ASSERT_GT(std::fabs(relief), 4000.0) << "relief enough to tell the displaced surface from the sphere";
    SceneBody& placed = earth_moon::PlaceCraft(*mission, moon->position + up * ((radius + 20000.0) / s), moon->velocity);
    const double reach = CraftExtentMetres(*mission, placed, up * -1.0);
    earth_moon::PlaceCraft(*mission, moon->position + up * ((radius + relief + reach + 20000.0) / s),
                           moon->velocity - up * (1000.0 / s));
    SetMissionPaused(*mission, false);
    AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    SetMissionPaused(*mission, true);

    const engine::predict::TrajectoryPrediction& prediction = *mission->prediction;
    ASSERT_EQ(prediction.status, engine::predict::PredictionStatus_SurfaceContact);
    EXPECT_EQ(prediction.contactWith, static_cast<int64_t>(moon->id)) << "contact with the Moon";
    ASSERT_GT(prediction.count, 1);
    // Where the path ends, from the Moon as it then stands: on the displaced surface under it, not on
    // the Moon's sphere.
    const engine::predict::PathSample& last = prediction.samples[prediction.count - 1];
    ASSERT_TRUE(last.hasCentral && last.centralBodyId == moon->id);
    const Vec3 endUp = engine::core::NormalizeOrZero(last.relativePosition);
    const double endDistance = engine::core::Length(last.relativePosition) * s;
    const double surfaceThere = radius + ReliefMetres(*mission, surface, endUp) + reach;
    EXPECT_NEAR(endDistance, surfaceThere, 100.0) << "relief there " << ReliefMetres(*mission, surface, endUp);
    // The fall from the craft's height now, at its speed now, under the Moon's pull at the surface.
    const SceneBody& craft = *engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    const double height = engine::core::Length(craft.position - moon->position) * s - radius - relief - reach;
    const double speed = -engine::core::Dot(craft.velocity - moon->velocity, up) * s;
    const double pull = kGravitationalConstant * moon->mass / ((radius + relief) * (radius + relief));
    const double fall = (-speed + std::sqrt(speed * speed + 2.0 * pull * height)) / pull;
    EXPECT_NEAR(prediction.span, fall, 1.0) << "a fall to the sphere would take " << (height + relief) / speed << " s";
    double frameRate = 60.0;
    workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(*mission, nullptr, &frameRate), *snapshot);
    char sentence[96];
    std::snprintf(sentence, sizeof sentence, "Predicted coast path reaches surface contact in %.0f s.", prediction.span);
    EXPECT_EQ(ClearanceDetail(*snapshot), sentence);
    std::printf("[MoonViews] fall onto %.0f m of relief: contact predicted after %.2f s (%.2f s worked out)\n", relief,
                prediction.span, fall);
}

// The craft 2.5 km outside the Moon's sphere of influence, on the Earth's side, falling toward the
// Moon at 1 km/s and recorded: the sample at T+3 s is the first measured from the Moon (the altitude
// falls from about 316,000 km above the Earth to the sphere's radius less the Moon's). The Plots'
// altitude chart draws one mark named "Moon" at T+3 (the part before it named "Earth"), and the
// report's chart breaks its line there under a mark named "Moon", its first part named "Earth".
TEST_F(MoonViews, PlotsAndReportMarkWhereTheCraftEntersTheMoonsSphere) {
    auto mission = StartEarthMoonMission();
    const SceneBody* earth = BodyNamed(*mission, "Earth");
    const SceneBody* moon = BodyNamed(*mission, "Moon");
    ASSERT_TRUE(earth && moon);
    const double s = Scale(*mission);
    const double sphere = engine::scene::SphereOfInfluenceRadius(mission->scene, moon->id) * s;
    const Vec3 sunward = engine::core::NormalizeOrZero(earth->position - moon->position);
    earth_moon::PlaceCraft(*mission, moon->position + sunward * ((sphere + 2500.0) / s),
                           moon->velocity - sunward * (1000.0 / s));
    workspace::StartRecording(*mission->recording, 0.0);
    mission->ui->selectedObjectId = mission->controlledCraftId;
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 8.0;
    for (int frame = 0; frame < 600 && mission->scene.world.settings.time < 8.5; ++frame)
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    SetMissionPaused(*mission, true);
    ASSERT_GE(mission->scene.world.settings.time, 8.5);

    const workspace::RecordingRing* ring =
        workspace::FindRecordingRing(*mission->recording, mission->controlledCraftId);
    ASSERT_NE(ring, nullptr);
    ASSERT_GE(files::RecordingSampleCount(*ring), 9);
    workspace::ChartBodyMark marks[workspace::kMaxChartBodyMarks];
    ASSERT_EQ(workspace::FindChartBodyMarks(*ring, 0, 0, marks), 1);
    EXPECT_STREQ(marks[0].bodyName, "Moon");
    EXPECT_NEAR(marks[0].time, 3.0, 1e-6);
    const files::TelemetrySample& before = workspace::RecordingSampleAt(*ring, marks[0].sample - 1);
    const files::TelemetrySample& after = workspace::RecordingSampleAt(*ring, marks[0].sample);
    EXPECT_NEAR(before.altitude / 1000.0, 316000.0, 30000.0) << "above the Earth";
    EXPECT_NEAR(after.altitude, sphere - moon->radius * s - 500.0, 2000.0) << "above the Moon";
    for (int32_t channel : {1, 7})   // speed and mass are measured from no body
        EXPECT_EQ(workspace::FindChartBodyMarks(*ring, channel, 0, marks), 0) << channel;

    // The Plots window, altitude focused over the whole recording.
    workspace::WorkspaceUiState& ui = *mission->ui;
    ui.focusedChannel = 0;
    ui.timeRange = 0.0;
    DrawWindow(*mission, workspace::ToolWindow_Plots, "plots-entering-the-moons-sphere.png");
    const ImPlotPlot* plot = workspace::fixtures::TallestPlot();
    ASSERT_NE(plot, nullptr);
    const ImPlotRange& range = plot->Axes[ImAxis_X1].Range;
    const float markX = plot->PlotRect.Min.x +
                        static_cast<float>((3.0 - range.Min) / (range.Max - range.Min)) * plot->PlotRect.GetWidth();
    // The names on one baseline, apart where the glyphs leave a gap wider than a letter.
    std::vector<std::vector<workspace::fixtures::DrawnMonoGlyph>> names;
    for (const auto& line : workspace::fixtures::DrawnMonoGlyphLines(ui::ToU32Color(workspace::ChartBodyMarkColor()))) {
        for (size_t g = 0; g < line.size(); ++g) {
            if (g == 0 || line[g].quad.box.x0 - line[g - 1].quad.box.x1 > 12.0f) names.emplace_back();
            names.back().push_back(line[g]);
        }
    }
    int32_t named = 0, first = 0;
    for (const auto& line : names) {
        for (const auto& glyph : line) {
            EXPECT_GE(glyph.quad.box.x0, plot->PlotRect.Min.x);
            EXPECT_LE(glyph.quad.box.y1, plot->PlotRect.Max.y) << "the names stand in the altitude chart";
        }
        const std::string text = workspace::fixtures::SpelledMonoGlyphs(line);
        if (text == "Moon") {
            named += 1;
            EXPECT_NEAR(line.front().quad.box.x0, markX + 4.0f, 3.0f) << "the name beside the line at T+3";
        } else if (text == "Earth") {
            first += 1;
            EXPECT_NEAR(line.front().quad.box.x0, plot->PlotRect.Min.x + 4.0f, 3.0f) << "the first part's body";
        } else {
            ADD_FAILURE() << "a mark reads " << text;
        }
    }
    EXPECT_EQ(named, 1) << "one mark named Moon in the altitude chart";
    EXPECT_EQ(first, 1) << "the part before it named Earth";

    // The report's altitude chart, through the report's own road.
    const files::ReportSnapshot report =
        files::BuildReportModel(mission->scene, ReportViewOfSnapshot(*snapshot, *mission),
                                mission->closestApproachSettings.horizon, mission->description);
    const std::string& svg = report.altitudeChart;
    ASSERT_FALSE(svg.empty());
    std::ofstream((folder / "report-altitude-chart.svg").string(), std::ios::binary) << svg;
    const double t1 = workspace::RecordingSampleAt(*ring, files::RecordingSampleCount(*ring) - 1).time;
    // The plot's left edge stands clear of its widest grid label: read it from the first grid line.
    const size_t grid = svg.find("<line x1=\"");
    ASSERT_NE(grid, std::string::npos) << svg;
    const double left = std::strtod(svg.c_str() + grid + 10, nullptr), right = 826.0;
    char mark[160];
    std::snprintf(mark, sizeof mark, "<line x1=\"%.1f\" y1=\"12.0\" x2=\"%.1f\" y2=\"206.0\" stroke=\"#8a6fc0\"",
                  left + 3.0 / t1 * (right - left), left + 3.0 / t1 * (right - left));
    EXPECT_NE(svg.find(mark), std::string::npos) << svg;
    EXPECT_EQ(svg.find("stroke-dasharray"), svg.rfind("stroke-dasharray")) << "one mark";
    EXPECT_NE(svg.find("\">Moon</text>"), std::string::npos);
    EXPECT_NE(svg.find("\">Earth</text>"), std::string::npos);
    size_t lines = 0;
    for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) lines += 1;
    EXPECT_EQ(lines, 2u) << "the line breaks where the body changes";
    std::printf("[MoonViews] the craft entered the Moon's sphere (%.0f km) at T+%.0f s: %.0f km above the Earth, "
                "then %.0f km above the Moon\n",
                sphere / 1000.0, marks[0].time, before.altitude / 1000.0, after.altitude / 1000.0);
}

// The Earth-Moon mission flown from T+0 at 19,200 times, recording the craft from the start; the
// recording stopped at T+3 h (in the 400 km parking orbit) and started again at T+2 d 10 h (on the way
// to the Moon, before its sphere), flown on to T+2 d 12 h. The Plots window's altitude chart and the
// report's draw the two stretches with nothing between them, and the report's altitude axis starts at
// 0 km, not 30,000 km below the ground.
TEST_F(MoonViews, ARecordingGapIsAGapInThePlotsAndTheReportOverAnAxisFromTheGround) {
    constexpr double kStopped = 10800.0, kStarted = 208800.0, kEnd = 216000.0;
    auto mission = StartEarthMoonMission();
    workspace::StartRecording(*mission->recording, 0.0);
    mission->ui->selectedObjectId = mission->controlledCraftId;
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 19200.0;
    const auto flyTo = [&](double time) {
        for (int frame = 0; frame < 100000 && mission->scene.world.settings.time < time; ++frame)
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
    };
    flyTo(kStopped);
    workspace::StopRecording(*mission->recording);
    const double stoppedAt = mission->scene.world.settings.time;
    flyTo(kStarted);
    workspace::StartRecording(*mission->recording, mission->scene.world.settings.time);
    const double startedAt = mission->scene.world.settings.time;
    flyTo(kEnd);
    SetMissionPaused(*mission, true);
    ASSERT_GE(mission->scene.world.settings.time, kEnd);

    const workspace::RecordingRing* ring =
        workspace::FindRecordingRing(*mission->recording, mission->controlledCraftId);
    ASSERT_NE(ring, nullptr);
    const int32_t count = files::RecordingSampleCount(*ring);
    const int32_t gap = files::NextRecordingGap(*ring, 0, count);
    ASSERT_LT(gap, count) << "the recording has its gap";
    EXPECT_EQ(files::NextRecordingGap(*ring, gap + 1, count), count) << "and only the one";
    EXPECT_LE(workspace::RecordingSampleAt(*ring, gap - 1).time, stoppedAt);
    EXPECT_GE(workspace::RecordingSampleAt(*ring, gap).time, startedAt - 1.0);
    const files::RecordedFieldRange altitudes = files::FindRecordedFieldRange(*ring, 0, 0, count);
    EXPECT_NEAR(altitudes.low / 1000.0, 400.0, 30.0) << "the parking orbit";

    // The Plots window, altitude focused over the whole recording.
    workspace::WorkspaceUiState& ui = *mission->ui;
    ui.focusedChannel = 0;
    ui.timeRange = 0.0;
    DrawWindow(*mission, workspace::ToolWindow_Plots, "earth-moon-plots-across-a-recording-gap.png");
    const std::vector<uint8_t> rgba = Capture("earth-moon-plots-across-a-recording-gap.png");
    const ImPlotPlot* plot = workspace::fixtures::TallestPlot();
    ASSERT_NE(plot, nullptr);
    workspace::fixtures::ExpectGapDrawn(rgba, kWidth, *plot, workspace::RecordingSampleAt(*ring, gap - 1).time,
                                        workspace::RecordingSampleAt(*ring, gap).time);
    EXPECT_GE(plot->Axes[ImAxis_Y1].Range.Min, 0.0);

    // The report's altitude chart, through the report's own road: two lines, the first ending where
    // the recording stopped and the second starting where it started again, and the lowest grid line
    // at the ground.
    const files::ReportSnapshot report =
        files::BuildReportModel(mission->scene, ReportViewOfSnapshot(*snapshot, *mission),
                                mission->closestApproachSettings.horizon, mission->description);
    const std::string& svg = report.altitudeChart;
    ASSERT_FALSE(svg.empty());
    std::ofstream((folder / "earth-moon-report-chart-across-a-recording-gap.svg").string(), std::ios::binary) << svg;
    const size_t grid = svg.find("<line x1=\"");
    ASSERT_NE(grid, std::string::npos) << svg;
    const double left = std::strtod(svg.c_str() + grid + 10, nullptr), right = 826.0;
    const double t0 = workspace::RecordingSampleAt(*ring, 0).time;
    const double t1 = workspace::RecordingSampleAt(*ring, count - 1).time;
    const auto x = [&](double time) { return left + (time - t0) / (t1 - t0) * (right - left); };
    std::vector<std::pair<double, double>> lines;   // first and last x of each
    for (size_t at = svg.find("points=\""); at != std::string::npos; at = svg.find("points=\"", at + 1)) {
        const double first = std::strtod(svg.c_str() + at + 8, nullptr);
        const size_t close = svg.find('"', at + 8);
        const size_t lastPoint = svg.rfind(' ', svg.rfind(',', close) ) + 1;
        lines.push_back({first, std::strtod(svg.c_str() + lastPoint, nullptr)});
    }
    ASSERT_EQ(lines.size(), 2u) << svg;
    EXPECT_NEAR(lines[0].second, x(workspace::RecordingSampleAt(*ring, gap - 1).time), 0.06);
    EXPECT_NEAR(lines[1].first, x(workspace::RecordingSampleAt(*ring, gap).time), 0.06);
    EXPECT_EQ(svg.find("stroke-dasharray"), std::string::npos) << "no body changed";
    EXPECT_NE(svg.find(">0.0 km</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find(">-"), std::string::npos) << "no grid label below the ground";
    std::printf("[MoonViews] recorded T+%.0f to T+%.0f and T+%.0f to T+%.0f: %d samples, %.1f to %.1f km\n", t0,
                workspace::RecordingSampleAt(*ring, gap - 1).time, workspace::RecordingSampleAt(*ring, gap).time, t1,
                count, altitudes.low / 1000.0, altitudes.high / 1000.0);
}

}  // namespace
}  // namespace tavrin::app
