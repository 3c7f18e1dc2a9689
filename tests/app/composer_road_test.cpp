// A composed mission on the shell's roads: built from the Composer's result, flown, saved with its
// state and taken up again from the session file, as the screen flow does it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "files/session_path.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_result.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin;
using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;

namespace {

const bool kNoKeys[app::PilotControl_Count] = {};

// Earth and a crew capsule on a 400 km circular orbit, with one burn in the sequence.
void ComposeRelay(mission::ScenarioDescription& draft) {
    mission::InitScenarioDescription(draft);
    std::strcpy(draft.scenarioName, "Relay Test");
    screens::composer::ComposerScreenState state;
    char message[256];
    mission::AddCraft(draft, *mission::FindCatalogEntry("earth"), message, sizeof message);
    const int32_t craft = mission::AddCraft(draft, *mission::FindCatalogEntry("vq-crew-capsule"), message, sizeof message);
    draft.bodies[static_cast<size_t>(craft)].altitudeMeters = 400000.0;
    screens::composer::PlaceBody(state, draft, craft);
    mission::SequenceStep burn{};
    burn.start = 10.0;
    burn.hasDuration = true;
    burn.duration = 20.0;
    burn.setEngine = true;
    burn.engineOn = true;
    burn.setThrottle = true;
    burn.throttle = 1.0;
    std::strcpy(burn.label, "Raise");
    draft.missionSequence.push_back(burn);
}

TEST(ComposerRoad, ComposedMissionFliesAndIsTakenUpAgain) {
    ScratchFolder folder{"tavrin_composer_road"};
    ScopedEnvironment environment;
    environment.Set("HOME", folder.Path().string());
    environment.Unset("XDG_CONFIG_HOME");

    mission::ScenarioDescription description;
    ComposeRelay(description);
    const screens::composer::ComposerResult composed = screens::composer::CommitComposerDraft(description);
    ASSERT_TRUE(composed.created);
    engine::scene::SimulationScene scene = mission::BuildMissionFromSetup(
        composed.setup, mission::kCustomScenarioId, description.scenarioName, composed.realWorldDefaults, composed.note);
    auto flown = app::StartMission(scene, &description);
    EXPECT_EQ(flown->missionId, "custom-scenario");
    EXPECT_EQ(flown->missionName, "Relay Test");
    ASSERT_EQ(flown->schedule.size(), 1u);  // the composed sequence is kept
    EXPECT_NE(flown->controlledCraftId, 0u);

    app::SetMissionPaused(*flown, false);
    for (int i = 0; i < 120; ++i) app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0 + 1e-9);
    const double time = flown->scene.world.settings.time;
    EXPECT_GT(time, 1.0);

    app::MissionHost host{};
    host.mission = flown.get();
    std::string message;
    ASSERT_TRUE(app::SaveMissionWithState(host, "relay-test", message)) << message;

    mission::ScenarioDescription resumedDescription;
    mission::InitScenarioDescription(resumedDescription);
    files::SavedMissionHolder holder;
    engine::scene::SimulationScene rebuilt;
    std::string notice;
    const std::string session = files::SessionPath("relay-test");
    ASSERT_TRUE(app::OpenSavedMission(session.c_str(), resumedDescription, holder, rebuilt, notice)) << notice;
    EXPECT_STREQ(resumedDescription.scenarioName, "Relay Test");
    auto resumed = app::StartMission(rebuilt, &resumedDescription);
    EXPECT_STREQ(resumed->scene.scenarioTitle, "Relay Test");
    ASSERT_TRUE(app::RestoreSavedState(*resumed, holder));
    EXPECT_EQ(resumed->scene.world.settings.time, time);
    const auto* before = engine::scene::FindSceneBody(flown->scene, flown->controlledCraftId);
    const auto* after = engine::scene::FindSceneBody(resumed->scene, resumed->controlledCraftId);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(before->position.x, after->position.x);
    EXPECT_EQ(before->velocity.z, after->velocity.z);
}

}  // namespace
