// One flight is one run of the recording, whatever number the runs file gives it meanwhile: two
// windows on one runs folder, where the other window's run lands in the file mid-flight and this
// window's run is numbered after it; a mission opened whose runs read lands after its first samples;
// a mission saved into a folder that already holds runs. The REC figure, the Plots figures (count,
// LOW, HIGH, the runs drawn faint), the report's chart and the exports see one flight throughout,
// and the exports name it by the number the run history gives it now. Then every road that numbers a
// flight's run anew, as a table of the exports (made as the engineer makes them) against the history's
// numbers: runs flown and reset in memory and saved with the file, a failed write followed by another
// window's run landing first, an export made while paused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "files/altitude_chart.h"
#include "files/run_store.h"
#include "platform/file_chooser.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"
#include "tests/files/svg_texts.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/stand_in_chooser.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/workspace_actions.h"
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

// The runs the exports name: the run column of the craft's rows, each change of it once, and the
// ephemeris's COMMENT naming its run.
struct ExportedRuns {
    std::string csv;
    std::string oem;
};

// Both exports made as the engineer makes them: each action run by the executor with the shell's own
// targets and host, the file written where the save chooser says once it answered.
ExportedRuns ExportRuns(MissionRuntime& mission, const std::filesystem::path& exportFolder) {
    ExportedRuns exported;
    const std::filesystem::path csv = exportFolder / "telemetry.csv", oem = exportFolder / "ephemeris.oem";
    std::filesystem::remove(csv);
    std::filesystem::remove(oem);
    MissionHost host{};
    host.mission = &mission;
    workspace::ActionHostCallbacks callbacks = MakeHostCallbacks(host);
    callbacks.exportDone = nullptr;  // no file opener in a test
    callbacks.showWritten = nullptr;
    bool leave = false, quit = false;
    workspace::ActionTargets targets = MakeActionTargets(mission, nullptr, &leave, &quit);
    platform::testing::StandInChooser chooser;
    const std::pair<int32_t, std::filesystem::path> kExports[] = {{workspace::ActionId_ExportTelemetry, csv},
                                                                  {workspace::ActionId_ExportEphemeris, oem}};
    for (const auto& [action, path] : kExports) {
        const auto queue = std::make_unique<workspace::ActionQueue>();
        workspace::ResetActionQueue(*queue);
        workspace::PushActionRequest(*queue, workspace::MakeActionRequest(action));
        chooser.Choose(path);
        workspace::ExecuteActionQueue(*queue, targets, callbacks);
        platform::WaitForFileChooser(host.chooser);
        EXPECT_TRUE(TakeChosenFile(host, targets, callbacks));
        // Written beside the frame: the frames after it take it in once it lands.
        EXPECT_TRUE(platform::testing::WaitUntil(
            [&] {
                workspace::LandExport(targets, callbacks);
                return !platform::ExportOnItsWay(mission.exporter);
            },
            platform::testing::kHangSeconds));
        EXPECT_TRUE(std::filesystem::exists(path)) << mission.ui->statusText;
    }
    const files::RecordingRing* ring = workspace::FindRecordingRing(*mission.recording, mission.controlledCraftId);
    const std::string craft = ring != nullptr ? ring->bodyName : "";
    std::istringstream rows(ReadText(csv));
    std::string row, last = "-";
    while (std::getline(rows, row)) {
        if (row.empty() || row[0] == '#' || row.rfind("body_name", 0) == 0) continue;
        const size_t comma = row.find(',');
        std::string run = row.substr(comma + 1, row.find(',', comma + 1) - comma - 1);
        if (run.empty()) run = "none";  // a flight the history gives no number
        if (row.compare(0, comma, craft) != 0 || run == last) continue;
        exported.csv += (exported.csv.empty() ? "" : " ") + run;
        last = run;
    }
    std::istringstream lines(ReadText(oem));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("COMMENT Run", 0) == 0) exported.oem = line.substr(8);
    return exported;
}

Shown ShownOf(MissionRuntime& mission, const std::filesystem::path& exportFolder) {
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

    const ExportedRuns exported = ExportRuns(mission, exportFolder);
    s.csvRuns = exported.csv;
    s.oemRun = exported.oem;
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

// The engineer adds a step: the sequence becomes a new version, which the next frame writes.
void AddCoastStep(MissionRuntime& mission) {
    engine::core::SequenceStep coast{};
    coast.start = 20000.0;
    std::snprintf(coast.label, sizeof coast.label, "Coast");
    mission.description->missionSequence.push_back(coast);
}

// Flown with the frame loop's own calls, at a warp that keeps the test short.
void Fly(RunsWindow& window, double seconds) {
    window.mission->ticks.timeWarp = 16.0;
    window.Frames(static_cast<int>(seconds * 60.0 / 16.0));
}

}  // namespace

// Windows A and B fly Earth Orbit on one runs folder; A records; B finishes a run; A's engineer adds a
// step, so A's runs write lands beside the frame and numbers A's run after B's; A flies on.
TEST(RecordingFlight, AnotherWindowsRunLandingMidFlightLeavesTheFlightOneRun) {
    const TempFolder temp("tavrin-recording-flight");
    const std::string folder = (temp.path / "runs").string();
    RunsWindow a(folder), b(folder);
    workspace::StartRecording(*a.mission->recording, a.mission->scene.world.settings.time);
    Fly(a, 160.0);
    ASSERT_EQ(a.mission->runs.currentRun.number, 1);

    b.FlyAndReset();
    LandMissionRunsWrites(*b.mission, true);
    ASSERT_EQ(RunsInFile(folder).size(), 1u) << "B's run is in the file";

    AddCoastStep(*a.mission);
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

namespace {

// A composed mission with no file yet, its runs kept in memory, recording from T+0; `file` is where it
// will be saved, and the runs folder it then has is removed when the test is done.
struct ComposedInMemory {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    std::string file, folder;

    explicit ComposedInMemory(const std::filesystem::path& scenario) : file(scenario.string()) {
        mission->ui = ui.get();
        mission->missionId.clear();  // composed
        std::string key;
        EXPECT_TRUE(screens::NormalRecentPath(file.c_str(), key));
        folder = files::RunsPath(key.c_str());
        OpenMissionRuns(*mission, false, nullptr);
        EXPECT_TRUE(mission->runsAwaitFile) << "the mission has a file already: " << mission->scenarioFile;
        workspace::StartRecording(*mission->recording, 0.0);
    }
    ~ComposedInMemory() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void Fly(int frames) {
        mission->ticks.timeWarp = 16.0;
        SetMissionPaused(*mission, false);
        for (int i = 0; i < frames; ++i) {
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            UpdateMissionRuns(*mission);
        }
        SetMissionPaused(*mission, true);
    }
};

// The exports as the run history numbers the runs now: `flown` are the identities of the flights'
// runs in the order flown, the last one the run being flown.
ExportedRuns HistorysNumbers(const MissionRuntime& mission, const std::vector<std::string>& flown) {
    ExportedRuns expected;
    for (const std::string& identity : flown) {
        int32_t number = 0;
        if (identity == mission.runs.currentRun.identity) number = mission.runs.currentRun.number;
        for (const files::RunRecord& run : mission.runs.runs)
            if (run.identity == identity) number = run.number;
        expected.csv += (expected.csv.empty() ? "" : " ") + (number > 0 ? std::to_string(number) : "none");
        expected.oem = number > 0 ? "Run " + std::to_string(number) : "Run not numbered";
    }
    return expected;
}

void ExpectExports(const ExportedRuns& exported, const ExportedRuns& expected, const ExportedRuns& history,
                   const std::string& when) {
    std::printf("[ flight ] %s: CSV runs \"%s\", ephemeris \"%s\"\n", when.c_str(), exported.csv.c_str(),
                exported.oem.c_str());
    EXPECT_EQ(exported.csv, expected.csv) << when << ": the CSV's run column";
    EXPECT_EQ(exported.oem, expected.oem) << when << ": the ephemeris's comment";
    EXPECT_EQ(history.csv, expected.csv) << when << ": the run history's numbers";
    EXPECT_EQ(history.oem, expected.oem) << when << ": the run history's number of the run flown";
}

}  // namespace

// A composed mission flown in memory, reset, flown again, then saved with its runs into a file whose
// runs folder holds none or three: the save numbers both runs after the folder's, and the exports name
// each flight so, made at once while paused and again after flying on.
TEST(RecordingFlight, FlightsResetBeforeTheFileHasRunsAreExportedByTheHistorysNumbersOnceSaved) {
    struct Case {
        const char* name;
        size_t runsInFolder;
        ExportedRuns saved;  // right after the save, paused
    };
    const Case kCases[] = {
        {"saved where no runs are", 0, {"1 2", "Run 2"}},
        {"saved into a folder with three runs", 3, {"4 5", "Run 5"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const TempFolder temp("tavrin-recording-reset-save");
        ComposedInMemory composed(temp.path / "composed.json");
        MissionRuntime& mission = *composed.mission;
        if (c.runsInFolder > 0) WriteHistory(composed.folder, c.runsInFolder);

        std::vector<std::string> flown{mission.runs.currentRun.identity};
        composed.Fly(300);
        ResetMissionRun(mission);
        UpdateMissionRuns(mission);
        flown.push_back(mission.runs.currentRun.identity);
        composed.Fly(300);
        ASSERT_EQ(mission.runs.currentRun.number, 2) << "numbered in memory";

        KeepMissionRunsWithFile(mission, composed.file);
        LandMissionRunsWrites(mission, true);
        ASSERT_EQ(RunsInFile(composed.folder).size(), c.runsInFolder + 1) << "the save wrote the run flown";
        ASSERT_EQ(RunsInFile(composed.folder).at(flown[0]), static_cast<int32_t>(c.runsInFolder) + 1);
        ExpectExports(ExportRuns(mission, temp.path), c.saved, HistorysNumbers(mission, flown),
                      std::string(c.name) + ", exported while paused");
        composed.Fly(300);
        ExpectExports(ExportRuns(mission, temp.path), c.saved, HistorysNumbers(mission, flown),
                      std::string(c.name) + ", exported after flying on");
    }
}

// Window A's runs write fails (the lock file is a folder); once the lock can be had, window B's run
// lands in the file first; A's next write then numbers A's first run after B's, and its run being
// flown after that: the exports name A's flights so, never by B's number. A run removed from the
// history is named by no number.
TEST(RecordingFlight, AFailedWriteThenAnotherWindowsRunLandingFirstLeavesTheExportsOnTheHistorysNumbers) {
    const TempFolder temp("tavrin-recording-failed-write");
    const std::filesystem::path folder = temp.path / "runs";
    const std::filesystem::path lock = folder / "runs.json.lock";
    std::filesystem::create_directories(lock);
    RunsWindow a(folder.string()), b(folder.string());
    workspace::StartRecording(*a.mission->recording, a.mission->scene.world.settings.time);
    std::vector<std::string> flown{a.mission->runs.currentRun.identity};
    ::testing::internal::CaptureStderr();  // the failed write's log line
    Fly(a, 80.0);
    ResetMissionRun(*a.mission);
    UpdateMissionRuns(*a.mission);
    LandMissionRunsWrites(*a.mission, true);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(a.mission->runsWriter->unwritten) << "the write failed";
    flown.push_back(a.mission->runs.currentRun.identity);
    Fly(a, 40.0);

    std::filesystem::remove(lock);
    b.FlyAndReset();
    LandMissionRunsWrites(*b.mission, true);
    ASSERT_EQ(RunsInFile(folder.string()).size(), 1u) << "B's run is in the file";
    AddCoastStep(*a.mission);
    UpdateMissionRuns(*a.mission);
    LandMissionRunsWrites(*a.mission, true);
    ASSERT_EQ(RunsInFile(folder.string()).at(flown[0]), 2) << "A's first run is numbered after B's";
    ASSERT_EQ(a.mission->runs.currentRun.number, 3);

    ExpectExports(ExportRuns(*a.mission, temp.path), {"2 3", "Run 3"}, HistorysNumbers(*a.mission, flown),
                  "a failed write, then B's run first");
    Fly(a, 40.0);
    ExpectExports(ExportRuns(*a.mission, temp.path), {"2 3", "Run 3"}, HistorysNumbers(*a.mission, flown),
                  "a failed write, then B's run first, flown on");

    std::string message;
    ASSERT_TRUE(RemoveMissionRun(*a.mission, files::FindRunNamed(a.mission->runs, flown[0].c_str(), 0), message))
        << message;
    LandMissionRunsWrites(*a.mission, true);
    ExpectExports(ExportRuns(*a.mission, temp.path), {"none 3", "Run 3"}, HistorysNumbers(*a.mission, flown),
                  "A's first run removed");
}

// A window paused mid-flight while another window's run lands in the file first and its own write
// (a step added) numbers its run after that one: no sample is taken meanwhile, and the exports made
// while paused name the flight by the run's number now.
TEST(RecordingFlight, AnExportMadeWhilePausedNamesTheFlightByTheHistorysNumberNow) {
    const TempFolder temp("tavrin-recording-paused");
    const std::string folder = (temp.path / "runs").string();
    RunsWindow a(folder), b(folder);
    workspace::StartRecording(*a.mission->recording, a.mission->scene.world.settings.time);
    const std::vector<std::string> flown{a.mission->runs.currentRun.identity};
    Fly(a, 80.0);
    a.Frames(1, false);
    ASSERT_TRUE(a.mission->ticks.paused);
    const double pausedAt = a.mission->scene.world.settings.time;
    ExpectExports(ExportRuns(*a.mission, temp.path), {"1", "Run 1"}, HistorysNumbers(*a.mission, flown),
                  "paused, nothing landed");

    b.FlyAndReset();
    LandMissionRunsWrites(*b.mission, true);
    AddCoastStep(*a.mission);
    a.Frames(1, false);
    LandMissionRunsWrites(*a.mission, true);
    a.Frames(1, false);
    ASSERT_EQ(a.mission->runs.currentRun.number, 2) << "A's run is numbered after B's";
    ASSERT_EQ(a.mission->scene.world.settings.time, pausedAt) << "no time flown";
    ExpectExports(ExportRuns(*a.mission, temp.path), {"2", "Run 2"}, HistorysNumbers(*a.mission, flown),
                  "paused while B's run landed first");
}
