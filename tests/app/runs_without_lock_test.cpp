// Two windows on one mission whose runs file's lock cannot be had (its lock file is a folder, say). Two
// windows that merged and wrote without it at the same moment would both say their run was saved and
// one run would be missing from runs.json; so neither window writes: each keeps its run, shown with the
// sentence that says why (in the run history, and shortly on the status line), and writes it once the
// lock can be had, at its next write or, here, at leaving (the frame loop's own leaving steps, taken
// frame by frame without a window); then neither says the write failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/mission_leave.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_write_beside_frame.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"

using namespace tavrin;
using namespace tavrin::app;
using namespace tavrin::app::testing;
using tavrin::files::testing::TempFolder;

namespace {

// Leaving as the frame loop leaves, one frame at a time, until it is done or the engineer is asked.
int32_t LeaveFrameByFrame(RunsWindow& window, MissionLeaving& leaving) {
    BeginLeavingMission(*window.mission, leaving);
    for (int frame = 0; frame < 100000 && leaving.stage == MissionLeave_Writing; ++frame) {
        window.Frames(1, false);
        StepLeavingMission(*window.mission, leaving);
    }
    return leaving.stage;
}

}  // namespace

TEST(RunsWithoutLock, NeitherWindowSaysSavedAndBothRunsLandOnceTheLockCanBeHad) {
    TempFolder folder("tavrin-runs-lock-folder");
    const std::filesystem::path runs = folder.path / "runs";
    const std::filesystem::path lockPath = runs / "runs.json.lock";
    std::filesystem::create_directories(lockPath);  // the lock file is a folder
    RunsWindow first(runs.string()), second(runs.string());
    ::testing::internal::CaptureStderr();
    const std::string firstRun = first.FlyAndReset();
    const std::string secondRun = second.FlyAndReset();
    LandMissionRunsWrites(*first.mission, true);
    LandMissionRunsWrites(*second.mission, true);
    const std::string said = "Could not write the mission's runs to \"" + runs.string() +
                             "\": without the lock on its runs file another window's runs could be lost. The lock file \"" +
                             lockPath.string() + "\" is not a regular file, so it was not used.";
    for (RunsWindow* window : {&first, &second}) {
        // Not said saved: the run history window says why, and the run is still to be written.
        // (The window's line holds what its text field holds of the sentence; the prompt at leaving
        // shows it whole.)
        const std::string shown = window->Shown();
        EXPECT_GE(shown.size(), std::min(said.size(), workspace::kWorkspaceMessageBytes - 4)) << shown;
        EXPECT_EQ(said.compare(0, shown.size(), shown), 0) << shown;
        EXPECT_TRUE(window->mission->runsWriter->unwritten);
        EXPECT_EQ(window->mission->runsWriter->unwrittenWhy, said);
        EXPECT_EQ(window->mission->runs.runs.size(), 1u) << "the run stays in the window";
        // The status line says so too, whichever window is open: one run the file lacks, and why.
        EXPECT_TRUE(window->ui->runsUnwritten);
        EXPECT_EQ(window->ui->unwrittenRunCount, 1);
        EXPECT_EQ(window->ui->unwrittenRemovalCount, 0);
        EXPECT_EQ(std::string(window->ui->runsUnwrittenWhy), said);
    }
    EXPECT_EQ(first.mission->runs.runs[0].identity, firstRun);
    EXPECT_EQ(second.mission->runs.runs[0].identity, secondRun);
    EXPECT_FALSE(std::filesystem::exists(runs / "runs.json")) << "nothing written without the lock";

    // Leaving while the lock still cannot be had: the engineer is asked, with the sentence whole.
    MissionLeaving leaving;
    EXPECT_EQ(LeaveFrameByFrame(first, leaving), MissionLeave_Failed);
    EXPECT_EQ(leaving.why, said);
    EXPECT_EQ(leaving.tries, 1);

    std::filesystem::remove(lockPath);  // the lock can be had again
    RetryLeavingWrites(*first.mission, leaving);  // "Try again"
    for (int frame = 0; frame < 100000 && leaving.stage == MissionLeave_Writing; ++frame) {
        first.Frames(1, false);
        StepLeavingMission(*first.mission, leaving);
    }
    EXPECT_EQ(leaving.stage, MissionLeave_Done);
    MissionLeaving secondLeaving;
    EXPECT_EQ(LeaveFrameByFrame(second, secondLeaving), MissionLeave_Done) << secondLeaving.why;
    ::testing::internal::GetCapturedStderr();
    const auto inFile = RunsInFile(runs.string());
    EXPECT_EQ(inFile.count(firstRun), 1u);
    EXPECT_EQ(inFile.count(secondRun), 1u);
    EXPECT_EQ(inFile.size(), 2u);
    EXPECT_FALSE(first.mission->runsWriter->unwritten || second.mission->runsWriter->unwritten);
    // Written: neither window says the write failed any more, nor that anything waits.
    for (RunsWindow* window : {&first, &second}) {
        EXPECT_EQ(window->Shown(), "");
        EXPECT_STREQ(window->ui->runHistoryMessage, kRunsWrittenNow);
        EXPECT_FALSE(window->ui->runsUnwritten);
    }
}
