// Developer routes of the workspace: with developer capture on, the route in
// TAVRIN_DEV_SCREEN steers the open mission without input (which window is
// maximised, whether the flight runs and how fast, whether recording is on),
// so unattended pictures show the workspace in a chosen state.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/host_operations.h"
#include "app/mission_loop.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_view.h"
#include "render/camera/camera_controller.h"
#include "ui/dev_switches.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/layout_settings.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/plots_logic.h"
#include "workspace/windows/sequence_rules.h"

namespace tavrin::app {

using namespace workspace;

static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
static bool Begins(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

static void Resume(MissionHost& host, double warp) {
    HostSetPaused(host, false);
    HostSetTimeWarp(host, warp);
}

static void StartRecordingNow(MissionRuntime& mission) {
    if (mission.recording) StartRecording(*mission.recording, mission.scene.world.settings.time);
}

static void Maximise(WorkspaceUiState& ui, int32_t window) {
    SetToolWindowOpen(ui, window, true);
    ui.maximisedWindow = window;
}

// "workspace:open:<key>[:...]" opens the tool window with that layout key where it lives (docked
// or floating, not maximised), so pictures show windows as the engineer first meets them.
static void OpenNamedWindow(WorkspaceUiState& ui, const std::string& route) {
    static const char kOpen[] = "workspace:open:";
    if (!Begins(route, kOpen)) return;
    const size_t from = sizeof kOpen - 1;
    const std::string key = route.substr(from, route.find(':', from) - from);
    for (int32_t id = 0; id < kToolWindowCount; ++id)
        if (key == ToolWindowKey(id)) SetToolWindowOpen(ui, id, true);
}

// "workspace:popout:<key>[+<key>...]" pops out (or, when it is open, closes) each named channel's
// chart of the controlled craft as the Plots window's button does, so two windows of one settings
// file can be driven through the sharing of their pop-out lines.
static void TogglePopoutsOfRoute(MissionRuntime& mission, const std::string& route) {
    static const char kPopout[] = "workspace:popout:";
    if (!Begins(route, kPopout)) return;
    const PopoutMission shown(mission.missionName.c_str(), MissionFileOfPopouts(mission));
    std::string keys = route.substr(sizeof kPopout - 1);
    keys = keys.substr(0, keys.find(':'));
    for (size_t from = 0; from <= keys.size();) {
        const size_t plus = std::min(keys.find('+', from), keys.size());
        const int32_t channel = FindChannelByKey(keys.substr(from, plus - from).c_str());
        if (channel >= 0) TogglePopoutSlot(*mission.ui, channel, mission.controlledCraftId, shown);
        from = plus + 1;
    }
}

void ApplyDevStartActions(ActionTargets& targets, const ActionHostCallbacks& callbacks) {
    if (!ui::DevCaptureEnabled() || !Has(ui::DevScreen(), ":burn")) return;
    // One burn added as the Mission Sequence window's Burn command adds it.
    ActionQueue queue{};
    ActionRequest request = MakeActionRequest(ActionId_AddSequenceStep);
    request.step = MakeStepPreset(SequencePreset_Burn, 0.0);
    request.startAfterLastStep = true;
    PushActionRequest(queue, request);
    ExecuteActionQueue(queue, targets, callbacks);
}

void ApplyDevMissionRoute(MissionRuntime& mission, MissionHost& host) {
    if (!ui::DevCaptureEnabled()) return;
    const std::string& route = ui::DevScreen();
    WorkspaceUiState& ui = *mission.ui;
    OpenNamedWindow(ui, route);
    TogglePopoutsOfRoute(mission, route);
    if (route == "workspace:category") {
        ui.openToolCategory = 0;
    } else if (Begins(route, "workspace:max3d")) {
        Maximise(ui, ToolWindow_Graphics3D);
        if (Has(route, ":run")) Resume(host, 256.0);
        if (Has(route, ":far") && host.view) {
            render::CameraController& camera = host.view->camera;
            camera.orbitDistance = std::min(camera.orbitDistance * 60.0f, camera.maxDistance);
        }
    } else if (route == "workspace:maxgt") {
        Maximise(ui, ToolWindow_TrajectoryMap);
    } else if (route == "workspace:maxmap") {
        // The plane map as its Fit chip leaves it.
        Maximise(ui, ToolWindow_PlaneMap);
        ui.mapZoom = 1.0;
        ui.mapPanX = 0.0;
        ui.mapPanY = 0.0;
    } else if (route == "workspace:recording:run") {
        StartRecordingNow(mission);
        Resume(host, 64.0);
    } else if (route == "workspace:run") {
        Resume(host, 64.0);
    } else if (Begins(route, "workspace:run:")) {
        // "workspace:run:<warp>[:clock]": resume at that warp (clamped as any warp set is).
        const double warp = std::strtod(route.c_str() + std::strlen("workspace:run:"), nullptr);
        if (warp > 0.0) Resume(host, warp);
    } else if (Begins(route, "workspace:present")) {
        ui.mode = WorkspaceMode_Presentation;
        if (Has(route, ":2d")) ui.presentationView = 1;
        if (Has(route, ":run")) Resume(host, 64.0);
    } else if (Begins(route, "workspace:maxplots")) {
        if (Has(route, ":pop")) {
            ui.popouts[0] = {0, mission.controlledCraftId, {}, {}, {}};
        } else {
            Maximise(ui, ToolWindow_Plots);
        }
        if (Has(route, ":run")) {
            StartRecordingNow(mission);
            Resume(host, 64.0);
        }
    } else if (Begins(route, "workspace:maxseq")) {
        Maximise(ui, ToolWindow_MissionSequence);
    } else if (route == "workspace:maxinspector") {
        Maximise(ui, ToolWindow_Inspector);
    }
}

void ApplyDevFrameRoute(MissionRuntime& mission, MissionHost& host) {
    if (!ui::DevCaptureEnabled()) return;
    const std::string& route = ui::DevScreen();
    WorkspaceUiState& ui = *mission.ui;
    if (route == "workspace:assist") Maximise(ui, ToolWindow_MissionAssist);
    if (Begins(route, "workspace:recording")) Maximise(ui, ToolWindow_Recording);
    if (route == "workspace:runs:demo") {
        const int32_t frames = ++mission.devRouteFrames;
        Maximise(ui, ToolWindow_IterationWorkflow);
        if (frames == 2) Resume(host, 64.0);
        if (frames == 160) {
            HostResetRun(host);
            Resume(host, 64.0);
        }
        if (frames > 160 && !mission.runs.runs.empty()) ui.selectedRun = static_cast<int32_t>(mission.runs.runs.size()) - 1;
    }
    if (route == "workspace:maxplots:rerun") {
        // A recorded flight, then a re-run recorded over it: the chart must show two separate runs.
        const int32_t frames = ++mission.devRouteFrames;
        Maximise(ui, ToolWindow_Plots);
        if (frames == 2) {
            StartRecordingNow(mission);
            Resume(host, 256.0);
        }
        if (frames == 60) {
            HostResetRun(host);
            Resume(host, 256.0);
        }
    }
    if (route == "workspace:runs") Maximise(ui, ToolWindow_IterationWorkflow);
    if (route == "workspace:export") SetToolWindowOpen(ui, ToolWindow_ExportCenter, true);
    if (Begins(route, "workspace:maxplots")) SetToolWindowOpen(ui, ToolWindow_Plots, true);
    if (Begins(route, "workspace:maxseq")) {
        SetToolWindowOpen(ui, ToolWindow_MissionSequence, true);
        const std::vector<engine::core::SequenceStep>& steps = mission.description->missionSequence;
        if (Has(route, ":select") && !steps.empty() && !ui.sequenceEditorOpen) {
            const int32_t index = 1 % static_cast<int32_t>(steps.size());
            ui.editedStep = steps[index];
            ui.editedStep.throttle = 0.6;
            ui.editedStepIndex = index;
            ui.sequenceEditorOpen = true;
        }
    }
}

void LogDevPopouts(const MissionRuntime& mission) {
    if (!ui::DevCaptureEnabled() || !Begins(ui::DevScreen(), "workspace:popout") || !mission.ui) return;
    // The frame before this one is the last drawn: its pop-out windows are those that were active.
    std::string shown;
    for (const PopoutSlot& slot : mission.ui->popouts) {
        if (slot.channel < 0) continue;
        char identifier[64];
        std::snprintf(identifier, sizeof identifier, "##telemetry_popout_%d_%llu", slot.channel,
                      static_cast<unsigned long long>(slot.bodyId));
        const ImGuiWindow* window = ImGui::FindWindowByName(identifier);
        if (window != nullptr && window->WasActive) shown += std::string(" ") + ChannelKey(slot.channel);
    }
    static std::string logged = "-";  // the frame loop's thread only
    if (shown == logged) return;
    logged = shown;
    std::fprintf(stderr, "[DevPopouts]%s\n", shown.empty() ? " none" : shown.c_str());
}

void LogDevClock(const MissionRuntime& mission, double wallSeconds) {
    if (!ui::DevCaptureEnabled() || !Has(ui::DevScreen(), ":clock")) return;
    std::fprintf(stderr, "[DevClock] wall %.4f clock %.3f warp %g chosen %g flown %g paused %d\n", wallSeconds,
                 mission.scene.world.settings.time, mission.ticks.timeWarp, mission.ticks.keeping.chosenWarp,
                 mission.ticks.keeping.flownWarp, mission.ticks.paused ? 1 : 0);
    static std::string statusLogged;  // the frame loop's thread only
    if (mission.ui && statusLogged != mission.ui->statusText) {
        statusLogged = mission.ui->statusText;
        std::fprintf(stderr, "[DevStatus] wall %.4f \"%s\"\n", wallSeconds, statusLogged.c_str());
    }
}

}  // namespace tavrin::app
