#include "app/mission_runs.h"
#include "app/mission_save.h"
#include "app/workspace_wiring.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "app/centre_track.h"
#include "app/export_dialog.h"
#include "app/mission_view.h"
#include "files/pdf_print.h"
#include "files/report_model.h"
#include "mission/templates.h"
#include "platform/message.h"
#include "screens/recent/recent_missions.h"
#include "ui/export_names.h"
#include "workspace/core/action_exports.h"

namespace tavrin::app {

using workspace::ActionHostCallbacks;

static MissionHost& Host(void* user) { return *static_cast<MissionHost*>(user); }

// [SECTION] Host callbacks

static void SelectObject(void* user, uint64_t id) { HostSelectBody(Host(user), id); }
static void SetPaused(void* user, bool paused) { HostSetPaused(Host(user), paused); }
static void ResetRun(void* user) { HostResetRun(Host(user)); }
static void SetTimeScale(void* user, double value) { HostSetTimeWarp(Host(user), value); }

static uint64_t PlottedBody(void* user) {
    const MissionRuntime& mission = *Host(user).mission;
    return workspace::ResolvePlotBody(*mission.ui, mission.scene, mission.controlledCraftId, mission.referenceBodyId);
}

static bool ChooseFile(void* user, int32_t kind, std::string& path) {
    MissionHost& host = Host(user);
    // A mission that has a scenario file (continued, or opened from one) is saved back into it: a new
    // name would leave a second file and a second entry of the same mission in the recent list.
    path = kind == ui::ExportKind_Scenario ? screens::CurrentRecentScenarioPath() : std::string();
    if (!path.empty()) return true;
    // The file is chosen beside the frame: the frame loop hands the answer on (workspace::ActOnChosenFile).
    if (kind >= 0)
        AskExportChooser(host.chooser, host.window, host.mission->scene.scenarioTitle, static_cast<uint32_t>(kind));
    return false;
}

// The next file the workspace asks for waits while this one is the host's: its chooser up, or the picture
// chosen for it not yet taken (the chooser's cover would be in it).
static bool FileAskOpen(void* user) {
    const MissionHost& host = Host(user);
    return platform::FileChooserUp(host.chooser) || !host.picture.path.empty();
}

bool TakeChosenFile(MissionHost& host, workspace::ActionTargets& targets, const ActionHostCallbacks& callbacks) {
    platform::FileChooserAnswer chosen;
    int32_t kind = 0;
    if (!platform::TakeFileChooserAnswer(host.chooser, chosen, kind)) return false;
    if (chosen.chosen) workspace::ActOnChosenFile(targets, callbacks, kind, chosen.path);
    else if (!chosen.failed.empty()) workspace::SayChooserFailed(targets, kind, chosen.failed.c_str());
    else if (!chosen.dropped.empty() && host.mission->ui != nullptr)
        workspace::SetExportOutcome(*host.mission->ui, workspace::StatusKind_Failure, chosen.dropped.c_str());
    return true;
}

static std::string BuildReport(void* user, int32_t kind) {
    return HostReportText(Host(user), kind < 0 ? 2u : static_cast<uint32_t>(kind));
}

// Beside the frame, with no host: the browser's wait never holds the window, and the window's end
// bounds and ends it through `seen`.
static bool PrintPdf(void*, const char* html, const char* path, char* error, size_t errorSize,
                     platform::ExportSeen& seen) {
    files::PdfPrintOptions options = files::DefaultPdfPrintOptions();
    options.note = &seen.file;
    options.stop = &seen.child;
    return files::PrintReportToPdf(html ? html : "", path, options, error, errorSize);
}

// The flights' numbers asked now, on the window's thread, for the flights the copy holds (each stretch
// of one flight asked once), and the centre's track copied: the write beside the frame reads these.
static void HoldExportContext(void* user, const files::RecordingBuffer& recording, files::ExportContext& context) {
    MissionRuntime& mission = *Host(user).mission;
    auto track = std::make_shared<const CentreTrack>(mission.centreTrack);
    context.centreStateAt = [track](double time, engine::core::Vec3& position, engine::core::Vec3& velocity) {
        return CentreStateAt(*track, time, position, velocity);
    };
    auto numbers = std::make_shared<std::unordered_map<uint16_t, int32_t>>();
    const int32_t rings = std::clamp(recording.ringCount, 0, files::kMaxRecordingRings);
    for (int32_t r = 0; r < rings; ++r) {
        const files::RecordingRing& ring = recording.rings[r];
        if (!ring.inUse) continue;
        const int32_t count = files::RecordingSampleCount(ring);
        int32_t last = -1;
        for (int32_t k = 0; k < count; ++k) {
            const uint16_t flight = ring.samples[files::RecordingSampleIndex(ring, k)].run;
            if (flight == last) continue;
            last = flight;
            if (numbers->find(flight) == numbers->end()) (*numbers)[flight] = FlightRunNumber(mission, flight);
        }
    }
    context.flightRunNumber = [numbers](uint16_t flight) {
        const auto found = numbers->find(flight);
        return found != numbers->end() ? found->second : 0;
    };
}

static void TakePicture(void* user, const char* path) { HostTakePicture(Host(user), path); }

// On landing: the window's part of the hand-off; the desktop's ran beside the frame (ShowWritten).
static bool ExportDone(void* user, int32_t kind, const char* path, char*, size_t) {
    HostNoteWrittenFile(Host(user), kind < 0 ? 3u : static_cast<uint32_t>(kind), path);
    return true;
}

static bool ShowWritten(int32_t kind, const char* path, char* error, size_t errorSize) {
    std::string message;
    const bool shown = ShowWrittenFile(kind < 0 ? 3u : static_cast<uint32_t>(kind), path, message);
    if (!shown) platform::SetMessage(error, errorSize, message);
    return shown;
}

// The disk's part runs beside the frame; leaving waits for it to land (app/mission_leave.h).
static bool Leave(void* user, const char* scenarioPath, char* error, size_t errorSize) {
    std::string message;
    const bool started = StartMissionSave(Host(user), scenarioPath, message);
    if (!started) platform::SetMessage(error, errorSize, message);
    return started;
}

static bool Rerun(void* user, char*, size_t) { return HostRerun(Host(user)); }

static bool RestoreRunSequence(void* user, int32_t index, const char* identity, char* error, size_t errorSize) {
    std::string message;
    const bool done = ReplayRun(Host(user), index, message, identity);
    if (!done) platform::SetMessage(error, errorSize, message);
    return done;
}

static bool RemoveRun(void* user, int32_t index, const char* identity, char* error, size_t errorSize) {
    std::string message;
    const bool done = HostRemoveRun(Host(user), index, message, identity);
    if (!done) platform::SetMessage(error, errorSize, message);
    return done;
}

ActionHostCallbacks MakeHostCallbacks(MissionHost& host) {
    // By name: several slots share a signature, so an order slip would still compile.
    return {
        .user = &host,
        .selectObject = SelectObject,
        .setPaused = SetPaused,
        .resetRun = ResetRun,
        .setTimeScale = SetTimeScale,
        .plottedBody = PlottedBody,
        .chooseFile = ChooseFile,
        .fileAskOpen = FileAskOpen,
        .buildReport = BuildReport,
        .printPdf = PrintPdf,
        .holdExportContext = HoldExportContext,
        .takePicture = TakePicture,
        .showWritten = ShowWritten,
        .exportDone = ExportDone,
        .leave = Leave,
        .rerun = Rerun,
        .restoreRunSequence = RestoreRunSequence,
        .removeRun = RemoveRun,
    };
}

// [SECTION] Targets and sources

workspace::ActionTargets MakeActionTargets(MissionRuntime& mission, MissionView* view, bool* leave, bool* quit) {
    workspace::ActionTargets targets{};
    targets.scene = &mission.scene;
    targets.schedule = &mission.schedule;
    targets.scenario = mission.description;
    targets.scheduleStatuses = &mission.statuses;
    targets.prediction = mission.prediction.get();
    targets.predictionSettings = &mission.predictionSettings;
    targets.closestApproach = &mission.closestApproach;
    targets.controls = &mission.pilot;
    targets.recording = mission.recording.get();
    targets.exporter = &mission.exporter;
    targets.fileAsks = &mission.fileAsks;
    targets.exportContext.missionName = mission.missionName.c_str();
    targets.exportContext.version = files::kProgramVersion;
    targets.exportContext.hasStartDate = mission.scene.dated;
    targets.exportContext.startDate = mission.scene.startDate;
    targets.exportContext.objectId = mission.controlledCraftId;  // the ephemeris is of the mission's craft
    const CentreTrack* track = &mission.centreTrack;
    targets.exportContext.centreStateAt = [track](double time, engine::core::Vec3& position, engine::core::Vec3& velocity) {
        return CentreStateAt(*track, time, position, velocity);
    };
    // Each flight by the number the run history gives it when the export is made.
    MissionRuntime* flown = &mission;
    targets.exportContext.flightRunNumber = [flown](uint16_t flight) { return FlightRunNumber(*flown, flight); };
    targets.camera = view ? &view->camera : nullptr;
    targets.uiState = mission.ui;
    targets.j2Offered = mission.j2.canToggle;
    targets.j2BodyId = mission.j2.bodyId;
    targets.j2Switch = &mission.j2.on;
    targets.leaveFlag = leave;
    targets.quitFlag = quit;
    RefreshActionTargets(targets, mission);
    return targets;
}

void RefreshActionTargets(workspace::ActionTargets& targets, const MissionRuntime& mission) {
    const engine::scene::SceneBody* centre = engine::scene::FindSceneBody(mission.scene, mission.referenceBodyId);
    const double scale = mission.scene.world.settings.metresPerUnit > 0.0 ? mission.scene.world.settings.metresPerUnit : 1.0;
    targets.exportContext.centreName = centre ? centre->name : nullptr;
    targets.exportContext.centrePosition = centre ? centre->position * scale : engine::core::Vec3{};
    targets.exportContext.centreVelocity = centre ? centre->velocity * scale : engine::core::Vec3{};
}

workspace::WorkspaceSources MakeWorkspaceSources(const MissionRuntime& mission, MissionView* view,
                                                 const double* frameRate) {
    workspace::WorkspaceSources sources{};
    sources.scene = &mission.scene;
    sources.orbitOverlays = mission.overlays.get();
    sources.groundTrack = mission.groundTrack.get();
    sources.overlayItems = mission.viewItems.get();
    sources.runStore = &mission.runs;
    sources.uiState = mission.ui;
    sources.missionFile = MissionFileOfPopouts(mission);
    sources.craftId = mission.controlledCraftId;
    sources.primaryBodyId = mission.referenceBodyId;
    sources.j2Enabled = &mission.j2.on;
    sources.frameRate = frameRate;
    sources.paused = &mission.ticks.paused;
    sources.timeWarp = &mission.ticks.timeWarp;
    sources.flownWarp = &mission.ticks.keeping.flownWarp;
    sources.camera = view ? &view->camera : nullptr;
    sources.predictionSettings = &mission.predictionSettings;
    sources.prediction = mission.prediction.get();
    sources.closestApproach = &mission.closestApproach;
    sources.j2Offered = mission.j2.canToggle;
    sources.controls = &mission.pilot;
    sources.recording = &mission.recordingHolder;
    sources.furthestTime = &mission.highestClock;
    sources.schedule = &mission.schedule;
    sources.stepStates = &mission.statuses;
    sources.scenario = mission.description;
    return sources;
}

// [SECTION] The report's view

files::ReportWorkspaceView ReportViewOfSnapshot(const workspace::WorkspaceSnapshot& snapshot,
                                                const MissionRuntime& mission) {
    files::ReportWorkspaceView view;
    view.missionName = snapshot.missionName;
    view.elapsed = snapshot.missionTime;
    view.validation = snapshot.evidenceBadge;
    view.realWorldDefaults = snapshot.realWorldDefaults;
    view.realismNote = snapshot.realismNote;
    view.composerMade = mission.missionId == mission::kCustomScenarioId;
    view.j2Active = snapshot.j2Enabled;
    view.dragOn = snapshot.dragEnabled;
    view.sunAndMoonPlaced = mission.scene.dated;
    view.integrator = snapshot.integratorText;
    view.gravityField = snapshot.gravityFieldText;
    view.furtherForces = snapshot.forceListText;
    view.conjunctionStatus = snapshot.closestApproachStatusName;
    view.hasConjunction = snapshot.closestApproachHasResult;
    view.otherVehicle = snapshot.otherVehicleName;
    view.missDistance = snapshot.missDistance;
    view.timeOfClosestApproach = snapshot.closestApproachTime;
    view.relativeSpeed = snapshot.relativeSpeed;
    view.propellantRemaining = snapshot.propellantRemaining;
    view.propellantCapacity = snapshot.propellantCapacity;
    view.dryMass = snapshot.dryMass;
    view.specificImpulse = snapshot.specificImpulse;
    view.viewBodyId = snapshot.plotBodyId;
    view.recording = snapshot.recording;
    for (int32_t i = 0; i < snapshot.objectCount && i < workspace::kMaxObjectRows; ++i) {
        const workspace::WorkspaceObjectRow& row = snapshot.objects[i];
        files::ReportObjectRow out;
        const bool craft = row.category == workspace::ObjectCategory_Spacecraft ||
                           row.category == workspace::ObjectCategory_Vehicle;
        out.kind = craft ? files::kObjectKindVehicle : row.category;
        out.isSceneBody = row.body;
        out.isCurrent = row.selected;
        out.name = row.name;
        out.parent = row.parentName;
        out.altitude = row.altitude;
        out.speed = row.relativeSpeed;
        out.mass = row.mass;
        out.elementsValid = row.hasOrbit;
        out.periapsisAltitude = row.periapsisAltitude;
        out.apoapsisAltitude = row.apoapsisAltitude;
        out.period = row.period;
        out.eccentricity = row.eccentricity;
        out.inclination = row.inclination;
        out.raan = row.raan;
        out.argumentOfPeriapsis = row.argumentOfPeriapsis;
        view.objects.push_back(out);
    }
    for (int32_t i = 0; i < snapshot.stepCount && i < workspace::kMaxTimelineSteps; ++i) {
        const workspace::TimelineEntry& step = snapshot.steps[i];
        view.sequence.push_back({step.clockText, step.title, step.detail, step.stateText});
    }
    return view;
}

}  // namespace tavrin::app
