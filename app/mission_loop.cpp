#include "app/mission_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "app/as_left.h"
#include "app/exit_prompt.h"
#include "app/host_operations.h"
#include "app/key_events.h"
#include "app/main_window.h"
#include "app/mission_assist.h"
#include "app/mission_leave.h"
#include "app/mission_leave_words.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_view.h"
#include "app/saved_mission.h"
#include "app/screen_flow.h"
#include "app/shortcuts.h"
#include "app/tick_schedule.h"
#include "app/window_close.h"
#include "app/workspace_wiring.h"
#include "assist/assist_pump.h"
#include "engine/core/text_field.h"
#include "platform/file_chooser.h"
#include "platform/png_writer.h"
#include "platform/window_thread_mark.h"
#include "ui/close_request.h"
#include "ui/dev_switches.h"
#include "ui/export_names.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "ui/ui_frame.h"
#include "ui/unit_format.h"
#include "ui/window_picture.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::app {

std::string FormatMissionTime(double seconds) {
    const long long s = ui::WholeSecondsNotNegative(seconds);
    char text[64];
    if (s >= 86400)
        std::snprintf(text, sizeof text, "T+ %lldd %02lld:%02lld:%02lld", s / 86400, (s % 86400) / 3600, (s % 3600) / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "T+ %02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

// The key state polled now, with the presses queued since the last frame folded in: a tap that
// began and ended between two frames still acts.
static void ReadPilotKeys(GLFWwindow* window, bool wantsKeyboard, const KeyEventQueue& events, PilotKeyHistory& history,
                          bool (&down)[PilotControl_Count]) {
    static const int32_t kKeys[PilotControl_Count] = {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_X, GLFW_KEY_SPACE, GLFW_KEY_T,
                                                      GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT,
                                                      GLFW_KEY_Q, GLFW_KEY_E};
    for (int i = 0; i < PilotControl_Count; ++i)
        down[i] = !wantsKeyboard && glfwGetKey(window, kKeys[i]) == GLFW_PRESS;
    if (!wantsKeyboard) FoldKeyPresses(events, kKeys, PilotControl_Count, down, history.down);
    const bool shift = glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS || KeyPressedSince(events, GLFW_KEY_LEFT_SHIFT);
    if (!wantsKeyboard && shift) down[PilotControl_FireWhileHeld] = true;
}

// The window callbacks reach the camera through these.
static void CameraMouseButton(void* camera, int button, int action, double x, double y) {
    render::OnCameraMouseButton(*static_cast<render::CameraController*>(camera), button, action, x, y);
}
static void CameraCursor(void* camera, double x, double y) {
    render::OnCameraMouseMove(*static_cast<render::CameraController*>(camera), x, y);
}
static void CameraScroll(void* camera, double offset) {
    render::OnCameraScroll(*static_cast<render::CameraController*>(camera), offset);
}

// A picture asked for two frames ago is read from the back buffer of this frame, after the interface
// was drawn (GL's part, here); it is encoded and written beside the frame, its outcome said on landing.
static void TakeDuePicture(GLFWwindow* window, MissionHost& host, workspace::ActionTargets& targets,
                           const workspace::ActionHostCallbacks& callbacks) {
    std::string path;
    if (!PendingPictureDue(host.picture, path) || workspace::ExportRefusedWhileWriting(targets)) return;
    char message[engine::core::kSentenceBytes] = "";
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    int32_t width = 0, height = 0;
    if (!ui::ReadWindowPicture(window, *pixels, width, height, message, sizeof message)) {
        workspace::SayExportFailed(targets, workspace::ExportFile_Picture, message);
        return;
    }
    workspace::StartExportWrite(targets, callbacks, workspace::ExportFile_Picture, "Wrote ", path,
                                [pixels, width, height](const std::string& target, platform::ExportSeen& seen) {
                                    char error[engine::core::kSentenceBytes] = "";
                                    platform::ExportWritten written;
                                    written.written = platform::WritePng(target.c_str(), width, height, pixels->data(),
                                                                         error, sizeof error, &seen.file);
                                    written.failure = error;
                                    return written;
                                });
}

// A selected body that can fly under its own engine becomes the controlled craft.
static void FollowSelectionAsCraft(MissionRuntime& mission) {
    const uint64_t id = mission.ui->selectedObjectId;
    if (id == 0 || id == mission.controlledCraftId) return;
    engine::scene::SimulationScene& scene = mission.scene;
    const engine::scene::SceneBody* body = engine::scene::FindSceneBody(scene, id);
    if (!body || !body->physicsLinked || !engine::scene::FindSceneEngine(scene, id)) return;
    mission.controlledCraftId = id;
    mission.pilot = ResetPilotControls();
    engine::predict::ResetPrediction(*mission.prediction);
    engine::predict::ResetClosestApproach(mission.closestApproach);
}

// The 3D area of the workspace in display pixels, and the renderer's viewport in framebuffer pixels.
struct FrameViewports {
    ScreenViewport display;
    render::SceneViewport scene;
};

static FrameViewports SceneViewports(const MissionRuntime& mission, const workspace::WorkspaceSnapshot& snapshot,
                                     int32_t framebufferWidth, int32_t framebufferHeight) {
    const ImVec2 display = ImGui::GetMainViewport() ? ImGui::GetMainViewport()->Size : ImGui::GetIO().DisplaySize;
    FrameViewports out{};
    float position[2] = {0, 0}, size[2] = {display.x, display.y};
    out.scene.valid = workspace::GetSceneViewport(*mission.ui, snapshot, display.x, display.y, position, size);
    if (!out.scene.valid) position[0] = position[1] = 0, size[0] = display.x, size[1] = display.y;
    out.display = {position[0], position[1], size[0], size[1]};
    const float sx = display.x > 0 ? framebufferWidth / display.x : 1.0f;
    const float sy = display.y > 0 ? framebufferHeight / display.y : 1.0f;
    out.scene.x = static_cast<int32_t>(std::lround(position[0] * sx));
    out.scene.y = static_cast<int32_t>(std::lround(position[1] * sy));
    out.scene.width = static_cast<int32_t>(std::lround((position[0] + size[0]) * sx)) - out.scene.x;
    out.scene.height = static_cast<int32_t>(std::lround((position[1] + size[1]) * sy)) - out.scene.y;
    const bool dark = ui::IsDarkTheme();
    const float clear[4] = {dark ? 0.035f : 0.957f, dark ? 0.052f : 0.949f, dark ? 0.07f : 0.933f, 1.0f};
    std::copy(clear, clear + 4, out.scene.clearColor);
    return out;
}

static void SetMissionTitle(GLFWwindow* window, const MissionRuntime& mission) {
    const char* name = mission.scene.scenarioTitle ? mission.scene.scenarioTitle : "Tavrin Mission";
    const std::string title = std::string(kWindowTitlePrefix) + (mission.scene.scenarioTitle ? name : "Mission Workspace");
    glfwSetWindowTitle(window, title.substr(0, 160).c_str());
}

// Whether a popup of the interface is open: a menu, a list, a box.
static bool InterfacePopupOpen() {
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// Esc on a popup closes its top level (a sub-menu before its menu), as the interface's keyboard
// navigation, which the workspace leaves off, would; focus goes back to the window below.
static void CloseTopPopup() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(context.OpenPopupStack.Size - 1, true);
}

// The shell's record of the exit prompt, read from and written back to the workspace's state.
static ExitPromptState PromptOf(const workspace::WorkspaceUiState& ui, bool leave, bool quit) {
    return {ui.exitPromptOpen, ui.quitAfterLeaving, ui.leaveReason, leave, quit};
}

MissionLoopResult RunMissionLoop(GLFWwindow* window, MissionRuntime& mission, WindowUserData& windowData,
                                 files::SavedMissionHolder& savedMission) {
    const platform::OwnCodeOnWindowThread mark;
    SetMissionTitle(window, mission);
    MissionLoopResult result{};
    workspace::WorkspaceUiState& ui = *mission.ui;
    ShortcutLatches latches{};
    const auto wallClock = [&mission] {
        return mission.frameClock != nullptr ? mission.frameClock(mission.frameClockUser) : glfwGetTime();
    };
    double previous = wallClock(), rateTime = previous, frameRate = 0.0;
    std::chrono::steady_clock::time_point frameStarted = std::chrono::steady_clock::now();
    int frameCount = 0;
    MissionView view{};
    CreateMissionView(view, mission);
    windowData = {&view.camera, CameraMouseButton, CameraCursor, CameraScroll, {}};
    ui.selectedObjectId = view.followedBodyId ? view.followedBodyId : mission.controlledCraftId;
    std::unique_ptr<MissionAssist> assistant = StartMissionAssist();
    OpenMissionRuns(mission, ui::DevCaptureEnabled(), nullptr);
    RestoreSavedState(mission, savedMission);

    auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
    files::ReportWorkspaceView reportView;
    MissionHost host{};
    host.mission = &mission;
    host.view = &view;
    host.window = window;
    host.report = &reportView;
    host.closestApproachHorizon = mission.closestApproachSettings.horizon;
    bool leave = false, quit = false;
    const workspace::ActionHostCallbacks callbacks = MakeHostCallbacks(host);
    workspace::ActionTargets targets = MakeActionTargets(mission, &view, &leave, &quit);
    const workspace::WorkspaceSources sources = MakeWorkspaceSources(mission, &view, &frameRate);
    // The developer's route acts as the engineer's hand once the window has its settings (a pop-out it
    // toggles before the settings file's read lands would toggle the defaults'): at the first frame
    // that has them.
    bool devRouteDue = true;
    // The look-aheads run beside the frame from here on; the worker is joined when the loop ends.
    StartMissionLookAheads(mission);
    // Leaving lasts frames: until the runs have reached their file, or the engineer leaves without them.
    MissionLeaving leavingRuns{};

    for (;;) {
        const double now = wallClock();
        // The engineer's word acted on in this frame was taken by the events polled at the end of the
        // frame before, so it came no earlier than that frame's start (on the clock the end's bound runs on).
        const std::chrono::steady_clock::time_point frameBeforeStarted = frameStarted;
        frameStarted = std::chrono::steady_clock::now();
        // The ticks count the frame's whole wall time (what they cannot fly lowers the warp); the views
        // and the camera take at most a quarter second of it.
        const double wallDt = now - previous;
        const double frameDt = std::min(kFrameDtCapSeconds, wallDt);
        // While a file chooser is up the workspace is covered: no key acts, and the flight goes on as the
        // engineer left it. Covered as the frame begins: the Esc that cancels the chooser there is the cover's.
        const bool covered = platform::FileChooserUp(host.chooser);
        // A popup as the last frame left it: the keys polled since are its, even should the interface's new
        // frame put it away.
        const bool popupBefore = InterfacePopupOpen();
        ui::BeginUiFrame(&host.chooser);
        const bool wantsKeyboard = ImGui::GetIO().WantCaptureKeyboard;
        if (devRouteDue && !ui::SettingsFileBeingRead()) {
            devRouteDue = false;
            ApplyDevMissionRoute(mission, host);
            ApplyDevStartActions(targets, callbacks);
        }
        ApplyDevFrameRoute(mission, host);
        LogDevPopouts(mission);

        // While the mission is being left no key acts: the flight is over, only its runs are on their way.
        const bool leaving = leavingRuns.stage != MissionLeave_None;
        // The keys are read also while none acts, so that a key held from then on is known down already.
        ShortcutInput keysRead = ReadShortcutKeys(window, wantsKeyboard, ui, windowData.keyEvents, latches);
        keysRead.covered = leaving || covered;
        keysRead.popupOpen = popupBefore || InterfacePopupOpen();
        const ShortcutActions keys = DecideShortcuts(keysRead, latches);
        if (keys.closePopup) CloseTopPopup();
        ApplyCloseKeys(window, ui, keys);
        if (keys.leavePresentation) ui.mode = workspace::WorkspaceMode_Engineering;
        if (keys.togglePause) HostSetPaused(host, !mission.ticks.paused);
        mission.ticks.timeWarp = ApplyWarpKeys(mission.ticks.timeWarp, keys.warpUps, keys.warpDowns);
        // J restarts the run too, so the flight starts again under the new gravity.
        const bool j2Toggled = keys.toggleJ2 && ToggleJ2(mission.j2, mission.scene);
        if (keys.restartRun || j2Toggled) HostResetRun(host);
        if (keys.togglePrediction) TogglePrediction(mission);
        if (keys.togglePathsFlown) ui.showPathsFlown = !ui.showPathsFlown;
        if (keys.nextViewTarget && mission.scene.views.size() > 1) {
            SelectViewTarget(view, mission, (view.viewTargetIndex + 1) % static_cast<int32_t>(mission.scene.views.size()));
            ui.selectedObjectId = view.followedBodyId;
        }
        if (keys.cycleCamera) render::CycleCameraMode(view.camera);
        if (keys.fixedCameraMode) render::SetCameraMode(view.camera, keys.fixedCameraMode);
        FollowSelectionAsCraft(mission);

        bool pilotDown[PilotControl_Count] = {};
        if (!leaving && !covered)
            ReadPilotKeys(window, wantsKeyboard, windowData.keyEvents, mission.keyHistory, pilotDown);
        ClearKeyEvents(windowData.keyEvents);
        AdvanceMissionFrame(mission, pilotDown, wallDt);
        LogDevClock(mission, now);

        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
        const FrameViewports viewports = SceneViewports(mission, *snapshot, width, height);
        UpdateMissionRuns(mission);
        // Without a 3D area (the 3D view closed, or another window maximised) the scene is not drawn: the
        // window is only cleared behind the interface.
        const render::SceneViewport* sceneViewport = &viewports.scene;
        const render::CameraView camera = PrepareMissionView(view, mission, static_cast<float>(frameDt), width, height,
                                                             sceneViewport, viewports.display);

        assist::AssistState& assistState = *assistant->state;
        assist::BuildAssistContext(*snapshot, assistState.context);
        assistState.policy = assist::DecodeAssistPolicy(ui.assistRiskPolicy, ui.assistActionOverrides);
        if (TendMissionAssist(*assistant)) assist::PumpAssistService(assistState, *assistant->service);

        const workspace::ActionQueue queue =
            workspace::DrawWorkspaceFrame(*snapshot, ui, &assistState, &kAssistOperations);
        DrawMissionLeaving(mission, leavingRuns);
        reportView = ReportViewOfSnapshot(*snapshot, mission);
        RefreshActionTargets(targets, mission);
        workspace::LandExport(targets, callbacks);
        if (!leaving) TakeChosenFile(host, targets, callbacks);
        if (!leaving) workspace::ExecuteActionQueue(queue, targets, callbacks);

        ImGui::Render();
        glViewport(0, 0, width, height);
        const float* clear = viewports.scene.clearColor;
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawMissionView(view, mission, camera, width, height, sceneViewport);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        TakeDuePicture(window, host, targets, callbacks);
        // The capture ends the process: a look-ahead still flying on its lane would step the scene
        // through the ephemeris while exit destroys it, so the lanes are joined first.
        if (ui::DevCaptureDue("workspace")) StopMissionLookAheads(mission);
        ui::CaptureDevFrame(window, "workspace");
        glfwSwapBuffers(window);
        glfwPollEvents();

        bool shouldClose = glfwWindowShouldClose(window);
        // A close request ends a chooser that is up, and is answered as without one.
        if (shouldClose) platform::EndFileChooser(host.chooser);
        // A save that failed called leaving off: the exit prompt says why, and the mission goes on.
        if (leavingRuns.saveFailed) {
            leavingRuns = MissionLeaving{};
            leave = quit = shouldClose = false;
            glfwSetWindowShouldClose(window, GLFW_FALSE);
        }
        const bool stillLeaving = leavingRuns.stage != MissionLeave_None;
        // Also on a close request the prompt then intercepts: a later quit has its record.
        if (!leaving && (leave || shouldClose)) NoteMissionAsLeft(mission, &reportView, host.closestApproachHorizon);
        // Left in this frame's drawing. A close request while the mission is being left stands, and is
        // answered: the program quits once it is left, or at once when the disk has not finished within
        // the end's bound (a leave it ends so is drawn once more, which closes its box).
        const bool left = leavingRuns.stage == MissionLeave_Done && !leavingRuns.telling;
        // Answered once, so that in the box of runs that could not be written only a close request made
        // there leaves them; an answer that leaves the mission in this frame leaves it to quit.
        if (EndFrameCloseRequest(window, ui, leave || stillLeaving) == ui::CloseMeaning_End) {
            if (stillLeaving) QuitWhileLeaving(mission, leavingRuns);
            else quit = true;
        }
        shouldClose = glfwWindowShouldClose(window);
        const ExitPromptState prompt = PromptOf(ui, leave, quit);
        frameCount += 1;
        if (now - rateTime >= 0.25) {
            frameRate = frameCount / (now - rateTime);
            rateTime = now;
            frameCount = 0;
        }
        previous = now;
        if (!stillLeaving && FrameLoopShouldEnd(prompt, shouldClose)) {
            const bool quitting = DecideAfterMission(PromptOf(ui, leave, quit), shouldClose) == AfterMission_Quit;
            // A chooser still up was asked for the mission being left: its answer would land nowhere.
            platform::EndFileChooser(host.chooser);
            BeginLeavingMission(mission, leavingRuns, quitting,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - frameBeforeStarted).count());
            // A close request that ended the loop is carried out by this leave: it stands no longer.
            glfwSetWindowShouldClose(window, GLFW_FALSE);
            // Nothing on its way: no box was drawn.
            if (leavingRuns.stage == MissionLeave_Done && !leavingRuns.telling) break;
        }
        if (left) break;
    }
    platform::EndFileChooser(host.chooser);
    // The files asked end with the mission: said in the log, unless the end's box said them already.
    const std::string unasked = FilesAskedNotWrittenSentence(mission);
    if (!leavingRuns.leftBehind && !unasked.empty()) std::fprintf(stderr, "[Files] %s\n", unasked.c_str());
    mission.fileAsks = workspace::FileAsks{};
    // The callbacks must not reach the camera once it is gone.
    windowData.camera = nullptr;
    StopMissionLookAheads(mission);
    // Writes left to the disk at the bound are never waited for: the window ends.
    if (!leavingRuns.leftBehind) FinishMissionRun(mission);
    DestroyMissionView(view);
    const bool shouldClose = glfwWindowShouldClose(window);
    result.quit = leavingRuns.quitting || DecideAfterMission(PromptOf(ui, leave, quit), shouldClose) == AfterMission_Quit;
    result.leaveReason = ui.leaveReason;
    result.simulatedSeconds = mission.scene.world.settings.time;
    assistant.reset();  // stops and joins the worker before the state goes
    return result;
}

}  // namespace tavrin::app
