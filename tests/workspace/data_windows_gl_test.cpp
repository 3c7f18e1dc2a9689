// The data windows drawn for real: a GL 3.3 window under the test run's X server, the interface
// fonts, ImPlot, a built mission flown for a quarter of an hour with recording on, and a run store
// with kept runs. Each test maximises one window, writes its picture under the build folder
// (test-data-windows/) for a look, and clicks the first control of its toolbar.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/scene/event_schedule.h"
#include "files/run_store.h"
#include "mission/templates.h"
#include "tests/workspace/mission_fixture.h"
#include "workspace/core/action_executor.h"
#include "tests/platform/scoped_environment.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/plots_logic.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/telemetry/telemetry_sampler.h"
#include "workspace/windows/timeline_palette.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {

engine::core::SequenceStep MakeCommandedStep(double start, double duration, bool engineOn, const char* label) {
    engine::core::SequenceStep step{};
    step.start = start;
    step.hasDuration = duration > 0.0;
    step.duration = duration;
    step.setAttitude = true;
    step.direction = {1.0, 0.0, 0.0};
    step.setEngine = true;
    step.engineOn = engineOn;
    step.setThrottle = engineOn;
    step.throttle = engineOn ? 1.0 : 0.0;
    std::snprintf(step.label, sizeof step.label, "%s", label);
    return step;
}

// A built-in mission flown with recording on, with a run store of kept runs beside it.
struct FlownMissionWithRuns {
    fixtures::MissionFixture f;
    files::RunStore runs;
    std::unique_ptr<WorkspaceSnapshot> snapshot;

    FlownMissionWithRuns(const char* id, double seconds) : f(id) {
        f.j2 = true;
        f.warp = 8.0;
        f.scene.sequence = {MakeCommandedStep(120.0, 0.0, false, "Coast check"),
                            MakeCommandedStep(300.0, 60.0, true, "Raise apogee"),
                            MakeCommandedStep(600.0, 0.0, false, "Trim")};
        engine::scene::BuildEventSchedule(f.scene.sequence, f.schedule, f.statuses);
        files::ResetRunStoreInMemory(runs, f.scene.sequence);
        KeepRun(420.0, 6.79e6, 6.77e6, 7700.0, 0.0);
        KeepRun(900.0, 6.95e6, 6.77e6, 7790.0, 12.5);
        // The sequence was edited after the first two runs: they are stale now.
        f.scene.sequence.push_back(MakeCommandedStep(800.0, 30.0, true, "Circularise"));
        engine::scene::BuildEventSchedule(f.scene.sequence, f.schedule, f.statuses);
        files::EnsureSequenceVersion(runs, f.scene.sequence);
        files::BeginRun(runs);
        f.sources.runStore = &runs;
        Fly(seconds);
    }

    void KeepRun(double duration, double apoapsis, double periapsis, double speed, double propellantUsed) {
        files::BeginRun(runs);
        files::RunFigures figures;
        figures.elapsed = duration;
        figures.craftName = "Craft";
        figures.speed = speed;
        figures.propellantMass = 500.0;
        figures.hasOrbit = true;
        figures.apoapsis = apoapsis;
        figures.periapsis = periapsis;
        files::UpdateRunSummary(runs, figures);
        figures.propellantMass = 500.0 - propellantUsed;
        files::UpdateRunSummary(runs, figures);
        std::string ignored;
        files::FinishRun(runs, true, ignored);
    }

    void Fly(double seconds) {
        engine::scene::SimulationScene& scene = f.scene;
        StartRecording(*f.recording, scene.world.settings.time);
        const TelemetrySamplerInputs inputs{f.recording.get(), &scene, &f.ui, scene.targetBodyId, scene.centralBodyId,
                                            runs.currentRun.number, 0, nullptr};
        const double step = 0.5;
        for (double t = 0.0; t < seconds; t += step) {
            engine::scene::ApplyDueEvents(scene, scene.targetBodyId, scene.centralBodyId, scene.world.settings.time,
                                          f.schedule, f.statuses, false, false, 0.85, 1.5);
            engine::scene::AdvanceScene(scene, step);
            SampleTelemetry(inputs);
        }
        f.furthest = scene.world.settings.time;
        files::RunFigures figures;
        figures.elapsed = scene.world.settings.time;
        figures.craftName = "Craft";
        figures.speed = 7750.0;
        figures.propellantMass = 480.0;
        files::UpdateRunSummary(runs, figures);
    }

    const WorkspaceSnapshot& Build() {
        snapshot = f.Build();
        snapshot->missionSequence = &f.scene.sequence;
        return *snapshot;
    }
};

class DataWindows : public fixtures::WorkspaceGlTest {
protected:
    DataWindows() : WorkspaceGlTest("test-data-windows") {}

    static void Maximise(FlownMissionWithRuns& mission, int32_t id) {
        SetToolWindowOpen(mission.f.ui, id, true);
        mission.f.ui.maximisedWindow = id;
    }

    ActionQueue Frame(FlownMissionWithRuns& mission, float x = -1.0f, float y = -1.0f, bool down = false) {
        return DrawFrame(mission.Build(), mission.f.ui, x, y, down);
    }

    ActionQueue Click(FlownMissionWithRuns& mission, float x, float y) {
        Frame(mission, x, y, false);
        Frame(mission, x, y, true);
        return Frame(mission, x, y, false);
    }

    // The first control of a maximised window's toolbar: its content starts below the 30-pixel
    // title bar, inside the 16-pixel padding.
    static ImVec2 FirstToolbarControl(const WorkspaceUiState& ui) {
        return {ui.mainAreaX + 16.0f + 12.0f, ui.mainAreaY + 30.0f + 16.0f + 10.0f};
    }

    static bool HasAction(const ActionQueue& queue, int32_t action) {
        for (int32_t i = 0; i < queue.count; ++i) {
            if (queue.requests[i].action == action) return true;
        }
        return false;
    }

};

// The astronaut beside the pad, its perigee focused: it has no orbit (the CSV leaves those cells
// empty), and the chart shows no line rather than one at 0; the craft's figures are unchanged.
TEST_F(DataWindows, PerigeeChartOfABodyWithoutOrbitIsEmpty) {
    FlownMissionWithRuns mission("earth-surface-launch", 10.0);
    WorkspaceUiState& ui = mission.f.ui;
    uint64_t astronaut = 0;
    for (const engine::scene::SceneBody& body : mission.f.scene.bodies)
        if (std::strcmp(body.name, "Astronaut") == 0) astronaut = body.id;
    ASSERT_NE(astronaut, 0u);
    ui.viewBodyId = astronaut;
    mission.Fly(120.0);
    ui.focusedChannel = 8;
    Maximise(mission, ToolWindow_Plots);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("plots_perigee_no_orbit.png");
    const RecordingRing* ring = FindRecordingRing(*mission.f.recording, astronaut);
    ASSERT_NE(ring, nullptr);
    const int32_t count = files::RecordingSampleCount(*ring);
    ASSERT_GT(count, 100);
    EXPECT_EQ(NextValueStretch(*ring, 8, 0, count).first, count) << "nothing to draw";
    EXPECT_EQ(NextValueStretch(*ring, 0, 0, count).last, count) << "its altitude is drawn whole";
    const ChannelStats stats = ComputeChannelStats(*ring, 8, 0);
    EXPECT_FALSE(stats.hasNewest);
    EXPECT_FALSE(stats.hasRange);
}

TEST_F(DataWindows, PlotsWithRecordingAndAPopout) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 900.0);
    WorkspaceUiState& ui = mission.f.ui;
    ui.channelShown[4] = true;                          // thrust under the focused altitude chart
    ui.popouts[0] = {1, mission.f.scene.targetBodyId, {}, {}, {}};  // speed in a window of its own
    Maximise(mission, ToolWindow_Plots);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("plots.png");
    // Recording starts at T+0.5: that instant, then every whole second up to T+900.
    EXPECT_EQ(mission.snapshot->recordedSamples, 901) << "one sample per simulated second";
    EXPECT_EQ(mission.snapshot->plotBodyId, mission.f.scene.targetBodyId);
    // A pop-out of a body that is no longer among the workspace's objects is dropped.
    ui.popouts[1] = {2, 987654321, {}, {}, {}};
    Frame(mission);
    EXPECT_EQ(ui.popouts[1].channel, -1);
    EXPECT_EQ(ui.popouts[0].channel, 1) << "the craft's pop-out stays";

    // While recording, the first chip stops it.
    const ImVec2 at = FirstToolbarControl(ui);
    EXPECT_TRUE(HasAction(Click(mission, at.x, at.y), ActionId_StopRecording));

    // Floating 560 pixels wide: the channel list above the charts and the configuration under
    // them, in one scrolling pane.
    ui.maximisedWindow = -1;
    ui.toolWindows[ToolWindow_Plots] = {true, true, false, true, 700.0f, 200.0f, 560.0f, 600.0f};
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("plots_narrow.png");
}

TEST_F(DataWindows, PlotsWithNothingRecorded) {
    FlownMissionWithRuns mission("earth-orbit", 0.0);
    WorkspaceUiState& ui = mission.f.ui;
    StopRecording(*mission.f.recording);
    ui.focusedChannel = 9;   // apogee: applies, nothing recorded
    Maximise(mission, ToolWindow_Plots);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("plots_empty.png");
    EXPECT_FALSE(mission.snapshot->hasRecording);
    // "Export CSV" sits after "Record", 4 pixels on; disabled, it pushes nothing.
    const bool pushed = ui::PushUiFont(ui::GetKitFonts().regular);
    const float recordWidth = std::ceil(ImGui::CalcTextSize("Record").x + 20.0f);
    ui::PopUiFont(pushed);
    const ImVec2 at = FirstToolbarControl(ui);
    EXPECT_EQ(Click(mission, at.x - 12.0f + recordWidth + 4.0f + 10.0f, at.y).count, 0);
    EXPECT_TRUE(HasAction(Click(mission, at.x, at.y), ActionId_StartRecording));
}

TEST_F(DataWindows, RecordingWindow) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 900.0);
    mission.f.paused = false;
    Maximise(mission, ToolWindow_Recording);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("recording.png");
    ui::DarkThemeEnabled = 0;
    ui::ApplyWorkspaceTheme();
    for (int i = 0; i < 2; ++i) Frame(mission);
    Capture("recording_white.png");
    // The first chip is "Run": it asks to resume.
    const ImVec2 at = FirstToolbarControl(mission.f.ui);
    const ActionQueue queue = Click(mission, at.x, at.y);
    ASSERT_TRUE(HasAction(queue, ActionId_SetPaused));
    EXPECT_FALSE(queue.requests[0].flag);
}

// After a restart the capture card waits for the new flight's samples, however many the flight before
// it left in the ring: its one sample so far draws no line, and the card says it is waiting; the
// flight before drew its line and said nothing of the kind.
TEST_F(DataWindows, TheCaptureCardWaitsForARestartsFirstSamples) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 120.0);
    Maximise(mission, ToolWindow_Recording);
    const ImU32 grey = ui::ToU32Color({0.55f, 0.57f, 0.6f, 1.0f});
    const auto waiting = [&] {
        for (const std::string& line : fixtures::DrawnMonoLines(grey))
            if (line == "Waitingforthefirstsamples") return true;
        return false;
    };
    for (int i = 0; i < 2; ++i) Frame(mission);
    EXPECT_FALSE(waiting()) << "a flight of 120 s is waiting for its samples";

    // The restart: the clock back at T+0, the next flight begun, and its first sample taken.
    engine::scene::SimulationScene& scene = mission.f.scene;
    scene.world.settings.time = 0.0;
    files::BeginRecordedFlight(*mission.f.recording);
    mission.f.recording->nextSampleTime = 0.0;
    SampleTelemetry({mission.f.recording.get(), &scene, &mission.f.ui, scene.targetBodyId, scene.centralBodyId,
                     mission.runs.currentRun.number, 0, nullptr});
    const RecordingRing* ring = FindRecordingRing(*mission.f.recording, scene.targetBodyId);
    ASSERT_NE(ring, nullptr);
    ASSERT_GT(files::RecordingSampleCount(*ring), 100);
    ASSERT_EQ(files::RecordingNewestRunCount(*ring), 1);
    for (int i = 0; i < 2; ++i) Frame(mission);
    EXPECT_TRUE(waiting()) << "the card says nothing of the new flight";
}

TEST_F(DataWindows, TimelineAfterAReset) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 900.0);
    // After a reset the present is back near 0 while the furthest time still shows the earlier run.
    mission.f.furthest = 700.0;
    mission.f.scene.world.settings.time = 200.0;
    Maximise(mission, ToolWindow_Timeline);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("timeline.png");
    ui::DarkThemeEnabled = 0;
    ui::ApplyWorkspaceTheme();
    for (int i = 0; i < 2; ++i) Frame(mission);
    Capture("timeline_white.png");
    const ImVec2 at = FirstToolbarControl(mission.f.ui);
    const ActionQueue queue = Click(mission, at.x, at.y);
    ASSERT_TRUE(HasAction(queue, ActionId_SetPaused));
    EXPECT_FALSE(queue.requests[0].flag) << "RUN resumes";
}

// The timeline at full width shows a burn's labels: the orbit-raising plan with one burn added after
// its last step puts "Burn 2: raise the near side to match", "Engine off: circular at about 740 km" and
// the added burn within a few pixels of each other near the right end. "Burn 2" goes left of its line
// and "Engine off" too (both used to vanish); counted as marker-coloured glyphs drawn there.
TEST_F(DataWindows, TimelineShowsABurnsLabelsAtFullWidth) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 60.0);
    mission.f.scene.sequence = {MakeCommandedStep(30.0, 0.0, false, "Turn to face along the orbit"),
                                MakeCommandedStep(60.0, 10.0, true, "Burn 1: raise the far side to 740 km"),
                                MakeCommandedStep(70.0, 0.0, false, "Coast half an orbit to the far side"),
                                MakeCommandedStep(2997.0, 10.0, true, "Burn 2: raise the near side to match"),
                                MakeCommandedStep(3007.0, 0.0, false, "Engine off: circular at about 740 km"),
                                MakeCommandedStep(3007.0, 60.0, true, "Burn")};
    engine::scene::BuildEventSchedule(mission.f.scene.sequence, mission.f.schedule, mission.f.statuses);
    Maximise(mission, ToolWindow_Timeline);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("timeline-burn-added.png");
    const ImU32 marker = ui::ToU32Color(TimelineMarkerOnPanel());
    const float from = mission.f.ui.mainAreaX + 0.5f * mission.f.ui.mainAreaWidth;  // past the first steps' labels
    int32_t glyphs = 0;
    for (const fixtures::DrawnQuad& quad : fixtures::DrawnTextQuads())
        if (quad.colour == marker && quad.box.x0 > from) glyphs += 1;
    // "Burn 2: raise the near side to match" has 29 glyphs, "Engine off: circular at about 740 km" 30 and
    // "Burn" 4: all three show whole.
    EXPECT_GE(glyphs, 63) << "labels near the right end are missing";
}

// After a reset the "FURTHEST" mark stands beside its line on the row next to the track; a step
// starting a little before it has its label on that row too. The label finds room elsewhere (the
// other row, or left of its line) rather than printing over the mark.
TEST_F(DataWindows, TimelineLabelsKeepClearOfTheFurthestMark) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 60.0);
    mission.f.furthest = 1000.0;
    mission.f.scene.world.settings.time = 200.0;
    mission.f.scene.sequence = {MakeCommandedStep(970.0, 0.0, false, "Raise apogee to the far side")};
    engine::scene::BuildEventSchedule(mission.f.scene.sequence, mission.f.schedule, mission.f.statuses);
    Maximise(mission, ToolWindow_Timeline);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("timeline-furthest.png");
    const ImU32 marker = ui::ToU32Color(TimelineMarkerOnPanel());
    const ImU32 grey = ui::ToU32Color(kTimelineGrey);
    std::vector<ScreenBox> labels, marks;
    for (const fixtures::DrawnQuad& quad : fixtures::DrawnTextQuads()) {
        if (quad.colour == marker) labels.push_back(quad.box);
        if (quad.colour == grey) marks.push_back(quad.box);
    }
    ASSERT_GE(labels.size(), 20u) << "the step's label is shown";
    ASSERT_GE(marks.size(), 8u) << "the FURTHEST mark is drawn";
    int32_t over = 0;
    for (const ScreenBox& label : labels)
        for (const ScreenBox& mark : marks)
            over += label.x0 < mark.x1 && mark.x0 < label.x1 && label.y0 < mark.y1 && mark.y0 < label.y1;
    EXPECT_EQ(over, 0) << "the step's label prints over the FURTHEST mark";
}

using fixtures::DrawnMonoLines;
using fixtures::WithoutSpaces;

// A built-in mission with one burn added through the Mission Sequence window's "+  Add" (60 s, from
// the end of the last step), in the default layout at 1920 x 1080: the timeline draws the last steps'
// labels whole, with the added burn's and the sequence end's, and no two label glyphs overlap.
// ("Engine off" and "Burn 2" used to vanish; "Engine cut-off" was cut short.)
TEST_F(DataWindows, TimelineShowsTheLastStepsLabelsOnceABurnIsAdded) {
    struct Case {
        const char* mission;
        std::vector<std::string> labels;
    };
    const std::string burn = "Burn  \xC2\xB7  60 s";
    const Case cases[] = {
        {"earth-orbit", {"Burn 1: raise the far side to 740 km", "Burn 2: raise the near side to match",
                         "Engine off: circular at about 740 km", burn}},
        {"earth-surface-launch", {"Long, gentle burn to orbital speed at 10%", "Final trim at 3%",
                                  "Engine cut-off: in orbit, about 175 x 230 km", burn}},
    };
    displaySize = ImVec2(1920.0f, 1080.0f);
    for (const Case& c : cases) {
        fixtures::MissionFixture f(c.mission);
        f.scenario.missionSequence = f.scene.sequence;  // the plan the shell hands the workspace
        f.sources.scenario = &f.scenario;
        std::unique_ptr<WorkspaceSnapshot> snapshot;
        const auto frame = [&](float x, float y, bool down) {
            snapshot = f.Build();
            return DrawFrame(*snapshot, f.ui, x, y, down);
        };
        SetToolWindowOpen(f.ui, ToolWindow_MissionSequence, true);
        f.ui.maximisedWindow = ToolWindow_MissionSequence;
        for (int i = 0; i < 2; ++i) frame(-1.0f, -1.0f, false);
        // "+  Add" is the first chip of the window's tool row.
        const ImVec2 add = FirstToolbarControl(f.ui);
        frame(add.x, add.y, false);
        frame(add.x, add.y, true);
        const ActionQueue queue = frame(add.x, add.y, false);
        ASSERT_TRUE(HasAction(queue, ActionId_AddSequenceStep)) << c.mission;
        ExecuteActionQueue(queue, f.targets, ActionHostCallbacks{});
        ASSERT_EQ(f.scenario.missionSequence.size(), f.scene.sequence.size() + 1) << c.mission;
        SetToolWindowOpen(f.ui, ToolWindow_MissionSequence, false);
        f.ui.maximisedWindow = -1;
        for (int i = 0; i < 3; ++i) frame(-1.0f, -1.0f, false);
        ASSERT_TRUE(f.ui.toolWindows[ToolWindow_Timeline].open) << c.mission;

        const std::vector<std::string> markerLines = DrawnMonoLines(ui::ToU32Color(TimelineMarkerOnPanel()));
        for (const std::string& label : c.labels) {
            bool found = false;
            for (const std::string& line : markerLines) found = found || line.find(WithoutSpaces(label)) != std::string::npos;
            EXPECT_TRUE(found) << c.mission << ": \"" << label << "\" is not drawn whole on the timeline";
        }
        bool sequenceEnd = false;
        for (const std::string& line : DrawnMonoLines(ui::ToU32Color(kTimelineGrey)))
            sequenceEnd = sequenceEnd || line.find("Sequenceend") != std::string::npos;
        EXPECT_TRUE(sequenceEnd) << c.mission << ": the sequence-end flag has no label";

        // No glyph of one label lies on a glyph of another (a glyph's box is its own letter's).
        std::vector<ScreenBox> boxes;
        for (const fixtures::DrawnQuad& quad : fixtures::DrawnTextQuads())
            if (quad.colour == ui::ToU32Color(TimelineMarkerOnPanel()) || quad.colour == ui::ToU32Color(kTimelineGrey))
                boxes.push_back(quad.box);
        int32_t overlaps = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (std::min(boxes[i].x1, boxes[j].x1) - std::max(boxes[i].x0, boxes[j].x0) > 1.0f &&
                    std::min(boxes[i].y1, boxes[j].y1) - std::max(boxes[i].y0, boxes[j].y0) > 1.0f)
                    overlaps += 1;
        EXPECT_EQ(overlaps, 0) << c.mission << ": labels print over each other";
    }
}

// A label left of its line in a room just wider than its drawn text shows whole; in a room just
// narrower it is cut with "…" inside its room, keeping as much of its text as fits. Two steps share a
// time and their long labels take both rows up to that line, so the step after them has the room
// between the two lines less 10 pixels on either row; near the track's end it has less to its right.
TEST_F(DataWindows, TimelineLabelsAreCutToWhatTheyDraw) {
    struct Case {
        const char* name;
        float roomOverWidth;           // pixels
        bool whole;
    };
    const Case kCases[] = {{"room just over the text", 4.0f, true}, {"room just under the text", -4.0f, false}};
    const char* const kLabel = "Circularise at apogee and trim the plane";
    const ImU32 marker = ui::ToU32Color(TimelineMarkerOnPanel());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FlownMissionWithRuns mission("earth-orbit-epoch", 60.0);
        Maximise(mission, ToolWindow_Timeline);
        // The label's width as the track draws it: in the monospaced font pushed at its own size.
        float width = 0.0f, advance = 0.0f;
        duringFrame = [&] {
            const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
            width = ImGui::CalcTextSize(kLabel).x;
            advance = ImGui::CalcTextSize("a").x;
            ui::PopUiFont(pushed);
        };
        Frame(mission);
        ASSERT_GT(width, 200.0f);
        // The track spans the window's content; its axis ends at 600 s for steps before 520 s.
        const float padding = ImGui::GetStyle().WindowPadding.x;
        const float left = mission.f.ui.mainAreaX + padding;
        const float span = mission.f.ui.mainAreaWidth - 2.0f * padding;
        const double later = 520.0;
        const float room = width + c.roomOverWidth;
        const double earlier = later - (room + 10.0f) / span * 600.0;
        mission.f.scene.sequence = {
            MakeCommandedStep(earlier, 0.0, false, "Coast to the far side of the orbit and wait"),
            MakeCommandedStep(earlier, 0.0, false, "Turn to face along the orbit and hold there"),
            MakeCommandedStep(later, 0.0, false, kLabel)};
        engine::scene::BuildEventSchedule(mission.f.scene.sequence, mission.f.schedule, mission.f.statuses);
        for (int i = 0; i < 3; ++i) Frame(mission);
        Capture(c.whole ? "timeline-label-whole.png" : "timeline-label-cut.png");

        // The later step's label: the glyphs of a row between the two lines that begin its text.
        const float earlierX = left + static_cast<float>(earlier / 600.0) * span;
        const float laterX = left + static_cast<float>(later / 600.0) * span;
        std::vector<fixtures::DrawnMonoGlyph> label;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnMonoGlyphLines(marker)) {
            std::vector<fixtures::DrawnMonoGlyph> between;
            for (const fixtures::DrawnMonoGlyph& glyph : line)
                if (glyph.quad.box.x0 > earlierX && glyph.quad.box.x0 < laterX) between.push_back(glyph);
            if (fixtures::SpelledMonoGlyphs(between).rfind("Circ", 0) == 0) label = between;
        }
        ASSERT_FALSE(label.empty()) << "the later step's label is not drawn between the lines";
        const float shownFrom = label.front().quad.box.x0, shownTo = label.back().quad.box.x1;
        EXPECT_GE(shownFrom, earlierX + 4.0f - 1.0f) << "the label starts before its room";
        EXPECT_LE(shownTo, laterX - 6.0f + 1.0f) << "the label runs past its line";
        const std::string spelled = fixtures::SpelledMonoGlyphs(label);
        const std::string whole = WithoutSpaces(kLabel);
        if (c.whole) {
            EXPECT_EQ(spelled, whole) << "a label with room for its text is cut";
        } else {
            EXPECT_TRUE(fixtures::IsCutOf(spelled, whole)) << spelled;
            EXPECT_GT(shownTo - shownFrom, room - 2.0f * advance) << "the cut keeps less than fits: " << spelled;
        }
    }
}

TEST_F(DataWindows, RunHistoryComparesAStaleRun) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 60.0);
    mission.f.ui.selectedRun = 1;
    Maximise(mission, ToolWindow_IterationWorkflow);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("run_history.png");
    ui::DarkThemeEnabled = 0;
    ui::ApplyWorkspaceTheme();
    for (int i = 0; i < 2; ++i) Frame(mission);
    Capture("run_history_white.png");
    // A chosen index past the kept runs falls back to the run on screen.
    mission.f.ui.selectedRun = 5;
    Frame(mission);
    EXPECT_EQ(mission.f.ui.selectedRun, -1);
}

// Another window on the same mission kept a run in runs.json: once this window writes (its own run
// ends), its run history lists both windows' runs, each under a number of its own.
TEST_F(DataWindows, RunHistoryListsTheRunsAnotherWindowKept) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 60.0);
    // The runs file under the test's own home, where the strict mode watches the window's frames.
    const platform::testing::ScratchHome home("tavrin-history-merge");
    const std::filesystem::path folder = home.Path() / "runs";
    mission.runs.persistent = true;
    mission.runs.runsFolder = folder.string();
    std::string message;
    ASSERT_TRUE(files::WriteRuns(mission.runs, message)) << message;

    files::RunStore other;
    files::ReadRunsInFolder(other, "k", folder.string(), mission.f.scene.sequence);
    files::BeginRun(other);
    files::RunFigures figures;
    figures.elapsed = 300.0;
    figures.craftName = "Other window";
    figures.speed = 7720.0;
    files::UpdateRunSummary(other, figures);
    ASSERT_TRUE(files::FinishRun(other, false, message)) << message;

    ASSERT_TRUE(files::FinishRun(mission.runs, false, message)) << message;  // this window's run ends
    ASSERT_EQ(mission.runs.runs.size(), 4u);
    EXPECT_EQ(mission.runs.runs[2].craft, "Other window");
    EXPECT_EQ(mission.runs.runs[2].number, 3);
    EXPECT_EQ(mission.runs.runs[3].number, 4) << "this window's run follows the other's";
    EXPECT_EQ(mission.runs.currentRun.number, 5);
    mission.f.ui.selectedRun = 2;
    Maximise(mission, ToolWindow_IterationWorkflow);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("run_history_merged.png");
}

// The list pane's own window ("##runs_history" inside the maximised window), whose draw list holds
// the run cards and nothing else.
ImGuiWindow* RunHistoryListWindow() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && std::strstr(window->Name, "##runs_history") != nullptr) return window;
    return nullptr;
}

struct CardTitle {
    std::string text;
    float y0, y1;  // the top and bottom of its glyphs on the screen
};

// The run cards the last frame drew in the list pane, by the titles their glyphs spell ("Run 10000 ·
// v02" spelled without its spaces), top to bottom, with where each title lies.
std::vector<CardTitle> DrawnRunCardTitles(const ImGuiWindow& list) {
    std::vector<CardTitle> titles;
    // Drawn at the interface's text size, not the size the face was loaded at.
    const ImU32 strong = ui::ToU32Color(StrongTextColor());
    for (const auto& drawn : fixtures::DrawnFontGlyphLines(ui::GetUiFonts().regular, strong, ImGui::GetFontSize())) {
        // The other panes' lines on the same baseline are left out.
        std::vector<fixtures::DrawnMonoGlyph> line;
        for (const auto& glyph : drawn)
            if (glyph.quad.box.x0 >= list.Pos.x && glyph.quad.box.x1 <= list.Pos.x + list.Size.x) line.push_back(glyph);
        if (line.empty()) continue;
        const std::string spelled = fixtures::SpelledMonoGlyphs(line);
        if (spelled.rfind("Run", 0) != 0) continue;
        float y0 = line.front().quad.box.y0, y1 = line.front().quad.box.y1;
        for (const auto& glyph : line) {
            y0 = std::min(y0, glyph.quad.box.y0);
            y1 = std::max(y1, glyph.quad.box.y1);
        }
        titles.push_back({spelled, y0, y1});
    }
    return titles;
}

// `count` kept runs in all: the mission's two, then quickly made copies of its last, numbered on.
void KeepManyRuns(FlownMissionWithRuns& mission, size_t count) {
    files::RunRecord run = mission.runs.runs.back();
    mission.runs.runs.reserve(count);
    while (mission.runs.runs.size() < count) {
        run.number = static_cast<int32_t>(mission.runs.runs.size() + 1);
        mission.runs.runs.push_back(run);
    }
    mission.runs.currentRun.number = static_cast<int32_t>(count + 1);
}

// A long history draws only the cards in view: with 10,000 kept runs the list's draw list holds what
// it holds with 40 (a screenful either way), its cards are the first ones, in order, and Compare
// (which chooses the last run) brings the last run's card into view, outlined in gold.
TEST_F(DataWindows, RunHistoryDrawsOnlyTheCardsInView) {
    struct Drawn {
        int vertices = 0;
        std::vector<CardTitle> titles;
    };
    const auto drawList = [this](FlownMissionWithRuns& mission, const char* picture) {
        for (int i = 0; i < 3; ++i) Frame(mission);
        Capture(picture);
        Drawn drawn;
        const ImGuiWindow* list = RunHistoryListWindow();
        EXPECT_NE(list, nullptr);
        if (list == nullptr) return drawn;
        drawn.vertices = list->DrawList->VtxBuffer.Size;
        drawn.titles = DrawnRunCardTitles(*list);
        return drawn;
    };
    FlownMissionWithRuns screenful("earth-orbit-epoch", 10.0);
    KeepManyRuns(screenful, 40);
    Maximise(screenful, ToolWindow_IterationWorkflow);
    const Drawn few = drawList(screenful, "run_history_40.png");

    FlownMissionWithRuns mission("earth-orbit-epoch", 10.0);
    constexpr size_t kKept = 10'000;
    KeepManyRuns(mission, kKept);
    Maximise(mission, ToolWindow_IterationWorkflow);
    const Drawn many = drawList(mission, "run_history_10000_top.png");
    ASSERT_GE(many.titles.size(), 5u) << "a screenful of cards";
    EXPECT_LE(many.titles.size(), few.titles.size() + 2) << "cards past the view are drawn";
    EXPECT_EQ(many.titles.front().text, "Run01·v01");
    for (size_t i = 0; i < many.titles.size(); ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "Run%02zu·v01", i + 1);
        EXPECT_EQ(many.titles[i].text, expected) << "card " << i;
    }
    // The list's vertices: the screenful's and a few more (wider numbers, the scroll bar), never a
    // share of 10,000 cards (each card alone is some 60).
    EXPECT_GT(few.vertices, 0);
    EXPECT_LT(many.vertices, few.vertices + 400) << "40 runs: " << few.vertices;

    const ImVec2 compare = FirstToolbarControl(mission.f.ui);
    Click(mission, compare.x, compare.y);
    EXPECT_EQ(mission.f.ui.selectedRun, static_cast<int32_t>(kKept - 1));
    const Drawn last = drawList(mission, "run_history_10000_last.png");
    EXPECT_LT(last.vertices, few.vertices + 400);
    const ImGuiWindow* list = RunHistoryListWindow();
    ASSERT_NE(list, nullptr);
    const auto chosen = std::find_if(last.titles.begin(), last.titles.end(), [](const auto& title) {
        return title.text == "Run10000·v01";
    });
    ASSERT_NE(chosen, last.titles.end()) << "the last run's card is not drawn";
    EXPECT_GE(chosen->y0, list->InnerClipRect.Min.y) << "the last run's card lies above the list's view";
    EXPECT_LE(chosen->y1, list->InnerClipRect.Max.y) << "the last run's card lies below the list's view";
    const auto next = chosen + 1;
    ASSERT_NE(next, last.titles.end()) << "the run on screen follows the last kept one";
    EXPECT_EQ(next->text, "Run10001·v02");
    EXPECT_LE(last.titles.size(), few.titles.size() + 2);
}

// What the last frame drew in `colour` with `font` (at `bakedSize`, 0: its own), every line joined
// in order, spaces not spelled.
std::string DrawnJoined(ImFont* font, ImU32 colour, float bakedSize = 0.0f) {
    std::string joined;
    for (const auto& line : fixtures::DrawnFontGlyphLines(font, colour, bakedSize))
        joined += fixtures::SpelledMonoGlyphs(line);
    return joined;
}

// The run on screen says what its clock does: PAUSED while the clock stands, RUNNING while it runs.
// Taken up from a session saved without the run's figures, it says where it counts from.
TEST_F(DataWindows, RunHistorySaysTheRunOnScreenAsItIs) {
    FlownMissionWithRuns mission("earth-orbit-epoch", 60.0);
    Maximise(mission, ToolWindow_IterationWorkflow);
    const ImU32 gold = ui::ToU32Color(ui::GoldColor(1.0f));
    struct Case { const char* name; bool paused; const char* state; const char* other; };
    const Case kCases[] = {
        {"paused", true, "T+00:01:00·PAUSED", "RUNNING"},
        {"running", false, "T+00:01:00·RUNNING", "PAUSED"},
    };
    for (const Case& c : kCases) {
        mission.f.paused = c.paused;
        for (int i = 0; i < 3; ++i) Frame(mission);
        const std::string drawn = DrawnJoined(ui::GetUiFonts().mono, gold);
        EXPECT_NE(drawn.find(c.state), std::string::npos) << c.name << ": " << drawn;
        EXPECT_EQ(drawn.find(c.other), std::string::npos) << c.name << ": " << drawn;
    }
    const ImU32 muted = ui::ToU32Color(ui::MutedTextColor());
    mission.f.paused = true;
    for (int i = 0; i < 3; ++i) Frame(mission);
    EXPECT_EQ(DrawnJoined(ui::GetUiFonts().regular, muted, ImGui::GetFontSize()).find("countsfrom"), std::string::npos)
        << "a run flown from its start says nothing of where it counts from";
    mission.runs.currentRunOrigin = 128.0;
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("run_history_taken_up.png");
    const std::string hint = DrawnJoined(ui::GetUiFonts().regular, muted, ImGui::GetFontSize());
    // Lines are read by their glyphs' bottoms: a descender falls to a line of its own.
    EXPECT_NE(hint.find("TherunonscreencountsfromT+00:02:08,wherethemissionwastaken"), std::string::npos) << hint;
}

}  // namespace
