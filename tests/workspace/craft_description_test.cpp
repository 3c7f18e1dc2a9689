// How the Inspector (and the assistant's object lookup) says where a spacecraft is: on the surface,
// in flight over it, or in orbit; first from rows made by hand, then from real missions flown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/scene/simulation_scene.h"
#include "tests/workspace/mission_fixture.h"
#include "workspace/core/craft_description.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {
namespace {

using fixtures::MissionFixture;

// The cases come in near pairs that differ in what decides the answer. At altitude 0, a ground
// speed of 0 is on the surface but 431 m/s is in flight. At 150 km a periapsis below the ground
// makes it flight, while at 400 km a periapsis of 390 km makes it an orbit.
TEST(CraftDescription, ByAltitudeOrbitAndGroundSpeed) {
    struct Case {
        const char* name;
        bool hasAltitude;
        // Altitude is that of the centre, so it has to be judged against the radius: a craft 0.95
        // m up that reaches 0.9 m is standing, while one 12 m up that reaches 0.5 m is flying. The
        // first pair also shows that a small gap is allowed.
        double altitude, radius, groundSpeed;  // radius: how far the craft reaches from its centre
        // Needed for a craft held still while the ground turns beneath it: its ground speed is 408
        // m/s, yet with no speed over the centre and its altitude equal to its reach it counts as
        // on the surface.
        double relativeSpeed;                  // over the body's centre, not turning with it
        // When false, the periapsis means nothing and the craft cannot be described as in orbit.
        bool hasOrbit;
        double periapsis;
        // True when the craft is fixed to the body. Near the ground that makes it on the surface
        // even at a ground speed of 50 m/s, but at 420 km it is still in flight, so being fixed
        // does not settle the matter without the altitude.
        bool carried;
        const char* expected;
    };
    const Case kCases[] = {
        {"no altitude known", false, 0, 0, 0, 0, false, 0, false, "Probe."},
        {"resting exactly on the ground", true, 0.0, 0.5, 0.0, 465.0, true, -6.3e6, false, "Probe on the surface of Earth."},
        {"resting a little below the surface (contact slop)", true, -0.02, 0.5, 0.3, 465.0, true, -6.3e6, false,
         "Probe on the surface of Earth."},
        {"standing on the pad, centre 0.95 m up", true, 0.95, 0.9, 0.0, 408.0, true, -6.3e6, false,
         "Probe on the surface of Earth."},
        {"fixed to the body near the ground, the body moving", true, 22.0, 20.0, 50.0, 50.0, false, 0, true,
         "Probe on the surface of Earth."},
        {"fixed to the body high above the ground", true, 420000.0, 20.0, 0.0, 7700.0, true, -6.0e6, true,
         "Probe in flight at 420.00 km above Earth."},
        {"just fired from the ground", true, 0.0, 0.5, 431.0, 700.0, true, -6.3e6, false, "Probe in flight at 0.0 m above Earth."},
        {"low over the ground on a ballistic arc", true, 12.0, 0.5, 5.0, 470.0, true, -6.3e6, false,
         "Probe in flight at 12.0 m above Earth."},
        {"high on a suborbital arc", true, 150000.0, 0.5, 2000.0, 2400.0, true, -3.0e6, false,
         "Probe in flight at 150.00 km above Earth."},
        {"held still while the body turns under it", true, 35.0, 35.0, 408.0, 0.0, false, 0, false,
         "Probe on the surface of Earth."},
        {"hovering, no orbit worked out", true, 40.0, 0.5, 3.0, 410.0, false, 0, false, "Probe in flight at 40.0 m above Earth."},
        {"sunk below the surface while moving", true, -50.0, 0.5, 100.0, 500.0, true, -6.3e6, false,
         "Probe below the surface of Earth, -50.0 m altitude."},
        {"low orbit", true, 400000.0, 0.5, 7200.0, 7660.0, true, 390000.0, false,
         "Probe in low orbit around Earth, about 400.00 km altitude."},
        {"medium orbit", true, 20200000.0, 0.5, 3800.0, 3870.0, true, 20000000.0, false,
         "Probe in medium orbit around Earth, about 20200.00 km altitude."},
        {"high orbit", true, 35786000.0, 0.5, 0.0, 3075.0, true, 35786000.0, false,
         "Probe in high orbit around Earth, about 35786.00 km altitude."},
    };
    for (const Case& c : kCases) {
        // Zeroed for each case, so fields the table does not set cannot carry over from the case
        // before.
        WorkspaceObjectRow row{};
        std::strcpy(row.referenceName, "Earth");
        row.hasAltitude = c.hasAltitude;
        row.altitude = c.altitude;
        row.groundSpeed = c.groundSpeed;
        row.relativeSpeed = c.relativeSpeed;
        row.hasOrbit = c.hasOrbit;
        row.periapsisAltitude = c.periapsis;
        char text[160];
        DescribeSpacecraftRow(row, "Probe", c.radius, c.carried, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.name;
    }
}

// Finds a body by its scene name, builds a snapshot of the scene as it stands now and returns the
// description from that body's row. Call it again after advancing the scene, since an earlier
// result does not follow it. With duplicate names the last body wins. A missing body or row gives
// a bracketed text, so a comparison fails with a readable message instead of a null access.
std::string DescriptionOf(const MissionFixture& m, const char* bodyName) {
    const engine::scene::SceneBody* body = nullptr;
    for (const engine::scene::SceneBody& b : m.scene.bodies)
        if (std::strcmp(b.name, bodyName) == 0) body = &b;
    if (body == nullptr) return "(no body " + std::string(bodyName) + ")";
    const auto snapshot = m.Build();
    const WorkspaceObjectRow* row = FindObjectRow(*snapshot, body->id);
    // The text is copied into the returned string before the local snapshot that holds the row
    // goes away.
    return row != nullptr ? row->description : "(no row)";
}

TEST(CraftDescription, RealMissions) {
    // The default mission: the launch vehicle stands on the pad, its centre 35 m up.
    MissionFixture pad("earth-surface-launch");
    // The body is looked up as "Craft" but the sentence opens with "Powered spacecraft": the
    // description leads with the kind of body, not its scene name.
    EXPECT_EQ(DescriptionOf(pad, "Craft"), "Powered spacecraft on the surface of Earth.");

    // The station flies in orbit.
    MissionFixture iss("iss-from-tle");
    const auto snapshot = iss.Build();
    const WorkspaceObjectRow* station = FindObjectRow(*snapshot, iss.scene.targetBodyId);
    ASSERT_NE(station, nullptr);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The altitude after it is left open because it depends on where the station is on its
    // orbit.
    EXPECT_EQ(std::string(station->description).rfind("Powered spacecraft in low orbit around Earth, about ", 0),
              0u) << station->description;

    // Fixed to the Earth 400 km up, the station turns with the ground but is not on it.
    ASSERT_TRUE(engine::scene::AttachBody(iss.scene, iss.scene.targetBodyId, iss.scene.centralBodyId, true, false));
    engine::scene::UpdateAttachedBodies(iss.scene);
    const auto fixed = iss.Build();
    const WorkspaceObjectRow* fixedRow = FindObjectRow(*fixed, iss.scene.targetBodyId);
    ASSERT_NE(fixedRow, nullptr);
    // Only the surface wording is ruled out; whether the row speaks of flight or of an orbit is
    // left open here.
    EXPECT_EQ(std::string(fixedRow->description).find("on the surface"), std::string::npos) << fixedRow->description;

    // NASA's cannonball: in flight kilometres up after 20 s, on the surface once it lands.
    MissionFixture ball("nasa-checkcase-09");
    const engine::scene::SceneBody* cannonball = engine::scene::FindSceneBody(ball.scene, ball.scene.targetBodyId);
    ASSERT_NE(cannonball, nullptr);
    // Copied out before the scene advances, so the later lookups do not lean on a pointer into the
    // scene's bodies.
    const std::string name = cannonball->name;
    // 200 steps of 0.1 s make the 20 s of flight.
    for (int i = 0; i < 200; ++i) engine::scene::AdvanceScene(ball.scene, 0.1);
    const std::string flying = DescriptionOf(ball, name.c_str());
    EXPECT_NE(flying.find(" in flight at "), std::string::npos) << flying;
    // The unit is part of the check: low altitudes are written in metres, so " km above" shows the
    // ball is well clear of the ground.
    EXPECT_NE(flying.find(" km above Earth."), std::string::npos) << flying;
    // Another 100 s, 120 s in all, which leaves time to come down and settle; the whole sentence
    // can then be compared because it holds no altitude.
    for (int i = 0; i < 1000; ++i) engine::scene::AdvanceScene(ball.scene, 0.1);
    const std::string landed = DescriptionOf(ball, name.c_str());
    EXPECT_EQ(landed, "Uncontrolled physics body on the surface of Earth.") << landed;
}

}  // namespace
}  // namespace tavrin::workspace
