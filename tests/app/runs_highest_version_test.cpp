// A sequence edited in a window numbers its new version after every number in use, the highest a
// kept run names included (a run may name a version the file no longer lists: its number stays its
// own). The window keeps that highest number as runs are archived, merged in from another window and
// removed, and finds it again when the mission is reopened, so the frame never looks over the history
// for it. Each case is held against a walk over the runs the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "platform/atomic_file.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"

using namespace tavrin;
using namespace tavrin::app;
using namespace tavrin::app::testing;
using tavrin::files::testing::TempFolder;

namespace {

enum Step {
    Step_FlyAndReset,    // a run archived (its write merges whatever another window kept meanwhile)
    Step_OtherKeeps9,    // another window keeps a run naming version 9, which no version of the file is
    Step_RemoveStray,    // the runs naming a version the window does not list are removed
    Step_Reopen,         // the mission is left (its writes land) and opened again
};

struct HighestVersionCase {
    const char* name;
    std::vector<int32_t> fileRuns;  // the version each run of runs.json names; the file lists only 1
    std::vector<Step> steps;
    int32_t highestAfter;           // the highest version a kept run names after the steps
    int32_t editedVersion;          // the number the edited sequence's version takes
};

// What the window's own runs name at most, by a walk: the reference the kept number is held to.
int32_t WalkedHighest(const files::RunStore& store) {
    int32_t highest = 0;
    for (const files::RunRecord& run : store.runs)
        if (run.version <= files::kMostRunNumber) highest = std::max(highest, run.version);
    return highest;
}

// Another window's run naming version 9 put in the file as a window writes one: the file read whole,
// the run added, the text written back.
void OtherWindowKeepsRunNaming9(const std::string& folder) {
    files::RunsFileRead read = files::ReadRunsFileApart(folder);
    ASSERT_FALSE(read.damaged || read.unreadable) << read.problem;
    files::RunRecord run;
    run.number = 1000;
    run.version = 9;
    run.status = files::RunStatus_Complete;
    run.duration = 60.0;
    run.identity = "99999999999999999999999999999999";
    read.disk.runs.push_back(run);
    std::string reason;
    ASSERT_TRUE(platform::TryWriteFileAtomically(folder + "/runs.json", files::BuildRunsText(read.disk), reason))
        << reason;
}

void RemoveStrayRuns(RunsWindow& window) {
    const files::RunStore& runs = window.mission->runs;
    for (int32_t i = static_cast<int32_t>(runs.runs.size()) - 1; i >= 0; --i) {
        if (files::FindSequenceVersion(runs, runs.runs[static_cast<size_t>(i)].version) != nullptr) continue;
        std::string message;
        ASSERT_TRUE(RemoveMissionRun(*window.mission, i, message)) << message;
    }
}

}  // namespace

TEST(RunsHighestVersion, StaysRightAsRunsComeAndGo) {
    const HighestVersionCase kCases[] = {
        {"a run of the file names version 7", {1, 7, 1}, {}, 7, 8},
        {"runs archived keep it", {1, 7}, {Step_FlyAndReset, Step_FlyAndReset}, 7, 8},
        {"removing the only run naming it frees the numbers", {1, 7, 1}, {Step_RemoveStray}, 1, 2},
        {"removed after runs were archived", {7, 7, 1}, {Step_FlyAndReset, Step_RemoveStray}, 1, 2},
        {"another window's run merged in names 9", {1}, {Step_OtherKeeps9, Step_FlyAndReset}, 9, 10},
        {"merged in, then removed", {1}, {Step_OtherKeeps9, Step_FlyAndReset, Step_RemoveStray}, 1, 2},
        {"reopened", {1, 7}, {Step_FlyAndReset, Step_Reopen}, 7, 8},
        {"removed, then reopened", {7, 1}, {Step_RemoveStray, Step_Reopen}, 1, 2},
        {"merged in, then reopened", {1}, {Step_OtherKeeps9, Step_FlyAndReset, Step_Reopen}, 9, 10},
        {"no runs", {}, {Step_Reopen}, 0, 2},
    };
    for (const HighestVersionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TempFolder temp("tavrin-runs-highest-version");
        const std::string folder = (temp.path / "runs").string();
        WriteHistoryNaming(folder, c.fileRuns);
        auto window = std::make_unique<RunsWindow>(folder);
        for (const Step step : c.steps) {
            switch (step) {
                case Step_FlyAndReset:
                    window->FlyAndReset();
                    LandMissionRunsWrites(*window->mission, true);
                    break;
                case Step_OtherKeeps9: OtherWindowKeepsRunNaming9(folder); break;
                case Step_RemoveStray: RemoveStrayRuns(*window); break;
                case Step_Reopen:
                    FinishMissionRun(*window->mission);
                    window = std::make_unique<RunsWindow>(folder);
                    break;
            }
            window->Frames(2, false);
            EXPECT_EQ(files::HighestRunVersion(window->mission->runs), WalkedHighest(window->mission->runs))
                << "after step " << static_cast<int>(step);
        }
        LandMissionRunsWrites(*window->mission, true);
        const files::RunStore& runs = window->mission->runs;
        EXPECT_EQ(files::HighestRunVersion(runs), WalkedHighest(runs));
        EXPECT_EQ(files::HighestRunVersion(runs), c.highestAfter);

        engine::core::SequenceStep step = engine::core::InitSequenceStep();
        step.start = 777.0;
        window->mission->description->missionSequence.push_back(step);
        window->Frames(1, false);
        EXPECT_EQ(runs.currentVersion, c.editedVersion);
        FinishMissionRun(*window->mission);
        const files::RunsFileRead read = files::ReadRunsFileApart(folder);
        ASSERT_NE(files::FindSequenceVersion(read.disk, c.editedVersion), nullptr) << "the edit is in the file";
    }
}

// A window that keeps its runs in memory archives and removes them in the frame, with no writer to
// hand it a count: its own keeps up, each run counted as it is archived and dropped as it is removed.
TEST(RunsHighestVersion, StaysRightInAWindowKeepingItsRunsInMemory) {
    RunsWindow window("", true);
    const files::RunStore& runs = window.mission->runs;
    const auto edit = [&window](double start) {
        engine::core::SequenceStep step = engine::core::InitSequenceStep();
        step.start = start;
        window.mission->description->missionSequence.push_back(step);
        window.Frames(1, false);
    };
    struct Row { const char* name; std::function<void()> act; int32_t highest; };
    const Row kRows[] = {
        {"a run archived", [&window] { window.FlyAndReset(); }, 1},
        {"the sequence edited", [&] { edit(100.0); }, 1},
        {"a run of the new version archived", [&window] { window.FlyAndReset(); }, 2},
        {"edited again, a run archived", [&] { edit(200.0); window.FlyAndReset(); }, 3},
        {"the last run removed",
         [&window, &runs] {
             std::string message;
             ASSERT_TRUE(RemoveMissionRun(*window.mission, static_cast<int32_t>(runs.runs.size()) - 1, message));
         },
         2},
        {"the first removed", [&window] { std::string message; ASSERT_TRUE(RemoveMissionRun(*window.mission, 0, message)); }, 2},
    };
    for (const Row& row : kRows) {
        row.act();
        EXPECT_EQ(files::HighestRunVersion(runs), WalkedHighest(runs)) << row.name;
        EXPECT_EQ(files::HighestRunVersion(runs), row.highest) << row.name;
    }
}
