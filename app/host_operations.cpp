#include "app/host_operations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/export_dialog.h"
#include "app/mission_runs.h"
#include "app/mission_save.h"
#include "app/mission_view.h"
#include "app/saved_mission.h"
#include "app/tick_schedule.h"
#include "engine/core/text_field.h"
#include "engine/scene/event_schedule.h"
#include "platform/shell.h"
#include "screens/recent/recent_missions.h"
#include "ui/export_names.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app {

// [SECTION] Flight

void HostSetPaused(MissionHost& host, bool paused) { SetMissionPaused(*host.mission, paused); }

void HostSetTimeWarp(MissionHost& host, double warp) { host.mission->ticks.timeWarp = ClampTimeWarp(warp); }

// The files asked were asked for the flight as it stood: a chooser up, the files waiting their turn and a
// picture chosen but not yet taken would hold the flight started again, so each is ended, and that said.
// An export being written goes on: it writes the copy taken from the flight that asked for it.
static void CloseChooserOnRestart(MissionHost& host) {
    std::string closed;
    if (platform::FileChooserUp(host.chooser)) {
        closed = "The chooser for " + engine::core::QuotedForSentence(host.chooser.title) +
                 " was closed: the mission was restarted.";
        platform::CancelFileChooser(host.chooser, closed);
    }
    MissionRuntime& mission = *host.mission;
    if (!host.picture.path.empty()) {
        host.picture = PendingPicture{};
        if (mission.ui != nullptr)
            workspace::SetExportFate(*mission.ui, workspace::ExportFile_Picture, workspace::ExportFate_Cancelled,
                                     "The picture was not taken: the mission was restarted.");
    }
    workspace::EndFileAsksWithTheFlight(mission.fileAsks, mission.ui, closed, "the mission was restarted");
}

void HostResetRun(MissionHost& host) {
    CloseChooserOnRestart(host);
    ResetMissionRun(*host.mission);
}

bool HostRerun(MissionHost& host) {
    CloseChooserOnRestart(host);
    ResetMissionRun(*host.mission);
    SetMissionPaused(*host.mission, false);
    return true;
}

// The run a request names: by its identity when it gives one (the runs may have moved since it was
// asked for: a landing merges another window's in, or takes out one it removed), else by its place.
// False with the sentence when the run named is gone.
static bool FindRunAsked(const files::RunStore& runs, const char* runIdentity, int32_t& runIndex,
                         std::string& message) {
    if (runIdentity == nullptr || runIdentity[0] == '\0') return true;
    runIndex = files::FindRunNamed(runs, runIdentity, runIndex);
    if (runIndex >= 0) return true;
    message = "That run is no longer in the run history.";
    return false;
}

bool ReplayRun(MissionHost& host, int32_t runIndex, std::string& message, const char* runIdentity) {
    MissionRuntime& mission = *host.mission;
    files::RunStore& runs = mission.runs;
    if (!FindRunAsked(runs, runIdentity, runIndex, message)) return false;
    if (runIndex < 0 || static_cast<size_t>(runIndex) >= runs.runs.size()) {
        message = "There is no such run.";
        return false;
    }
    const files::SequenceVersion* version = files::FindSequenceVersion(runs, runs.runs[runIndex].version);
    if (!version) {
        // The runs file may hold it with a step the Mission Sequence window would refuse: never flown.
        if (const files::VersionLeftOut* left = files::FindVersionLeftOut(runs, runs.runs[runIndex].version))
            message = "The sequence that run was flown with cannot be flown again. " + left->reason;
        else
            message = "The sequence that run was flown with was not kept.";
        return false;
    }
    mission.description->missionSequence = version->steps;
    engine::scene::BuildEventSchedule(mission.description->missionSequence, mission.schedule, mission.statuses);
    CloseChooserOnRestart(host);
    ResetMissionRun(mission);
    files::EnsureSequenceVersion(runs, mission.description->missionSequence);
    runs.currentRun.version = runs.currentVersion;
    // The sequence is back all the same; only keeping it may fail, which the write says when it lands.
    WriteMissionRuns(mission, "That run's sequence is back, but it could not be kept.");
    return true;
}

uint64_t ResolveSelectionViewBody(const MissionHost& host, uint64_t bodyId) {
    const MissionRuntime& mission = *host.mission;
    // Ids with the top bit set are the workspace's automatic choices, not bodies.
    if (bodyId != 0 && static_cast<int64_t>(bodyId) > 0) return bodyId;
    const engine::scene::SimulationScene& scene = mission.scene;
    const int32_t index = host.view ? host.view->viewTargetIndex : scene.currentView;
    if (index >= 0 && static_cast<size_t>(index) < scene.views.size() && scene.views[index].bodyId != 0)
        return scene.views[index].bodyId;
    if (mission.controlledCraftId != 0) return mission.controlledCraftId;
    return mission.referenceBodyId;
}

void HostSelectBody(MissionHost& host, uint64_t bodyId) {
    if (bodyId == 0) return;
    MissionRuntime& mission = *host.mission;
    mission.ui->selectedObjectId = bodyId;
    const uint64_t followed = ResolveSelectionViewBody(host, bodyId);
    const std::vector<engine::core::ViewTarget>& targets = mission.scene.views;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].bodyId != followed) continue;
        if (host.view) {
            host.view->viewTargetIndex = static_cast<int32_t>(i);
            host.view->followedBodyId = followed;
            FrameCameraOnViewTarget(host.view->camera, &targets[i], mission.scene.defaultViewDistance);
        }
        return;
    }
}

// [SECTION] Files

bool SaveMissionWithState(MissionHost& host, const char* missionKey, std::string& message) {
    MissionSaveOrder order;
    if (!PrepareMissionSave(host, nullptr, missionKey, order, message)) return false;
    const MissionSaveLanded landed = WriteMissionSave(order);
    LandMissionSave(*host.mission, order, landed);
    message = landed.message;
    return landed.saved;
}

std::string HostReportText(MissionHost& host, uint32_t kind) {
    const MissionRuntime& mission = *host.mission;
    return files::BuildReportText(mission.scene, host.report, host.closestApproachHorizon, mission.description, kind);
}

void HostTakePicture(MissionHost& host, const char* path) {
    host.picture.path = path ? path : "";
    host.picture.countdown = host.picture.path.empty() ? 0 : kPictureDelayFrames;
}

bool PendingPictureDue(PendingPicture& picture, std::string& path) {
    if (picture.path.empty()) return false;
    picture.countdown -= 1;
    if (picture.countdown > 0) return false;
    path = picture.path;
    picture.path.clear();
    picture.countdown = 0;
    return true;
}

void HostNoteWrittenFile(MissionHost& host, uint32_t kind, const char* path) {
    if (!path || !*path) return;
    if ((kind == ui::ExportKind_HtmlReport || kind == ui::ExportKind_PdfReport) &&
        std::strlen(path) < screens::kRecentPathBytes) {
        screens::SetRecentReport(path);
        host.lastReportPath = path;
    }
}

bool ShowWrittenFile(uint32_t kind, const char* path, std::string& message) {
    message.clear();
    if (!path || !*path) return true;
    if (kind == ui::ExportKind_HtmlReport || kind == ui::ExportKind_PdfReport) {
        char reason[256] = "";
        if (platform::OpenWithShell(path, reason, sizeof reason)) return true;
        message = std::string("It could not be opened: ") + engine::core::SentenceAfterColon(reason);
        return false;
    }
    if (platform::RevealInExplorer(path)) return true;
    message = "It could not be shown in its folder: neither the file manager nor xdg-open could be started.";
    return false;
}

bool HostOpenWrittenFile(MissionHost& host, uint32_t kind, const char* path, std::string& message) {
    HostNoteWrittenFile(host, kind, path);
    return ShowWrittenFile(kind, path, message);
}

bool HostRemoveRun(MissionHost& host, int32_t runIndex, std::string& message, const char* runIdentity) {
    if (!FindRunAsked(host.mission->runs, runIdentity, runIndex, message)) return false;
    return RemoveMissionRun(*host.mission, runIndex, message);
}

}  // namespace tavrin::app
