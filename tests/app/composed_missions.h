// Composed missions for the shell's road tests: a home of the test's own, Earth and one craft from the
// catalog with one burn, committed and built as the Composer's CREATE MISSION does.
#pragma once
#include <cstring>
#include <filesystem>

#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "engine/scene/simulation_scene.h"
#include "files/session_path.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_result.h"
#include "screens/composer/composer_state.h"
#include "tests/app/no_keys.h"
#include "tests/platform/scoped_environment.h"

namespace tavrin::app::testing {

// A home folder of the test's own, where the settings and the documents go, removed at the end.
using OwnHome = platform::testing::ScratchHome;

// Earth and one craft of the catalog on a circular orbit, with one burn at full throttle in the sequence.
struct OneBurnMission {
    const char* name;
    const char* craft;      // catalog id
    double altitudeMeters;
    bool epochEnabled;      // on 2026-01-01 00:00:00 when true
    double burnStart;       // s
    double burnDuration;    // s
};
inline void ComposeOneBurn(mission::ScenarioDescription& draft, const OneBurnMission& m) {
    mission::InitScenarioDescription(draft);
    std::strcpy(draft.scenarioName, m.name);
    draft.epochEnabled = m.epochEnabled;
    screens::composer::ComposerScreenState state;
    char message[256];
    mission::AddCraft(draft, *mission::FindCatalogEntry("earth"), message, sizeof message);
    const int32_t craft = mission::AddCraft(draft, *mission::FindCatalogEntry(m.craft), message, sizeof message);
    draft.bodies[static_cast<size_t>(craft)].altitudeMeters = m.altitudeMeters;
    screens::composer::PlaceBody(state, draft, craft);
    mission::SequenceStep burn{};
    burn.start = m.burnStart;
    burn.hasDuration = true;
    burn.duration = m.burnDuration;
    burn.setEngine = true;
    burn.engineOn = true;
    burn.setThrottle = true;
    burn.throttle = 1.0;
    std::strcpy(burn.label, "Raise");
    draft.missionSequence.push_back(burn);
}

// The draft committed as CREATE MISSION does, and its mission built. False when the draft is refused.
inline bool BuildComposedMission(mission::ScenarioDescription& description, engine::scene::SimulationScene& scene) {
    const screens::composer::ComposerResult composed = screens::composer::CommitComposerDraft(description);
    if (!composed.created) return false;
    scene = mission::BuildMissionFromSetup(composed.setup, mission::kCustomScenarioId, description.scenarioName,
                                           composed.realWorldDefaults, composed.note);
    return true;
}

// Earth and a crew capsule on a 400 km circular orbit, with one burn in the sequence.
inline void ComposeRelay(mission::ScenarioDescription& draft) {
    ComposeOneBurn(draft, {"Relay Test", "vq-crew-capsule", 400000.0, false, 10.0, 20.0});
}

// The Relay Test mission flown `frames` frames and saved with its state under `key` in HOME's Sessions
// folder, as the workspace's Save does; the session's path.
inline std::string SaveFlownRelay(const char* key, int frames = 60) {
    mission::ScenarioDescription description;
    ComposeRelay(description);
    engine::scene::SimulationScene scene;
    EXPECT_TRUE(BuildComposedMission(description, scene));
    auto flown = app::StartMission(scene, &description);
    app::SetMissionPaused(*flown, false);
    for (int i = 0; i < frames; ++i) app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0 + 1e-9);
    app::MissionHost host{};
    host.mission = flown.get();
    std::string message;
    EXPECT_TRUE(app::SaveMissionWithState(host, key, message)) << message;
    return files::SessionPath(key);
}

// SAVE pressed in the Composer, on the road its button takes: the program's own code on the window's
// thread, watched by the strict mode even inside a test's script. The test then waits for the save
// chooser (the stand-in it ordered) to answer, so that the frame it pressed in takes the file chosen and
// starts the save, as a frame just after the engineer's answer does.
inline void PressComposerSave(screens::composer::ComposerScreenState& state, mission::ScenarioDescription& draft) {
    {
        const platform::OwnCodeOnWindowThread mark;
        screens::composer::SaveComposerDraft(state, draft);
    }
    platform::WaitForFileChooser(state.chooser);
}

}  // namespace tavrin::app::testing
