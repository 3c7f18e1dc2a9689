// One body for the craft in every view: the Earth-Moon mission's craft flies about the Earth until it
// enters the Moon's sphere of influence, and about the Sun only outside the Earth's. The object row
// and the Inspector's sentence, the recording's altitude, the ground track, the trail, the predicted
// path, the run figures, the report and the assistant's context are read from the shell's own frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "assist/assist_prompt.h"
#include "assist/assist_pump.h"
#include "engine/scene/flight_parent.h"
#include "files/report_model.h"
#include "mission/templates.h"
#include "tests/app/earth_moon_mission.h"
#include "tests/app/no_keys.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/plots_logic.h"

namespace tavrin::app {
namespace {

using engine::core::Vec3;
using engine::scene::SceneBody;

using tavrin::app::testing::kNoKeys;

using earth_moon::BodyNamed;
using earth_moon::Scale;
using earth_moon::StartEarthMoonMission;

// The craft's trail: the k-th drawn body has the k-th ring.
const render::TrailRing* CraftTrail(const MissionRuntime& mission) {
    int32_t drawn = 0;
    for (const SceneBody& body : mission.scene.bodies) {
        if (body.id == mission.controlledCraftId) return body.hasVisual && drawn < mission.trailCount ? &mission.renderScene->trails[drawn] : nullptr;
        if (body.hasVisual) drawn += 1;
    }
    return nullptr;
}

// The body each view names for the craft at the end of a frame (0 where a view names none).
struct ViewBodies {
    uint64_t rule = 0;              // FindFlightParent, the one rule
    uint64_t row = 0;               // the craft's object row (the Inspector, the report, the assistant)
    uint64_t groundTrack = 0;
    uint64_t drawnPath = 0;         // the predicted path as drawn: its first sample is the craft now
    uint64_t trail = 0;             // the trail's newest sample
    std::string rowParent, description;
};

ViewBodies ReadViews(const MissionRuntime& mission, workspace::WorkspaceSnapshot& snapshot) {
    ViewBodies views;
    const SceneBody* craft = engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    if (const SceneBody* parent = engine::scene::FindFlightParent(mission.scene, *craft)) views.rule = parent->id;
    double frameRate = 60.0;
    workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(mission, nullptr, &frameRate), snapshot);
    if (const workspace::WorkspaceObjectRow* row = workspace::FindObjectRow(snapshot, craft->id)) {
        views.row = row->referenceId;
        views.rowParent = row->parentName;
        views.description = row->description;
    }
    if (mission.groundTrack->valid) views.groundTrack = mission.groundTrack->body;
    const render::PredictionView& path = mission.renderScene->prediction;
    if (path.count > 0 && path.samples[0].hasCentral) views.drawnPath = path.samples[0].centralBodyId;
    if (const render::TrailRing* trail = CraftTrail(mission); trail && trail->count > 0) {
        const engine::predict::PathSample& newest =
            trail->samples[(trail->head + render::kTrailCapacity - 1) % render::kTrailCapacity];
        if (newest.hasCentral) views.trail = newest.centralBodyId;
    }
    return views;
}

const workspace::RecordingRing& CraftRing(const MissionRuntime& mission) {
    const workspace::RecordingRing* ring = workspace::FindRecordingRing(*mission.recording, mission.controlledCraftId);
    EXPECT_NE(ring, nullptr) << "the craft is not recorded";
    static const workspace::RecordingRing* none = nullptr;
    return ring ? *ring : *none;
}

// The assistant's line of the craft in its mission context.
std::string AssistCraftLine(const workspace::WorkspaceSnapshot& snapshot, const char* craftName) {
    auto context = std::make_unique<assist::AssistContext>();
    assist::BuildAssistContext(snapshot, *context);
    const std::string text = assist::BuildMissionContext(*context);
    const size_t at = text.find(std::string("- ") + craftName + " (");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

// A craft put where the cases say, moving at 500 m/s relative to the body it should fly about, is
// named alike by every view after one frame of the shell: the row and its sentence, the recording's
// altitude, the ground track, the trail, the predicted path, the run figures, the report and the
// assistant's context. The pull rule named the Sun for the first two, the nearest body the Moon for
// the first.
TEST(FlightBody, EveryViewNamesTheBodyWhoseSphereHoldsTheCraft) {
    struct Case { const char* name; const char* from; const char* toward; double distanceMetres; const char* body; };
    const Case kCases[] = {
        {"250,000 km from the Earth toward the Moon", "Earth", "Moon", 250.0e6, "Earth"},
        {"55,000 km from the Moon", "Moon", "Earth", 55.0e6, "Moon"},
        {"2,000,000 km from the Earth", "Earth", nullptr, 2000.0e6, "Sun"},
    };
    const char* const kBodies[] = {"Earth", "Moon", "Sun"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto mission = StartEarthMoonMission();
        ASSERT_EQ(mission->missionId, "earth-moon");
        workspace::StartRecording(*mission->recording, 0.0);
        const double s = Scale(*mission);
        const SceneBody* from = BodyNamed(*mission, c.from);
        const SceneBody* body = BodyNamed(*mission, c.body);
        ASSERT_TRUE(from && body);
        // Toward the other body, or along the Moon's orbit normal (away from both).
        Vec3 direction{0.0, 1.0, 0.0};
        if (c.toward) direction = BodyNamed(*mission, c.toward)->position - from->position;
        direction = direction / engine::core::Length(direction);
        const Vec3 sideways = engine::core::Cross(direction, Vec3{0.0, 0.0, 1.0});
        const SceneBody& craft =
            earth_moon::PlaceCraft(*mission, from->position + direction * (c.distanceMetres / s),
                                body->velocity + sideways / engine::core::Length(sideways) * (500.0 / s));
        const double placedAltitude = (engine::core::Length(craft.position - body->position) - body->radius) * s;
        SetMissionPaused(*mission, false);  // the trail takes its point
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);

        auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
        const ViewBodies views = ReadViews(*mission, *snapshot);
        EXPECT_EQ(views.rule, body->id) << "the rule names " << c.body;
        EXPECT_EQ(views.row, body->id) << "object row";
        EXPECT_EQ(views.rowParent, c.body) << "object row's parent";
        EXPECT_EQ(views.groundTrack, body->id) << "ground track";
        EXPECT_STREQ(mission->groundTrack->bodyName, c.body) << "ground track";
        EXPECT_EQ(views.trail, body->id) << "trail";
        EXPECT_EQ(views.drawnPath, body->id) << "predicted path as drawn";
        ASSERT_GT(mission->prediction->count, 0);
        EXPECT_EQ(mission->prediction->samples[0].centralBodyId, body->id) << "predicted path";
        // The Inspector's sentence names the body and no other.
        for (const char* other : kBodies)
            EXPECT_EQ(views.description.find(other) != std::string::npos, std::strcmp(other, c.body) == 0)
                << other << " in \"" << views.description << "\"";

        // The recording's altitude above that body's radius, the distance the craft stood from it at
        // T+0 (where the sample was taken; it moves 8 m in the frame).
        const workspace::RecordingRing& ring = CraftRing(*mission);
        ASSERT_GT(ring.count, 0);
        EXPECT_NEAR(workspace::RecordingSampleAt(ring, 0).altitude, placedAltitude, 1.0) << "recording's altitude";

        // The run figures and the report: the speed relative to that body, the report's parent and
        // altitude; the assistant's line of the craft.
        EXPECT_NEAR(MissionRunFigures(*mission).speed, 500.0, 1.0) << "run figures' speed relative to " << c.body;
        const files::ReportSnapshot report = files::BuildReportModel(
            mission->scene, ReportViewOfSnapshot(*snapshot, *mission), mission->closestApproachSettings.horizon,
            mission->description);
        ASSERT_EQ(report.craft.size(), 1u);
        EXPECT_EQ(report.craft[0].parent, c.body) << "report";
        EXPECT_NEAR(report.craft[0].speed, 500.0, 1.0) << "report's speed";
        EXPECT_NEAR(report.craft[0].altitudeKm, placedAltitude / 1000.0, 0.1) << "report's altitude";
        const std::string line = AssistCraftLine(*snapshot, craft.name);
        EXPECT_NE(line.find(std::string("speed relative to ") + c.body + " "), std::string::npos)
            << "assistant's context: " << line;
        for (const char* other : kBodies)
            EXPECT_EQ(line.find(other) != std::string::npos, std::strcmp(other, c.body) == 0) << line;
    }
}

}  // namespace
}  // namespace tavrin::app

namespace tavrin::app {
namespace {

class FlightBodyPictures : public workspace::fixtures::WorkspaceGlTest {
protected:
    FlightBodyPictures() : WorkspaceGlTest("test-flight-body") {}

    // The Inspector, the Plots and the ground track ("2D Graphics") of the craft, each maximised and
    // written as a picture; the Inspector's Parent and Reference rows must read `body`.
    void DrawViews(MissionRuntime& mission, const char* moment, const char* body) {
        workspace::WorkspaceUiState& ui = *mission.ui;
        ui.selectedObjectId = mission.controlledCraftId;
        const struct { int32_t window; const char* name; } kWindows[] = {
            {workspace::ToolWindow_Inspector, "inspector"},
            {workspace::ToolWindow_Plots, "plots"},
            {workspace::ToolWindow_TrajectoryMap, "ground-track"},
        };
        auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
        double frameRate = 60.0;
        for (const auto& w : kWindows) {
            workspace::SetToolWindowOpen(ui, w.window, true);
            ui.maximisedWindow = w.window;
            workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(mission, nullptr, &frameRate), *snapshot);
            for (int i = 0; i < 3; ++i) DrawFrame(*snapshot, ui, -1.0f, -1.0f, false);
            const std::string picture = std::string(moment) + "-" + w.name + ".png";
            Capture(picture.c_str());
            if (w.window != workspace::ToolWindow_Inspector) continue;
            int named = 0;
            for (const std::string& line :
                 workspace::fixtures::DrawnMonoLines(ui::ToU32Color(ui::GetKitColor(ui::KitColor_StrongText)))) {
                if (line == body) named += 1;
                for (const char* other : {"Earth", "Moon", "Sun"}) {
                    EXPECT_TRUE(line != other || std::strcmp(other, body) == 0) << moment << ": the Inspector reads " << line;
                }
            }
            EXPECT_EQ(named, 2) << moment << ": the Inspector's Parent and Reference read " << body;
        }
    }
};

// The Earth-Moon mission flown at the largest warp the frames keep, recording, from T+0 into the
// Moon's sphere of influence (entered near T+297,000 s, 65,000 km from the Moon): at the end of every
// frame the object row, the ground track, the drawn path and (when it took a point) the trail name
// the body the rule names; every recorded altitude is above the Earth or the Moon (never 147 million
// km above the Sun, as at T+133,000 s before), continuous from second to second but for one step
// where the craft enters the Moon's sphere, which the altitude chart marks with the Moon's name.
// Pictures before and after.
TEST_F(FlightBodyPictures, EarthMoonMissionNamesOneBodyInEveryViewIntoTheMoonsSphere) {
    auto mission = StartEarthMoonMission();
    ASSERT_EQ(mission->missionId, "earth-moon");
    const SceneBody* earth = BodyNamed(*mission, "Earth");
    const SceneBody* moon = BodyNamed(*mission, "Moon");
    ASSERT_TRUE(earth && moon);
    workspace::StartRecording(*mission->recording, 0.0);
    mission->ui->selectedObjectId = mission->controlledCraftId;
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 19200.0;

    struct Moment { double time; const char* name; const char* body; bool drawn; };
    Moment moments[] = {
        {140000.0, "t140000-before-moon-sphere", "Earth", false},
        {330000.0, "t330000-inside-moon-sphere", "Moon", false},
    };
    auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
    const double s = Scale(*mission);
    double lastTime = -1.0, lastAltitude = 0.0;
    int32_t samplesChecked = 0, steps = 0, disagreements = 0;
    double enteredAt = -1.0, altitudeBefore = 0.0, altitudeAfter = 0.0, sphereAtEntry = 0.0;
    while (mission->scene.world.settings.time < 335000.0) {
        const FrameTickReport report = AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
        const double now = mission->scene.world.settings.time;
        const ViewBodies views = ReadViews(*mission, *snapshot);
        const bool agree = views.rule != 0 && views.row == views.rule && views.groundTrack == views.rule &&
                           views.drawnPath == views.rule && (!report.trailDue || views.trail == views.rule);
        if (!agree && disagreements++ < 5)
            ADD_FAILURE() << "T+" << now << ": rule " << views.rule << ", row " << views.row << ", ground track "
                          << views.groundTrack << ", drawn path " << views.drawnPath << ", trail " << views.trail;
        ASSERT_TRUE(views.rule == earth->id || views.rule == moon->id) << "T+" << now << ": " << views.rowParent;

        // The samples recorded in this frame, oldest first.
        const workspace::RecordingRing& ring = CraftRing(*mission);
        const int32_t count = files::RecordingSampleCount(ring);
        int32_t first = count;
        while (first > 0 && workspace::RecordingSampleAt(ring, first - 1).time > lastTime) first -= 1;
        for (int32_t k = first; k < count; ++k) {
            const files::TelemetrySample& sample = workspace::RecordingSampleAt(ring, k);
            ASSERT_LT(sample.altitude, 1.0e9) << "T+" << sample.time << ": the altitude is not above the Earth or Moon";
            if (lastTime >= 0.0) {
                const double step = std::fabs(sample.altitude - lastAltitude);
                if (step > 12000.0 * (sample.time - lastTime) + 1000.0) {
                    steps += 1;
                    enteredAt = sample.time;
                    altitudeBefore = lastAltitude;
                    altitudeAfter = sample.altitude;
                    sphereAtEntry = engine::scene::SphereOfInfluenceRadius(mission->scene, moon->id) * s;
                }
            }
            lastTime = sample.time;
            lastAltitude = sample.altitude;
            samplesChecked += 1;
        }

        for (Moment& m : moments) {
            if (m.drawn || now < m.time) continue;
            m.drawn = true;
            EXPECT_EQ(views.rowParent, m.body) << m.name;
            DrawViews(*mission, m.name, m.body);
        }
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(samplesChecked, 300000) << "a sample a second";
    // One step, inward through the Moon's sphere: above the Earth some 386,000 km before it, and
    // after it above the Moon by the sphere's radius less the Moon's.
    EXPECT_EQ(steps, 1);
    EXPECT_NEAR(enteredAt, 296700.0, 1000.0);
    EXPECT_NEAR(altitudeBefore / 1000.0, 386000.0, 2000.0);
    EXPECT_NEAR((altitudeAfter + moon->radius * s) / sphereAtEntry, 1.0, 0.01);
    for (const Moment& m : moments) EXPECT_TRUE(m.drawn) << m.name;
    // The altitude chart marks that one step, named after the Moon, from the samples as recorded.
    workspace::ChartBodyMark marks[workspace::kMaxChartBodyMarks];
    ASSERT_EQ(workspace::FindChartBodyMarks(CraftRing(*mission), 0, 0, marks), 1);
    EXPECT_STREQ(marks[0].bodyName, "Moon");
    EXPECT_EQ(marks[0].time, enteredAt);
    std::printf("[FlightBody] %d samples; the craft entered the Moon's sphere (%.0f km) at T+%.0f s: %.0f km above "
                "the Earth, then %.0f km above the Moon\n",
                samplesChecked, sphereAtEntry / 1000.0, enteredAt, altitudeBefore / 1000.0, altitudeAfter / 1000.0);
}

}  // namespace
}  // namespace tavrin::app
