// The as-left record of built-in missions, flown a little headless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/as_left.h"
#include "engine/core/text_field.h"
#include "files/report_model.h"
#include "tests/app/no_keys.h"

using namespace tavrin::app;

namespace {

using tavrin::app::testing::kNoKeys;

// Unpauses the mission and flies it on from wherever it stands, so a second call continues the
// same flight. At warp 64, 30 frames of 1/60 s ask for 32 s of mission time.
tavrin::screens::AsLeftRecord RecordAfterFlight(MissionRuntime& mission, int frames) {
    SetMissionPaused(mission, false);
    mission.ticks.timeWarp = 64.0;
    for (int i = 0; i < frames; ++i) AdvanceMissionFrame(mission, kNoKeys, 1.0 / 60.0);
    // The report view and the record are both taken from the state after the last frame, with no
    // frame run between them.
    const tavrin::files::ReportWorkspaceView view = ReportViewOfMission(mission);
    return MakeAsLeftRecord(mission, tavrin::files::BuildReportModel(mission.scene, view, 10800.0, mission.description));
}

TEST(AsLeft, OriginCraftAndClock) {
    struct Case { const char* mission; const char* origin; bool dated; bool conjunction; };
    const Case kCases[] = {
        {"earth-orbit", "Built-in template", true, false},
        {"iss-from-tle", "TLE 25544", true, false},
        {"conjunction-demo", "Built-in template", false, true},
    };
    for (const Case& c : kCases) {
        auto mission = StartMission(c.mission);
        const tavrin::screens::AsLeftRecord record = RecordAfterFlight(*mission, 30);
        EXPECT_STREQ(record.origin, c.origin) << c.mission;
        EXPECT_EQ(record.dated != 0, c.dated) << c.mission;
        // Exact equality holds because no frame runs between the record and this reading of the
        // clock.
        EXPECT_EQ(record.elapsedSeconds, mission->scene.world.settings.time) << c.mission;
        // Without this, a clock that never left zero would pass the comparison above.
        EXPECT_GT(record.elapsedSeconds, 0.0) << c.mission;
        EXPECT_GE(record.craftCount, 1) << c.mission;
        EXPECT_EQ(record.conjunctionFound != 0, c.conjunction) << c.mission;
        if (c.conjunction) {
            EXPECT_GT(record.missDistanceKm, 0.0) << c.mission;
        }
        // Only a dated mission over the Earth has a point under its craft.
        EXPECT_EQ(record.groundPositionValid != 0, c.dated) << c.mission;
    }
}

TEST(AsLeft, PointUnderTheStation) {
    auto mission = StartMission("iss-from-tle");
    const tavrin::screens::AsLeftRecord record = RecordAfterFlight(*mission, 60);
    // Stops here on failure: the angles below mean something only for a valid point.
    ASSERT_TRUE(record.groundPositionValid);
    EXPECT_GT(record.startJulianDate, 2451545.0);
    // The station's orbit is inclined 51.6 degrees: it never flies over higher latitudes.
    EXPECT_LE(std::fabs(record.latitudeDegrees), 51.7);
    // Open at -180 and closed at 180, so the date line has one longitude and not two.
    EXPECT_GT(record.longitudeDegrees, -180.0);
    EXPECT_LE(record.longitudeDegrees, 180.0);

    // Over a body that is not the Earth there is no such point.
    auto* earth = tavrin::engine::scene::FindSceneBody(mission->scene, mission->referenceBodyId);
    // Only the name is changed by hand, so the name has to be enough to take the point away.
    tavrin::engine::core::CopyTextField(earth->name, sizeof earth->name, "Mars");
    EXPECT_FALSE(RecordAfterFlight(*mission, 1).groundPositionValid);
}

}  // namespace
