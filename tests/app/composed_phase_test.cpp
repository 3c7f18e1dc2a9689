// A phase means one thing about a parent: a composed Moon and a craft of the same phase start on the
// same side of the Earth, and the Moon's phase, counted as the Composer's field counts it, grows as it
// flies its rails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/scene/simulation_scene.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_state.h"
#include "tests/app/composed_missions.h"

namespace tavrin::app {
namespace {

using engine::core::Vec3;
using engine::scene::SceneBody;

// Earth, the Moon about it and a crew capsule 400 km up on an equatorial circular orbit, undated, each
// given its phase in the Composer's fields as an engineer types it there.
struct PhasedMission {
    mission::ScenarioDescription draft;
    engine::scene::SimulationScene scene;
};

void ComposeAtPhases(PhasedMission& composed, double moonPhase, double craftPhase) {
    mission::ScenarioDescription& draft = composed.draft;
    mission::InitScenarioDescription(draft);
    std::strcpy(draft.scenarioName, "Phases");
    screens::composer::ComposerScreenState state;
    char message[256];
    mission::AddCraft(draft, *mission::FindCatalogEntry("earth"), message, sizeof message);
    const int32_t moon = mission::AddCraft(draft, *mission::FindCatalogEntry("moon"), message, sizeof message);
    const int32_t craft =
        mission::AddCraft(draft, *mission::FindCatalogEntry("vq-crew-capsule"), message, sizeof message);
    ASSERT_EQ(draft.bodies[static_cast<size_t>(moon)].parentIndex, 0);
    ASSERT_EQ(draft.bodies[static_cast<size_t>(craft)].parentIndex, 0);
    draft.bodies[static_cast<size_t>(moon)].phaseDegrees = moonPhase;
    screens::composer::PlaceBody(state, draft, moon);
    mission::ScenarioBody& capsule = draft.bodies[static_cast<size_t>(craft)];
    capsule.altitudeMeters = 400000.0;
    capsule.inclinationDegrees = 0.0;
    capsule.phaseDegrees = craftPhase;
    screens::composer::PlaceBody(state, draft, craft);
    ASSERT_TRUE(testing::BuildComposedMission(draft, composed.scene));
}

const SceneBody* Named(const engine::scene::SimulationScene& scene, const char* name) {
    for (const SceneBody& body : scene.bodies)
        if (std::strcmp(body.name, name) == 0) return &body;
    return nullptr;
}

// World units: only its direction is read.
Vec3 FromEarth(const engine::scene::SimulationScene& scene, const char* name) {
    const SceneBody* body = Named(scene, name);
    const SceneBody* earth = Named(scene, "Earth");
    EXPECT_NE(body, nullptr) << name;
    EXPECT_NE(earth, nullptr);
    if (body == nullptr || earth == nullptr) return Vec3{0.0, 0.0, 0.0};
    return body->position - earth->position;
}

// The phase of an offset in the Earth's equator plane, as the Composer's field counts it: from +X
// along the way the Earth turns and its craft fly (about +Y, +X towards -Z), degrees.
double PhaseDegrees(const Vec3& offset) { return std::atan2(-offset.z, offset.x) / mission::kDegreesToRadians; }

double DegreesBetween(const Vec3& a, const Vec3& b) {
    const double c = engine::core::Dot(a, b) / (engine::core::Length(a) * engine::core::Length(b));
    return std::acos(std::fmin(1.0, std::fmax(-1.0, c))) / mission::kDegreesToRadians;
}

TEST(ComposedPhase, AMoonAndACraftOfEqualPhaseStartOnTheSameSide) {
    for (const double phase : {90.0, 0.0, -45.0, 200.0}) {
        PhasedMission composed;
        ASSERT_NO_FATAL_FAILURE(ComposeAtPhases(composed, phase, phase));
        const Vec3 moon = FromEarth(composed.scene, "Moon");
        const Vec3 craft = FromEarth(composed.scene, composed.draft.bodies[2].name);
        EXPECT_LT(DegreesBetween(moon, craft), 1e-5) << "phase " << phase;
        EXPECT_NEAR(std::remainder(PhaseDegrees(moon) - phase, 360.0), 0.0, 1e-9) << "phase " << phase;
        if (phase == 90.0) {
            // Worked by hand: a quarter turn from +X about +Y is -Z.
            EXPECT_NEAR(moon.z / engine::core::Length(moon), -1.0, 1e-12);
            EXPECT_NEAR(craft.z / engine::core::Length(craft), -1.0, 1e-12);
        }
    }
}

// The Moon set at phase 90 in the Composer's field starts at the phase the field shows and flies its
// rails towards larger phases, about 13.2 degrees a day (360 degrees in a sidereal month of 27.3 days;
// the two-body rails, without the Moon's own mass, run about 0.5 % slower).
TEST(ComposedPhase, TheMoonsPhaseGrowsAlongItsFlightFromThePhaseTheComposerShows) {
    PhasedMission composed;
    ASSERT_NO_FATAL_FAILURE(ComposeAtPhases(composed, 90.0, 90.0));
    EXPECT_EQ(composed.draft.bodies[1].phaseDegrees, 90.0);  // the field's value
    double last = PhaseDegrees(FromEarth(composed.scene, "Moon"));
    EXPECT_NEAR(last, 90.0, 1e-9);
    const double perDay = 360.0 / 27.32;
    for (int day = 1; day <= 3; ++day) {
        for (int step = 0; step < 24; ++step) engine::scene::AdvanceScene(composed.scene, 3600.0);
        const double now = PhaseDegrees(FromEarth(composed.scene, "Moon"));
        std::printf("[ComposedPhase] day %d: the Moon's phase %.2f deg\n", day, now);
        EXPECT_NEAR(now - last, perDay, 0.01 * perDay) << "day " << day;
        EXPECT_NEAR(now, 90.0 + day * perDay, 0.01 * day * perDay) << "day " << day;
        last = now;
    }
}

}  // namespace
}  // namespace tavrin::app
