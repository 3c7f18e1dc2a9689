// The seven built-in missions as scenario templates, the choice of one through TAVRIN_SCENARIO, and the
// conversion of a built world into the SimulationScene the shell flies.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/simulation_scene.h"
#include "mission/scene_builder.h"
#include "mission/world_setup.h"

namespace tavrin::mission {

using engine::scene::SimulationScene;

struct ScenarioTemplate {
    const char* id;
    const char* title;
    const char* description;
    const char* features;            // the physics shown, items separated by " - "
    SimulationScene (*build)(const CalendarTime& date);
};

struct ScenarioTemplateInfo {
    const char* id;
    const char* title;
    const char* description;
    const char* features;
};

constexpr const char* kScenarioOverrideVariable = "TAVRIN_SCENARIO";
constexpr const char* kCustomScenarioId = "custom-scenario";

// The seven rows in table order, built once (thread-safe).
const std::vector<ScenarioTemplate>& ScenarioTemplateTable();
// The launcher's list: one row per template, in table order.
const std::vector<ScenarioTemplateInfo>& ScenarioTemplates();

int32_t DefaultTemplateIndex();               // "earth-surface-launch"
int32_t TemplateIndexById(const char* id);    // 0 when absent or unknown

// Whether TAVRIN_SCENARIO is set and not empty.
bool HasScenarioOverride();
// The template TAVRIN_SCENARIO names: a whole decimal index below the table's size, else an id or title
// matched exactly, else the default. Read afresh at every call.
int32_t StartTemplateIndex();
// The same choice for a given text (null or empty: the default).
int32_t TemplateIndexFromText(const char* text);

// The scene of a template started at `date` (the present, or a saved mission's start); an index
// outside the table builds the default template.
SimulationScene BuildTemplateMission(int32_t index, const CalendarTime& date);

// The scene of a composed, saved or resumed mission. `scenarioId` and `scenarioTitle` are referred to,
// not copied: they must outlive the scene. The note is copied (up to 159 bytes).
SimulationScene BuildMissionFromSetup(const WorldSetup& setup, const char* scenarioId, const char* scenarioTitle,
                                      bool realWorld, const char* note);

// The scene conversion: the mission world's parts moved into a fresh scene.
SimulationScene SceneFromMissionWorld(MissionWorld&& mission);

}  // namespace tavrin::mission
