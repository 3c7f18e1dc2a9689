#include "app/mission_runs.h"

#include "app/mission_runtime.h"
#include "mission/templates.h"
#include "workspace/core/ui_state.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;

void ShowRunsProblem(MissionRuntime& mission, const std::string& message) {
    if (message.empty() || mission.ui == nullptr) return;
    workspace::SetWorkspaceMessage(mission.ui->runHistoryMessage, message.c_str());
    mission.ui->runHistoryFailed = true;
}

void OpenMissionRuns(MissionRuntime& mission, bool inMemoryOnly, const char* runsFolder) {
    files::RunStore& runs = mission.runs;
    const std::vector<engine::core::SequenceStep>& sequence = mission.description->missionSequence;
    // Every composed mission has the same scene id, so its runs are kept under its name.
    const bool composed = mission.missionId.empty() || mission.missionId == mission::kCustomScenarioId;
    const std::string key = composed ? std::string("custom-") + mission.description->scenarioName : mission.missionId;
    mission.runsRead.reset();
    if (inMemoryOnly) {
        files::ResetRunStoreInMemory(runs, sequence);
        runs.missionKey = key;
        files::EnsureSequenceVersion(runs, sequence);
    } else {
        // A long history takes longer than a frame to read: it is read beside the frame and taken in
        // by UpdateMissionRuns when it lands.
        const std::string folder = runsFolder && *runsFolder ? std::string(runsFolder) : files::RunsPath(key.c_str());
        files::OpenRunsPendingRead(runs, key.c_str(), folder, sequence);
        mission.runsRead = files::StartReadBesideFrame<files::RunsFileRead>(folder, files::ReadRunsFileApart);
    }
    ShowRunsProblem(mission, runs.notice);
    files::BeginRun(runs);
}

void TakeInMissionRunsRead(MissionRuntime& mission, bool wait) {
    if (!mission.runsRead) return;
    files::RunsFileRead read;
    if (wait) files::JoinRead(*mission.runsRead);
    if (!files::TakeFinishedRead(*mission.runsRead, read)) return;
    mission.runsRead.reset();
    files::TakeInRunsRead(mission.runs, std::move(read));
    ShowRunsProblem(mission, mission.runs.notice);
}

files::RunFigures MissionRunFigures(const MissionRuntime& mission) {
    files::RunFigures figures;
    figures.elapsed = mission.scene.world.settings.time;
    const SceneBody* craft = engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    const SceneBody* reference = engine::scene::FindSceneBody(mission.scene, mission.referenceBodyId);
    if (!craft) return figures;
    figures.craftName = craft->name;
    const engine::core::PhysicsWorld& world = mission.scene.world;
    if (craft->engineLinked && craft->engineIndex >= 0 && craft->engineIndex < world.bodyCount &&
        world.hasEngine[craft->engineIndex])
        figures.propellantMass = world.engines[craft->engineIndex].propellantKg;
    const double scale = world.settings.metresPerUnit > 0.0 ? world.settings.metresPerUnit : 1.0;
    const Vec3 r = reference ? craft->position - reference->position : craft->position;
    const Vec3 v = reference ? craft->velocity - reference->velocity : craft->velocity;
    const double rm = std::sqrt(engine::core::Dot(r, r)) * scale;
    const double vm = std::sqrt(engine::core::Dot(v, v)) * scale;
    figures.speed = vm;
    if (!reference || !reference->gravitating || rm <= 0.0) return figures;
    // mu in SI: the world's G is per cubic world unit.
    const double mu = world.settings.gravitationalConstant * reference->mass * scale * scale * scale;
    const double energy = 0.5 * vm * vm - mu / rm;
    if (!(mu > 0.0) || !(energy < 0.0)) return figures;
    const double a = -mu / (2.0 * energy);
    const Vec3 h = engine::core::Cross(r, v);
    const double hm = std::sqrt(engine::core::Dot(h, h)) * scale * scale;
    const double e = std::sqrt(std::max(0.0, 1.0 - hm * hm / (mu * a)));
    const double surface = reference->radius * scale;
    figures.hasOrbit = true;
    figures.apoapsis = a * (1.0 + e) - surface;
    figures.periapsis = a * (1.0 - e) - surface;
    return figures;
}

void UpdateMissionRuns(MissionRuntime& mission) {
    TakeInMissionRunsRead(mission, false);
    files::RunStore& runs = mission.runs;
    if (files::EnsureSequenceVersion(runs, mission.description->missionSequence)) {
        std::string message;
        if (!files::WriteRuns(runs, message)) ShowRunsProblem(mission, message);
    }
    // Before its first tick a run has flown nothing, so an edit then is simply what it will fly.
    if (!runs.currentRunFlown) runs.currentRun.version = runs.currentVersion;
    files::UpdateRunSummary(runs, MissionRunFigures(mission));
}

void NoteMissionRunTick(MissionRuntime& mission) {
    files::RunStore& runs = mission.runs;
    if (runs.currentRunFlown) return;
    if (files::NoteRunFirstTick(runs, mission.description->missionSequence, MissionRunFigures(mission))) {
        std::string message;
        if (!files::WriteRuns(runs, message)) ShowRunsProblem(mission, message);
    }
}

void FinishMissionRun(MissionRuntime& mission) {
    files::RunStore& runs = mission.runs;
    // A run is time flown: a continued mission left before its clock moved (its duration is still the
    // saved clock) or a reset before the first tick repeats the last record with nothing used.
    if (!runs.currentRunFlown || !(runs.currentRun.duration > runs.currentRunStartTime)) {
        files::BeginRun(runs);
        return;
    }
    bool complete = !mission.statuses.empty();
    for (const engine::core::EventStatus& status : mission.statuses)
        if (status.state != engine::core::EventState_Done && status.state != engine::core::EventState_Missed) complete = false;
    std::string message;
    if (!files::FinishRun(runs, complete, message)) ShowRunsProblem(mission, message);
}

}  // namespace tavrin::app
