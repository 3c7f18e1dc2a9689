#include "mission/templates.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/text_field.h"
#include "mission/example_missions.h"
#include "mission/real_world_missions.h"
#include "mission/star_field.h"

namespace tavrin::mission {
namespace {

template <MissionWorld (*Mission)(const CalendarTime&), int32_t Row>
SimulationScene BuildRow(const CalendarTime& date) {
    SimulationScene scene = SceneFromMissionWorld(Mission(date));
    const ScenarioTemplate& row = ScenarioTemplateTable()[static_cast<size_t>(Row)];
    scene.scenarioId = row.id;
    scene.scenarioTitle = row.title;
    return scene;
}

std::vector<ScenarioTemplate> MakeTemplateTable() {
    return {
        {"earth-surface-launch", "Earth Surface Launch",
         "A launch vehicle on the pad at Cape Canaveral, ready to fly to orbit.",
         "Terrain - Gravity - J2 - Drag - Thrust", &BuildRow<BuildSurfaceLaunchMission, 0>},
        {"earth-orbit", "Earth Orbit",
         "A spacecraft in a 600 km circular orbit at 51.6 degrees. The place to start.",
         "Gravity - J2 - Drag - Sun and Moon", &BuildRow<BuildEarthOrbitMission, 1>},
        {"earth-moon", "Earth-Moon Mission",
         "A spacecraft in low Earth orbit with the Moon in reach, for a transfer burn.",
         "Gravity - Sun and Moon - Thrust", &BuildRow<BuildEarthMoonMission, 2>},
        {"earth-orbit-epoch", "Earth Orbit (Epoch Anchored)", "The same 600 km orbit flown by the VQ crew capsule.",
         "Gravity - J2 - Drag - Sun and Moon", &BuildRow<BuildEarthOrbitEpochMission, 3>},
        {"conjunction-demo", "Conjunction Demo",
         "Two vehicles on crossing orbits that pass within a few kilometres. Plan the burn that opens the gap.",
         "Gravity - J2 - Drag - Close approach - Mission sequence", &BuildRow<BuildConjunctionMission, 4>},
        {"iss-from-tle", "ISS from its TLE",
         "The International Space Station, placed from a real TLE and started on that TLE's date.",
         "Gravity - J2 - Drag - Sun and Moon - TLE", &BuildRow<BuildIssMission, 5>},
        {"nasa-checkcase-09", "NASA Check-Case 09: Eastward Cannonball",
         "A cannonball fired east from the equator at 1000 ft/s east and 1000 ft/s up, as NASA's simulators flew it.",
         "WGS-84 gravity - J2 - Earth rotation - Drag - No Sun or Moon", &BuildRow<BuildCannonballMission, 6>},
    };
}

}  // namespace

const std::vector<ScenarioTemplate>& ScenarioTemplateTable() {
    static const std::vector<ScenarioTemplate> table = MakeTemplateTable();  // initialised once, thread-safe
    return table;
}

const std::vector<ScenarioTemplateInfo>& ScenarioTemplates() {
    static const std::vector<ScenarioTemplateInfo> list = [] {
        std::vector<ScenarioTemplateInfo> rows;
        rows.reserve(ScenarioTemplateTable().size());
        for (const ScenarioTemplate& row : ScenarioTemplateTable())
            rows.push_back({row.id, row.title, row.description, row.features});
        return rows;
    }();
    return list;
}

int32_t DefaultTemplateIndex() { return TemplateIndexById("earth-surface-launch"); }

int32_t TemplateIndexById(const char* id) {
    if (id == nullptr) return 0;
    const std::vector<ScenarioTemplate>& table = ScenarioTemplateTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (std::strcmp(table[i].id, id) == 0) return static_cast<int32_t>(i);
    }
    return 0;
}

bool HasScenarioOverride() {
    const char* value = std::getenv(kScenarioOverrideVariable);
    return value != nullptr && value[0] != '\0';
}

int32_t TemplateIndexFromText(const char* text) {
    if (text == nullptr || text[0] == '\0') return DefaultTemplateIndex();
    const std::vector<ScenarioTemplate>& table = ScenarioTemplateTable();
    errno = 0;
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    if (errno != ERANGE && end != text && *end == '\0' && number < table.size()) return static_cast<int32_t>(number);
    for (size_t i = 0; i < table.size(); ++i) {
        if (std::strcmp(table[i].id, text) == 0 || std::strcmp(table[i].title, text) == 0)
            return static_cast<int32_t>(i);
    }
    return DefaultTemplateIndex();
}

int32_t StartTemplateIndex() { return TemplateIndexFromText(std::getenv(kScenarioOverrideVariable)); }

SimulationScene BuildTemplateMission(int32_t index, const CalendarTime& date) {
    const std::vector<ScenarioTemplate>& table = ScenarioTemplateTable();
    if (index < 0 || static_cast<size_t>(index) >= table.size()) index = DefaultTemplateIndex();
    return table[static_cast<size_t>(index)].build(date);
}

SimulationScene SceneFromMissionWorld(MissionWorld&& mission) {
    SimulationScene scene{};
    static_cast<SceneEnginePart&>(scene) = std::move(mission.core);
    scene.stars = std::move(mission.stars);
    scene.dated = mission.dated;
    scene.startDate = mission.epoch;
    scene.targetBodyId = mission.targetId != 0 ? mission.targetId : mission.controlledCraftId;
    scene.centralBodyId = mission.centralId;
    scene.referenceBodyId = mission.referenceId;
    scene.craftStartPosition = mission.craftStartPosition;
    scene.craftStartVelocity = mission.craftStartVelocity;
    scene.defaultViewDistance = mission.defaultViewDistance;
    scene.views = std::move(mission.views);
    scene.currentView = mission.currentView;
    scene.attachments = std::move(mission.attachments);
    scene.sequence = std::move(mission.steps);
    scene.realWorld = true;
    scene.note[0] = '\0';
    scene.scenarioId = nullptr;
    scene.scenarioTitle = nullptr;
    return scene;
}

SimulationScene BuildMissionFromSetup(const WorldSetup& setup, const char* scenarioId, const char* scenarioTitle,
                                      bool realWorld, const char* note) {
    MissionWorld mission = MakeMissionWorld(BuildWorldFromScenario(setup), Vec3{0.0, 0.0, 0.0}, setup.unitScale,
                                            kMissionStarCount);
    SimulationScene scene = SceneFromMissionWorld(std::move(mission));
    scene.scenarioId = scenarioId;
    scene.scenarioTitle = scenarioTitle;
    scene.realWorld = realWorld;
    if (note != nullptr) engine::core::CopyTextField(scene.note, sizeof scene.note, note);
    return scene;
}

}  // namespace tavrin::mission
