// A sentence belongs to its mission and its moment, read from what the workspace draws on the shell's
// frame road (the runs landed, the snapshot built, the workspace drawn):
// - a mission left with a run not yet saved, its write's failure in red and an export's failure in the
//   Export Center: the next mission the shell starts on its long-lived workspace state says none of them;
// - two writes landing in one wait, the first failing and the second putting everything in the file:
//   no failure stays red;
// - a notice of the opening read (a damaged runs file kept aside) that lands in one wait with a write:
//   it stays said through that write and the next, never taken for a failure that a write mends;
// - a damaged runs file kept aside by a write that lands before the opening read is taken in: the run
//   history says so, naming the copy, once, and keeps saying it through the writes that land.
// Pictures go under the build folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "files/run_write_beside_frame.h"
#include "mission/calendar_text.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "tests/app/runs_said_drawn.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/windows/data_window_style.h"

namespace tavrin::app {
namespace {

using files::testing::TempFolder;
using testing::RunHistorySpelled;
using testing::RunsInFile;
using testing::StatusBarSpelled;
using testing::RunsWindow;
using workspace::fixtures::WithoutSpaces;

const std::string kExportCenter = "##workspace_window_" + std::to_string(workspace::ToolWindow_ExportCenter);

bool ChooseNoFile(void*, int32_t, std::string&) { return false; }

class RunSentences : public workspace::fixtures::WorkspaceGlTest {
protected:
    RunSentences() : WorkspaceGlTest("test-run-sentences") {}

    // Frames of the mission's workspace with `window` maximised, as the shell's loop draws them.
    void Frames(MissionRuntime& mission, int32_t window, int count = 3) {
        workspace::WorkspaceUiState& ui = *mission.ui;
        workspace::SetToolWindowOpen(ui, window, true);
        ui.maximisedWindow = window;
        for (int i = 0; i < count; ++i) {
            UpdateMissionRuns(mission);
            const workspace::WorkspaceSources sources = MakeWorkspaceSources(mission, nullptr, &frameRate);
            workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
            DrawFrame(*snapshot, ui, -1.0f, -1.0f, false);
        }
    }

    // The mouse rests along the foot of the maximised run history (its strip) until a tooltip spells
    // `whole`; what the last one spelled.
    std::string RunHistoryTooltip(MissionRuntime& mission, const std::string& whole) {
        std::string tip;
        const ImGuiWindow* shown = ImGui::FindWindowByName(
            ("##workspace_window_" + std::to_string(workspace::ToolWindow_IterationWorkflow)).c_str());
        if (shown == nullptr || !shown->WasActive) return "(the run history is not drawn)";
        const float left = shown->Pos.x, right = shown->Pos.x + shown->Size.x, bottom = shown->Pos.y + shown->Size.y;
        for (float y = bottom - 60.0f; y < bottom && tip.find(whole) == std::string::npos; y += 6.0f) {
            for (float x = left + 300.0f; x < right && tip.find(whole) == std::string::npos; x += 200.0f) {
                for (int i = 0; i < 4; ++i) {
                    const workspace::WorkspaceSources sources = MakeWorkspaceSources(mission, nullptr, &frameRate);
                    workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
                    DrawFrame(*snapshot, *mission.ui, x, y, false);
                }
                tip = tavrin::testing::SpelledTooltip();
            }
        }
        return tip;
    }

    double frameRate = 60.0;
    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
    // The colours the sentences are drawn in (the theme is set up with the context).
    void SetUp() override {
        WorkspaceGlTest::SetUp();
        if (window == nullptr) return;
        danger = ui::ToU32Color(ui::DangerColor(1.0f));
        warning = ui::ToU32Color(ui::WarningColor(1.0f));
        success = ui::ToU32Color(ui::SuccessColor(1.0f));
    }
    ImU32 danger = 0, warning = 0, success = 0;
};

// The shell starts each mission on its one workspace state (StartNextMission), and the mission's
// runs open in a folder of the test's.
std::unique_ptr<MissionRuntime> NextMission(const char* id, mission::ScenarioDescription& description,
                                            workspace::WorkspaceUiState& ui, const std::string& runsFolder) {
    engine::scene::SimulationScene built =
        mission::BuildTemplateMission(mission::TemplateIndexFromText(id), mission::CurrentUtcDate());
    std::unique_ptr<MissionRuntime> mission = StartNextMission(built, description, ui);
    OpenMissionRuns(*mission, false, runsFolder.c_str());
    TakeInMissionRunsRead(*mission, true);
    return mission;
}

// A mission whose runs folder holds a runs.json of `text`, opened on `ui`: its opening read has read
// the file, and waits for the frame to take it in.
std::unique_ptr<MissionRuntime> OpenOnRunsFile(const std::filesystem::path& runs, const std::string& text,
                                               workspace::WorkspaceUiState& ui) {
    std::filesystem::create_directories(runs);
    std::ofstream(runs / "runs.json", std::ios::binary) << text;
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    mission->ui = &ui;
    OpenMissionRuns(*mission, false, runs.string().c_str());
    platform::JoinRead(*mission->runsRead);
    return mission;
}

void FlyAndFinish(MissionRuntime& mission) {
    SetMissionPaused(mission, false);
    for (int i = 0; i < 10; ++i) {
        AdvanceMissionFrame(mission, testing::kNoKeys, 1.0 / 60.0);
        UpdateMissionRuns(mission);
    }
    ResetMissionRun(mission);
    LandMissionRunsWrites(mission, true);
}

TEST_F(RunSentences, TheNextMissionSaysNothingOfTheLast) {
    TempFolder folder("tavrin-run-sentences");
    const std::filesystem::path first = folder.path / "first", second = folder.path / "second";
    std::filesystem::create_directories(first / "runs.json.lock");  // its runs cannot be written
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    ::testing::internal::CaptureStderr();

    std::unique_ptr<MissionRuntime> left = NextMission("earth-orbit", description, *ui, first.string());
    FlyAndFinish(*left);
    const std::string failure = left->runsWriter->unwrittenWhy;
    ASSERT_NE(failure.find("runs.json.lock\" is not a regular file"), std::string::npos) << failure;
    bool leave = false, quit = false;
    workspace::ActionTargets targets = MakeActionTargets(*left, nullptr, &leave, &quit);
    workspace::ActionHostCallbacks host{};
    host.chooseFile = ChooseNoFile;
    workspace::ExportEphemeris(targets, host);  // no telemetry recorded: the export fails
    const std::string exported = ui->exportOutcome;
    ASSERT_EQ(exported.rfind("Export failed: ", 0), 0u) << exported;

    // What the mission left says: each is drawn, so each reading below can see it.
    Frames(*left, workspace::ToolWindow_IterationWorkflow);
    Capture("left_run_history.png");
    EXPECT_EQ(StatusBarSpelled(warning).spelled, WithoutSpaces("1 run not yet saved."));
    const std::string red = RunHistorySpelled(danger);
    EXPECT_TRUE(workspace::fixtures::IsCutOf(red, WithoutSpaces(failure)) || red == WithoutSpaces(failure)) << red;
    Frames(*left, workspace::ToolWindow_ExportCenter);
    Capture("left_export_center.png");
    EXPECT_EQ(tavrin::testing::SpelledInWindows(kExportCenter.c_str(), danger), WithoutSpaces(exported));

    // Left without those runs, as the engineer may; the shell starts the next mission.
    left.reset();
    std::unique_ptr<MissionRuntime> next = NextMission("earth-moon", description, *ui, second.string());
    Frames(*next, workspace::ToolWindow_IterationWorkflow);
    Capture("next_run_history.png");
    EXPECT_EQ(StatusBarSpelled(warning).spelled, "") << "the last mission's runs are no news here";
    EXPECT_EQ(RunHistorySpelled(danger), "") << "the last mission's failure is no news here";
    Frames(*next, workspace::ToolWindow_ExportCenter);
    Capture("next_export_center.png");
    for (const ImU32 colour : {danger, success})  // a failure, or an outcome without its kind
        EXPECT_EQ(tavrin::testing::SpelledInWindows(kExportCenter.c_str(), colour), "")
            << "the last mission's export is no news here";

    // Its own failure is said as ever, and its own run waits.
    std::filesystem::create_directories(second / "runs.json.lock");
    FlyAndFinish(*next);
    Frames(*next, workspace::ToolWindow_IterationWorkflow);
    EXPECT_EQ(StatusBarSpelled(warning).spelled, WithoutSpaces("1 run not yet saved."));
    EXPECT_NE(RunHistorySpelled(danger), "");
    next.reset();
    ::testing::internal::GetCapturedStderr();
}

// The first write fails (its lock file is a folder), the second, in the same wait, finds the lock
// again and puts both runs in the file: the run history says no failure, the status line no run waiting.
TEST_F(RunSentences, AFailureMendedInTheSameWaitIsNotSaid) {
    TempFolder folder("tavrin-run-sentences-wait");
    const std::filesystem::path runs = folder.path / "runs";
    const std::filesystem::path lockPath = runs / "runs.json.lock";
    std::filesystem::create_directories(lockPath);
    RunsWindow window(runs.string());
    testing::WriteGate gate;
    std::atomic<int> writes{0};
    window.mission->runsWriter->beforeWrite = [&writes, &lockPath, hold = gate.Hook()] {
        if (++writes == 2) std::filesystem::remove(lockPath);  // on the worker, between the two writes
        hold();
    };
    ::testing::internal::CaptureStderr();
    const std::string firstRun = window.FlyAndReset();  // its write waits at the gate
    gate.WaitUntilReached(1);
    const std::string secondRun = window.FlyAndReset();  // its write is due once the first has landed
    gate.Open();
    LandMissionRunsWrites(*window.mission, true);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(writes.load(), 2);
    ASSERT_EQ(RunsInFile(runs.string()).size(), 2u) << "the second write put both runs in the file";

    Frames(*window.mission, workspace::ToolWindow_IterationWorkflow);
    Capture("mended_in_one_wait.png");
    EXPECT_EQ(RunHistorySpelled(danger), "") << "a failure the same wait mended is still said";
    EXPECT_EQ(StatusBarSpelled(warning).spelled, "");
    EXPECT_EQ(window.Shown(), "");
}

// The opening read finds runs.json damaged (a string JSON refuses) and lands in one wait with a run's
// write, which keeps the file aside and writes the run: the notice is said, and stays said after that
// write and the next, both of which land: it is no failure a write mends.
TEST_F(RunSentences, AReadNoticeStaysThroughTheWritesThatLand) {
    TempFolder folder("tavrin-run-sentences-notice");
    const std::filesystem::path runs = folder.path / "runs";
    const std::string damaged = "{\"runs\": [{\"number\": 1, \"craft\": \"Kes\\qtrel\"}]}";
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    ::testing::internal::CaptureStderr();
    std::unique_ptr<MissionRuntime> mission = OpenOnRunsFile(runs, damaged, *ui);

    // The read lands and goes to the writer (as the frame hands it over); a run finishes while the
    // writer takes it in, so one wait lands both.
    files::RunsFileRead read;
    ASSERT_TRUE(platform::TakeFinishedRead(*mission->runsRead, read));
    mission->runsRead.reset();
    files::HandRunsReadToWriter(*mission->runsWriter, mission->runs, std::move(read));
    // Frames of the flight without a landing between: each notes the run's figures as the frame's
    // runs update does after taking in what landed.
    SetMissionPaused(*mission, false);
    for (int i = 0; i < 10; ++i) {
        AdvanceMissionFrame(*mission, testing::kNoKeys, 1.0 / 60.0);
        files::UpdateRunSummary(mission->runs, MissionRunFigures(*mission));
    }
    ResetMissionRun(*mission);
    LandMissionRunsWrites(*mission, true);
    const std::string notice = mission->runs.notice;
    ASSERT_NE(notice.find("the escape \"\\q\" at line 1, column 38 is not one JSON knows."), std::string::npos) << notice;
    EXPECT_EQ(files::testing::ReadAll(runs / "runs.json.damaged"), damaged) << "kept aside by the write";
    EXPECT_EQ(RunsInFile(runs.string()).size(), 1u);

    Frames(*mission, workspace::ToolWindow_IterationWorkflow);
    Capture("notice_after_one_wait.png");
    const std::string said = RunHistorySpelled(danger);
    EXPECT_TRUE(workspace::fixtures::IsCutOf(said, WithoutSpaces(notice)) || said == WithoutSpaces(notice)) << said;
    FlyAndFinish(*mission);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(RunsInFile(runs.string()).size(), 2u);
    Frames(*mission, workspace::ToolWindow_IterationWorkflow);
    Capture("notice_after_the_next_write.png");
    EXPECT_EQ(RunHistorySpelled(danger), said) << "the notice gave way to a word that the runs are written";
    EXPECT_EQ(ui->runHistoryMessage, notice);
}

// The opening read of a damaged runs.json is held back (a slow disk, a long file) while a run is flown
// and finished on the frame's road: the run's write lands first, reads the file again, keeps its bytes
// aside and writes the run; the read lands after it, out of date. The run history says, in red, that the
// earlier runs could not be read and where the file's bytes were kept (cut on the strip, whole on
// hover), and keeps saying it through the next write that lands. Rows: the write that keeps the copy
// lands first; a write that failed for want of the lock comes before it (its failure said, then
// mended: the notice, not the word that the runs are written, takes its place); the file held a run
// that could not be kept among one that could; and, on the read's own road, the read lands between
// the failed write and the one that mends it (its notice, said over the failure, is no failure either).
TEST_F(RunSentences, AWriteLandingBeforeTheOpeningReadSaysTheCopyItKeptAside) {
    struct Row {
        const char* name;
        std::string text;       // runs.json as the mission opens
        bool lockFailsFirst;    // the first write finds the lock file a folder
        bool readLandsBetween;  // the read lands after that failed write, before the lock is free
        const char* opening;    // how the sentence begins
        const char* problem;    // a part of the reader's own sentence
        bool namesCopy;         // the ending follows " The file was kept aside as " and the copy's path
        const char* ending;
        size_t runsWritten;     // in runs.json after the first write that lands whole
    };
    const std::string damaged = "{\"runs\": [{\"number\": 1, \"craft\": \"Kes\\qtrel\"}]}";
    const char* damage = "the escape \"\\q\" at line 1, column 38 is not one JSON knows.";
    const Row kRows[] = {
        {"damaged", damaged, false, false, "The mission's earlier runs could not be read from ", damage, true,
         " and a new history begins.", 1},
        {"after_a_failed_write", damaged, true, false, "The mission's earlier runs could not be read from ", damage,
         true, " and a new history begins.", 2},
        {"a_run_left_out",
         "{\"runs\": [{\"number\": 1, \"craft\": \"Kestrel\", \"duration\": 30, \"id\": \"aaaa\"},"
         " {\"number\": 2, \"craft\": 7, \"duration\": 30, \"id\": \"bbbb\"}]}",
         false, false, "Not every earlier run of the mission could be read from ", "", true, ".", 2},
        {"read_between", damaged, true, true, "The mission's earlier runs could not be read from ", damage, false,
         " The file is kept aside at the next save and a new history begins.", 2},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        TempFolder folder((std::string("tavrin-run-sentences-first-") + row.name).c_str());
        const std::filesystem::path runs = folder.path / "runs";
        const std::filesystem::path lockPath = runs / "runs.json.lock";
        if (row.lockFailsFirst) std::filesystem::create_directories(lockPath);
        auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
        ::testing::internal::CaptureStderr();
        std::unique_ptr<MissionRuntime> mission = OpenOnRunsFile(runs, row.text, *ui);
        // The read has read the damaged file, but the frame does not see it land until the test says.
        platform::ReadBesideFramePtr<files::RunsFileRead> heldBack = std::move(mission->runsRead);

        FlyAndFinish(*mission);
        if (row.lockFailsFirst) {
            const std::string failure = mission->runsWriter->unwrittenWhy;
            ASSERT_NE(failure.find("runs.json.lock\" is not a regular file"), std::string::npos) << failure;
            Frames(*mission, workspace::ToolWindow_IterationWorkflow);
            const std::string red = RunHistorySpelled(danger);
            EXPECT_TRUE(workspace::fixtures::IsCutOf(red, WithoutSpaces(failure)) || red == WithoutSpaces(failure)) << red;
            EXPECT_FALSE(std::filesystem::exists(runs / "runs.json.damaged")) << "kept aside without the lock";
            if (row.readLandsBetween) {
                mission->runsRead = std::move(heldBack);
                Frames(*mission, workspace::ToolWindow_IterationWorkflow);
                EXPECT_EQ(mission->runsRead, nullptr) << "the read was not taken in";
            }
            std::filesystem::remove(lockPath);
            FlyAndFinish(*mission);
        }
        EXPECT_EQ(files::testing::ReadAll(runs / "runs.json.damaged"), row.text) << "kept aside by the write";
        EXPECT_EQ(RunsInFile(runs.string()).size(), row.runsWritten);
        if (heldBack) mission->runsRead = std::move(heldBack);  // lands now, after the write
        Frames(*mission, workspace::ToolWindow_IterationWorkflow);
        EXPECT_EQ(mission->runsRead, nullptr) << "the read was not taken in";
        Capture((std::string("first_write_") + row.name + ".png").c_str());

        const std::string notice = ui->runHistoryMessage;
        const std::string begins = row.opening + ("\"" + (runs / "runs.json").string() + "\"") + ". ";
        const std::string ends =
            (row.namesCopy ? " The file was kept aside as \"" + (runs / "runs.json.damaged").string() + "\"" : "") + row.ending;
        EXPECT_TRUE(ui->runHistoryFailed);
        EXPECT_EQ(notice.rfind(begins, 0), 0u) << notice;
        EXPECT_NE(notice.find(row.problem), std::string::npos) << notice;
        EXPECT_TRUE(notice.size() >= ends.size() && notice.compare(notice.size() - ends.size(), ends.size(), ends) == 0)
            << notice;
        const std::string said = RunHistorySpelled(danger);
        EXPECT_TRUE(workspace::fixtures::IsCutOf(said, WithoutSpaces(notice)) || said == WithoutSpaces(notice)) << said;
        const std::string tip = RunHistoryTooltip(*mission, WithoutSpaces(notice));
        EXPECT_NE(tip.find(WithoutSpaces(notice)), std::string::npos) << "hovering the strip shows: " << tip;
        Capture((std::string("first_write_") + row.name + "_hovered.png").c_str());

        // The next write lands whole: the notice stays, the only one of its kind.
        FlyAndFinish(*mission);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(RunsInFile(runs.string()).size(), row.runsWritten + 1);
        Frames(*mission, workspace::ToolWindow_IterationWorkflow);
        EXPECT_EQ(RunHistorySpelled(danger), said) << "the notice gave way after the next write";
        EXPECT_EQ(ui->runHistoryMessage, notice);
        EXPECT_FALSE(std::filesystem::exists(runs / "runs.json.damaged-2")) << "kept aside twice";
        if (!row.readLandsBetween) {
            EXPECT_EQ(log.find("kept aside at the next save"), std::string::npos) << "the out-of-date read was said:\n" << log;
        }
    }
}

}  // namespace
}  // namespace tavrin::app
