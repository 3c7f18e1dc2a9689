// The digest a session keeps of its mission's bodies: what makes two missions the same one changes it,
// what a session restores or an engineer tunes does not.
#include "mission/mission_digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/placement.h"
#include "mission/scenario_gate.h"
#include "mission/templates.h"

using namespace tavrin::mission;

namespace {

// Earth, the Moon about it and a capsule about the Earth, built as CREATE MISSION builds it.
ScenarioDescription EarthMoonCapsule() {
    ScenarioDescription d;
    InitScenarioDescription(d);
    for (const char* id : {"earth", "moon", "vq-crew-capsule"}) {
        d.bodies.push_back(MakeScenarioBody(*FindCatalogEntry(id), d));
        d.bodies.back().parentIndex = d.bodies.size() == 1 ? -1 : 0;
    }
    d.bodies[2].altitudeMeters = 400000.0;
    return d;
}

// The capsule (body 3) put on its circular orbit about its parent, then committed and built.
std::string DigestOf(ScenarioDescription& d) {
    ScenarioBody& craft = d.bodies[2];
    const ScenarioBody& parent = d.bodies[static_cast<size_t>(craft.parentIndex)];
    const StateVector state = CircularOrbitState(parent.massKg, kCompositionGravitationalConstant, parent.radiusMeters,
                                                 craft.altitudeMeters, 0.0, 0.0);
    SetBodyRelativeState(craft, state.position, state.velocity);
    MissionSetup setup = CommitScenario(d);
    EXPECT_TRUE(setup.created) << setup.refusal;
    const tavrin::engine::scene::SimulationScene scene =
        BuildMissionFromSetup(setup.setup, kCustomScenarioId, d.scenarioName, setup.realWorldDefaults, setup.note);
    return MissionBodiesDigest(d, scene);
}

TEST(MissionDigest, NamesTheBodiesNotTheirState) {
    ScenarioDescription base = EarthMoonCapsule();
    const std::string digest = DigestOf(base);
    ASSERT_EQ(digest.size(), 64u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);

    struct Case { const char* name; void (*change)(ScenarioDescription&); bool same; };
    const Case kCases[] = {
        {"built again", [](ScenarioDescription&) {}, true},
        {"the Earth heavier", [](ScenarioDescription& d) { d.bodies[0].massKg *= 1.1; }, true},
        {"the capsule higher", [](ScenarioDescription& d) { d.bodies[2].altitudeMeters = 800000.0; }, true},
        {"the mission renamed", [](ScenarioDescription& d) { std::strcpy(d.scenarioName, "Other"); }, true},
        {"a Moon named Earth at the root",
         [](ScenarioDescription& d) {
             ScenarioBody moon = MakeScenarioBody(*FindCatalogEntry("moon"), d);
             moon.parentIndex = -1;
             std::strcpy(moon.name, "Earth");
             d.bodies[0] = moon;
         },
         false},
        {"the capsule renamed", [](ScenarioDescription& d) { std::strcpy(d.bodies[2].name, "Relay"); }, false},
        {"the capsule about the Moon", [](ScenarioDescription& d) { d.bodies[2].parentIndex = 1; }, false},
        {"another craft in the capsule's place",
         [](ScenarioDescription& d) {
             ScenarioBody craft = MakeScenarioBody(*FindCatalogEntry("generic-craft"), d);
             std::strcpy(craft.name, d.bodies[2].name);
             craft.parentIndex = 0;
             craft.altitudeMeters = 400000.0;
             d.bodies[2] = craft;
         },
         false},
    };
    for (const Case& c : kCases) {
        ScenarioDescription d = EarthMoonCapsule();
        c.change(d);
        EXPECT_EQ(DigestOf(d) == digest, c.same) << c.name;
    }
}

}  // namespace
