// Two windows on one mission, the first's run history window drawn for real and clicked: the run the
// engineer chose stays chosen when a write landing merges the other window's run into its place in
// the list, and "Remove run" removes that run, never the one now in its place. A request queued
// before a landing acts on its own run, and one whose run is gone is refused with a sentence.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "files/run_store.h"
#include "platform/atomic_file.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_style.h"

namespace tavrin::app {
namespace {

using files::testing::TempFolder;
using testing::RunsInFile;
using testing::RunsWindow;
using testing::WriteGate;
using testing::WriteHistory;

// Opens the gate as the test ends, before the windows it holds are closed (they wait for their
// writes), should an assertion end the test early.
struct OpenAtEnd {
    WriteGate& gate;
    ~OpenAtEnd() { gate.Open(); }
};

// The tester's two windows on a history of three runs, the first's writes held at the gate.
struct TwoWindows {
    const TempFolder temp;
    const std::string folder = WrittenHistory((temp.path / "runs").string());
    WriteGate gate;
    RunsWindow first{folder}, second{folder};
    const OpenAtEnd opener{gate};
    const files::RunStore& runs = first.mission->runs;

    explicit TwoWindows(const char* tempName) : temp(tempName) { first.mission->runsWriter->beforeWrite = gate.Hook(); }
    static std::string WrittenHistory(const std::string& folder) {
        WriteHistory(folder, 3);
        return folder;
    }
};

class RunHistoryChoice : public workspace::fixtures::WorkspaceGlTest {
protected:
    RunHistoryChoice() : WorkspaceGlTest("test-run-history-choice") {}

    // One frame of the window's workspace, the run history maximised, as the shell's loop draws it.
    workspace::ActionQueue Frame(RunsWindow& window, float x = -1.0f, float y = -1.0f, bool down = false) {
        workspace::WorkspaceUiState& ui = *window.ui;
        workspace::SetToolWindowOpen(ui, workspace::ToolWindow_IterationWorkflow, true);
        ui.maximisedWindow = workspace::ToolWindow_IterationWorkflow;
        UpdateMissionRuns(*window.mission);
        const workspace::WorkspaceSources sources = MakeWorkspaceSources(*window.mission, nullptr, &frameRate);
        workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
        return DrawFrame(*snapshot, ui, x, y, down);
    }

    // A click: the button up, down, up; the requests the frames pushed.
    std::vector<workspace::ActionRequest> Click(RunsWindow& window, ImVec2 at) {
        std::vector<workspace::ActionRequest> requests;
        for (const bool down : {false, true, false}) {
            const workspace::ActionQueue queue = Frame(window, at.x, at.y, down);
            requests.insert(requests.end(), queue.requests, queue.requests + queue.count);
        }
        return requests;
    }

    // The requests carried out by the shell's own executor and host.
    static void Execute(RunsWindow& window, const std::vector<workspace::ActionRequest>& requests) {
        workspace::ActionQueue queue;
        workspace::ResetActionQueue(queue);
        for (const workspace::ActionRequest& request : requests) workspace::PushActionRequest(queue, request);
        MissionHost host{};
        host.mission = window.mission.get();
        bool leave = false, quit = false;
        workspace::ActionTargets targets = MakeActionTargets(*window.mission, nullptr, &leave, &quit);
        workspace::ExecuteActionQueue(queue, targets, MakeHostCallbacks(host));
    }

    // The first window finishes a run, whose write waits at the gate, and Compare chooses the last
    // run. Gives the run flown.
    std::string FlyAndChooseByCompare(TwoWindows& windows) {
        RunsWindow& first = windows.first;
        const std::string flown = first.FlyAndReset();
        windows.gate.WaitUntilReached(1);
        for (int i = 0; i < 3; ++i) Frame(first);
        Click(first, CompareChip(*first.ui));
        return flown;
    }

    // "Compare", the toolbar's first chip.
    static ImVec2 CompareChip(const workspace::WorkspaceUiState& ui) {
        return {ui.mainAreaX + 16.0f + 12.0f, ui.mainAreaY + 30.0f + 16.0f + 10.0f};
    }

    // Where the last frame drew a label in `colour` with `font` at `size` that `matches` what it spells.
    // Labels on one row read as one line: a label ends where the next glyph lies past a gap no text
    // has within it (a chip's padding, a pane's margin).
    template <typename Matches>
    static bool DrawnLabel(ImFont* font, float size, ImU32 colour, Matches matches, ImVec2& centre) {
        for (const auto& line : workspace::fixtures::DrawnFontGlyphLines(font, colour, size)) {
            for (size_t first = 0, next = 0; first < line.size(); first = next) {
                next = first + 1;
                while (next < line.size() && line[next].quad.box.x0 - line[next - 1].quad.box.x1 < 16.0f) ++next;
                const std::vector<workspace::fixtures::DrawnMonoGlyph> label(line.begin() + first, line.begin() + next);
                if (!matches(workspace::fixtures::SpelledMonoGlyphs(label))) continue;
                centre = {0.5f * (label.front().quad.box.x0 + label.back().quad.box.x1),
                          0.5f * (label.front().quad.box.y0 + label.back().quad.box.y1)};
                return true;
            }
        }
        return false;
    }

    // A chip's label, enabled and not selected.
    static bool ChipLabel(const std::string& spelled, ImVec2& centre) {
        return DrawnLabel(ui::GetKitFonts().regular, 0.0f, ui::ToU32Color(ui::MakeChipStyle(false, true).text),
                          [&spelled](const std::string& text) { return text == spelled; }, centre);
    }

    // The title of a run card, beginning with `prefix`.
    static bool RunCardTitle(const std::string& prefix, ImVec2& centre) {
        return DrawnLabel(ui::GetUiFonts().regular, ImGui::GetFontSize(), ui::ToU32Color(workspace::StrongTextColor()),
                          [&prefix](const std::string& text) { return text.rfind(prefix, 0) == 0; }, centre);
    }

    static std::vector<workspace::ActionRequest> Only(const std::vector<workspace::ActionRequest>& requests,
                                                      int32_t action) {
        std::vector<workspace::ActionRequest> kept;
        for (const workspace::ActionRequest& request : requests)
            if (request.action == action) kept.push_back(request);
        return kept;
    }

    double frameRate = 60.0;
    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

int32_t IndexOf(const files::RunStore& runs, const std::string& identity) {
    for (size_t i = 0; i < runs.runs.size(); ++i)
        if (runs.runs[i].identity == identity) return static_cast<int32_t>(i);
    return -1;
}

// The tester's two windows: the first finishes a run, and Compare chooses it as the last run while
// its write waits behind the other window's. The landing merges the second window's run into that
// place of the list; the choice follows its run, and "Remove run" removes it alone: the second
// window's run is still in runs.json.
TEST_F(RunHistoryChoice, TheChosenRunStaysChosenAcrossALandingAndIsTheOneRemoved) {
    TwoWindows windows("tavrin-run-history-choice");
    RunsWindow &first = windows.first, &second = windows.second;
    const std::string& folder = windows.folder;
    const files::RunStore& runs = windows.runs;

    const std::string chosen = FlyAndChooseByCompare(windows);
    ASSERT_EQ(first.ui->selectedRun, 3) << "Compare chooses the last run";
    ASSERT_EQ(runs.runs[3].identity, chosen);

    const std::string other = second.FlyAndReset();
    LandMissionRunsWrites(*second.mission, true);
    ASSERT_EQ(RunsInFile(folder).count(other), 1u);
    windows.gate.Open();
    LandMissionRunsWrites(*first.mission, true);
    ASSERT_EQ(runs.runs.size(), 5u);
    ASSERT_EQ(runs.runs[3].identity, other) << "the landing put the other window's run in the chosen place";
    for (int i = 0; i < 3; ++i) Frame(first);
    Capture("choice_after_landing.png");
    EXPECT_EQ(first.ui->selectedRun, IndexOf(runs, chosen)) << "the choice stays on its run";

    ImVec2 remove;
    ASSERT_TRUE(ChipLabel("Removerun", remove)) << "no \"Remove run\" chip drawn";
    const std::vector<workspace::ActionRequest> removal = Only(Click(first, remove), workspace::ActionId_DeleteRun);
    ASSERT_EQ(removal.size(), 1u);
    Execute(first, removal);
    EXPECT_STREQ(first.ui->runHistoryMessage, "Run removed.");
    EXPECT_EQ(first.ui->selectedRun, -1);
    EXPECT_EQ(IndexOf(runs, chosen), -1);
    EXPECT_NE(IndexOf(runs, other), -1);
    LandMissionRunsWrites(*first.mission, true);
    const std::map<std::string, int32_t> file = RunsInFile(folder);
    EXPECT_EQ(file.count(chosen), 0u) << "the run the engineer chose is still in runs.json";
    EXPECT_EQ(file.count(other), 1u) << "the other window's run was removed in its place";
    EXPECT_EQ(file.size(), 4u);
    EXPECT_FALSE(windows.gate.reachedInFrame);
}

// Requests pushed by the window before a landing and carried out after it: "Remove run" removes the
// run chosen, wherever the landing moved it; "Restore run" for a run removed meanwhile is refused with
// a sentence, and no other run's sequence is restored nor any run removed.
TEST_F(RunHistoryChoice, ARequestQueuedBeforeALandingActsOnItsOwnRunOrIsRefused) {
    TwoWindows windows("tavrin-run-history-queued");
    RunsWindow &first = windows.first, &second = windows.second;
    const std::string& folder = windows.folder;
    const files::RunStore& runs = windows.runs;

    const std::string chosen = FlyAndChooseByCompare(windows);
    ASSERT_EQ(first.ui->selectedRun, 3);
    Frame(first);
    ImVec2 remove;
    ASSERT_TRUE(ChipLabel("Removerun", remove));
    const std::vector<workspace::ActionRequest> removal = Only(Click(first, remove), workspace::ActionId_DeleteRun);
    ASSERT_EQ(removal.size(), 1u);
    EXPECT_EQ(removal[0].value, 3.0);

    const std::string other = second.FlyAndReset();
    LandMissionRunsWrites(*second.mission, true);
    windows.gate.Open();
    LandMissionRunsWrites(*first.mission, true);
    ASSERT_EQ(runs.runs[3].identity, other);
    Execute(first, removal);
    EXPECT_STREQ(first.ui->runHistoryMessage, "Run removed.");
    EXPECT_EQ(IndexOf(runs, chosen), -1);
    EXPECT_EQ(IndexOf(runs, other), 3);

    // The first run chosen and its restore asked for; the run is removed (another road) before the
    // request is carried out.
    for (int i = 0; i < 3; ++i) Frame(first);
    const std::string gone = runs.runs[0].identity;
    ImVec2 card;
    ASSERT_TRUE(RunCardTitle("Run01·", card)) << "no card for run 1 drawn";
    Click(first, card);
    ASSERT_EQ(first.ui->selectedRun, 0);
    Frame(first);
    ImVec2 restore;
    ASSERT_TRUE(ChipLabel("Restorerun", restore));
    const std::vector<workspace::ActionRequest> restoring =
        Only(Click(first, restore), workspace::ActionId_RestoreRunSequence);
    ASSERT_EQ(restoring.size(), 1u);
    std::string message;
    ASSERT_TRUE(RemoveMissionRun(*first.mission, 0, message)) << message;
    const size_t kept = runs.runs.size();
    const std::vector<engine::core::SequenceStep> sequence = first.mission->description->missionSequence;
    Execute(first, restoring);
    EXPECT_STREQ(first.ui->runHistoryMessage, "That run is no longer in the run history.");
    EXPECT_TRUE(first.ui->runHistoryFailed);
    EXPECT_EQ(runs.runs.size(), kept);
    EXPECT_EQ(IndexOf(runs, gone), -1);
    EXPECT_TRUE(files::SameSequenceSteps(first.mission->description->missionSequence, sequence));
    LandMissionRunsWrites(*first.mission, true);
    const std::map<std::string, int32_t> file = RunsInFile(folder);
    EXPECT_EQ(file.count(chosen), 0u);
    EXPECT_EQ(file.count(gone), 0u);
    EXPECT_EQ(file.count(other), 1u);
}

// A runs.json changed by hand whose runs have identities as long as the choice's field (64 bytes) and
// alike but for their last byte: each run chosen in the drawn window is the one the host's request
// finds by identity. "Restore run" restores its sequence and "Remove run" removes it, never "That run
// is no longer in the run history." for a run that is there.
TEST_F(RunHistoryChoice, ARunWhoseIdentityFillsTheChoicesFieldIsFoundByRestoreAndRemove) {
    const TempFolder temp("tavrin-run-history-long-identity");
    const std::string folder = (temp.path / "runs").string();
    const std::string kIdentities[] = {std::string(files::kRunIdentityBytes, 'a'),
                                       std::string(files::kRunIdentityBytes - 1, 'a') + "b"};
    {
        const std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
        files::RunStore store;
        store.versions.push_back({1, mission->description->missionSequence});
        for (size_t i = 0; i < 2; ++i) {
            files::RunRecord run;
            run.number = static_cast<int32_t>(i + 1);
            run.version = 1;
            run.status = files::RunStatus_Stopped;
            run.duration = 30.0;
            run.identity = kIdentities[i];
            store.runs.push_back(run);
        }
        std::filesystem::create_directories(folder);
        std::string reason;
        ASSERT_TRUE(platform::TryWriteFileAtomically(folder + "/runs.json", files::BuildRunsText(store), reason))
            << reason;
    }
    RunsWindow window{folder};
    const files::RunStore& runs = window.mission->runs;
    ASSERT_EQ(runs.runs.size(), 2u) << window.mission->runs.notice;
    for (int i = 0; i < 3; ++i) Frame(window);

    ImVec2 card, chip;
    ASSERT_TRUE(RunCardTitle("Run01·", card)) << "no card for run 1 drawn";
    Click(window, card);
    ASSERT_EQ(window.ui->selectedRun, 0);
    Frame(window);
    ASSERT_EQ(window.ui->selectedRun, 0) << "the choice no longer finds the run it holds by its identity";
    ASSERT_TRUE(ChipLabel("Restorerun", chip));
    const std::vector<workspace::ActionRequest> restoring =
        Only(Click(window, chip), workspace::ActionId_RestoreRunSequence);
    ASSERT_EQ(restoring.size(), 1u);
    Execute(window, restoring);
    EXPECT_STREQ(window.ui->runHistoryMessage, "That run's sequence is back. Re-run it to bring its results up to date.");
    EXPECT_FALSE(window.ui->runHistoryFailed);

    for (int i = 0; i < 3; ++i) Frame(window);
    const std::string second = runs.runs[1].identity;
    ASSERT_TRUE(RunCardTitle("Run02·", card)) << "no card for run 2 drawn";
    Click(window, card);
    ASSERT_EQ(window.ui->selectedRun, 1);
    Frame(window);
    ASSERT_EQ(window.ui->selectedRun, 1) << "the choice no longer finds the run it holds by its identity";
    ASSERT_TRUE(ChipLabel("Removerun", chip));
    const std::vector<workspace::ActionRequest> removal = Only(Click(window, chip), workspace::ActionId_DeleteRun);
    ASSERT_EQ(removal.size(), 1u);
    Execute(window, removal);
    EXPECT_STREQ(window.ui->runHistoryMessage, "Run removed.");
    EXPECT_FALSE(window.ui->runHistoryFailed);
    EXPECT_EQ(IndexOf(runs, second), -1);
    LandMissionRunsWrites(*window.mission, true);
    const std::map<std::string, int32_t> file = RunsInFile(folder);
    EXPECT_EQ(file.size(), 1u);
    EXPECT_EQ(file.count(second), 0u) << "the run chosen is still in runs.json";
}

}  // namespace
}  // namespace tavrin::app
