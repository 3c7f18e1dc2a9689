// A mission's runs folders on a fresh home whose configuration folder does not answer (~/.config held):
// the documents folder's name is not yet known, and the window's thread never names them then. The
// opening read names them on its own thread, and so does a write sent before it lands or after the
// mission is kept with its file; once the disk answers the runs land in the documents folder the
// user-folders file names. Driven by the frame loop's own calls with the window's mark up: the strict
// mode fails any file call a frame makes there.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/window_thread_watch.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
namespace fs = std::filesystem;

namespace {

// A home this process has not met (a repeated run too), so its documents folder's name is not
// remembered, whose user-folders file names "Papers" for the documents; ~/.config held from the start.
struct HeldFreshHome {
    platform::testing::ScratchFolder scratch;
    platform::testing::ScopedEnvironment environment;
    fs::path home, config, runsRoot;

    explicit HeldFreshHome(const char* name) : scratch(name) {
        static std::atomic<int> made{0};
        home = scratch.Path() / ("home-" + std::to_string(made.fetch_add(1)));
        config = home / ".config";
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        environment.Set("HOME", home.string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
        runsRoot = home / "Papers" / platform::kAppFolderName / platform::kRunsFolder;
        tavrin::testing::HoldOpeningsUnder(config.c_str());
    }
    ~HeldFreshHome() { tavrin::testing::HoldOpeningsUnder(nullptr); }
};

// Frames as the workspace's loop makes them, the window's mark up: the flight, then the runs.
void Frames(app::MissionRuntime& mission, int count) {
    const platform::OwnCodeOnWindowThread mark;
    for (int i = 0; i < count; ++i) {
        app::AdvanceMissionFrame(mission, app::testing::kNoKeys, 1.0 / 60.0);
        app::UpdateMissionRuns(mission);
    }
}

// F: the run flown is archived (shown at once, written beside the frame); its identity.
std::string ArchiveByF(app::MissionRuntime& mission) {
    const platform::OwnCodeOnWindowThread mark;
    const std::string identity = mission.runs.currentRun.identity;
    app::ResetMissionRun(mission);
    app::UpdateMissionRuns(mission);
    return identity;
}

// The runs in the runs file of `folder`, by identity.
bool FileHoldsRun(const std::string& folder, const std::string& identity) {
    const files::RunsFileRead read = files::ReadRunsFileApart(folder);
    for (const files::RunRecord& run : read.disk.runs)
        if (run.identity == identity) return true;
    return false;
}

}  // namespace

// A built-in mission opened while the name is being found: a run F archives before the opening read
// lands is shown at once, its write names the folder on its own thread beside the read, and both land
// in the named folder once the disk answers.
TEST(RunsBesideFrame, ARunArchivedBeforeTheFolderIsNamedLandsInTheFolderNamedBesideTheFrame) {
    HeldFreshHome fresh("tavrin-runs-opened-unnamed");
    const auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    const std::unique_ptr<app::MissionRuntime> mission = app::StartMission("earth-orbit");
    mission->ui = ui.get();
    {
        const platform::OwnCodeOnWindowThread mark;  // the mission's start, on the window's thread
        app::OpenMissionRuns(*mission, false, nullptr);
    }
    ASSERT_TRUE(mission->runsRead) << "the runs file is not read beside the frame";
    EXPECT_TRUE(mission->runs.foldersUnnamed);
    mission->ticks.timeWarp = 16.0;
    app::SetMissionPaused(*mission, false);
    Frames(*mission, 300);
    const std::string archived = ArchiveByF(*mission);
    ASSERT_EQ(mission->runs.runs.size(), 1u) << "the run F archived is not shown";
    EXPECT_EQ(mission->runs.runs[0].identity, archived);
    EXPECT_TRUE(app::MissionRunsWriteOnItsWay(*mission));
    // The read and the write each look for the documents folder's name on their own threads.
    EXPECT_TRUE(platform::testing::WaitUntil([] { return tavrin::testing::OpeningsHeldNow() >= 2; },
                                             platform::testing::kHangSeconds))
        << "the runs folder's name was not looked for beside the frame";
    Frames(*mission, 30);
    EXPECT_TRUE(mission->runs.runsFolder.empty()) << "named while ~/.config was held";
    EXPECT_FALSE(fs::exists(fresh.home / "Papers"));

    tavrin::testing::HoldOpeningsUnder(nullptr);
    app::TakeInMissionRunsRead(*mission, true);
    app::LandMissionRunsWrites(*mission, true);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
    const std::string own = files::RunsPathIn(fresh.runsRoot, "earth-orbit");
    EXPECT_EQ(mission->runs.runsFolder, own);
    EXPECT_EQ(mission->runs.earlierRunsFolders, files::EarlierRunsPathsIn(fresh.runsRoot, "earth-orbit"));
    EXPECT_TRUE(FileHoldsRun(own, archived)) << own;
    // The next run goes where the first went.
    app::SetMissionPaused(*mission, false);
    Frames(*mission, 300);
    const std::string next = ArchiveByF(*mission);
    ASSERT_EQ(mission->runs.runs.size(), 2u);
    app::LandMissionRunsWrites(*mission, true);
    EXPECT_TRUE(FileHoldsRun(own, archived));
    EXPECT_TRUE(FileHoldsRun(own, next));
    EXPECT_FALSE(fs::exists(fresh.home / "Documents")) << "the runs went to the default documents folder";
    EXPECT_FALSE(fs::exists(fs::current_path() / "runs.json"));
}

// A composed mission flown in memory and saved to its file while the documents folder's name is still
// being found (~/.config held): its runs are kept with the file from then on, their folder named by the
// write on its own thread, never by the window's; they land there once the disk answers.
TEST(RunsBesideFrame, AComposedMissionSavedBeforeTheDocumentsFolderIsNamedHasItsRunsFolderNamedByItsWrite) {
    HeldFreshHome fresh("tavrin-runs-kept-unnamed");
    const std::string file = (fresh.scratch.Path() / "composed.json").string();
    std::string key;
    ASSERT_TRUE(screens::NormalRecentPath(file.c_str(), key));

    const auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    const std::unique_ptr<app::MissionRuntime> mission = app::StartMission("earth-orbit");
    mission->ui = ui.get();
    mission->missionId.clear();  // composed, with no file yet
    std::string archived;
    {
        const platform::OwnCodeOnWindowThread mark;  // the mission's frames
        app::OpenMissionRuns(*mission, false, nullptr);
        ASSERT_TRUE(mission->runsAwaitFile) << mission->scenarioFile;
        mission->ticks.timeWarp = 16.0;
        mission->scenarioFile.clear();
        app::SetMissionPaused(*mission, false);
        for (int i = 0; i < 300; ++i) {
            app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0);
            app::UpdateMissionRuns(*mission);
        }
        archived = mission->runs.currentRun.identity;
        app::ResetMissionRun(*mission);
        app::UpdateMissionRuns(*mission);
        ASSERT_EQ(mission->runs.runs.size(), 1u);
        // The save landed (it is written where the engineer chose): the runs go with the file.
        app::KeepMissionRunsWithFile(*mission, file);
        EXPECT_TRUE(mission->runs.persistent);
        EXPECT_EQ(mission->runs.missionKey, key);
        EXPECT_TRUE(mission->runs.runsFolder.empty()) << "named on the window's thread";
        EXPECT_TRUE(app::MissionRunsWriteOnItsWay(*mission));
        for (int i = 0; i < 30; ++i) {
            app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0);
            app::UpdateMissionRuns(*mission);
        }
    }
    EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening())
        << "the runs folder's name was never looked for";
    EXPECT_TRUE(mission->runs.runsFolder.empty());
    EXPECT_TRUE(app::MissionRunsWriteOnItsWay(*mission));
    tavrin::testing::HoldOpeningsUnder(nullptr);
    app::LandMissionRunsWrites(*mission, true);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
    const std::string own = files::RunsPathIn(fresh.runsRoot, key.c_str());
    EXPECT_EQ(mission->runs.runsFolder, own);
    const files::RunsFileRead read = files::ReadRunsFileApart(own);
    ASSERT_EQ(read.disk.runs.size(), 1u) << read.problem;
    EXPECT_EQ(read.disk.runs[0].identity, archived);
    EXPECT_FALSE(fs::exists(fresh.home / "Documents"));
}
