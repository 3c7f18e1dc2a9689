// CONTINUE MISSION of a composed mission whose scenario file beside the session was replaced: the
// scenario passes the same gate as CREATE MISSION, and the saved state goes back only into the
// mission of the bodies it was saved from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "files/saved_mission_state.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "files/session_path.h"
#include "mission/catalog.h"
#include "tests/app/composed_missions.h"
#include "tests/app/file_bytes.h"
#include "tests/app/no_keys.h"

using namespace tavrin;
using app::testing::BuildComposedMission;
using app::testing::ComposeRelay;
using app::testing::OwnHome;

namespace {

using tavrin::app::testing::kNoKeys;
using tavrin::app::testing::ReadAll;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The Relay Test mission (Earth and a capsule 400 km up) flown 60 frames and saved with its state
// under `key`; the session's path.
std::string SaveFlownRelay(const char* key) {
    mission::ScenarioDescription description;
    ComposeRelay(description);
    engine::scene::SimulationScene scene;
    EXPECT_TRUE(BuildComposedMission(description, scene));
    auto flown = app::StartMission(scene, &description);
    app::SetMissionPaused(*flown, false);
    for (int i = 0; i < 60; ++i) app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0 + 1e-9);
    app::MissionHost host{};
    host.mission = flown.get();
    std::string message;
    EXPECT_TRUE(app::SaveMissionWithState(host, key, message)) << message;
    return files::SessionPath(key);
}

// One change to the Relay Test scenario, written over the file beside the session as another window
// or program may leave it.
struct ReplacedScenario {
    const char* name;
    void (*change)(mission::ScenarioDescription&);
    const char* openNotice;    // CONTINUE refuses with it; null: the mission is built
    const char* craftName;     // the craft's name in the built mission
    const char* screenNotice;  // the workspace's notice after the take-up; null: the state is restored
};

const ReplacedScenario kReplaced[] = {
    {"as saved", [](mission::ScenarioDescription&) {}, nullptr, "VQ Crew Capsule", nullptr},
    // The layout of the engine records is the same, the bodies are not: the state of a low Earth
    // orbit about a body of the Moon's mass would fall away at once.
    {"the Earth replaced by a Moon named Earth",
     [](mission::ScenarioDescription& d) {
         mission::ScenarioBody moon = mission::MakeScenarioBody(*mission::FindCatalogEntry("moon"), d);
         moon.parentIndex = -1;
         std::strcpy(moon.name, "Earth");
         d.bodies[0] = moon;
     },
     nullptr, "VQ Crew Capsule",
     "The saved state does not fit this mission (it was saved from a mission of other bodies); the mission "
     "started afresh."},
    {"the craft renamed",
     [](mission::ScenarioDescription& d) { std::strcpy(d.bodies[1].name, "Relay 2"); }, nullptr, "Relay 2",
     "The saved state does not fit this mission (it was saved from a mission of other bodies); the mission "
     "started afresh."},
    // What CREATE MISSION does to a scenario, CONTINUE does too: a second body of one name is renamed
    // (and the state, saved about bodies of other names, is not put back).
    {"the craft named as the Earth", [](mission::ScenarioDescription& d) { std::strcpy(d.bodies[1].name, "Earth"); },
     nullptr, "Earth 2",
     "The saved state does not fit this mission (it was saved from a mission of other bodies); the mission "
     "started afresh."},
    {"no body without a parent",
     [](mission::ScenarioDescription& d) {
         d.bodies[0].parentIndex = 1;
         d.bodies[1].parentIndex = 0;
         d.bodies[1].useOrbitPlacement = false;
     },
     "The saved mission could not be read: The file holds a value no mission can fly. Body 1 (\"Earth\") cannot be "
     "flown: its parents run in a circle.",
     nullptr, nullptr},
    {"the craft as the root",
     [](mission::ScenarioDescription& d) {
         d.bodies[0].parentIndex = 1;
         d.bodies[1].parentIndex = -1;
     },
     "The saved mission could not be built: Add at least one Celestial body with no parent first.", nullptr,
     nullptr},
};

}  // namespace

// Each replaced scenario through CONTINUE MISSION and the take-up in the started mission. The session
// file is never rewritten on the way.
TEST(ContinueRoad, ReplacedScenarioPassesTheGateAndTakesNoStateOfOtherBodies) {
    OwnHome home{"tavrin_continue_road"};
    const std::string session = SaveFlownRelay("continue-road");
    files::SavedMissionState saved;
    files::InitSavedMissionState(saved);
    std::string message;
    ASSERT_TRUE(files::ReadSession(session.c_str(), saved, message)) << message;
    ASSERT_EQ(saved.scenarioDigest.size(), 64u);
    const double savedTime = [&] {
        double time = 0.0;
        std::memcpy(&time, saved.engine.clock, sizeof time);
        return time;
    }();
    ASSERT_GT(savedTime, 0.5);

    for (const ReplacedScenario& c : kReplaced) {
        mission::ScenarioDescription replaced;
        ComposeRelay(replaced);
        c.change(replaced);
        WriteText(saved.composerFile, files::WriteScenarioJson(replaced));
        const std::string before = ReadAll(session);

        mission::ScenarioDescription description;
        mission::InitScenarioDescription(description);
        files::SavedMissionHolder holder;
        engine::scene::SimulationScene scene;
        std::string notice;
        const bool opened = app::OpenSavedMission(session.c_str(), description, holder, scene, notice);
        EXPECT_EQ(opened, c.openNotice == nullptr) << c.name << ": " << notice;
        if (!opened) {
            EXPECT_EQ(notice, c.openNotice) << c.name;
            EXPECT_FALSE(holder) << c.name;
            EXPECT_EQ(ReadAll(session), before) << c.name;
            continue;
        }
        ASSERT_EQ(description.bodies.size(), 2u) << c.name;
        EXPECT_STREQ(description.bodies[1].name, c.craftName) << c.name;
        auto resumed = app::StartMission(scene, &description);
        const bool restored = app::RestoreSavedState(*resumed, holder);
        EXPECT_EQ(restored, c.screenNotice == nullptr) << c.name;
        EXPECT_STREQ(resumed->ui->stopReason, c.screenNotice ? c.screenNotice : "") << c.name;
        EXPECT_EQ(resumed->scene.world.settings.time, restored ? savedTime : 0.0) << c.name;
        EXPECT_FALSE(holder) << c.name;
        EXPECT_EQ(ReadAll(session), before) << c.name << ": the session file is kept as it was";
    }
}

// A session written before the digest was kept is taken up as it always was, by its layout.
TEST(ContinueRoad, SessionWithoutADigestIsTakenUpAsBefore) {
    OwnHome home{"tavrin_continue_undigested"};
    const std::string session = SaveFlownRelay("continue-undigested");
    files::SavedMissionState saved;
    files::InitSavedMissionState(saved);
    std::string message;
    ASSERT_TRUE(files::ReadSession(session.c_str(), saved, message)) << message;
    saved.scenarioDigest.clear();
    std::string text = files::BuildSessionText(saved);
    const size_t line = text.find("  \"scenarioDigest\": ");
    ASSERT_NE(line, std::string::npos);
    text.erase(line, text.find('\n', line) + 1 - line);
    WriteText(session, text);

    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    files::SavedMissionHolder holder;
    engine::scene::SimulationScene scene;
    std::string notice;
    ASSERT_TRUE(app::OpenSavedMission(session.c_str(), description, holder, scene, notice)) << notice;
    auto resumed = app::StartMission(scene, &description);
    EXPECT_TRUE(app::RestoreSavedState(*resumed, holder));
    EXPECT_GT(resumed->scene.world.settings.time, 0.5);
    EXPECT_STREQ(resumed->ui->stopReason, "");
}
