#include "mission/templates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mission/body_value_rules.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "tests/mission/mission_test_support.h"

using namespace tavrin::mission;
using tavrin::mission::testing::kFixedDate;

TEST(Templates, Table) {
    const char* kIds[] = {"earth-surface-launch", "earth-orbit", "earth-moon", "earth-orbit-epoch",
                          "conjunction-demo", "iss-from-tle", "nasa-checkcase-09"};
    const auto& table = ScenarioTemplateTable();
    const auto& list = ScenarioTemplates();
    ASSERT_EQ(table.size(), 7u);
    ASSERT_EQ(list.size(), 7u);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].id, kIds[i]);
        EXPECT_EQ(list[i].title, table[i].title);
        EXPECT_EQ(list[i].features, table[i].features);
        EXPECT_EQ(TemplateIndexById(kIds[i]), static_cast<int32_t>(i));
    }
    EXPECT_EQ(DefaultTemplateIndex(), 0);
    EXPECT_EQ(TemplateIndexById("no-such-mission"), 0);
    EXPECT_EQ(TemplateIndexById(nullptr), 0);
    EXPECT_STREQ(table[5].title, "ISS from its TLE");
}

TEST(Templates, ScenarioOverride) {
    struct Case { const char* value; int32_t index; };
    const Case kCases[] = {
        {"4", 4}, {" 4", 4}, {"+4", 4}, {"6", 6}, {"0", 0},
        {"7", 0}, {"-1", 0}, {"4x", 0}, {"4 ", 0}, {"99999999999999999999999", 0},
        {"ISS from its TLE", 5}, {"iss-from-tle", 5}, {"ISS FROM ITS TLE", 0}, {"nasa-checkcase-09", 6},
        {"Conjunction Demo", 4}, {"something else", 0},
    };
    for (const Case& c : kCases) {
        ASSERT_EQ(setenv(kScenarioOverrideVariable, c.value, 1), 0);
        EXPECT_TRUE(HasScenarioOverride()) << c.value;
        EXPECT_EQ(StartTemplateIndex(), c.index) << "'" << c.value << "'";
    }
    setenv(kScenarioOverrideVariable, "", 1);
    EXPECT_FALSE(HasScenarioOverride());
    EXPECT_EQ(StartTemplateIndex(), 0);
    unsetenv(kScenarioOverrideVariable);
    EXPECT_FALSE(HasScenarioOverride());
}

TEST(Templates, BuildByIndexAndFromSetup) {
    SimulationScene scene = BuildTemplateMission(99, kFixedDate);
    EXPECT_STREQ(scene.scenarioId, "earth-surface-launch");
    EXPECT_STREQ(scene.scenarioTitle, "Earth Surface Launch");
    EXPECT_TRUE(scene.realWorld);
    EXPECT_STREQ(scene.note, "");
    EXPECT_TRUE(scene.dated);
    EXPECT_EQ(scene.stars.size(), 1400u);
    EXPECT_EQ(scene.currentView, 0);
    EXPECT_EQ(scene.targetBodyId, 2u);
    EXPECT_EQ(scene.attachments.size(), 2u);
    EXPECT_EQ(scene.sequence.size(), 9u);

    // A composed mission: the texts referred to, the note copied and cut on a whole character.
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.unitScale = 1e6;
    BodySpec earth{};
    MakeBodySpec(earth, *FindCatalogEntry("earth"), "Earth");
    setup.bodies.push_back(earth);
    static const char kTitle[] = "My Mission";
    const std::string note = std::string(158, 'n') + "\xC3\xA9";  // the two-byte character does not fit
    scene = BuildMissionFromSetup(setup, kCustomScenarioId, kTitle, false, note.c_str());
    EXPECT_EQ(scene.scenarioTitle, kTitle);
    EXPECT_STREQ(scene.scenarioId, "custom-scenario");
    EXPECT_FALSE(scene.realWorld);
    EXPECT_EQ(std::string(scene.note), std::string(158, 'n'));
    EXPECT_EQ(scene.stars.size(), 1400u);
    EXPECT_EQ(scene.bodies.size(), 1u);
    EXPECT_EQ(scene.views.size(), 1u);
}

// The built-in missions are written out in code, not read from scenario files, yet every body value
// they fly keeps to the ranges of the Composer's fields: the table that every scenario file read
// keeps to is wide enough for the program's own missions.
TEST(Templates, EveryBuiltInKeepsTheComposerRanges) {
    const auto keeps = [](const char* identifier, double fieldValue) {
        const BodyValueRule* rule = FindBodyValueRule(identifier);
        return rule != nullptr && KeepsBodyValueRule(*rule, fieldValue);
    };
    constexpr double kDegreesPerRadian = 57.29577951308232;
    for (size_t t = 0; t < ScenarioTemplateTable().size(); ++t) {
        const char* id = ScenarioTemplateTable()[t].id;
        const tavrin::engine::scene::SimulationScene scene = BuildTemplateMission(static_cast<int32_t>(t), kFixedDate);
        const double scale = scene.world.settings.metresPerUnit > 0.0 ? scene.world.settings.metresPerUnit : 1.0;
        int32_t checked = 0;
        for (const tavrin::engine::scene::SceneBody& body : scene.bodies) {
            if (!body.gravitating) continue;
            EXPECT_TRUE(keeps("##body_mass", body.mass)) << id << " " << body.name << " mass " << body.mass;
            EXPECT_TRUE(keeps("##body_radius", body.radius * scale)) << id << " " << body.name << " radius";
            checked += 1;
        }
        const tavrin::engine::core::PhysicsWorld& world = scene.world;
        for (int32_t i = 0; i < world.bodyCount; ++i) {
            if (!world.hasEngine[i]) continue;
            const tavrin::engine::core::EngineSpec& spec = world.engineSpecs[i];
            EXPECT_TRUE(keeps("##body_thrust", spec.maxThrustNewtons)) << id << " thrust " << spec.maxThrustNewtons;
            EXPECT_TRUE(keeps("##body_isp", spec.specificImpulseSeconds)) << id << " isp " << spec.specificImpulseSeconds;
            if (spec.dryMassKg > 0.0) {
                EXPECT_TRUE(keeps("##body_dry_mass", spec.dryMassKg)) << id << " dry mass";
            }
            EXPECT_TRUE(keeps("##body_propellant", world.initialEngines[i].propellantKg)) << id << " propellant";
            EXPECT_TRUE(keeps("##body_turn_rate", spec.maxTurnRate * kDegreesPerRadian)) << id << " turn rate";
            checked += 1;
        }
        EXPECT_GE(checked, 1) << id;  // a body to orbit at the least (the cannonball has no engine)
    }
}

// Every built-in mission's step titles fit the 48-byte title field whole: a title cut there would
// lose its end (a cut is marked with "…", so none may end in it), and each title is read whole in
// the timeline and the Mission Sequence window.
TEST(Templates, EveryBuiltInStepTitleFitsItsField) {
    for (size_t t = 0; t < ScenarioTemplateTable().size(); ++t) {
        const char* id = ScenarioTemplateTable()[t].id;
        const tavrin::engine::scene::SimulationScene scene = BuildTemplateMission(static_cast<int32_t>(t), kFixedDate);
        for (const tavrin::engine::core::SequenceStep& step : scene.sequence) {
            const std::string title(step.label, strnlen(step.label, sizeof step.label));
            EXPECT_FALSE(title.size() >= 3 && title.compare(title.size() - 3, 3, "\xE2\x80\xA6") == 0)
                << id << ": the title \"" << title << "\" was cut to fit its field";
            EXPECT_FALSE(title.empty()) << id;
        }
    }
}
