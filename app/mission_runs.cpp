#include "app/mission_runs.h"

#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "engine/ephemeris/orbital_elements.h"
#include "files/named_runs.h"
#include "files/runs_folder_names.h"
#include "mission/templates.h"
#include "screens/recent/recent_missions.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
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

bool IsComposedMission(const MissionRuntime& mission) {
    return mission.missionId.empty() || mission.missionId == mission::kCustomScenarioId;
}

const char* MissionFileOfPopouts(const MissionRuntime& mission) {
    return IsComposedMission(mission) ? mission.scenarioFile.c_str() : "";
}

std::string MissionRunsKey(const MissionRuntime& mission) {
    if (!IsComposedMission(mission)) return mission.missionId;
    // Spelt as the recent missions spell it, so the same file gives the same key by every road.
    std::string normal;
    if (!screens::NormalRecentPath(mission.scenarioFile.c_str(), normal)) return std::string();
    return normal;
}

void OpenMissionRuns(MissionRuntime& mission, bool inMemoryOnly, const char* runsFolder) {
    files::RunStore& runs = mission.runs;
    const std::vector<engine::core::SequenceStep>& sequence = mission.description->missionSequence;
    const bool composed = IsComposedMission(mission);
    // Opened from its file (continued, from the recent list or the file dialog): the file is the
    // mission. A new mission from the Composer has none until it is saved.
    if (composed && mission.scenarioFile.empty()) mission.scenarioFile = screens::CurrentRecentScenarioPath();
    const std::string key = MissionRunsKey(mission);
    const bool folderGiven = runsFolder && *runsFolder;
    mission.runsRead.reset();
    mission.runsKeyHeld.clear();
    mission.runsWriter.reset();  // lands what a mission opened before in this runtime left due
    mission.runsWritesSeen = 0;
    mission.runsFailureShown.clear();
    mission.runsAwaitFile = !inMemoryOnly && !folderGiven && key.empty();
    if (inMemoryOnly || mission.runsAwaitFile) {
        // Kept in memory: a mission with no file yet starts with no runs, and they follow it to its
        // file when it is saved (KeepMissionRunsWithFile).
        files::ResetRunStoreInMemory(runs, sequence);
        runs.missionKey = key;
        files::EnsureSequenceVersion(runs, sequence);
    } else {
        // A long history takes longer than a frame to read: it is read beside the frame and taken in
        // by UpdateMissionRuns when it lands. Its folders are named here from the documents folder's
        // remembered name; while that is still being found (a fresh home's first moments) the read names
        // them on its own thread, and so does a write sent before it lands (files/runs_folder_names.h).
        // Where earlier versions kept them: under the key's earlier names, and a composed mission's
        // under its scenario's name.
        const char* scenario = composed && !folderGiven ? mission.description->scenarioName : nullptr;
        files::RunsFolderNames names;
        names.missionKey = key;
        if (folderGiven) names.runsFolder = runsFolder;
        const bool foldersKnown = folderGiven || files::KnownRunsFolderNames(key, scenario, names);
        files::OpenRunsPendingRead(runs, key.c_str(), names.runsFolder, sequence);
        if (foldersKnown) files::PutRunsFolderNames(runs, names);  // the named one moved by the read, else the first write
        else files::LeaveRunsFoldersUnnamed(runs, scenario);
        mission.runsWriter = files::OpenRunsWriter(runs);
        mission.runsReadWaitsForLock->store(false);
        // The thread touches only what it holds itself: it may be left to the disk at the window's end.
        const std::shared_ptr<std::atomic<bool>> waiting = mission.runsReadWaitsForLock;
        const double waitSeconds = mission.runsReadLockWaitSeconds;
        const std::string scenarioName = scenario != nullptr ? scenario : "";
        const bool namesScenario = scenario != nullptr;
        const auto read = [names, foldersKnown, scenarioName, namesScenario, waiting, waitSeconds](const std::string&) {
            const files::RunsFolderNames folders =
                foldersKnown ? names
                             : files::NameRunsFolders(names.missionKey, namesScenario ? scenarioName.c_str() : nullptr);
            files::AdoptNamedRuns(folders.namedRunsFolder, folders.runsFolder, folders.earlierRunsFolders, nullptr,
                                  waiting.get(), waitSeconds);
            files::RunsFileRead found = files::ReadRunsFileApart(folders.runsFolder, folders.earlierRunsFolders);
            if (!foldersKnown) found.folders = folders;
            return found;
        };
        mission.runsRead = platform::StartReadBesideFrame<files::RunsFileRead>(foldersKnown ? names.runsFolder : key, read);
    }
    ShowRunsProblem(mission, runs.notice);
    files::BeginRun(runs);
}

// The runs are kept under `key` from now on: moved beside the frame to its folder, merged with what
// it holds. The opening read has landed: the move goes after it in the writer's order. `key` is a
// copy: it may be the held one, which is cleared here.
static void KeepMissionRunsUnder(MissionRuntime& mission, std::string key) {
    files::RunStore& runs = mission.runs;
    mission.runsKeyHeld.clear();
    runs.missionKey = key;
    // Named from the documents folder's remembered name; while it is being found, by the write below
    // on its own thread (the frame's store takes the names in as it lands).
    files::RunsFolderNames names;
    if (files::KnownRunsFolderNames(key, nullptr, names)) {
        names.namedRunsFolder = runs.namedRunsFolder;
        files::PutRunsFolderNames(runs, names);
    } else {
        files::LeaveRunsFoldersUnnamed(runs, nullptr);
    }
    runs.persistent = true;
    runs.readPending = false;
    runs.damagedFile = false;
    runs.notice.clear();
    runs.runsOnDisk.clear();  // whatever the file's folder already holds is merged in as another window's
    runs.runsFolderFound = false;
    runs.runsFolderSeenAt = -1;
    mission.runsAwaitFile = false;
    // Runs flown in memory go to a writer of their own (a copy: one session's runs).
    if (!mission.runsWriter) mission.runsWriter = files::OpenRunsWriter(runs);
    files::MoveRunsBesideFrame(*mission.runsWriter, runs);
}

void KeepMissionRunsWithFile(MissionRuntime& mission, const std::string& scenarioFile) {
    if (!IsComposedMission(mission)) return;
    // Spelt as the recent missions spell it, as the file opened from them is (its pop-outs know it so).
    std::string normal;
    mission.scenarioFile = screens::NormalRecentPath(scenarioFile.c_str(), normal) ? normal : scenarioFile;
    const std::string key = MissionRunsKey(mission);
    files::RunStore& runs = mission.runs;
    // Under developer capture nothing is written.
    if (key.empty() || (!runs.persistent && !mission.runsAwaitFile)) return;
    // Saved back under the file its runs are kept with: a keep held for another file is called off.
    if (runs.persistent && runs.missionKey == key) {
        mission.runsKeyHeld.clear();
        if (mission.runsWriter) mission.runsWriter->ordersHeld = false;  // sent as the next landing looks
        return;
    }
    // A read still on its way belongs to the history the runs come from: they move once it has landed
    // (TakeInMissionRunsRead, a later frame), to the last file saved under by then. The frame never
    // waits for it (another window's lock, a disk that stopped answering); till then no more writes go.
    if (mission.runsRead) {
        mission.runsKeyHeld = key;
        if (mission.runsWriter) mission.runsWriter->ordersHeld = true;
        TakeInMissionRunsRead(mission, false);  // carried out now when it has landed
        return;
    }
    KeepMissionRunsUnder(mission, key);
}

void TakeInMissionRunsRead(MissionRuntime& mission, bool wait) {
    if (mission.runsRead) {
        files::RunsFileRead read;
        if (wait) platform::JoinRead(*mission.runsRead);
        if (platform::TakeFinishedRead(*mission.runsRead, read)) {
            mission.runsRead.reset();
            if (mission.runsWriter) {
                files::HandRunsReadToWriter(*mission.runsWriter, mission.runs, std::move(read));
            } else {
                files::TakeInRunsRead(mission.runs, read);
                ShowRunsProblem(mission, mission.runs.notice);
            }
        }
    }
    // A keep that waited for the read: the move is the writer's next order, after the read's.
    if (!mission.runsRead && !mission.runsKeyHeld.empty()) KeepMissionRunsUnder(mission, mission.runsKeyHeld);
    LandMissionRunsWrites(mission, wait);
}

// After a landing: a failed write's sentence in the run history stands only while it is true, so once
// a later write has put every run in the file (and the disk confirmed it) it gives way to a word that
// they are written; and the status line says what the file still lacks, whichever window is open.
static void SayRunsWritten(MissionRuntime& mission, bool failureSaid) {
    const files::RunsWriter& writer = *mission.runsWriter;
    if (mission.ui == nullptr || writer.writesLanded == mission.runsWritesSeen) return;
    mission.runsWritesSeen = writer.writesLanded;
    workspace::WorkspaceUiState& ui = *mission.ui;
    if (failureSaid) {
        mission.runsFailureShown = ui.runHistoryMessage;
    } else if (writer.written && !mission.runsFailureShown.empty()) {
        // Only the sentence it said: another since (a removal, a re-run) is that action's own.
        if (ui.runHistoryFailed && mission.runsFailureShown == ui.runHistoryMessage) {
            workspace::SetWorkspaceMessage(ui.runHistoryMessage, kRunsWrittenNow);
            ui.runHistoryFailed = false;
        }
        mission.runsFailureShown.clear();
    }
    workspace::SetRunsUnwritten(ui, writer.unwritten, writer.unwrittenRuns, writer.unwrittenRemovals,
                                writer.unwrittenWhy.c_str());
}

void LandMissionRunsWrites(MissionRuntime& mission, bool wait) {
    // Writes held for a keep are due once the read lands: waiting for them waits for it too.
    if (wait && !mission.runsKeyHeld.empty()) return TakeInMissionRunsRead(mission, true);
    if (!mission.runsWriter) return;
    std::string message;
    const bool said = files::TakeInRunsWrites(*mission.runsWriter, mission.runs, wait, message);
    if (said) ShowRunsProblem(mission, message);
    SayRunsWritten(mission, said && !mission.runsWriter->written);
}

bool MissionRunsWriteOnItsWay(const MissionRuntime& mission) {
    return mission.runsWriter && files::RunsWriteOnItsWay(*mission.runsWriter);
}

void WriteMissionRuns(MissionRuntime& mission, const std::string& failurePrefix) {
    if (mission.runsWriter) {
        files::WriteRunsBesideFrame(*mission.runsWriter, mission.runs, failurePrefix);
        return;
    }
    std::string message;
    if (!files::WriteRuns(mission.runs, message))
        ShowRunsProblem(mission, failurePrefix.empty() ? message : failurePrefix + " " + message);
}

bool RemoveMissionRun(MissionRuntime& mission, int32_t index, std::string& message) {
    if (mission.runsWriter) return files::RemoveRunBesideFrame(*mission.runsWriter, mission.runs, index, message);
    return files::RemoveRun(mission.runs, index, message);
}

files::RunFigures MissionRunFigures(const MissionRuntime& mission) {
    files::RunFigures figures;
    figures.elapsed = mission.scene.world.settings.time;
    const SceneBody* craft = engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    if (!craft) return figures;
    // The body the craft flies about, as the Inspector and the recording name it.
    const SceneBody* reference = engine::scene::FindSceneBody(
        mission.scene, workspace::FindReferenceBody(mission.scene, craft->id, craft->id, mission.referenceBodyId));
    figures.craftName = craft->name;
    const engine::core::PhysicsWorld& world = mission.scene.world;
    if (craft->engineLinked && craft->engineIndex >= 0 && craft->engineIndex < world.bodyCount &&
        world.hasEngine[craft->engineIndex])
        figures.propellantMass = world.engines[craft->engineIndex].propellantKg;
    const double scale = world.settings.metresPerUnit > 0.0 ? world.settings.metresPerUnit : 1.0;
    const Vec3 r = (reference ? craft->position - reference->position : craft->position) * scale;
    const Vec3 v = (reference ? craft->velocity - reference->velocity : craft->velocity) * scale;
    figures.speed = std::sqrt(engine::core::Dot(v, v));
    if (!reference || !reference->gravitating) return figures;
    // mu in SI: the world's G is per cubic world unit.
    const double mu = world.settings.gravitationalConstant * reference->mass * scale * scale * scale;
    engine::ephemeris::OrbitalElements elements{};
    if (!engine::ephemeris::StateToElements(r, v, mu, elements)) return figures;
    const double surface = reference->radius * scale;
    const double periapsis = engine::ephemeris::PeriapsisRadius(elements) - surface;
    // An apoapsis and a periapsis by the rule the descriptions follow: a path that meets the ground
    // (a ball in flight, or at rest on a turning Earth) has neither.
    if (!engine::ephemeris::InOrbitAbove(true, periapsis)) return figures;
    figures.hasOrbit = true;
    figures.apoapsis = engine::ephemeris::ApoapsisRadius(elements) - surface;
    figures.periapsis = periapsis;
    return figures;
}

void UpdateMissionRuns(MissionRuntime& mission) {
    TakeInMissionRunsRead(mission, false);
    files::RunStore& runs = mission.runs;
    if (files::EnsureSequenceVersion(runs, mission.description->missionSequence)) WriteMissionRuns(mission);
    // Before its first tick a run has flown nothing, so an edit then is simply what it will fly.
    if (!runs.currentRunFlown) runs.currentRun.version = runs.currentVersion;
    files::UpdateRunSummary(runs, MissionRunFigures(mission));
}

void NoteMissionRunTick(MissionRuntime& mission) {
    files::RunStore& runs = mission.runs;
    if (runs.currentRunFlown) return;
    const files::RunFigures start = MissionRunFigures(mission);
    if (files::NoteRunFirstTick(runs, mission.description->missionSequence, start)) WriteMissionRuns(mission);
    // The run's first sample: a re-run resumes at once, so the frame's own summary comes only after
    // its ticks, and the start (where a fired ball is fastest) would be missed.
    files::UpdateRunSummary(runs, start);
}

bool MissionRunFlown(const MissionRuntime& mission) {
    // A run is time flown: a continued mission left before its clock moved (its clock is still the
    // saved one) or a reset before the first tick repeats the last record with nothing used.
    const files::RunStore& runs = mission.runs;
    return runs.currentRunFlown && runs.currentRunOrigin + runs.currentRun.duration > runs.currentRunStartTime;
}

void ArchiveMissionRun(MissionRuntime& mission) {
    files::RunStore& runs = mission.runs;
    // The next run keeps the number, which is above every archived one's: no look at the history.
    if (!MissionRunFlown(mission)) {
        if (runs.currentRun.number > 0) files::BeginRunNumbered(runs, runs.currentRun.number);
        else files::BeginRun(runs);
        return;
    }
    bool complete = !mission.statuses.empty();
    for (const engine::core::EventStatus& status : mission.statuses)
        if (status.state != engine::core::EventState_Done && status.state != engine::core::EventState_Missed) complete = false;
    // The flight is the run archived now, at the end of the history, whatever number it is given later.
    if (mission.recording)
        mission.flightRuns[mission.recording->flight] = {runs.currentRun.identity, static_cast<int32_t>(runs.runs.size())};
    if (mission.runsWriter) {
        files::FinishRunBesideFrame(*mission.runsWriter, runs, complete);
        return;
    }
    std::string message;
    if (!files::FinishRun(runs, complete, message)) ShowRunsProblem(mission, message);
}

int32_t FlightRunNumber(MissionRuntime& mission, uint16_t flight) {
    const files::RunStore& runs = mission.runs;
    const auto archived = mission.flightRuns.find(flight);
    if (archived != mission.flightRuns.end()) {
        MissionRuntime::FlightRun& run = archived->second;
        const int32_t index = files::FindRunNamed(runs, run.runIdentity.c_str(), run.seenAt);
        if (index < 0) return 0;
        run.seenAt = index;
        return runs.runs[index].number;
    }
    if (!mission.recording) return 0;
    if (flight == mission.recording->flight) return runs.currentRun.number;
    return files::RecordedFlightRunNumber(*mission.recording, flight);
}

void FinishMissionRun(MissionRuntime& mission) {
    // A save of the mission as it is left lands first: a composed mission's runs go with its file.
    TakeInMissionSave(mission, true);
    ArchiveMissionRun(mission);
    LandMissionRunsWrites(mission, true);
}

}  // namespace tavrin::app
