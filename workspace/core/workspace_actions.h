// The workspace's one vocabulary of change: a static table of 34 actions, the request record that
// names one of them with its argument, and the frame's queue of up to 32 requests.
//
// Menus, the ribbon, tools, windows, the exit prompt and the assistant never change the mission
// themselves: each pushes an ActionRequest onto the frame's ActionQueue, and after every window of
// the frame is drawn the executor (action_executor.h) carries them out in push order. The rows
// offered to the assistant are also its tool list.
//
// Index
// - [SECTION] Action ids
// - [SECTION] Table rows
// - [SECTION] Requests and the queue
// - [SECTION] Functions
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/mission_records.h"

namespace tavrin::workspace {

// [SECTION] Action ids (each equal to its row's position in the table)
enum WorkspaceActionId : int32_t {
    ActionId_None = 0,
    ActionId_SelectObject = 1,
    ActionId_SetCameraMode = 2,
    ActionId_SetPaused = 3,
    ActionId_ResetRun = 4,
    ActionId_SetTimeScale = 5,
    ActionId_ShowTrajectory = 6,
    ActionId_SetTrajectoryMode = 7,
    ActionId_SetJ2Enabled = 8,
    ActionId_SetDragEnabled = 9,
    ActionId_SetPressureDragCoefficient = 10,
    ActionId_SetSkinFrictionCoefficient = 11,
    ActionId_SetCrossSectionalArea = 12,
    ActionId_SetThrottle = 13,
    ActionId_SetEngineLatched = 14,
    ActionId_SetPresentationMode = 15,
    ActionId_ExportTelemetry = 16,
    ActionId_StartRecording = 17,
    ActionId_StopRecording = 18,
    ActionId_ClearRecording = 19,
    ActionId_LeaveWithoutSaving = 20,
    ActionId_SaveAndLeave = 21,
    ActionId_AddSequenceStep = 22,
    ActionId_EditSequenceStep = 23,
    ActionId_RemoveSequenceStep = 24,
    ActionId_SetTrajectoryHorizon = 25,
    ActionId_ExportMissionReport = 26,
    ActionId_ExportConjunctionReport = 27,
    ActionId_ExportMissionReportPdf = 28,
    ActionId_ExportEphemeris = 29,
    ActionId_ExportPicture = 30,
    ActionId_RerunSequence = 31,
    ActionId_RestoreRunSequence = 32,
    ActionId_DeleteRun = 33,
};
constexpr int32_t kWorkspaceActionCount = 34;

// [SECTION] Table rows
// Risk class of an action; the assistant's permissions are set per class.
enum ActionRisk : uint8_t {
    ActionRisk_ReadOnly = 0,        // changes nothing of the run
    ActionRisk_ChangesRun = 1,
    ActionRisk_Destructive = 2,     // loses work or writes files
};

// What a request carries besides its id, and in which request field.
enum ActionArgumentKind : uint8_t {
    ActionArgument_None = 0,
    ActionArgument_Boolean = 1,     // flag
    ActionArgument_Number = 2,      // value, accepted when minimum <= value <= maximum
    ActionArgument_CameraMode = 3,  // choice, a whole number from minimum to maximum: 0 orbit, 1 chase,
                                    // 2 cockpit, 3..8 axis views
    ActionArgument_SequenceStep = 4,  // startAfterLastStep, stepIndex, step
};

// One row of the static table; read-only data.
struct WorkspaceAction {
    int32_t id;                     // the row's position, 0..33
    bool offered;                   // the assistant may use it
    ActionRisk risk;
    ActionArgumentKind argumentKind;
    bool needsObject;               // the request must name a body by its id
    double minimum;                 // bounds of a number or camera-mode argument (both 0 where there is none)
    double maximum;
    const char* name;               // lower case with underscores; the assistant's tool name
    const char* title;              // short human name; null for row 0
    const char* description;
    const char* reason;             // why it is not offered; "" for offered rows
};

// [SECTION] Requests and the queue
constexpr size_t kActionTextBytes = 512;
constexpr int32_t kMaxActionRequests = 32;
// Room for a kept run's identity and its zero (files::kRunIdentityBytes).
constexpr size_t kRunIdentityTextBytes = 64;

// One request; a plain record copied whole. Start every request from MakeDefaultActionRequest().
struct ActionRequest {
    int32_t action;                 // WorkspaceActionId; 0 none
    uint64_t object;                // body id for select_object and the drag rows; 0 none
    int32_t choice;                 // camera mode of set_camera_mode
    bool flag;                      // argument of the boolean rows
    double value;                   // argument of the number rows
    char text[kActionTextBytes];    // left empty by every producer; not read by the executor
    // add_sequence_step: start at the later of now and the latest end of any step (the step's own
    // start is ignored); edit_sequence_step: keep the start of the step replaced.
    bool startAfterLastStep;
    int32_t stepIndex;              // position in the mission sequence from 0; -1 none
    engine::core::SequenceStep step;  // the content to add or put in place
    // edit and remove made frames before they run (the assistant's cards): the step the requester was
    // shown at stepIndex. The sequence may change in between, and that place would then hold another
    // step, so the executor leaves it when it does not hold this one.
    bool expectsStep;
    engine::core::SequenceStep expectedStep;
    // restore_run_sequence and delete_run: who the run at `value` was when it was asked for. A write
    // landing in between may have moved the runs (another window's merged in), so the executor's host
    // takes the run of this identity wherever it is now, and refuses when it is gone; empty: the run
    // at `value`, whichever it is.
    char runIdentity[kRunIdentityTextBytes];
};

// The frame's requests: reset at the start of the frame's drawing, filled while windows draw,
// carried out once, discarded.
struct ActionQueue {
    ActionRequest requests[kMaxActionRequests];
    int32_t count;                  // slots in use, 0..32
    int32_t overflow;               // requests refused this frame because every slot was in use
};

static_assert(std::is_trivially_copyable_v<ActionRequest> && std::is_trivially_copyable_v<ActionQueue>);

// [SECTION] Functions
// All zero but the step index (-1) and the step (InitSequenceStep's defaults).
ActionRequest MakeDefaultActionRequest();
// A default request for one action.
ActionRequest MakeActionRequest(int32_t action);

// Every slot to the default request, count and overflow 0.
void ResetActionQueue(ActionQueue& queue);

// Copies the request into the next slot; when all 32 are in use, counts an overflow and returns false.
bool PushActionRequest(ActionQueue& queue, const ActionRequest& request);

// The whole table, kWorkspaceActionCount rows in id order.
const WorkspaceAction* GetWorkspaceActionTable();
// The row with that id; null outside 0..33.
const WorkspaceAction* FindActionById(int32_t id);
// The offered row of that exact name (case-sensitive); null for null, empty, unknown or not offered.
const WorkspaceAction* FindActionByName(const char* name);
// "Read-only", "Changes the run", "Destructive"; "Unknown" for any other value.
const char* ActionRiskName(int32_t risk);

}  // namespace tavrin::workspace
