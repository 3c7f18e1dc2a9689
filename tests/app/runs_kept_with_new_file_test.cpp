// A composed mission saved under another file while the opening read of its runs file has not come back
// (its folder on a disk that stopped answering): the window's frames go on meanwhile, never waiting for
// the read; once it lands the runs move to the new file's folder with the history it read and every run
// flown since, and nothing flown after the save is written to the old file. A second save before then
// decides where they go; one back under the old file calls the move off. Leaving (Save & Exit under a
// new file) waits for the read frame by frame, and a quitting window past the end's bound says what was
// not written. Driven by the frame loop's own calls with the window's mark up: the strict mode fails any
// file call a frame makes there, and a frame that met the held folder is noted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/host_operations.h"
#include "app/mission_leave.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "files/run_store.h"
#include "files/run_write_beside_frame.h"
#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "platform/window_thread_mark.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/settings_file.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

namespace {

// A home of the test's; the folder HoldOpeningsUnder names stops answering beside the frame.
struct Home {
    platform::testing::ScratchFolder scratch;
    platform::testing::ScopedEnvironment environment;

    explicit Home(const char* name) : scratch(name) {
        environment.Set("HOME", scratch.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
    }
    ~Home() { tavrin::testing::HoldOpeningsUnder(nullptr); }
    std::string File(const char* name) const { return (scratch.Path() / name).string(); }
};

std::string KeyOf(const std::string& file) {
    std::string key;
    EXPECT_TRUE(screens::NormalRecentPath(file.c_str(), key)) << file;
    return key;
}
// Where the runs of a composed mission kept with `file` lie.
std::string RunsFolderOf(const std::string& file) { return files::RunsPath(KeyOf(file).c_str()); }

// A composed mission opened from `file`, whose runs folder holds `history` runs and stops answering
// before its opening read begins.
struct HeldMission {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<app::MissionRuntime> mission = app::StartMission("earth-orbit");
    std::string folder;
    std::map<std::string, int32_t> history;

    void Open(const std::string& file, size_t runs) {
        folder = RunsFolderOf(file);
        ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(folder, runs));
        history = app::testing::RunsInFile(folder);
        ASSERT_EQ(history.size(), runs);
        mission->ui = ui.get();
        mission->missionId = mission::kCustomScenarioId;
        mission->scenarioFile = file;
        // A scenario file holds a body at least.
        mission->description->bodies.push_back(
            mission::MakeScenarioBody(*mission::FindCatalogEntry("earth"), *mission->description));
        tavrin::testing::HoldOpeningsUnder(folder.c_str());
        const platform::OwnCodeOnWindowThread mark;  // the mission's start, on the window's thread
        app::OpenMissionRuns(*mission, false, nullptr);
        ASSERT_TRUE(mission->runsRead) << "the runs file is not read beside the frame";
        ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening())
            << "the opening read never reached the runs folder";
    }
    // Frames as the workspace's loop makes them, the window's mark up.
    void Frames(int count) {
        const platform::OwnCodeOnWindowThread mark;
        for (int i = 0; i < count; ++i) {
            app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0);
            app::UpdateMissionRuns(*mission);
        }
    }
    // A flight, then F: the run is archived (shown at once); its identity.
    std::string FlyAndReset() {
        app::SetMissionPaused(*mission, false);
        Frames(10);
        const platform::OwnCodeOnWindowThread mark;
        const std::string identity = mission->runs.currentRun.identity;
        app::ResetMissionRun(*mission);
        app::UpdateMissionRuns(*mission);
        return identity;
    }
    // The save of the mission landed under `file`, in a frame.
    void SavedUnder(const std::string& file) {
        const platform::OwnCodeOnWindowThread mark;
        app::KeepMissionRunsWithFile(*mission, file);
    }
    bool ReadStillHeld() const { return mission->runsRead != nullptr && tavrin::testing::OpeningsHeldNow() >= 1; }
    // Frames until nothing of the runs is on its way, once the disk answers again.
    bool FramesUntilLanded() {
        return WaitUntil(
            [this] {
                Frames(1);
                return mission->runsRead == nullptr && !app::MissionRunsWriteOnItsWay(*mission);
            },
            kHangSeconds);
    }
};

bool Holds(const std::map<std::string, int32_t>& runs, const std::string& identity) { return runs.count(identity) != 0; }

}  // namespace

// Saved under a new file while the old file's folder does not answer: the frames go on with the read
// still held, runs are flown and archived meanwhile (shown, not written anywhere yet), and once the disk
// answers the new file's runs hold the old history, the run written before the save and those flown
// since; the old file gets none flown after the save. A second save first, under yet another file, is
// where they go; one back under the old file keeps them there.
TEST(RunsBesideFrame, ASaveUnderAnotherFileNeverWaitsForTheOpeningReadAndTheRunsFollowTheLastFile) {
    enum Then { Then_None = 0, Then_Another, Then_BackToOld };
    struct Row {
        const char* name;
        bool writtenBefore;  // a run was archived before the save: its write read the old file in the read's place
        int32_t then;
    };
    const Row kRows[] = {
        {"saved once", true, Then_None},
        {"saved once, nothing written before", false, Then_None},
        {"saved again under a third file before the read landed", true, Then_Another},
        {"saved again under the old file before the read landed", true, Then_BackToOld},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        Home home("tavrin-runs-kept-held");
        const std::string oldFile = home.File("relay.json"), newFile = home.File("relay copy.json"),
                          thirdFile = home.File("relay final.json");
        HeldMission held;
        ASSERT_NO_FATAL_FAILURE(held.Open(oldFile, 3));
        app::MissionRuntime& mission = *held.mission;
        // Its write to the old file waits for the disk too.
        const std::string before = r.writtenBefore ? held.FlyAndReset() : std::string();
        held.SavedUnder(newFile);
        EXPECT_EQ(mission.scenarioFile, KeyOf(newFile)) << "the pop-outs know the mission by its file at once";
        EXPECT_TRUE(held.ReadStillHeld()) << "the save waited for the opening read";
        const std::string after = held.FlyAndReset();
        held.Frames(30);
        const size_t flownCount = r.writtenBefore ? 3 : 2;
        ASSERT_EQ(mission.runs.runs.size(), flownCount - 1) << "the runs flown are not shown";
        std::string last = newFile;
        if (r.then == Then_Another) {
            held.SavedUnder(thirdFile);
            last = thirdFile;
        } else if (r.then == Then_BackToOld) {
            held.SavedUnder(oldFile);
            last = oldFile;
        }
        const std::string later = held.FlyAndReset();
        held.Frames(30);
        EXPECT_TRUE(held.ReadStillHeld()) << "a frame waited for the opening read";
        EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
        EXPECT_FALSE(std::filesystem::exists(RunsFolderOf(newFile))) << "written before the history was read";

        tavrin::testing::HoldOpeningsUnder(nullptr);
        ASSERT_TRUE(held.FramesUntilLanded());
        EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening());
        EXPECT_EQ(mission.runs.missionKey, KeyOf(last));
        const std::map<std::string, int32_t> kept = app::testing::RunsInFile(RunsFolderOf(last));
        for (const auto& [identity, number] : held.history) EXPECT_TRUE(Holds(kept, identity)) << "an old run was lost";
        for (const std::string& flown : {before, after, later})
            EXPECT_TRUE(flown.empty() || Holds(kept, flown)) << flown;
        EXPECT_EQ(kept.size(), held.history.size() + flownCount);
        EXPECT_EQ(mission.runs.runs.size(), held.history.size() + flownCount) << "the history is not shown whole";
        if (r.then != Then_BackToOld) {
            // The old file keeps what it held and the run written before the save, nothing flown after.
            const std::map<std::string, int32_t> old = app::testing::RunsInFile(held.folder);
            EXPECT_EQ(old.size(), held.history.size() + (r.writtenBefore ? 1 : 0));
            if (r.writtenBefore) {
                EXPECT_TRUE(Holds(old, before));
            }
            EXPECT_FALSE(Holds(old, after)) << "a run flown after the save was written to the old file";
            EXPECT_FALSE(Holds(old, later));
        }
        if (r.then != Then_None) {
            EXPECT_FALSE(std::filesystem::exists(RunsFolderOf(newFile) + "/runs.json"));
        }
        // The next run goes where the rest went.
        const std::string next = held.FlyAndReset();
        ASSERT_TRUE(held.FramesUntilLanded());
        EXPECT_TRUE(Holds(app::testing::RunsInFile(RunsFolderOf(last)), next));
    }
}

// Save & Exit under a new file while the old file's folder does not answer: the save lands in a frame of
// the leave, which goes on drawing while the read is held and says it waits for the runs; once the disk
// answers the mission is left with its runs in the new file's folder, the run flown included. Quitting
// instead, past the end's bound, the window goes without them and says so; none is written anywhere.
TEST(RunsBesideFrame, SaveAndExitUnderAnotherFileWaitsForTheOpeningReadFrameByFrame) {
    struct Row {
        const char* name;
        bool quitting;
    };
    const Row kRows[] = {{"left for the launcher", false}, {"quitting past the bound", true}};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        struct LongBound {  // the frames counted while the read is held are never cut short by the clock
            LongBound() { ui::SetExitSaveSeconds(kHangSeconds); }
            ~LongBound() { ui::SetExitSaveSeconds(0); }
        } bound;
        Home home("tavrin-runs-kept-leaving");
        const std::string oldFile = home.File("relay.json"), newFile = home.File("relay copy.json");
        HeldMission held;
        ASSERT_NO_FATAL_FAILURE(held.Open(oldFile, 2));
        app::MissionRuntime& mission = *held.mission;
        app::SetMissionPaused(mission, false);
        held.Frames(10);
        const std::string flown = mission.runs.currentRun.identity;
        app::MissionHost host{};
        host.mission = &mission;
        app::MissionLeaving leaving;
        {
            const platform::OwnCodeOnWindowThread mark;  // the frame the engineer chose Save & Exit in
            std::string message;
            ASSERT_TRUE(app::StartMissionSave(host, newFile.c_str(), message)) << message;
            app::BeginLeavingMission(mission, leaving, r.quitting);
        }
        // The save's own files answer: it lands in a frame of the leave.
        const auto step = [&] {
            const platform::OwnCodeOnWindowThread mark;
            app::StepLeavingMission(mission, leaving);
        };
        ASSERT_TRUE(WaitUntil(
            [&] {
                step();
                return leaving.stage != app::MissionLeave_Saving;
            },
            kHangSeconds));
        ASSERT_EQ(leaving.stage, app::MissionLeave_Writing);
        EXPECT_EQ(mission.scenarioFile, KeyOf(newFile));
        for (int i = 0; i < 30; ++i) step();
        EXPECT_EQ(leaving.stage, app::MissionLeave_Writing) << "the mission was left before its runs were read";
        EXPECT_TRUE(held.ReadStillHeld()) << "a frame waited for the opening read";
        EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
        EXPECT_EQ(mission.runs.runs.size(), 1u) << "the run flown is not archived";

        if (r.quitting) {
            leaving.since -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.5 * kHangSeconds));
            ::testing::internal::CaptureStderr();
            step();
            const std::string log = ::testing::internal::GetCapturedStderr();
            ASSERT_EQ(leaving.stage, app::MissionLeave_Done);
            EXPECT_TRUE(leaving.leftBehind);
            EXPECT_NE(leaving.notKept.find("were not written: the runs file's opening read had not come back"),
                      std::string::npos)
                << leaving.notKept;
            EXPECT_NE(log.find(leaving.notKept), std::string::npos) << log;
            // What was said: the disk answering later writes none of this visit's runs anywhere.
            tavrin::testing::HoldOpeningsUnder(nullptr);
            held.mission.reset();
            EXPECT_TRUE(WaitUntil([] { return tavrin::testing::OpeningsHeldNow() == 0; }, kHangSeconds));
            EXPECT_FALSE(std::filesystem::exists(RunsFolderOf(newFile) + "/runs.json"));
            EXPECT_FALSE(Holds(app::testing::RunsInFile(held.folder), flown));
            continue;
        }
        tavrin::testing::HoldOpeningsUnder(nullptr);
        ASSERT_TRUE(WaitUntil(
            [&] {
                step();
                return leaving.stage != app::MissionLeave_Writing;
            },
            kHangSeconds));
        EXPECT_EQ(leaving.stage, app::MissionLeave_Done);
        EXPECT_FALSE(leaving.leftBehind);
        const std::map<std::string, int32_t> kept = app::testing::RunsInFile(RunsFolderOf(newFile));
        for (const auto& [identity, number] : held.history) EXPECT_TRUE(Holds(kept, identity)) << "an old run was lost";
        EXPECT_TRUE(Holds(kept, flown)) << "the run flown did not go with the new file";
        EXPECT_FALSE(Holds(app::testing::RunsInFile(held.folder), flown)) << "written to the old file";
    }
}
