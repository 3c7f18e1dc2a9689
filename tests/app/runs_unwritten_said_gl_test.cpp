// Two windows on one mission whose runs file's lock cannot be had (its lock file is a folder), each
// drawn for real on the frame road the shell takes (the runs landed, the snapshot built, the workspace
// drawn): while a window's runs are not in runs.json its run history says why in red and its status
// line says, in a few words, what waits (the whole sentence on hover), whichever window is open. Once
// the lock can be had again and each window's next write has landed, neither window says any write
// failed: the run history says the runs are all written, and the status line no longer speaks of them.
// Pictures of both states go under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "files/run_write_beside_frame.h"
#include "tests/app/runs_said_drawn.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/windows/data_window_style.h"

namespace tavrin::app {
namespace {

using files::testing::TempFolder;
using testing::RunHistorySpelled;
using testing::RunsInFile;
using testing::StatusBarSpelled;
using testing::StatusBarText;
using testing::RunsWindow;
using workspace::fixtures::WithoutSpaces;

class RunsUnwrittenSaid : public workspace::fixtures::WorkspaceGlTest {
protected:
    RunsUnwrittenSaid() : WorkspaceGlTest("test-runs-unwritten-said") {}

    // One frame of the window's workspace, the run history maximised, as the shell's loop draws it.
    void Frame(RunsWindow& window, float x = -1.0f, float y = -1.0f) {
        workspace::WorkspaceUiState& ui = *window.ui;
        workspace::SetToolWindowOpen(ui, workspace::ToolWindow_IterationWorkflow, true);
        ui.maximisedWindow = workspace::ToolWindow_IterationWorkflow;
        UpdateMissionRuns(*window.mission);
        const workspace::WorkspaceSources sources = MakeWorkspaceSources(*window.mission, nullptr, &frameRate);
        workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
        DrawFrame(*snapshot, ui, x, y, false);
    }
    void Frames(RunsWindow& window, int count = 3) {
        for (int i = 0; i < count; ++i) Frame(window);
    }

    double frameRate = 60.0;
    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

TEST_F(RunsUnwrittenSaid, AFailedWriteIsSaidInBothWindowsWhileItStandsAndNoLonger) {
    TempFolder folder("tavrin-runs-unwritten-said");
    const std::filesystem::path runs = folder.path / "runs";
    ASSERT_NO_FATAL_FAILURE(testing::WriteHistory(runs.string(), 1));  // one run another window wrote
    const std::string earlier = RunsInFile(runs.string()).begin()->first;
    const std::filesystem::path lockPath = runs / "runs.json.lock";
    std::filesystem::create_directories(lockPath);  // the lock file is a folder
    RunsWindow first(runs.string()), second(runs.string());
    ::testing::internal::CaptureStderr();

    // The first window finishes a run and removes the earlier one; the second finishes a run. No write
    // can take the lock.
    const std::string firstRun = first.FlyAndReset();
    LandMissionRunsWrites(*first.mission, true);
    std::string message;
    ASSERT_EQ(first.mission->runs.runs[0].identity, earlier);
    ASSERT_TRUE(RemoveMissionRun(*first.mission, 0, message)) << message;
    LandMissionRunsWrites(*first.mission, true);
    const std::string secondRun = second.FlyAndReset();
    LandMissionRunsWrites(*second.mission, true);

    const ImU32 danger = ui::ToU32Color(ui::DangerColor(1.0f));
    const ImU32 warning = ui::ToU32Color(ui::WarningColor(1.0f));
    struct Said {
        RunsWindow* window;
        const char* name;
        const char* waits;  // the status line's few words
    };
    const Said kUnwritten[] = {{&first, "first", "1 run and 1 removal not yet saved."},
                               {&second, "second", "1 run not yet saved."}};
    for (const Said& s : kUnwritten) {
        const files::RunsWriter& writer = *s.window->mission->runsWriter;
        ASSERT_TRUE(writer.unwritten) << s.name;
        const std::string why = writer.unwrittenWhy;
        ASSERT_NE(why.find("runs.json.lock\" is not a regular file"), std::string::npos) << why;
        Frames(*s.window);
        Capture((std::string("unwritten_") + s.name + ".png").c_str());
        // The run history's strip: the write's sentence in red (cut there, whole on hover).
        const std::string red = RunHistorySpelled(danger);
        EXPECT_TRUE(workspace::fixtures::IsCutOf(red, WithoutSpaces(why)) || red == WithoutSpaces(why))
            << s.name << ": " << red;
        // The status line: the few words, and the whole sentence over them.
        const StatusBarText line = StatusBarSpelled(warning);
        EXPECT_EQ(line.spelled, WithoutSpaces(s.waits)) << s.name;
        for (int i = 0; i < 4; ++i)
            Frame(*s.window, 0.5f * (line.min.x + line.max.x), 0.5f * (line.min.y + line.max.y));
        EXPECT_EQ(tavrin::testing::SpelledTooltip(), WithoutSpaces(std::string(s.waits) + " " + why)) << s.name;
        Capture((std::string("unwritten_") + s.name + "_hovered.png").c_str());
    }
    EXPECT_EQ(RunsInFile(runs.string()).size(), 1u) << "nothing written without the lock";

    // The lock can be had again; each window's next run is written, with what waited.
    std::filesystem::remove(lockPath);
    const std::string firstNext = first.FlyAndReset();
    LandMissionRunsWrites(*first.mission, true);
    const std::string secondNext = second.FlyAndReset();
    LandMissionRunsWrites(*second.mission, true);
    ::testing::internal::GetCapturedStderr();
    const std::map<std::string, int32_t> inFile = RunsInFile(runs.string());
    EXPECT_EQ(inFile.size(), 4u);
    for (const std::string& identity : {firstRun, firstNext, secondRun, secondNext})
        EXPECT_EQ(inFile.count(identity), 1u) << identity;
    EXPECT_EQ(inFile.count(earlier), 0u) << "the removal was written";

    const std::string strip = WithoutSpaces(kRunsWrittenNow);
    const ImU32 hint = ui::ToU32Color(workspace::StripHintColor());
    for (const Said& s : kUnwritten) {
        ASSERT_FALSE(s.window->mission->runsWriter->unwritten) << s.name;
        Frames(*s.window);
        Capture((std::string("written_") + s.name + ".png").c_str());
        EXPECT_EQ(RunHistorySpelled(danger), "") << s.name << ": a failure is still said";
        const std::string said = RunHistorySpelled(hint);
        EXPECT_NE(said.find(strip), std::string::npos) << s.name << ": " << said;
        EXPECT_EQ(StatusBarSpelled(warning).spelled, "") << s.name;
        EXPECT_FALSE(s.window->ui->runsUnwritten) << s.name;
    }
}

}  // namespace
}  // namespace tavrin::app
