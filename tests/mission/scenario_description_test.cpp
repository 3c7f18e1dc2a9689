#include "mission/scenario_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mission/catalog.h"

using namespace tavrin::mission;

namespace {

ScenarioDescription WithBodies(std::initializer_list<const char*> names) {
    ScenarioDescription description{};
    InitScenarioDescription(description);
    for (const char* name : names) {
        ScenarioBody body{};
        std::strncpy(body.name, name, sizeof body.name - 1);
        description.bodies.push_back(body);
    }
    return description;
}

std::string Unique(const ScenarioDescription& description, const char* base, int32_t ignore = -1) {
    char out[64];
    UniqueBodyName(description, base, ignore, out, sizeof out);
    return out;
}

}  // namespace

TEST(ScenarioDescription, Defaults) {
    ScenarioDescription description{};
    InitScenarioDescription(description);
    EXPECT_STREQ(description.scenarioName, "Custom Scenario");
    EXPECT_STREQ(description.epochUtc, "2026-01-01 00:00:00");
    EXPECT_EQ(description.selectedBody, -1);
    EXPECT_EQ(description.propagatorIntegrator, 2);
    EXPECT_EQ(description.propagatorAccuracy, 1e-10);
    EXPECT_TRUE(description.worldSunMoonGravity);
    EXPECT_EQ(description.srpReflectivity, 1.8);
    EXPECT_TRUE(description.bodies.empty());
}

TEST(ScenarioDescription, UniqueBodyNames) {
    const std::string sixtyThree(63, 'a');
    struct Case { const char* name; std::initializer_list<const char*> taken; std::string base; std::string expected; };
    const Case kCases[] = {
        {"free base kept", {"Earth"}, "Moon", "Moon"},
        {"first counter", {"Earth"}, "Earth", "Earth 2"},
        {"next free counter", {"Earth", "Earth 2"}, "Earth", "Earth 3"},
        {"counter replaced", {"Probe 7"}, "Probe 7", "Probe 2"},
        {"letters after the counter", {"Probe 7b"}, "Probe 7b", "Probe 7b 2"},
        {"trailing space kept", {"Probe "}, "Probe ", "Probe  2"},
        {"empty base", {}, "", "Body"},
        {"empty base taken", {"Body"}, "", "Body 2"},
        {"63 bytes cut to 58", {sixtyThree.c_str()}, sixtyThree, std::string(58, 'a') + " 2"},
    };
    for (const Case& c : kCases) {
        const ScenarioDescription description = WithBodies(c.taken);
        EXPECT_EQ(Unique(description, c.base.c_str()), c.expected) << c.name;
    }
    // A stem is cut on a whole UTF-8 character: 57 bytes and a two-byte character straddling byte 58.
    const std::string wide = std::string(57, 'a') + "\xC3\xA9" + "zzzz";
    const ScenarioDescription description = WithBodies({wide.c_str()});
    EXPECT_EQ(Unique(description, wide.c_str()), std::string(57, 'a') + " 2");
}

TEST(ScenarioDescription, MakeBodyNamesUnique) {
    ScenarioDescription description{};
    InitScenarioDescription(description);
    const CatalogEntry& earth = *FindCatalogEntry("earth");
    for (int i = 0; i < 3; ++i) description.bodies.push_back(MakeScenarioBody(earth, description));
    MakeBodyNamesUnique(description);
    EXPECT_STREQ(description.bodies[0].name, "Earth");
    EXPECT_STREQ(description.bodies[1].name, "Earth 2");
    EXPECT_STREQ(description.bodies[2].name, "Earth 3");
    std::strcpy(description.bodies[1].name, "Earth");
    MakeBodyNamesUnique(description);
    EXPECT_STREQ(description.bodies[1].name, "Earth 2");
    // An empty name without a row becomes "Body".
    description.bodies.push_back(ScenarioBody{});
    description.bodies.push_back(ScenarioBody{});
    MakeBodyNamesUnique(description);
    EXPECT_STREQ(description.bodies[3].name, "Body");
    EXPECT_STREQ(description.bodies[4].name, "Body 2");
}

TEST(ScenarioDescription, MakeScenarioBodyParents) {
    ScenarioDescription description{};
    InitScenarioDescription(description);
    const CatalogEntry& craft = *FindCatalogEntry("generic-craft");
    // Alone: no parent, default altitude.
    ScenarioBody lone = MakeScenarioBody(craft, description);
    EXPECT_EQ(lone.parentIndex, -1);
    EXPECT_EQ(lone.altitudeMeters, 200000.0);
    EXPECT_EQ(lone.phaseDegrees, 90.0);
    // Only the Moon: orbit it at 60 radii.
    description.bodies.push_back(MakeScenarioBody(*FindCatalogEntry("moon"), description));
    ScenarioBody nearMoon = MakeScenarioBody(craft, description);
    EXPECT_EQ(nearMoon.parentIndex, 0);
    EXPECT_EQ(nearMoon.altitudeMeters, 60.0 * 1737000.0);
    // With the Earth: orbit the Earth at the row's distance.
    description.bodies.push_back(MakeScenarioBody(*FindCatalogEntry("earth"), description));
    ScenarioBody nearEarth = MakeScenarioBody(craft, description);
    EXPECT_EQ(nearEarth.parentIndex, 1);
    EXPECT_EQ(nearEarth.altitudeMeters, 200000.0);
    EXPECT_EQ(nearEarth.massKg, 0.0);
    EXPECT_EQ(nearEarth.dryMassKg, 400000.0);
    // The Moon row made now has the Earth as parent at 384400 km, phase 0.
    ScenarioBody moon = MakeScenarioBody(*FindCatalogEntry("moon"), description);
    EXPECT_EQ(moon.parentIndex, 1);
    EXPECT_EQ(moon.altitudeMeters, 384400000.0);
    EXPECT_EQ(moon.phaseDegrees, 0.0);
    // The Sun sits 1 AU along -X with no parent.
    ScenarioBody sun = MakeScenarioBody(*FindCatalogEntry("sun"), description);
    EXPECT_EQ(sun.parentIndex, -1);
    EXPECT_EQ(sun.positionXMeters, -149597870700.0);
}

TEST(ScenarioDescription, CopyAndMove) {
    ScenarioDescription source{};
    InitScenarioDescription(source);
    source.bodies.push_back(MakeScenarioBody(*FindCatalogEntry("earth"), source));
    source.selectedBody = 0;
    source.lastSaveSucceeded = true;
    std::strcpy(source.saveStatus, "Saved to /tmp/a.json");
    ScenarioDescription copy{};
    CopyScenarioDescription(copy, source);
    EXPECT_STREQ(copy.saveStatus, "Saved to /tmp/a.json");
    EXPECT_TRUE(copy.lastSaveSucceeded);
    EXPECT_EQ(copy.selectedBody, 0);
    EXPECT_EQ(copy.bodies.size(), 1u);
    ScenarioDescription moved{};
    MoveScenarioDescription(moved, std::move(source));
    EXPECT_EQ(moved.bodies.size(), 1u);
    EXPECT_TRUE(source.bodies.empty());  // NOLINT(bugprone-use-after-move): the move leaves empty lists
}
