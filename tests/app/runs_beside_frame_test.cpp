// A finished run on a mission with a long history never stops the window: the frame archives it
// (shown at once, kept in memory) and the merge and the write of runs.json run beside the frame. Here
// the write is held at a gate these tests open, while frames go on; then it lands in the file.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "platform/atomic_file.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/files/file_test_helpers.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using namespace tavrin::app;
using tavrin::files::testing::TempFolder;
using namespace tavrin::app::testing;

// 100,000 runs: the run finished is in the store the windows show while its write waits at the gate
// and frames go on (a write in the frame would have reached the gate there, or changed the file at
// once); a second run finished meanwhile waits for the first write; both land, numbered after the
// history, once the gate opens.
TEST(RunsBesideFrame, ARunFinishedOnALongHistoryIsShownWhileItsWriteWaitsThenLands) {
    const TempFolder temp("tavrin-runs-beside-frame");
    const std::string folder = (temp.path / "runs").string();
    constexpr size_t kHistory = 100'000;
    WriteHistory(folder, kHistory);
    const auto fileSize = std::filesystem::file_size(folder + "/runs.json");
    WriteGate gate;
    RunsWindow window(folder);
    ASSERT_EQ(window.mission->runs.runs.size(), kHistory);
    window.mission->runsWriter->beforeWrite = gate.Hook();

    const std::string first = window.FlyAndReset();
    ASSERT_EQ(std::filesystem::file_size(folder + "/runs.json"), fileSize) << "the runs were written in the frame";
    gate.WaitUntilReached(1);
    EXPECT_FALSE(gate.reachedInFrame) << "the runs were written in the frame";
    window.Frames(30);
    const std::string second = window.FlyAndReset();
    window.Frames(30, false);
    const files::RunStore& runs = window.mission->runs;
    ASSERT_EQ(runs.runs.size(), kHistory + 2) << "both runs are shown while the first write waits";
    EXPECT_EQ(runs.runs[kHistory].identity, first);
    EXPECT_EQ(runs.runs[kHistory + 1].identity, second);
    EXPECT_EQ(runs.currentRun.number, static_cast<int32_t>(kHistory + 3));
    EXPECT_TRUE(MissionRunsWriteOnItsWay(*window.mission));
    EXPECT_EQ(std::filesystem::file_size(folder + "/runs.json"), fileSize) << "nothing is written past the gate";

    gate.Open();
    // The first write lands with the second run still to be sent: the window counts it over the
    // history the write gave back.
    LandTheWriteOnItsWay(window);
    EXPECT_EQ(runs.runsOfVersion, WalkedRunsOfVersion(runs));
    LandMissionRunsWrites(*window.mission, true);
    EXPECT_FALSE(MissionRunsWriteOnItsWay(*window.mission));
    EXPECT_FALSE(gate.reachedInFrame);
    EXPECT_EQ(window.Shown(), "");
    const std::map<std::string, int32_t> file = RunsInFile(folder);
    ASSERT_EQ(file.size(), kHistory + 2);
    EXPECT_EQ(file.at(first), static_cast<int32_t>(kHistory + 1));
    EXPECT_EQ(file.at(second), static_cast<int32_t>(kHistory + 2));
    EXPECT_EQ(runs.runs.size(), kHistory + 2);
    EXPECT_EQ(runs.currentRun.number, static_cast<int32_t>(kHistory + 3));
}

// Two windows on one mission: the first one's write waits at the gate while the second finishes a
// run and writes it; when the first write goes on it merges the second window's run in under the
// lock, its own run renumbered after it, and the first window then shows both.
TEST(RunsBesideFrame, TwoWindowsMergeWhileAWriteIsOnItsWay) {
    const TempFolder temp("tavrin-runs-beside-two");
    const std::string folder = (temp.path / "runs").string();
    WriteHistory(folder, 3);
    WriteGate gate;
    RunsWindow first(folder), second(folder);
    first.mission->runsWriter->beforeWrite = gate.Hook();

    const std::string held = first.FlyAndReset();
    ASSERT_EQ(RunsInFile(folder).count(held), 0u) << "the runs were written in the frame";
    gate.WaitUntilReached(1);
    const std::string written = second.FlyAndReset();
    LandMissionRunsWrites(*second.mission, true);
    EXPECT_EQ(RunsInFile(folder).count(written), 1u);
    EXPECT_EQ(RunsInFile(folder).count(held), 0u);
    first.Frames(5, false);
    ASSERT_EQ(first.mission->runs.runs.size(), 4u) << "the held run is shown";
    EXPECT_EQ(first.mission->runs.runs.back().identity, held);
    EXPECT_EQ(first.mission->runs.runs.back().number, 4);

    gate.Open();
    LandMissionRunsWrites(*first.mission, true);
    const std::map<std::string, int32_t> file = RunsInFile(folder);
    ASSERT_EQ(file.size(), 5u);
    EXPECT_EQ(file.at(written), 4);
    EXPECT_EQ(file.at(held), 5) << "the waiting window's run is numbered after the other's";
    const files::RunStore& runs = first.mission->runs;
    ASSERT_EQ(runs.runs.size(), 5u);
    std::set<std::string> shown;
    for (const files::RunRecord& run : runs.runs) shown.insert(run.identity);
    EXPECT_EQ(shown.count(written), 1u);
    EXPECT_EQ(shown.count(held), 1u);
    EXPECT_EQ(runs.currentRun.number, 6);
    EXPECT_FALSE(gate.reachedInFrame);
}

// Leaving the mission (the frame loop's last call) waits for the write: when it returns the run is
// in the file and nothing is left on its way, even with the write held at the gate until the worker
// reached it.
TEST(RunsBesideFrame, LeavingWaitsForTheWriteToLand) {
    const TempFolder temp("tavrin-runs-beside-leave");
    const std::string folder = (temp.path / "runs").string();
    WriteHistory(folder, 3);
    WriteGate gate;
    RunsWindow window(folder);
    window.mission->runsWriter->beforeWrite = gate.Hook();
    window.Frames(10);
    const std::string left = window.mission->runs.currentRun.identity;
    std::thread opener([&gate] {
        gate.WaitUntilReached(1);
        gate.Open();
    });
    FinishMissionRun(*window.mission);
    EXPECT_FALSE(MissionRunsWriteOnItsWay(*window.mission));
    gate.Open();  // should the leave not have waited, the opener must not wait for ever
    opener.join();
    EXPECT_FALSE(gate.reachedInFrame);
    EXPECT_EQ(RunsInFile(folder).count(left), 1u);
}

// The other writes take the same road: a new sequence version and a removed run wait at the gate
// while the frames go on, the store showing both at once, and land together.
TEST(RunsBesideFrame, ANewVersionAndARemovalAreWrittenBesideTheFrameToo) {
    const TempFolder temp("tavrin-runs-beside-edits");
    const std::string folder = (temp.path / "runs").string();
    WriteHistory(folder, 3);
    const std::string before = files::testing::ReadAll(folder + "/runs.json");
    WriteGate gate;
    RunsWindow window(folder);
    window.mission->runsWriter->beforeWrite = gate.Hook();
    const files::RunStore& runs = window.mission->runs;
    const std::string removed = runs.runs[0].identity;

    window.mission->description->missionSequence.push_back(engine::core::InitSequenceStep());
    window.Frames(1, false);  // the frame makes version 2 and hands its write over
    EXPECT_EQ(runs.currentVersion, 2);
    ASSERT_EQ(files::testing::ReadAll(folder + "/runs.json"), before) << "the runs were written in the frame";
    gate.WaitUntilReached(1);
    std::string message;
    ASSERT_TRUE(RemoveMissionRun(*window.mission, 0, message)) << message;
    EXPECT_EQ(files::testing::ReadAll(folder + "/runs.json"), before) << "the runs were written in the frame";
    window.Frames(10, false);
    ASSERT_EQ(runs.runs.size(), 2u) << "the removal is shown while the writes wait";
    EXPECT_EQ(runs.runsOfVersion, WalkedRunsOfVersion(runs));
    EXPECT_NE(runs.runs[0].identity, removed);
    EXPECT_FALSE(RemoveMissionRun(*window.mission, 2, message));
    EXPECT_EQ(message, "There is no such run.");

    gate.Open();
    // The version's write lands before the removal is sent: the history it gives back still holds
    // the run removed, which the window leaves out, and uncounts, as it takes it in.
    LandTheWriteOnItsWay(window);
    EXPECT_EQ(runs.runsOfVersion, WalkedRunsOfVersion(runs));
    LandMissionRunsWrites(*window.mission, true);
    EXPECT_FALSE(gate.reachedInFrame);
    const files::RunsFileRead read = files::ReadRunsFileApart(folder);
    ASSERT_EQ(read.disk.runs.size(), 2u);
    EXPECT_EQ(RunsInFile(folder).count(removed), 0u);
    ASSERT_EQ(read.disk.versions.size(), 2u);
    EXPECT_EQ(read.disk.versions[1].number, 2);
    EXPECT_EQ(read.disk.versions[1].steps.size(), window.mission->description->missionSequence.size());
    EXPECT_EQ(runs.runs.size(), 2u);
    EXPECT_EQ(runs.runsOfVersion, WalkedRunsOfVersion(runs)) << "the removal made while the write waited is counted";
    EXPECT_EQ(runs.currentVersion, 2);
}

// Versions keep naming their steps across a write on its way: the waiting window makes a version
// after its order went, another window writes a different version under the same number meanwhile;
// when the write lands the waiting window's version is numbered after the other's, and its run flown
// with it follows it into the file.
TEST(RunsBesideFrame, AVersionMadeWhileAWriteIsOnItsWayFollowsTheMerge) {
    const TempFolder temp("tavrin-runs-beside-versions");
    const std::string folder = (temp.path / "runs").string();
    WriteHistory(folder, 3);
    WriteGate gate;
    RunsWindow first(folder), second(folder);
    first.mission->runsWriter->beforeWrite = gate.Hook();
    first.FlyAndReset();
    gate.WaitUntilReached(1);

    const auto edit = [](RunsWindow& window, double start) {
        engine::core::SequenceStep step = engine::core::InitSequenceStep();
        step.start = start;
        window.mission->description->missionSequence.push_back(step);
    };
    edit(second, 500.0);
    second.FlyAndReset();
    LandMissionRunsWrites(*second.mission, true);
    edit(first, 900.0);
    const std::string flown = first.FlyAndReset();
    ASSERT_EQ(first.mission->runs.runs.back().version, 2) << "the waiting window numbered its version 2";

    gate.Open();
    LandMissionRunsWrites(*first.mission, true);
    const files::RunStore& runs = first.mission->runs;
    EXPECT_EQ(runs.currentVersion, 3);
    EXPECT_EQ(runs.runs.back().identity, flown);
    EXPECT_EQ(runs.runs.back().version, 3);
    const files::RunsFileRead read = files::ReadRunsFileApart(folder);
    ASSERT_EQ(read.disk.runs.size(), 6u);
    const files::RunRecord& written = read.disk.runs.back();
    EXPECT_EQ(written.identity, flown);
    const files::SequenceVersion* version = files::FindSequenceVersion(read.disk, written.version);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(files::SameSequenceSteps(version->steps, first.mission->description->missionSequence))
        << "the run names the steps it flew";
    const files::SequenceVersion* other = files::FindSequenceVersion(read.disk, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(files::SameSequenceSteps(other->steps, second.mission->description->missionSequence));
}

namespace {

bool Shows(const files::RunStore& runs, const std::string& identity) {
    for (const files::RunRecord& run : runs.runs)
        if (run.identity == identity) return true;
    return false;
}

}  // namespace

// A removed run never shows again, whichever write is on its way when it is removed: one removed while
// a write that still holds it waits (the history that write gives back has it), and a run finished and
// removed before its own write was sent. Each landing leaves both out, and neither reaches the file.
TEST(RunsBesideFrame, ARunRemovedWhileAWriteIsOnItsWayNeverShowsAgainNorReachesTheFile) {
    const TempFolder temp("tavrin-runs-beside-removed");
    const std::string folder = (temp.path / "runs").string();
    WriteHistory(folder, 3);
    WriteGate gate;
    RunsWindow window(folder);
    window.mission->runsWriter->beforeWrite = gate.Hook();
    const files::RunStore& runs = window.mission->runs;
    const std::string old = runs.runs[0].identity;

    const std::string sent = window.FlyAndReset();  // its write goes, and waits at the gate
    gate.WaitUntilReached(1);
    const std::string unsent = window.FlyAndReset();  // its write waits for the one on its way
    ASSERT_EQ(runs.runs.size(), 5u);
    std::string message;
    ASSERT_TRUE(RemoveMissionRun(*window.mission, 0, message)) << message;                 // in the history sent
    ASSERT_TRUE(RemoveMissionRun(*window.mission, 3, message)) << message;                 // the run not yet sent
    ASSERT_EQ(runs.runs.size(), 3u);
    EXPECT_FALSE(Shows(runs, old));
    EXPECT_FALSE(Shows(runs, unsent));

    gate.Open();
    LandTheWriteOnItsWay(window);  // the first write's history: both runs are still in it
    EXPECT_FALSE(Shows(runs, old)) << "a run removed while the write was on its way shows again";
    EXPECT_FALSE(Shows(runs, unsent)) << "a run removed before its write was sent shows again";
    EXPECT_TRUE(Shows(runs, sent));
    EXPECT_EQ(runs.runs.size(), 3u);
    EXPECT_EQ(runs.runsOfVersion, WalkedRunsOfVersion(runs));
    LandMissionRunsWrites(*window.mission, true);
    EXPECT_FALSE(Shows(runs, old));
    EXPECT_FALSE(Shows(runs, unsent)) << "a run removed before its write was sent was written back";
    EXPECT_EQ(runs.runs.size(), 3u);
    const std::map<std::string, int32_t> file = RunsInFile(folder);
    EXPECT_EQ(file.size(), 3u);
    EXPECT_EQ(file.count(old), 0u);
    EXPECT_EQ(file.count(unsent), 0u) << "a run removed before its write was sent is kept for good";
    EXPECT_EQ(file.count(sent), 1u);
    EXPECT_FALSE(gate.reachedInFrame);

    // A window opening the mission now finds neither.
    RunsWindow later(folder);
    EXPECT_FALSE(Shows(later.mission->runs, old));
    EXPECT_FALSE(Shows(later.mission->runs, unsent));
}
