// Carries out the frame's action requests in push order.
#include "workspace/core/action_executor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/scene/event_schedule.h"
#include "files/scenario_file.h"
#include "files/text_file.h"
#include "mission/scenario_description.h"
#include "mission/sequence_step_ranges.h"
#include "render/camera/camera_controller.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace {

namespace {

using engine::core::SequenceStep;

// The schedule and its statuses are derived from the scenario's sequence, so adding, editing and
// removing a step each call this after the change; without it they would still describe the old
// steps.
void RebuildSchedule(ActionTargets& targets) {
    if (targets.scenario == nullptr || targets.schedule == nullptr || targets.scheduleStatuses == nullptr) return;
    engine::scene::BuildEventSchedule(targets.scenario->missionSequence, *targets.schedule, *targets.scheduleStatuses);
}

// The latest end of any step: its start plus its duration when it has one.
double LatestStepEnd(const std::vector<SequenceStep>& sequence) {
    // Minus infinity is the answer for an empty sequence, so the std::max in AddSequenceStep falls
    // back on the time now.
    double latest = -INFINITY;
    for (const SequenceStep& step : sequence) {
        const double end = step.hasDuration ? step.start + step.duration : step.start;
        // Every step is looked at because the last to start need not be the last to end: one at 10
        // lasting 300 ends at 310, after one at 200 with no duration.
        if (end > latest) latest = end;
    }
    return latest;
}

// Every road into the sequence (the Mission Sequence window, the assistant) lands here: a step the
// scenario file could not hold, its start placed after the last step's end included, is not taken,
// and the status line says why, so the mission never holds a step its save would write and its
// reader refuse.
bool StepFitsTheTable(ActionTargets& targets, const SequenceStep& step, const char* where) {
    std::string sentence;
    if (mission::StepInRange(step, true, where, sentence)) return true;
    if (targets.uiState != nullptr) SetStatusLine(*targets.uiState, StatusKind_Failure, sentence.c_str());
    return false;
}

void AddSequenceStep(ActionTargets& targets, const ActionRequest& request) {
    if (targets.scenario == nullptr) return;
    std::vector<SequenceStep>& sequence = targets.scenario->missionSequence;
    SequenceStep step = request.step;
    if (request.startAfterLastStep) {
        // The scene needs no test here: ExecuteActionQueue returns before any request when it is
        // null.
        const double now = targets.scene->world.settings.time;
        // The later of the two wins: with the time at 120, a last end of 90 gives 120 and one of
        // 400 gives 400.
        step.start = std::max(now, LatestStepEnd(sequence));
    }
    if (!StepFitsTheTable(targets, step, "The new step")) return;
    sequence.push_back(step);
    RebuildSchedule(targets);
    if (targets.closestApproach != nullptr) engine::predict::ResetClosestApproach(*targets.closestApproach);
}

bool ValidStepIndex(const ActionTargets& targets, int32_t index) {
    return targets.scenario != nullptr && index >= 0 &&
           static_cast<size_t>(index) < targets.scenario->missionSequence.size();
}

// A step named before the sequence changed is refused rather than looked for: the place it had may
// now hold another step, and equal steps elsewhere could not be told from it.
bool HoldsTheStepExpected(ActionTargets& targets, const ActionRequest& request, const char* verb) {
    // Without an expected step the index alone decides, and a bad one is passed over with nothing
    // said.
    if (!request.expectsStep) return ValidStepIndex(targets, request.stepIndex);
    // The index is tested first, as the comparison reads the step at it. A bad index and a changed
    // step end in the same sentence.
    if (ValidStepIndex(targets, request.stepIndex) &&
        engine::scene::SameSequenceStep(targets.scenario->missionSequence[static_cast<size_t>(request.stepIndex)],
                                        request.expectedStep))
        return true;
    if (targets.uiState != nullptr) {
        char sentence[160];
        std::snprintf(sentence, sizeof sentence,
                      "The step at T+%.0f s is no longer in the mission sequence as it was proposed, so it was not %s.",
                      request.expectedStep.start, verb);
        SetStatusLine(*targets.uiState, StatusKind_Failure, sentence);
    }
    return false;
}

void EditSequenceStep(ActionTargets& targets, const ActionRequest& request) {
    if (!HoldsTheStepExpected(targets, request, "edited")) return;
    SequenceStep& slot = targets.scenario->missionSequence[static_cast<size_t>(request.stepIndex)];
    SequenceStep step = request.step;
    // For an edit this flag means keeping the start the step has now, not moving it behind the
    // last one.
    if (request.startAfterLastStep) step.start = slot.start;
    // The edit is made on a copy, so a refused one leaves the step in the sequence untouched.
    if (!StepFitsTheTable(targets, step, "The edited step")) return;
    slot = step;
    RebuildSchedule(targets);
}

void RemoveSequenceStep(ActionTargets& targets, const ActionRequest& request) {
    if (!HoldsTheStepExpected(targets, request, "removed")) return;
    std::vector<SequenceStep>& sequence = targets.scenario->missionSequence;
    // Later steps move down by one: once step 2 is gone, the old step 3 is at 2. Another request
    // later in the same queue that names its step by index alone then meets the shifted order.
    sequence.erase(sequence.begin() + request.stepIndex);
    RebuildSchedule(targets);
}

// Sets the choice in two places, the switch and the central body's zonalEnabled, the latter only
// for a gravitating body. The run is reset after both, so the new choice is in place by then.
void SetJ2(ActionTargets& targets, const ActionHostCallbacks& host, bool on) {
    if (!targets.j2Offered || targets.j2Switch == nullptr) return;
    *targets.j2Switch = on;
    engine::scene::SceneBody* body = engine::scene::FindSceneBody(*targets.scene, targets.j2BodyId);
    if (body != nullptr && body->gravitating) body->zonalEnabled = on;
    if (host.resetRun != nullptr) host.resetRun(host.user);
}

void ClearPlottedRing(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.recording == nullptr || host.plottedBody == nullptr) return;
    ClearRecordingOfBody(*targets.recording, host.plottedBody(host.user));
    if (targets.uiState != nullptr) SetStatusLine(*targets.uiState, StatusKind_None, "");
}

// Only raises flags; the workspace ends when its loop reads them. quitFlag is written false as
// well as true, so no older value is left in it.
void Leave(ActionTargets& targets) {
    if (targets.leaveFlag != nullptr) *targets.leaveFlag = true;
    if (targets.quitFlag != nullptr) *targets.quitFlag = targets.uiState != nullptr && targets.uiState->quitAfterLeaving;
}

// The run index of restore and remove: the value truncated toward zero, when it fits.
int32_t RunIndexFromValue(double value) {
    // A double outside the int32_t range must not be cast, as the result is undefined, so such
    // values, NaN and the infinities give -1. The upper bound is one past the largest int32_t and
    // is exact as a double. 2.9 gives 2, and -0.5 gives 0.
    if (!std::isfinite(value) || value <= -2147483648.0 || value >= 2147483648.0) return -1;
    return static_cast<int32_t>(std::trunc(value));
}

// The identity a request names its run by, cut at its field's end should a producer have filled it
// to the brim.
std::string RunIdentityOf(const ActionRequest& request) {
    return std::string(request.runIdentity, strnlen(request.runIdentity, sizeof request.runIdentity));
}

// Each case picks the sentence for success before the call and the host fills error on failure, so
// one place at the end can write either.
void RunHistory(ActionTargets& targets, const ActionHostCallbacks& host, const ActionRequest& request) {
    const std::string identity = RunIdentityOf(request);
    char error[kExportErrorBytes] = {};
    bool ok = false;
    const char* success = "";
    switch (request.action) {
    case ActionId_RerunSequence:
        success = "Flying the current sequence again from T+0.";
        ok = host.rerun != nullptr && host.rerun(host.user, error, sizeof error);
        break;
    case ActionId_RestoreRunSequence:
        success = "That run's sequence is back. Re-run it to bring its results up to date.";
        ok = host.restoreRunSequence != nullptr &&
             host.restoreRunSequence(host.user, RunIndexFromValue(request.value), identity.c_str(), error,
                                     sizeof error);
        break;
    default:
        success = "Run removed.";
        ok = host.removeRun != nullptr &&
             host.removeRun(host.user, RunIndexFromValue(request.value), identity.c_str(), error, sizeof error);
        break;
    }
    if (targets.uiState == nullptr) return;
    SetWorkspaceMessage(targets.uiState->runHistoryMessage, ok ? success : error);
    targets.uiState->runHistoryFailed = !ok;
}

// Which fields of the request count depends on the action: an object id, a choice, a flag, a value
// or the step fields. Cases that use targets.scene directly rely on ExecuteActionQueue having
// tested it.
void ExecuteRequest(const ActionRequest& request, ActionTargets& targets, const ActionHostCallbacks& host) {
    void* user = host.user;
    switch (request.action) {
    case ActionId_SelectObject:
        if (host.selectObject != nullptr) host.selectObject(user, request.object);
        break;
    case ActionId_SetCameraMode:
        if (targets.camera != nullptr) render::SetCameraMode(*targets.camera, request.choice);
        break;
    case ActionId_SetPaused:
        if (host.setPaused != nullptr) host.setPaused(user, request.flag);
        break;
    case ActionId_ResetRun:
        if (host.resetRun != nullptr) host.resetRun(user);
        break;
    case ActionId_SetTimeScale:
        if (host.setTimeScale != nullptr) host.setTimeScale(user, request.value);
        break;
    case ActionId_ShowTrajectory:
        if (targets.predictionSettings != nullptr) targets.predictionSettings->enabled = request.flag;
        ResetPredictions(targets);
        break;
    case ActionId_SetTrajectoryMode:
        // The mode travels as a double: 0.5 and above means 1, anything else, NaN included, means
        // 0.
        if (targets.predictionSettings != nullptr) targets.predictionSettings->controlMode = request.value >= 0.5 ? 1 : 0;
        ResetPredictions(targets);
        break;
    case ActionId_SetJ2Enabled: SetJ2(targets, host, request.flag); break;
    case ActionId_SetDragEnabled:
        targets.scene->world.settings.atmosphericDrag = request.flag;
        ResetPredictions(targets);
        break;
    case ActionId_SetPressureDragCoefficient:
        SetBodyDragProperty(targets, request.object, DragProperty_PressureCoefficient, request.value);
        break;
    case ActionId_SetSkinFrictionCoefficient:
        SetBodyDragProperty(targets, request.object, DragProperty_SkinFrictionCoefficient, request.value);
        break;
    case ActionId_SetCrossSectionalArea:
        SetBodyDragProperty(targets, request.object, DragProperty_FrontalArea, request.value);
        break;
    case ActionId_SetThrottle:
        // NaN stays out of the controls: it compares false both ways and becomes 0.
        if (targets.controls != nullptr) targets.controls->throttle = request.value >= 1.0 ? 1.0 : (request.value > 0.0 ? request.value : 0.0);
        break;
    case ActionId_SetEngineLatched:
        if (targets.controls != nullptr) targets.controls->engineLatch = request.flag;
        break;
    case ActionId_SetPresentationMode:
        if (targets.uiState != nullptr) targets.uiState->mode = request.flag ? WorkspaceMode_Presentation : WorkspaceMode_Engineering;
        break;
    case ActionId_ExportTelemetry: ExportTelemetry(targets, host); break;
    case ActionId_StartRecording:
        if (targets.recording != nullptr) StartRecording(*targets.recording, targets.scene->world.settings.time);
        if (targets.uiState != nullptr) SetStatusLine(*targets.uiState, StatusKind_None, "");
        break;
    case ActionId_StopRecording:
        if (targets.recording != nullptr) StopRecording(*targets.recording);
        break;
    case ActionId_ClearRecording: ClearPlottedRing(targets, host); break;
    case ActionId_LeaveWithoutSaving: Leave(targets); break;
    case ActionId_SaveAndLeave:
        // Leave follows only on true. When the scenario's file has still to be chosen,
        // ActOnChosenFile makes the same call later.
        if (SaveBeforeLeaving(targets, host)) Leave(targets);
        break;
    case ActionId_AddSequenceStep: AddSequenceStep(targets, request); break;
    case ActionId_EditSequenceStep: EditSequenceStep(targets, request); break;
    case ActionId_RemoveSequenceStep: RemoveSequenceStep(targets, request); break;
    case ActionId_SetTrajectoryHorizon:
        if (targets.predictionSettings != nullptr) {
            // At least 1: 0.2 becomes 1 and 3600 stays. NaN fails the comparison and becomes 1
            // too.
            targets.predictionSettings->horizon = request.value > 1.0 ? request.value : 1.0;
        }
        ResetPredictions(targets);
        break;
    case ActionId_ExportMissionReport: ExportReport(targets, host, ExportFile_HtmlReport); break;
    case ActionId_ExportConjunctionReport: ExportReport(targets, host, ExportFile_ClosestApproachCsv); break;
    case ActionId_ExportMissionReportPdf: ExportReport(targets, host, ExportFile_PdfReport); break;
    case ActionId_ExportEphemeris: ExportEphemeris(targets, host); break;
    case ActionId_ExportPicture: ExportPicture(targets, host); break;
    case ActionId_RerunSequence:
    case ActionId_RestoreRunSequence:
    case ActionId_DeleteRun: RunHistory(targets, host, request); break;
    default: break;  // 0 and ids outside the table are passed over
    }
}

}  // namespace

// Comes from the shell at a later frame, outside the queue, so it tests the scene itself. The
// scenario is the one kind that leads to leaving; the other kinds go to the export code.
void ActOnChosenFile(ActionTargets& targets, const ActionHostCallbacks& host, int32_t fileKind, const std::string& path) {
    if (targets.scene == nullptr) return;
    if (fileKind == ExportFile_Scenario) {
        if (LeaveWithScenario(targets, host, path)) Leave(targets);
        return;
    }
    ExportToChosenFile(targets, host, fileKind, path);
}

void ResetPredictions(ActionTargets& targets) {
    if (targets.prediction != nullptr) engine::predict::ResetPrediction(*targets.prediction);
    if (targets.closestApproach != nullptr) engine::predict::ResetClosestApproach(*targets.closestApproach);
}

void SetBodyDragProperty(ActionTargets& targets, uint64_t bodyId, int32_t which, double value) {
    if (targets.scene == nullptr) return;
    const engine::scene::SceneBody* body = engine::scene::FindSceneBody(*targets.scene, bodyId);
    // The scene body only holds an index into the world's arrays, so both the link and the index
    // are tested before it is used.
    if (body == nullptr || !body->physicsLinked || !engine::scene::IsWorldBodyIndex(targets.scene->world, body->physicsIndex)) {
        return;
    }
    engine::core::RigidBodyProperties& properties = targets.scene->world.properties[body->physicsIndex];
    // Ordered as DragProperty numbers them, so that which is the index. All three are loaded, so
    // the two not being replaced pass the same cleaning; an unknown which replaces none but still
    // brings the cleaning and the reset.
    double values[3] = {properties.pressureDragCoefficient, properties.skinFrictionCoefficient,
                        properties.crossSectionArea};
    if (which >= 0 && which < 3) values[which] = value;
    for (double& v : values) {
        // The form !(v > 0.0) also catches NaN, which v <= 0.0 would let through; isfinite is
        // needed for positive infinity.
        if (!std::isfinite(v) || !(v > 0.0)) v = 0.0;
    }
    properties.pressureDragCoefficient = values[0];
    properties.skinFrictionCoefficient = values[1];
    // The total is kept next to its parts and must be rewritten with them: 0.30 and 0.05 give
    // 0.35.
    properties.dragCoefficient = values[0] + values[1];
    properties.crossSectionArea = values[2];
    ResetPredictions(targets);
}

void ExecuteActionQueue(const ActionQueue& queue, ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.scene == nullptr) return;
    // Keeps a count beyond the array, or below 0, from reading outside requests.
    const int32_t count = std::clamp(queue.count, 0, kMaxActionRequests);
    // Each request sees what those before it did: of two steps added after the last one in one
    // frame, the second starts no earlier than the first ends.
    for (int32_t i = 0; i < count; ++i) ExecuteRequest(queue.requests[i], targets, host);
    // Runs on frames with no requests too, since a file asked for earlier may still be waiting its
    // turn.
    ServeFileAsks(targets, host);
}

}  // namespace tavrin::workspace
