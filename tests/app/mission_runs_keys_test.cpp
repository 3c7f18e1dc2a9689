// A composed mission's runs follow its scenario file as the file system names it: two files whose
// paths differ only in case keep two histories, and the history an earlier version kept under the
// file's earlier name (which such files shared) is found by each on opening, even when a write lands
// before the read beside the frame, and is kept in the mission's own folder from its first write on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "mission/templates.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin;
using namespace tavrin::app;

namespace {

std::vector<double> Durations(const files::RunStore& store) {
    std::vector<double> durations;
    for (const files::RunRecord& run : store.runs) durations.push_back(run.duration);
    std::sort(durations.begin(), durations.end());
    return durations;
}

// A mission opened from `file` as the shell opens a composed one, its runs read beside the frame.
std::unique_ptr<MissionRuntime> OpenComposed(const std::string& file) {
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    mission->missionId = mission::kCustomScenarioId;
    mission->scenarioFile = file;
    OpenMissionRuns(*mission, false, nullptr);
    return mission;
}

void ArchiveRun(MissionRuntime& mission, double duration) {
    files::BeginRun(mission.runs);
    mission.runs.currentRun.duration = duration;
    std::string message;
    ASSERT_TRUE(files::FinishRun(mission.runs, false, message)) << message;
}

}  // namespace

TEST(MissionRunsKeys, FilesDifferingInCaseKeepTheirOwnRunsAndBothFindTheEarlierOnes) {
    // The runs folders are named under the home's documents folder: a home of the test's own.
    const platform::testing::ScratchHome home("tavrin_runs_keys");
    const std::string folder = (home.Path() / "Missions").string();
    const std::string upper = folder + "/Mission.json", lower = folder + "/mission.json";
    ASSERT_EQ(files::EarlierRunsPath(upper.c_str()), files::EarlierRunsPath(lower.c_str()));
    ASSERT_NE(files::RunsPath(upper.c_str()), files::RunsPath(lower.c_str()));
    {
        files::RunStore earlier;  // as an earlier version left them: one folder for both files
        files::ReadRunsInFolder(earlier, "k", files::EarlierRunsPath(upper.c_str()), {});
        for (const double duration : {1.0, 2.0}) {
            files::BeginRun(earlier);
            earlier.currentRun.duration = duration;
            std::string message;
            ASSERT_TRUE(files::FinishRun(earlier, false, message)) << message;
        }
    }
    struct Case { std::string file; bool writeBeforeTheRead; double flown; };
    const Case kCases[] = {{upper, false, 10.0}, {lower, true, 20.0}};
    for (const Case& c : kCases) {
        std::unique_ptr<MissionRuntime> mission = OpenComposed(c.file);
        if (!c.writeBeforeTheRead) TakeInMissionRunsRead(*mission, true);
        ArchiveRun(*mission, c.flown);
        TakeInMissionRunsRead(*mission, true);
        EXPECT_EQ(Durations(mission->runs), (std::vector<double>{1.0, 2.0, c.flown})) << c.file;
    }
    for (const Case& c : kCases) {
        std::unique_ptr<MissionRuntime> mission = OpenComposed(c.file);
        TakeInMissionRunsRead(*mission, true);
        EXPECT_EQ(Durations(mission->runs), (std::vector<double>{1.0, 2.0, c.flown})) << c.file << ": its own runs";
    }
}
