#include "app/mission_save.h"

#include <filesystem>
#include <utility>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "files/session_path.h"
#include "mission/templates.h"
#include "platform/folders.h"
#include "screens/recent/recent_missions.h"
#include "workspace/core/action_exports.h"

namespace tavrin::app {

static files::SavedMissionState CaptureMission(const MissionRuntime& mission) {
    files::SavedMissionState state;
    files::InitSavedMissionState(state);
    const engine::scene::SimulationScene& scene = mission.scene;
    state.catalogId = scene.scenarioId ? scene.scenarioId : "";
    state.missionName = scene.scenarioTitle ? scene.scenarioTitle : "";
    state.hasStartDate = scene.dated;
    if (scene.dated) state.startDate = scene.startDate;
    state.engine = files::CaptureEngineState(scene);
    state.scenarioDigest = RunningMissionDigest(mission);
    state.stepStates = mission.statuses;
    state.controls = mission.pilot;
    if (mission.description) state.sequence = mission.description->missionSequence;
    state.run = files::CurrentRunSoFar(mission.runs, MissionRunFigures(mission).propellantMass);
    return state;
}

bool PrepareMissionSave(const MissionHost& host, const char* chosenScenario, const char* missionKey,
                        MissionSaveOrder& order, std::string& message) {
    const MissionRuntime& mission = *host.mission;
    order = MissionSaveOrder{};
    order.chosenScenario = chosenScenario ? chosenScenario : "";
    order.state = CaptureMission(mission);
    const std::string given = !order.chosenScenario.empty() ? order.chosenScenario : (missionKey ? missionKey : "");
    const bool keyed = !given.empty();
    order.key = keyed ? given : std::string();
    // Named here when the Sessions folder's name is known (as a rule: it is found from the start);
    // else found by the save's thread, since finding it may wait on the disk. The thread makes it.
    order.sessionKey = keyed ? given : order.state.catalogId;
    std::filesystem::path sessions;
    if (platform::KnownDocumentsFolder(platform::kSessionsFolder, sessions))
        order.sessionPath = (sessions / files::SessionFileName(order.sessionKey.c_str())).string();
    if (keyed || !order.chosenScenario.empty()) {
        if (!mission.description) {
            message = "The mission could not be saved with its state: There is no scenario to save.";
            return false;
        }
        order.scenario = *mission.description;
    }
    if (keyed) {
        order.state.catalogId = mission::kCustomScenarioId;
        if (!order.sessionPath.empty()) order.composerFile = files::ScenarioPathForSession(order.sessionPath);
        order.state.composerFile = order.composerFile;
    }
    order.clock = mission.scene.world.settings.time;
    order.lastReportPath = host.lastReportPath;
    return true;
}

MissionSaveLanded WriteMissionSave(const MissionSaveOrder& order, MissionSaveSeen* seen) {
    platform::AtomicWriteNote* const chosenNote = seen ? &seen->chosenScenario : nullptr;
    platform::AtomicWriteNote* const composerNote = seen ? &seen->composerFile : nullptr;
    platform::AtomicWriteNote* const sessionNote = seen ? &seen->session : nullptr;
    MissionSaveLanded landed;
    files::SavedMissionState state = order.state;
    landed.sessionPath = order.sessionPath;
    landed.composerFile = order.composerFile;
    // Makes the Sessions folder, and names the files when the frame could not.
    const std::string found = order.sessionKey.empty() ? std::string() : files::SessionPath(order.sessionKey.c_str());
    if (landed.sessionPath.empty()) {
        landed.sessionPath = found;
        // A key names a scenario of the engineer's: its copy is kept beside the session.
        if (!order.key.empty()) landed.composerFile = files::ScenarioPathForSession(landed.sessionPath);
        state.composerFile = landed.composerFile;
    }
    if (!order.chosenScenario.empty()) platform::MakeFolderOf(order.chosenScenario);
    // Looked at before anything is written: a disk that then hangs leaves the rest unknown, not wrong.
    if (!order.chosenScenario.empty()) platform::NoteFileBeforeWrite(chosenNote, order.chosenScenario);
    if (!landed.composerFile.empty()) platform::NoteFileBeforeWrite(composerNote, landed.composerFile);
    platform::NoteFileBeforeWrite(sessionNote, landed.sessionPath);
    char error[engine::core::kSentenceBytes] = "";
    std::string leftBehind;
    if (!order.chosenScenario.empty()) {
        if (!files::SaveScenario(order.scenario, order.chosenScenario.c_str(), error, sizeof error, leftBehind,
                                 chosenNote)) {
            landed.message = error;
            return landed;
        }
        landed.scenarioWritten = true;
    }
    if (!landed.composerFile.empty() &&
        !files::SaveScenario(order.scenario, landed.composerFile.c_str(), error, sizeof error, leftBehind, composerNote)) {
        landed.message = std::string("The mission could not be saved with its state: ") + error;
        return landed;
    }
    landed.saved = files::WriteSession(state, landed.sessionPath.c_str(), landed.message, sessionNote);
    return landed;
}

void LandMissionSave(MissionRuntime& mission, const MissionSaveOrder& order, const MissionSaveLanded& landed) {
    // The chosen file is a recent mission of its own from the moment it is written, the session or not.
    if (landed.scenarioWritten) screens::NoteRecentMission(order.chosenScenario.c_str(), order.scenario);
    if (!landed.saved) return;
    // The key is the scenario file the engineer chose: the mission's runs are kept with it.
    if (!order.key.empty()) KeepMissionRunsWithFile(mission, order.key);
    screens::SetRecentState(landed.sessionPath.c_str(), order.clock);
    // The save may have made the mission a new entry (its first scenario file): the report exported
    // before it belongs to it all the same.
    if (!order.lastReportPath.empty()) screens::SetRecentReport(order.lastReportPath.c_str());
}

bool StartMissionSave(MissionHost& host, const char* chosenScenario, std::string& message) {
    MissionRuntime& mission = *host.mission;
    if (MissionSaveOnItsWay(mission)) {
        message = "The mission is still being saved.";
        return false;
    }
    auto save = std::make_unique<MissionSave>();
    if (!PrepareMissionSave(host, chosenScenario, nullptr, save->order, message)) return false;
    // The thread reads a copy of its own: the frame's order is what the landing takes in.
    auto order = std::make_shared<const MissionSaveOrder>(save->order);
    std::shared_ptr<MissionSaveSeen> seen = save->seen;
    save->job = platform::StartReadBesideFrame<MissionSaveLanded>(
        order->sessionPath, [order, seen](const std::string&) { return WriteMissionSave(*order, seen.get()); });
    mission.save = std::move(save);
    return true;
}

int32_t TakeInMissionSave(MissionRuntime& mission, bool wait) {
    if (!mission.save) return MissionSave_None;
    MissionSave& save = *mission.save;
    if (wait) platform::JoinRead(*save.job);
    MissionSaveLanded landed;
    if (!platform::TakeFinishedRead(*save.job, landed)) return MissionSave_OnItsWay;
    save.order.sessionPath = landed.sessionPath;
    save.order.composerFile = landed.composerFile;
    LandMissionSave(mission, save.order, landed);
    if (mission.ui) {
        if (landed.scenarioWritten) workspace::SayScenarioSaved(*mission.ui, save.order.chosenScenario.c_str());
        if (!landed.saved) workspace::SayMissionSaveFailed(*mission.ui, landed.message.c_str());
    }
    mission.save.reset();
    return landed.saved ? MissionSave_Saved : MissionSave_Failed;
}

bool MissionSaveOnItsWay(const MissionRuntime& mission) { return mission.save != nullptr; }

}  // namespace tavrin::app
