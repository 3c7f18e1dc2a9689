// Every built-in mission flies one simulated hour headless, the way the frame loop flies it: sub-steps
// of at most 5 s that end exactly at the next mission-sequence event, each applying the due events and
// then stepping the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ephemeris/ephemeris.h"
#include "engine/scene/event_schedule.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "tests/mission/mission_test_support.h"

using namespace tavrin::mission;
using tavrin::engine::core::IsFinite;
using tavrin::engine::core::Length;
using tavrin::mission::testing::kFixedDate;
namespace scene = tavrin::engine::scene;

namespace {

constexpr double kFlightSeconds = 3600.0;
constexpr double kMaxSubStepSeconds = 5.0;

const scene::SceneBody* Named(const SimulationScene& s, const char* name) {
    for (const auto& body : s.bodies) {
        if (std::strcmp(body.name, name) == 0) return &body;
    }
    return nullptr;
}

void Fly(SimulationScene& s, double seconds) {
    for (const auto& link : s.attachments)
        scene::AttachBody(s, link.childId, link.parentId, link.syncToPhysics, link.releaseWhenEngineFires);
    std::vector<tavrin::engine::core::SequenceStep> schedule;
    std::vector<tavrin::engine::core::EventStatus> statuses;
    scene::BuildEventSchedule(s.sequence, schedule, statuses);
    double t = s.world.settings.time;
    while (t < seconds - 1e-9) {
        const double end = std::min({t + kMaxSubStepSeconds, scene::NextEventTime(schedule, t), seconds});
        scene::ApplyDueEvents(s, s.targetBodyId, s.centralBodyId, t, schedule, statuses, false, false, 0.85, 1.5);
        scene::AdvanceScene(s, end - t);
        t = s.world.settings.time;
    }
}

class MissionFlight : public ::testing::TestWithParam<int32_t> {};

TEST_P(MissionFlight, OneHour) {
    const int32_t index = GetParam();
    SimulationScene s = BuildTemplateMission(index, kFixedDate);
    const std::string id = s.scenarioId;
    const scene::SceneBody* earth = Named(s, "Earth");
    ASSERT_NE(earth, nullptr);
    const double scale = s.world.settings.metresPerUnit;
    const double earthRadius = earth->radius * scale;

    Fly(s, kFlightSeconds);
    EXPECT_NEAR(s.world.settings.time, kFlightSeconds, 1e-6) << id;

    for (const auto& body : s.bodies) {
        EXPECT_TRUE(IsFinite(body.position) && IsFinite(body.velocity)) << id << ": " << body.name;
    }
    earth = Named(s, "Earth");
    for (int32_t i = 0; i < s.world.bodyCount; ++i) {
        const auto& state = s.world.current[i];
        ASSERT_TRUE(IsFinite(state.position) && IsFinite(state.velocity)) << id;
        const double altitude = Length(state.position - earth->position) * scale - earthRadius;
        if (id == "nasa-checkcase-09") {
            // Landed a minute after the shot and lying on the ground since.
            EXPECT_NEAR(altitude, 0.0, 50.0) << id;
        } else if (id == "earth-surface-launch") {
            EXPECT_GT(altitude, 100000.0) << id;  // in orbit after the ascent plan
            EXPECT_LT(altitude, 1000000.0) << id;
        } else if (id == "earth-moon") {
            EXPECT_GT(altitude, 150000.0) << id;  // on its way out after the first transfer burn
            EXPECT_LT(altitude, 400000000.0) << id;
        } else {
            // Orbits of 400 to 740 km; the conjunction's avoidance burn raises its far side to about 1160 km.
            EXPECT_GT(altitude, 300000.0) << id;
            EXPECT_LT(altitude, 1500000.0) << id;
        }
    }
    if (const scene::SceneBody* moon = Named(s, "Moon")) {
        // The station flies on its element set's date; the undated demo keeps the Moon of the build date.
        const CalendarTime start = s.dated ? s.startDate : kFixedDate;
        const double jd = tavrin::engine::ephemeris::CalendarToJulianDate(start) + kFlightSeconds / 86400.0;
        tavrin::engine::core::Vec3 expected{};
        ASSERT_TRUE(tavrin::engine::ephemeris::RelativePosition(4, 3, jd, expected));
        const double distance = Length(moon->position - earth->position) * scale;
        EXPECT_NEAR(distance, Length(expected), 0.01 * Length(expected)) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltInMissions, MissionFlight, ::testing::Range(0, 7));

}  // namespace
