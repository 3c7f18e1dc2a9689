// One flight is one run of the recording, whatever number the runs file gives it meanwhile: two
// windows on one runs folder, where the other window's run lands in the file mid-flight and this
// window's run is numbered after it; a mission opened whose runs read lands after its first samples;
// a mission saved into a folder that already holds runs. The REC figure, the Plots figures (count,
// LOW, HIGH, the runs drawn faint), the report's chart and the exports see one flight throughout,
// and the exports name it by the number the run history gives it now.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/altitude_chart.h"
#include "files/run_store.h"
#include "files/telemetry_export.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"
#include "tests/files/svg_texts.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/plots_logic.h"

using namespace tavrin;
using namespace tavrin::app;
using namespace tavrin::app::testing;
using tavrin::files::testing::TempFolder;

namespace {

// What the windows show of the controlled craft's recording.
struct Shown {
    int32_t samples = 0;         // in the ring
    int32_t runs = 0;            // runs the ring holds (the earlier ones drawn faint)
    double recSeconds = 0;       // the REC figure
    int32_t plotsCount = 0;      // the Plots window's sample count
    double lowKm = 0, highKm = 0;
    double allLowKm = 0, allHighKm = 0;  // over every sample of the ring
    std::string chartFrom, chartTo;      // the report chart's time axis, first and last
    std::string csvRuns;                 // the runs the telemetry CSV names, in order, each once
    std::string oemRun;                  // the ephemeris's COMMENT naming its run
};

std::string Describe(const Shown& s) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "%d samples in %d run(s); REC %.0f s; Plots %d samples, LOW %.3f km HIGH %.3f km (flown %.3f to "
                  "%.3f km); report chart %s to %s; CSV runs %s; ephemeris \"%s\"",
                  s.samples, s.runs, s.recSeconds, s.plotsCount, s.lowKm, s.highKm, s.allLowKm, s.allHighKm,
                  s.chartFrom.c_str(), s.chartTo.c_str(), s.csvRuns.c_str(), s.oemRun.c_str());
    return text;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Shown ShownOf(const MissionRuntime& mission, const std::filesystem::path& exportFolder) {
    Shown s;
    const files::RecordingRing* ring = workspace::FindRecordingRing(*mission.recording, mission.controlledCraftId);
    if (ring == nullptr) return s;
    s.samples = files::RecordingSampleCount(*ring);
    for (int32_t k = 0; k < s.samples; ++k) s.runs += files::RecordingRunStartsAt(*ring, k) ? 1 : 0;
    s.recSeconds = workspace::RecordingSpanSeconds(ring);
    const workspace::ChannelStats stats = workspace::ComputeChannelStats(*ring, 0, 0);
    s.plotsCount = stats.count;
    s.lowKm = stats.low;
    s.highKm = stats.high;
    const files::RecordedFieldRange all = files::FindRecordedFieldRange(*ring, 0, 0, s.samples);
    s.allLowKm = all.low / 1000.0;
    s.allHighKm = all.high / 1000.0;
    for (const files::testing::SvgText& text : files::testing::SvgTexts(files::BuildAltitudeChartSvg(*ring))) {
        if (!files::testing::SvgHasAttribute(text.tag, "y") || files::testing::SvgAttribute(text.tag, "y") != 230.0)
            continue;
        (s.chartFrom.empty() ? s.chartFrom : s.chartTo) = text.text;
    }

    files::ExportContext context{};
    context.missionName = "Earth Orbit";
    context.hasStartDate = true;
    context.startDate = mission.scene.startDate;
    context.objectId = mission.controlledCraftId;
    char message[200] = "";
    const std::filesystem::path csv = exportFolder / "telemetry.csv", oem = exportFolder / "ephemeris.oem";
    EXPECT_TRUE(files::WriteTelemetryCsv(*mission.recording, csv.c_str(), message, sizeof message, &context)) << message;
    EXPECT_TRUE(files::WriteOemEphemeris(*mission.recording, oem.c_str(), context, context.startDate, message,
                                         sizeof message))
        << message;
    // The run column of the craft's rows, each change of it once.
    std::istringstream rows(ReadText(csv));
    std::string row, last = "-";
    while (std::getline(rows, row)) {
        if (row.empty() || row[0] == '#' || row.rfind("body_name", 0) == 0) continue;
        const size_t comma = row.find(',');
        const std::string run = row.substr(comma + 1, row.find(',', comma + 1) - comma - 1);
        if (row.compare(0, comma, ring->bodyName) != 0 || run == last) continue;
        s.csvRuns += (s.csvRuns.empty() ? "" : " ") + run;
        last = run;
    }
    std::istringstream lines(ReadText(oem));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("COMMENT Run", 0) == 0) s.oemRun = line.substr(8);
    return s;
}

// Every figure of one flight recorded from T+0 for `seconds`, run `number` in the history.
void ExpectOneFlight(const Shown& s, int32_t number, double seconds) {
    SCOPED_TRACE(Describe(s));
    EXPECT_EQ(s.runs, 1) << "the flight was cut into runs";
    EXPECT_NEAR(s.recSeconds, seconds, 1.0) << "the REC figure";
    EXPECT_EQ(s.plotsCount, s.samples) << "the Plots window's count";
    EXPECT_DOUBLE_EQ(s.lowKm, s.allLowKm) << "the Plots window's LOW";
    EXPECT_DOUBLE_EQ(s.highKm, s.allHighKm) << "the Plots window's HIGH";
    EXPECT_EQ(s.chartFrom, "T+ 00:00:00") << "the report chart's first time";
    EXPECT_EQ(s.csvRuns, std::to_string(number)) << "the CSV names the flight by its number now";
    EXPECT_EQ(s.oemRun, "Run " + std::to_string(number)) << "the ephemeris names the flight by its number now";
}

// Flown with the frame loop's own calls, at a warp that keeps the test short.
void Fly(Window& window, double seconds) {
    window.mission->ticks.timeWarp = 16.0;
    window.Frames(static_cast<int>(seconds * 60.0 / 16.0));
}

}  // namespace

// Windows A and B fly Earth Orbit on one runs folder; A records; B finishes a run; A's engineer adds a
// step, so A's runs write lands beside the frame and numbers A's run after B's; A flies on.
TEST(RecordingFlight, AnotherWindowsRunLandingMidFlightLeavesTheFlightOneRun) {
    const TempFolder temp("tavrin-recording-flight");
    const std::string folder = (temp.path / "runs").string();
    Window a(folder), b(folder);
    workspace::StartRecording(*a.mission->recording, a.mission->scene.world.settings.time);
    Fly(a, 160.0);
    ASSERT_EQ(a.mission->runs.currentRun.number, 1);

    b.FlyAndReset();
    LandMissionRunsWrites(*b.mission, true);
    ASSERT_EQ(RunsInFile(folder).size(), 1u) << "B's run is in the file";

    std::vector<engine::core::SequenceStep>& sequence = a.mission->description->missionSequence;
    engine::core::SequenceStep coast{};
    coast.start = 20000.0;
    std::snprintf(coast.label, sizeof coast.label, "Coast");
    sequence.push_back(coast);
    UpdateMissionRuns(*a.mission);
    LandMissionRunsWrites(*a.mission, true);
    ASSERT_EQ(a.mission->runs.currentRun.number, 2) << "A's run is numbered after B's";
    Fly(a, 160.0);
    ASSERT_EQ(a.mission->runs.currentRun.number, 2);

    const Shown shown = ShownOf(*a.mission, temp.path);
    std::printf("[ flight ] two windows, a run landing mid-flight: %s\n", Describe(shown).c_str());
    ExpectOneFlight(shown, 2, 320.0);

    // B finishes another run, which lands first; then A's reset ends A's flight, and A's write numbers
    // A's run after B's, 3: the exports name the flight so, and the next flight, run 4, is a run of
    // its own.
    b.FlyAndReset();
    LandMissionRunsWrites(*b.mission, true);
    const std::string flown = a.mission->runs.currentRun.identity;
    ResetMissionRun(*a.mission);
    UpdateMissionRuns(*a.mission);
    LandMissionRunsWrites(*a.mission, true);
    ASSERT_EQ(RunsInFile(folder).at(flown), 3);
    ASSERT_EQ(a.mission->runs.currentRun.number, 4);
    Fly(a, 30.0);
    const Shown next = ShownOf(*a.mission, temp.path);
    SCOPED_TRACE(Describe(next));
    EXPECT_EQ(next.runs, 2);
    EXPECT_EQ(next.plotsCount, next.samples - shown.samples);
    EXPECT_NEAR(next.recSeconds, 30.0, 1.0);
    EXPECT_EQ(next.csvRuns, "3 4");
    EXPECT_EQ(next.oemRun, "Run 4");
}

// A mission opened on a folder with three runs, its read taken in only after it flew and recorded a
// while: its run, numbered 1 until then, is run 4, and the flight one run.
TEST(RecordingFlight, AnOpeningReadLandingAfterTheFirstSamplesLeavesTheFlightOneRun) {
    const TempFolder temp("tavrin-recording-late-read");
    const std::string folder = (temp.path / "runs").string();
    WriteHistory(folder, 3);
    const auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    const std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    mission->ui = ui.get();
    OpenMissionRuns(*mission, false, folder.c_str());
    ASSERT_EQ(mission->runs.currentRun.number, 1);
    workspace::StartRecording(*mission->recording, 0.0);
    mission->ticks.timeWarp = 16.0;
    SetMissionPaused(*mission, false);
    // The frames before the read is taken in: the flight, not the runs.
    for (int i = 0; i < 300; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    TakeInMissionRunsRead(*mission, true);
    ASSERT_EQ(mission->runs.currentRun.number, 4);
    for (int i = 0; i < 300; ++i) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        UpdateMissionRuns(*mission);
    }
    const Shown shown = ShownOf(*mission, temp.path);
    std::printf("[ flight ] an opening read landing late: %s\n", Describe(shown).c_str());
    ExpectOneFlight(shown, 4, 160.0);
}

// A mission kept in memory until the engineer saves it with its state into a file whose runs folder
// already holds three runs: the save moves its runs there, numbered after those, and the flight
// recorded before and after the save is one run, run 4.
TEST(RecordingFlight, ASaveIntoAFolderThatHoldsRunsLeavesTheFlightOneRun) {
    const TempFolder temp("tavrin-recording-save");
    const auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    const std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    mission->ui = ui.get();
    mission->missionId.clear();  // composed: no file yet
    mission->scenarioFile = (temp.path / "composed.json").string();
    std::string key;
    ASSERT_TRUE(screens::NormalRecentPath(mission->scenarioFile.c_str(), key));
    mission->scenarioFile.clear();
    OpenMissionRuns(*mission, false, nullptr);
    ASSERT_TRUE(mission->runsAwaitFile) << "the mission has a file already: " << mission->scenarioFile;
    const std::string folder = files::RunsPath(key.c_str());
    WriteHistory(folder, 3);
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};

    workspace::StartRecording(*mission->recording, 0.0);
    mission->ticks.timeWarp = 16.0;
    SetMissionPaused(*mission, false);
    const auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            UpdateMissionRuns(*mission);
        }
    };
    fly(300);
    ASSERT_EQ(mission->runs.currentRun.number, 1);
    KeepMissionRunsWithFile(*mission, (temp.path / "composed.json").string());
    LandMissionRunsWrites(*mission, true);
    ASSERT_EQ(mission->runs.currentRun.number, 4) << "the run is numbered after the folder's";
    ASSERT_EQ(RunsInFile(folder).size(), 3u);
    fly(300);
    const Shown shown = ShownOf(*mission, temp.path);
    std::printf("[ flight ] a save into a folder with runs: %s\n", Describe(shown).c_str());
    ExpectOneFlight(shown, 4, 160.0);
}
