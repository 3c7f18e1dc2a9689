// A runs file that cannot be read or written is said in the run history window, wherever the write
// happens (a new sequence version, the end of a run, flying an archived run again), once the write
// made beside the frame has landed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "platform/read_beside_frame.h"
#include "files/run_read.h"
#include "files/run_store.h"
#include "tests/app/no_keys.h"
#include "platform/window_thread_mark.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/small_disk.h"
#include "tests/window_thread/on_window_thread.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using namespace tavrin::app;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::ScratchHome;
using tavrin::platform::testing::SmallDisk;
using tavrin::testing::OnWindowThread;

namespace {

using tavrin::app::testing::kNoKeys;

struct Flight {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");

    // The mission's own code runs as its frames run it: with the window's mark up, the strict mode
    // watching the runs folder, which each test keeps under a home of its own.
    explicit Flight(const std::string& runsFolder, bool waitForTheRead = true) {
        const platform::OwnCodeOnWindowThread mark;
        mission->ui = ui.get();
        OpenMissionRuns(*mission, false, runsFolder.c_str());
        if (waitForTheRead) TakeInMissionRunsRead(*mission, true);  // the read runs beside the frame
    }
    void Fly() {
        const platform::OwnCodeOnWindowThread mark;
        SetMissionPaused(*mission, false);
        for (int i = 0; i < 10; ++i) {
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            UpdateMissionRuns(*mission);
        }
    }
    // F: the run flown is archived, and its write beside the frame waited for and taken in.
    void ArchiveAndLand() {
        const platform::OwnCodeOnWindowThread mark;
        ResetMissionRun(*mission);
        LandMissionRunsWrites(*mission, true);
    }
    std::string Shown() const { return ui->runHistoryFailed ? ui->runHistoryMessage : ""; }
};

}  // namespace

// Opening a mission never reads its runs file in the frame: the store starts with nothing of it and
// the frame takes the read in when it lands, the earlier runs then shown and the next run numbered
// after them.
TEST(RunsReporting, TheRunsFileIsReadBesideTheFrame) {
    const ScratchHome home("tavrin-runs-beside");
    const std::string folder = (home.Path() / "runs").string();
    {
        Flight earlier(folder);
        earlier.Fly();
        OnWindowThread([&] { FinishMissionRun(*earlier.mission); });
        earlier.Fly();
        OnWindowThread([&] { FinishMissionRun(*earlier.mission); });
        ASSERT_EQ(earlier.mission->runs.runs.size(), 2u);
    }
    Flight flight(folder, false);
    EXPECT_TRUE(flight.mission->runs.readPending);
    EXPECT_TRUE(flight.mission->runs.runs.empty());
    EXPECT_NE(flight.mission->runsRead, nullptr);
    TakeInMissionRunsRead(*flight.mission, true);
    EXPECT_EQ(flight.mission->runsRead, nullptr);
    EXPECT_FALSE(flight.mission->runs.readPending);
    EXPECT_EQ(flight.mission->runs.runs.size(), 2u);
    EXPECT_EQ(flight.mission->runs.currentRun.number, 3);
    EXPECT_EQ(flight.Shown(), "");
}

TEST(RunsReporting, UnreadableFileIsSaidWhenTheMissionOpens) {
    const ScratchHome home("tavrin-runs-reporting");
    const std::string folder = (home.Path() / "runs").string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/runs.json") << "{\"runs\": 5}";
    Flight flight(folder);
    EXPECT_EQ(flight.Shown().rfind("The mission's earlier runs could not be read from ", 0), 0u) << flight.Shown();
}

TEST(RunsReporting, FailedWritesAreSaidEverywhere) {
    const ScratchHome home("tavrin-runs-full");
    const std::filesystem::path mountPoint = home.Path() / "disk";
    RunOnSmallDisk(mountPoint, [&](const SmallDisk& disk) {
        const std::string folder = (disk.path / "runs").string();
        Flight flight(folder);
        flight.Fly();
        flight.ArchiveAndLand();  // archives run 1 while the disk still has room
        ASSERT_EQ(flight.mission->runs.runs.size(), 1u);
        EXPECT_EQ(flight.Shown(), "");
        ASSERT_TRUE(disk.Fill());
        const std::string expected = "Could not write the mission's runs to \"" + folder + "\". The disk is full.";

        flight.Fly();
        flight.ArchiveAndLand();  // the end of a run, written beside the frame
        EXPECT_EQ(flight.Shown(), expected);

        flight.ui->runHistoryFailed = false;
        flight.mission->description->missionSequence.push_back(engine::core::InitSequenceStep());
        OnWindowThread([&] {
            UpdateMissionRuns(*flight.mission);  // a new sequence version
            LandMissionRunsWrites(*flight.mission, true);
        });
        EXPECT_EQ(flight.Shown(), expected);

        flight.ui->runHistoryFailed = false;
        MissionHost host{};
        host.mission = flight.mission.get();
        const size_t flownSteps = flight.mission->description->missionSequence.size() - 1;
        std::string message;
        EXPECT_TRUE(OnWindowThread([&] { return ReplayRun(host, 0, message); })) << message;  // flown again
        EXPECT_EQ(flight.mission->description->missionSequence.size(), flownSteps) << "the sequence is back all the same";
        LandMissionRunsWrites(*flight.mission, true);
        EXPECT_EQ(flight.Shown(), "That run's sequence is back, but it could not be kept. " + expected);
    });
}

// A write that fails (a full disk) keeps the run it could not write, in the store and for the next
// write, which puts it in the file once there is room.
TEST(RunsReporting, AFailedWriteKeepsTheRunForTheNext) {
    const ScratchHome home("tavrin-runs-kept");
    const std::filesystem::path mountPoint = home.Path() / "disk";
    RunOnSmallDisk(mountPoint, [&](const SmallDisk& disk) {
        const std::string folder = (disk.path / "runs").string();
        Flight flight(folder);
        flight.Fly();
        flight.ArchiveAndLand();
        ASSERT_TRUE(disk.Fill());
        flight.Fly();
        const std::string unwritten = flight.mission->runs.currentRun.identity;
        flight.ArchiveAndLand();
        EXPECT_EQ(flight.Shown().rfind("Could not write the mission's runs to ", 0), 0u) << flight.Shown();
        ASSERT_EQ(flight.mission->runs.runs.size(), 2u);
        EXPECT_EQ(flight.mission->runs.runs[1].identity, unwritten);
        EXPECT_EQ(files::ReadRunsFileApart(folder).disk.runs.size(), 1u);

        std::filesystem::remove(disk.path / "filler");
        flight.ui->runHistoryFailed = false;
        flight.Fly();
        flight.ArchiveAndLand();
        EXPECT_EQ(flight.Shown(), "");
        const files::RunsFileRead read = files::ReadRunsFileApart(folder);
        ASSERT_EQ(read.disk.runs.size(), 3u);
        EXPECT_EQ(read.disk.runs[1].identity, unwritten);
        EXPECT_EQ(read.disk.runs[1].number, 2);
        EXPECT_EQ(flight.mission->runs.runs.size(), 3u);
    });
}

// The opening read of a damaged runs.json has not landed when a run is finished on a full disk: the
// run's write reads the file in its place and keeps its bytes aside (a second link takes no room), but
// cannot write the new file. The failure is said; once a later write lands whole, the notice that the
// earlier runs could not be read, naming the copy, takes its place, and stays through the next write.
TEST(RunsReporting, ADamagedFileKeptAsideByAFailedWriteIsToldOnceAWriteLands) {
    const ScratchHome home("tavrin-runs-told");
    const std::filesystem::path mountPoint = home.Path() / "disk";
    RunOnSmallDisk(mountPoint, [&](const SmallDisk& disk) {
        const std::filesystem::path runs = disk.path / "runs";
        const std::string folder = runs.string();
        const std::string damaged = "{\"runs\": [{\"number\": 1, \"craft\": \"Kes\\qtrel\"}]}";
        std::filesystem::create_directories(runs);
        std::ofstream(runs / "runs.json", std::ios::binary) << damaged;
        ::testing::internal::CaptureStderr();
        Flight flight(folder, false);
        platform::JoinRead(*flight.mission->runsRead);
        platform::ReadBesideFramePtr<files::RunsFileRead> heldBack = std::move(flight.mission->runsRead);

        flight.Fly();
        ASSERT_TRUE(disk.Fill());
        flight.ArchiveAndLand();
        EXPECT_EQ(flight.Shown(), "Could not write the mission's runs to \"" + folder + "\". The disk is full.");
        std::ifstream kept(runs / "runs.json.damaged", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged) << "kept aside by the write";

        std::filesystem::remove(disk.path / "filler");
        flight.mission->runsRead = std::move(heldBack);  // lands now, out of date
        flight.Fly();
        flight.ArchiveAndLand();
        EXPECT_EQ(files::ReadRunsFileApart(folder).disk.runs.size(), 2u);
        const std::string notice = flight.Shown();
        const std::string begins = "The mission's earlier runs could not be read from \"" + folder + "/runs.json\". ";
        const std::string ends = " The file was kept aside as \"" + folder + "/runs.json.damaged\" and a new history begins.";
        EXPECT_EQ(notice.rfind(begins, 0), 0u) << notice;
        EXPECT_NE(notice.find("the escape \"\\q\" at line 1, column 38 is not one JSON knows."), std::string::npos) << notice;
        EXPECT_TRUE(notice.size() > ends.size() && notice.compare(notice.size() - ends.size(), ends.size(), ends) == 0)
            << notice;

        flight.Fly();
        flight.ArchiveAndLand();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(files::ReadRunsFileApart(folder).disk.runs.size(), 3u);
        EXPECT_EQ(flight.Shown(), notice) << "the notice gave way to the next write";
        EXPECT_FALSE(std::filesystem::exists(runs / "runs.json.damaged-2")) << "kept aside twice";
    });
}

// The same with every name for a kept copy taken (by copies of other bytes) at the first write: nothing
// is kept or written, and the write says why. Once a name is free, the next write keeps the file
// under it, writes both runs, and the run history says the notice naming that copy.
TEST(RunsReporting, ADamagedFileNoCopyOfWhichCouldBeKeptIsToldWhenALaterWriteKeepsIt) {
    const ScratchHome home("tavrin-runs-told-later");
    const std::filesystem::path runs = home.Path() / "runs";
    std::filesystem::create_directories(runs);
    const std::string folder = runs.string();
    const std::string damaged = "{\"runs\": [{\"number\": 1, \"craft\": \"Kes\\qtrel\"}]}";
    std::ofstream(runs / "runs.json", std::ios::binary) << damaged;
    for (int n = 1; n <= 1000; ++n)
        std::ofstream(runs / (n == 1 ? "runs.json.damaged" : "runs.json.damaged-" + std::to_string(n))) << "another copy " << n;
    ::testing::internal::CaptureStderr();
    {
        Flight flight(folder, false);
        platform::JoinRead(*flight.mission->runsRead);
        platform::ReadBesideFramePtr<files::RunsFileRead> heldBack = std::move(flight.mission->runsRead);
        flight.Fly();
        flight.ArchiveAndLand();
        EXPECT_EQ(flight.Shown(), "Could not write the mission's runs to \"" + folder +
                                      "\". The runs file there could not be read whole, and it was not written over since "
                                      "no copy of it could be kept aside. Every name for a kept copy is taken (1000 copies).");

        std::filesystem::remove(runs / "runs.json.damaged-500");
        flight.mission->runsRead = std::move(heldBack);  // lands now, out of date
        flight.Fly();
        flight.ArchiveAndLand();
        std::ifstream kept(runs / "runs.json.damaged-500", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
        EXPECT_EQ(files::ReadRunsFileApart(folder).disk.runs.size(), 2u);
        const std::string notice = flight.Shown();
        EXPECT_EQ(notice.rfind("The mission's earlier runs could not be read from \"" + folder + "/runs.json\". ", 0), 0u)
            << notice;
        const std::string ends = " The file was kept aside as \"" + folder + "/runs.json.damaged-500\" and a new history begins.";
        EXPECT_TRUE(notice.size() > ends.size() && notice.compare(notice.size() - ends.size(), ends.size(), ends) == 0)
            << notice;
    }
    ::testing::internal::GetCapturedStderr();
}
