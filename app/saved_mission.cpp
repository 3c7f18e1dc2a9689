#include "app/saved_mission.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/mission_runtime.h"
#include "engine/core/text_field.h"
#include "engine/scene/event_schedule.h"
#include "mission/calendar_text.h"
#include "mission/mission_digest.h"
#include "mission/scenario_gate.h"
#include "mission/templates.h"

namespace tavrin::app {

static bool OpenBuiltInMission(files::SavedMissionState& state, mission::ScenarioDescription& description,
                               files::SavedMissionHolder& holder, engine::scene::SimulationScene& scene,
                               std::string& notice) {
    const std::vector<mission::ScenarioTemplateInfo>& templates = mission::ScenarioTemplates();
    const int32_t index = mission::TemplateIndexById(state.catalogId.c_str());
    if (index < 0 || static_cast<size_t>(index) >= templates.size() || state.catalogId != templates[index].id) {
        notice = "The saved mission is one this version of Tavrin no longer has.";
        return false;
    }
    // The gate every mission passes: the saved start date is held to a scenario's rule.
    std::string refusal;
    if (state.hasStartDate && !mission::SavedStartCanFly(state.startDate, refusal)) {
        notice = "The saved mission could not be built: " + refusal;
        return false;
    }
    mission::InitScenarioDescription(description);
    // The template places the Sun, the Moon and a TLE craft for its date: the saved start.
    engine::scene::SimulationScene built =
        mission::BuildTemplateMission(index, state.hasStartDate ? state.startDate : mission::CurrentUtcDate());
    engine::scene::MoveSimulationScene(scene, built);
    files::MoveSavedMissionState(holder, std::move(state));
    return true;
}

bool OpenSavedMission(files::SavedMissionRead&& read, mission::ScenarioDescription& description,
                      files::SavedMissionHolder& holder, engine::scene::SimulationScene& scene, std::string& notice) {
    if (!read.read) {
        notice = read.message;
        return false;
    }
    if (!read.composed) return OpenBuiltInMission(read.state, description, holder, scene, notice);
    mission::MoveScenarioDescription(description, std::move(read.description));
    // The setup refers to the description's texts, which outlive the mission.
    mission::MissionSetup commit = mission::CommitScenario(description);
    if (!commit.created) {
        notice = "The saved mission could not be built: " + commit.refusal;
        return false;
    }
    engine::scene::SimulationScene built =
        mission::BuildMissionFromSetup(commit.setup, mission::kCustomScenarioId, description.scenarioName,
                                       commit.realWorldDefaults, commit.note);
    engine::scene::MoveSimulationScene(scene, built);
    files::MoveSavedMissionState(holder, std::move(read.state));
    return true;
}

std::string RunningMissionDigest(const MissionRuntime& mission) {
    if (mission.description != nullptr) return mission::MissionBodiesDigest(*mission.description, mission.scene);
    mission::ScenarioDescription none;  // a mission without a description is its scene alone
    mission::InitScenarioDescription(none);
    return mission::MissionBodiesDigest(none, mission.scene);
}

std::string MisfitNotice(const std::string& misfit) {
    return "The saved state does not fit this mission (" + (misfit.empty() ? std::string("another layout") : misfit) +
           "); the mission started afresh.";
}

bool RestoreSavedState(MissionRuntime& mission, files::SavedMissionHolder& holder) {
    if (!holder) return false;
    const files::SavedMissionState& saved = *holder;
    std::string misfit;
    // The layout of the records fits any mission of as many bodies: the digest tells whose they are.
    const bool sameBodies = saved.scenarioDigest.empty() || saved.scenarioDigest == RunningMissionDigest(mission);
    if (!sameBodies) misfit = "it was saved from a mission of other bodies";
    const bool fits = sameBodies && files::RestoreEngineState(mission.scene, saved.engine, &misfit);
    if (fits) {
        if (!saved.sequence.empty() || !saved.stepStates.empty()) {
            mission.description->missionSequence = saved.sequence;
            engine::scene::BuildEventSchedule(mission.description->missionSequence, mission.schedule,
                                              mission.statuses);
        }
        if (saved.stepStates.size() == mission.statuses.size()) mission.statuses = saved.stepStates;
        mission.pilot = saved.controls;
        if (mission.recording) mission.recording->nextSampleTime = mission.scene.world.settings.time;
        // The saved J2 switch of the central body came back with the bodies.
        mission.j2 = MakeJ2State(mission.scene, mission.j2.bodyId);
        mission.highestClock = mission.scene.world.settings.time;
        files::TakeUpRun(mission.runs, saved.run, mission.scene.world.settings.time);
    } else {
        std::fprintf(stderr, "[RealWorld] The saved state does not fit this mission; starting it afresh.\n");
        // Said where the engineer looks, not only in the log: the mission opens paused at T+0 and
        // the notice stays until the clock runs. The session file stays as it was.
        if (mission.ui) {
            const std::string notice = MisfitNotice(misfit);
            engine::core::CopyTextField(mission.ui->stopReason, sizeof mission.ui->stopReason, notice.c_str());
        }
    }
    files::ResetSavedMissionState(holder);
    return fits;
}

}  // namespace tavrin::app
