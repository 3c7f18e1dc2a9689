// A scenario file changed by hand opens as one mission: a lunar-orbit scenario saved by the program,
// then only the craft's "altitudeMeters" changed in the text (100 km to 64,000 km, its stored
// position left at 100 km). Opened in the Composer (and from the launcher) and created without a
// click on any row, it flies where the Composer's field says, as it does after a click; the Composer
// says which of the two answers it took. A draft whose stored state went stale flies its fields too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/mission_runtime.h"
#include "engine/core/physics_world.h"
#include "files/scenario_file.h"
#include "files/scenario_read_worker.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_result.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "tests/app/composed_missions.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using app::testing::OwnHome;

constexpr double kSavedAltitudeMeters = 100000.0;
constexpr double kEditedAltitudeMeters = 64000000.0;

// Earth, the Moon about it and a craft on a 100 km equatorial orbit of the Moon, placed as the
// Composer places them; the craft's index.
int32_t ComposeLunarOrbit(mission::ScenarioDescription& draft) {
    mission::InitScenarioDescription(draft);
    std::snprintf(draft.scenarioName, sizeof draft.scenarioName, "%s", "Lunar Orbit");
    screens::composer::ComposerScreenState state;
    char message[256] = {};
    const int32_t earth = mission::AddCraft(draft, *mission::FindCatalogEntry("earth"), message, sizeof message);
    const int32_t moon = mission::AddCraft(draft, *mission::FindCatalogEntry("moon"), message, sizeof message);
    screens::composer::PlaceBody(state, draft, moon);
    const int32_t craft = mission::AddCraft(draft, *mission::FindCatalogEntry("generic-craft"), message, sizeof message);
    EXPECT_EQ(earth, 0);
    EXPECT_EQ(draft.bodies[static_cast<size_t>(moon)].parentIndex, earth);
    screens::composer::ChooseBodyParent(state, draft, craft, moon);
    draft.bodies[static_cast<size_t>(craft)].altitudeMeters = kSavedAltitudeMeters;
    screens::composer::PlaceBody(state, draft, craft);
    return craft;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file as an engineer leaves it after changing the craft's altitude, and nothing else, by hand.
std::string EditCraftAltitude(std::string text, const char* craftName) {
    const size_t craft = text.find(std::string("\"name\":\"") + craftName + "\"");
    EXPECT_NE(craft, std::string::npos);
    const std::string key = "\"altitudeMeters\":";
    const size_t at = text.find(key, craft);
    EXPECT_NE(at, std::string::npos);
    const size_t begin = at + key.size();
    const size_t end = text.find_first_of(",}", begin);
    EXPECT_EQ(text.substr(begin, end - begin), "100000");
    return text.replace(begin, end - begin, "64000000");
}

// What CREATE MISSION flies: the draft through the gate, the mission built and started; the craft's
// height above the Moon's surface at the start, metres.
double FlownAltitudeAboveMoon(mission::ScenarioDescription& draft) {
    const double moonRadius = draft.bodies[1].radiusMeters;  // the Moon's, as the file holds it
    engine::scene::SimulationScene scene;
    EXPECT_TRUE(app::testing::BuildComposedMission(draft, scene));
    auto mission = app::StartMission(scene, &draft);
    const engine::scene::SceneBody* craft = engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    const engine::scene::SceneBody* moon = nullptr;
    for (const engine::scene::SceneBody& body : mission->scene.bodies)
        if (std::string(body.name) == "Moon") moon = &body;
    EXPECT_NE(craft, nullptr);
    EXPECT_NE(moon, nullptr);
    if (craft == nullptr || moon == nullptr) return NAN;
    const double scale = engine::core::LengthScale(mission->scene.world.settings);  // metres per world unit
    return engine::core::Length(craft->position - moon->position) * scale - moonRadius;
}

// What the Composer's "ALTITUDE ABOVE SURFACE (KM)" field shows for the craft: "%.1f" of km.
std::string ShownAltitude(const mission::ScenarioDescription& draft, int32_t craft) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.1f", draft.bodies[static_cast<size_t>(craft)].altitudeMeters / 1000.0);
    return shown;
}

struct HandEditedFile {
    OwnHome home{"tavrin_hand_edited"};
    fs::path path;
    int32_t craft = -1;
    std::string craftName;

    HandEditedFile() {
        mission::ScenarioDescription draft;
        craft = ComposeLunarOrbit(draft);
        craftName = draft.bodies[static_cast<size_t>(craft)].name;
        path = home.Path() / "lunar_orbit.json";
        char message[512] = {};
        EXPECT_TRUE(files::SaveScenario(draft, path.c_str(), message, sizeof message)) << message;
        const std::string edited = EditCraftAltitude(ReadText(path), craftName.c_str());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << edited;
    }
};

TEST(HandEditedFile, OpenedInTheComposerAndCreatedWithoutAClickFliesWhatTheComposerShows) {
    HandEditedFile file;
    screens::composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    mission::InitScenarioDescription(draft);
    ASSERT_TRUE(screens::composer::LoadScenarioFileIntoDraft(state, draft, file.path.c_str())) << state.openMessage;
    EXPECT_EQ(ShownAltitude(draft, file.craft), "64000.0");

    // No row clicked: CREATE at once.
    mission::ScenarioDescription unclicked = draft;
    const double flown = FlownAltitudeAboveMoon(unclicked);
    EXPECT_NEAR(flown, kEditedAltitudeMeters, 1.0);

    // The craft's row clicked: its orbit form re-places it every frame. The same mission flies.
    mission::ScenarioDescription clicked = draft;
    screens::composer::PlaceBody(state, clicked, file.craft);
    const double flownAfterClick = FlownAltitudeAboveMoon(clicked);
    EXPECT_NEAR(flownAfterClick, flown, 1e-6);
    std::printf("[HandEditedFile] the Composer shows %s km; CREATE flies %.3f km without a click, %.3f km after one\n",
                ShownAltitude(draft, file.craft).c_str(), flown / 1000.0, flownAfterClick / 1000.0);

    // The Composer says which answer it took, naming the body and the fields.
    EXPECT_NE(draft.readNote.find("\"" + file.craftName + "\""), std::string::npos) << draft.readNote;
    EXPECT_NE(draft.readNote.find("altitude, inclination and phase"), std::string::npos) << draft.readNote;
    EXPECT_EQ(draft.readNote, "The position stored in the file for \"" + file.craftName +
                                  "\" did not agree with its altitude, inclination and phase: the mission starts "
                                  "where those fields put it, as shown here, not at the stored position.");
}

TEST(HandEditedFile, EveryRoadOpensTheSameMission) {
    HandEditedFile file;
    struct Road {
        const char* name;
        mission::ScenarioDescription draft;
    };
    Road roads[3] = {{"Composer, opened beside the frame", {}}, {"launcher", {}}, {"reader", {}}};
    for (Road& road : roads) mission::InitScenarioDescription(road.draft);

    // The Composer's Open: the file read beside the frames, then landed in the draft.
    screens::composer::ComposerScreenState state;
    files::ScenarioFileRead read = files::ReadScenarioFileWhole(file.path.string());
    ASSERT_TRUE(screens::composer::LandScenarioInDraft(state, roads[0].draft, file.path.string(), read));
    // The launcher's open (a recent mission, a file chosen): the draft it hands to the Composer.
    screens::LauncherScreenState screen;
    screens::InitLauncherScreenState(screen);
    screens::LauncherResult result;
    screens::InitLauncherResult(result);
    files::ScenarioFileRead launcherRead = files::ReadScenarioFileWhole(file.path.string());
    screens::LandScenarioRead(screen, file.path.string(), launcherRead, result);
    ASSERT_TRUE(result.openComposer);
    roads[1].draft = result.draft;
    // The reader a session takes its composed mission up from.
    char message[512] = {};
    ASSERT_TRUE(files::ReadScenarioFile(file.path.c_str(), roads[2].draft, message, sizeof message)) << message;

    for (Road& road : roads) {
        EXPECT_EQ(ShownAltitude(road.draft, file.craft), "64000.0") << road.name;
        EXPECT_FALSE(road.draft.readNote.empty()) << road.name;
        EXPECT_NEAR(FlownAltitudeAboveMoon(road.draft), kEditedAltitudeMeters, 1.0) << road.name;
    }
}

TEST(HandEditedFile, AFileTheProgramWroteOpensWithoutANoteAndKeepsItsPositionsToTheBit) {
    OwnHome home{"tavrin_unedited"};
    mission::ScenarioDescription draft;
    const int32_t craft = ComposeLunarOrbit(draft);
    const fs::path path = home.Path() / "lunar_orbit.json";
    char message[512] = {};
    ASSERT_TRUE(files::SaveScenario(draft, path.c_str(), message, sizeof message)) << message;
    mission::ScenarioDescription back;
    mission::InitScenarioDescription(back);
    ASSERT_TRUE(files::ReadScenarioFile(path.c_str(), back, message, sizeof message)) << message;
    EXPECT_TRUE(back.readNote.empty()) << back.readNote;
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        EXPECT_EQ(back.bodies[i].positionXMeters, draft.bodies[i].positionXMeters) << i;
        EXPECT_EQ(back.bodies[i].positionZMeters, draft.bodies[i].positionZMeters) << i;
        EXPECT_EQ(back.bodies[i].velocityXMetersPerSec, draft.bodies[i].velocityXMetersPerSec) << i;
    }
    EXPECT_NEAR(FlownAltitudeAboveMoon(back), kSavedAltitudeMeters, 1.0);
    (void)craft;
}

// Not a file but a draft: the Earth's mass doubled in the Composer after its craft was placed 400 km
// up, no row clicked since. CREATE flies the circular orbit the craft's fields give about the Earth
// as it now is, sqrt(G 2M / r) worked here, not the speed stored for the lighter Earth.
TEST(HandEditedFile, ADraftWhoseParentChangedAfterItsCraftWasPlacedFliesWhatItsFieldsGive) {
    OwnHome home{"tavrin_parent_changed"};
    mission::ScenarioDescription draft;
    app::testing::ComposeRelay(draft);
    mission::ScenarioBody& earth = draft.bodies[0];
    earth.massKg *= 2.0;
    const double radius = earth.radiusMeters + 400000.0;
    const double expected = std::sqrt(6.674e-11 * earth.massKg / radius);
    engine::scene::SimulationScene scene;
    ASSERT_TRUE(app::testing::BuildComposedMission(draft, scene));
    auto mission = app::StartMission(scene, &draft);
    const engine::scene::SceneBody* craft = engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    const engine::scene::SceneBody* centre = engine::scene::FindSceneBody(mission->scene, mission->scene.centralBodyId);
    ASSERT_NE(craft, nullptr);
    ASSERT_NE(centre, nullptr);
    const double scale = engine::core::LengthScale(mission->scene.world.settings);
    EXPECT_NEAR(engine::core::Length(craft->position - centre->position) * scale, radius, 1e-3);
    EXPECT_NEAR(engine::core::Length(craft->velocity - centre->velocity) * scale, expected, 1e-6);
}

}  // namespace
}  // namespace tavrin
