// The figures a run keeps are those of the flight, whichever way it started: NASA's cannonball of
// check case 09 flown to the ground, then flown again with "Re-run".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_compare.h"
#include "tests/app/cannonball_flight.h"
#include "validation/check_case_09.h"

using namespace tavrin;
using namespace tavrin::app;
using tavrin::app::testing::FlyToTheGround;

namespace {

// The ball's speed at T+0 about the Earth's centre, from NASA's own file: its velocity over the
// ground (north, east, down) plus the ground's own speed eastward at the equator, where it is fired.
double ReferenceStartSpeed() {
    validation::ReferenceTable table;
    const std::string path = std::string(TAVRIN_SOURCE_DIR) + "/data/checkcases/nasa/atmos_09/Atmos_09_sim_01.csv";
    if (!validation::ReadReferenceCsv(path, table) || table.rows.empty()) return 0.0;
    const auto column = [&](const char* name) {
        for (size_t i = 0; i < table.columnNames.size(); ++i)
            if (table.columnNames[i] == name) return table.rows[0].at(i);
        return std::nan("");
    };
    constexpr double kFoot = 0.3048;
    constexpr double kEarthTurnRate = 7.2921151467e-5;  // rad/s, WGS-84
    const double ground = column("gePosition_ft_X") * kFoot * kEarthTurnRate;
    const double north = column("feVelocity_ft_s_X") * kFoot;
    const double east = column("feVelocity_ft_s_Y") * kFoot + ground;
    const double down = column("feVelocity_ft_s_Z") * kFoot;
    return std::sqrt(north * north + east * east + down * down);
}

}  // namespace

// The first run starts paused (its T+0 frame is summarised before any tick); "Re-run" resumes at
// once, so its first frame already flies. Both read the ball's starting speed, and neither has an
// apoapsis or a periapsis: the ball never clears the ground (the landed ball used to read 0 m and
// −6367.1 km, and the re-run 0.70 km/s).
TEST(RunFigures, TheCannonballsRunsAreThoseOfItsFlight) {
    const double startSpeed = ReferenceStartSpeed();
    ASSERT_NEAR(startSpeed, 828.0, 1.0) << "NASA's reference file was not read";

    auto mission = StartMission("nasa-checkcase-09");
    ASSERT_EQ(mission->missionId, "nasa-checkcase-09");
    OpenMissionRuns(*mission, true, nullptr);
    mission->ticks.timeWarp = 8.0;
    UpdateMissionRuns(*mission);  // the paused frame the workspace opens on
    SetMissionPaused(*mission, false);
    FlyToTheGround(*mission);
    ASSERT_GT(mission->scene.world.contactCount, 0) << "the ball never came down";
    EXPECT_FALSE(MissionRunFigures(*mission).hasOrbit) << "at rest on the ground";

    MissionHost host{};
    host.mission = mission.get();
    ASSERT_TRUE(HostRerun(host));
    FlyToTheGround(*mission);
    FinishMissionRun(*mission);

    ASSERT_EQ(mission->runs.runs.size(), 2u);
    for (const files::RunRecord& run : mission->runs.runs) {
        EXPECT_NEAR(run.maxSpeed, startSpeed, 0.5) << "Run " << run.number;
        EXPECT_FALSE(run.hasOrbit) << "Run " << run.number;
        EXPECT_EQ(run.apoapsis, 0.0) << "Run " << run.number;
        EXPECT_EQ(run.periapsis, 0.0) << "Run " << run.number;
        EXPECT_GT(run.duration, 20.0) << "Run " << run.number;
    }
    // The run history shows no apoapsis or periapsis of either.
    const std::vector<files::RunComparisonRow> rows =
        files::BuildRunComparisonRows(mission->runs.runs[0], mission->runs.runs[1]);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "APOAPSIS");
    EXPECT_FALSE(rows[0].bothPresent);
    EXPECT_EQ(rows[1].label, "PERIAPSIS");
    EXPECT_FALSE(rows[1].bothPresent);
}
