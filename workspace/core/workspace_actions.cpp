/*
 * Holds the constant table that describes each workspace action and the helpers that build, queue
 * and look up requests for them. A request starts as a default record, takes an action id and then
 * its argument, and is copied into the next free slot of a caller-owned fixed array. Nothing here
 * compares a request with its row, so argument bounds, needsObject and offered are data for
 * whoever reads the table. The table never changes at run time, and the only mutable state is the
 * queue passed in, which must be reset before its first push because its count decides where that
 * push lands.
 */
#include "workspace/core/workspace_actions.h"

#include <cstring>

#include "mission/value_table.h"
#include "render/camera/camera_controller.h"

namespace tavrin::workspace {

namespace {

// Short forms for the risk column of kActions. The class follows the side effects: the export rows
// only read the run but are D because they write files, while set_drag_enabled is C and
// set_j2_enabled is D because the latter restarts the run.
constexpr ActionRisk R = ActionRisk_ReadOnly;
constexpr ActionRisk C = ActionRisk_ChangesRun;
constexpr ActionRisk D = ActionRisk_Destructive;

// Shared by rows 20 and 21, the two ways out of the workspace. Both have offered set to false, so
// FindActionByName does not return them, yet FindActionById still does.
constexpr const char* kLeavingReason = "Leaving the workspace is the engineer's decision, not the assistant's.";

// id, offered, risk, argument, needs object, minimum, maximum, name, title, description, reason
constexpr WorkspaceAction kActions[kWorkspaceActionCount] = {
    {0, false, R, ActionArgument_None, false, 0.0, 0.0, "none", nullptr, "Not an action.", "There is nothing to do."},
    {1, true, R, ActionArgument_None, true, 0.0, 0.0, "select_object", "Select object",
     "Make an object the active selection.", ""},
    {2, true, R, ActionArgument_CameraMode, false, render::CameraMode_Orbit, render::CameraMode_Back, "set_camera_mode", "Set camera mode",
     "Switch how the camera follows the scene.", ""},
    {3, true, C, ActionArgument_Boolean, false, 0.0, 0.0, "set_paused", "Pause or resume",
     "Stop or restart the simulation clock.", ""},
    {4, true, D, ActionArgument_None, false, 0.0, 0.0, "reset_run", "Reset run",
     "Restart the run from its initial state. The current run, including anything flown so far, is lost.", ""},
    {5, true, C, ActionArgument_Number, false, mission::kMinTimeWarp, mission::kMaxTimeWarp, "set_time_scale", "Set time scale",
     "Change how fast simulated time advances. High values stretch the physics step, so results from a fast run "
     "are not accuracy claims.",
     ""},
    {6, true, R, ActionArgument_Boolean, false, 0.0, 0.0, "show_trajectory", "Show or hide predicted trajectory",
     "Turn the trajectory preview on or off. The prediction is drawn from a forked copy and does not touch the run.",
     ""},
    {7, true, R, ActionArgument_Number, false, 0.0, 1.0, "set_trajectory_mode", "Set trajectory mode",
     "Choose how the preview is propagated: 0 coasts, 1 holds current acceleration.", ""},
    {8, true, D, ActionArgument_Boolean, false, 0.0, 0.0, "set_j2_enabled", "Toggle J2 perturbation",
     "Turn Earth's J2 oblateness term on or off. This restarts the run, so the current run is lost -- which is why "
     "it is classed with the destructive actions rather than the other model toggles.",
     ""},
    {9, true, C, ActionArgument_Boolean, false, 0.0, 0.0, "set_drag_enabled", "Toggle atmospheric drag",
     "Turn the drag model on or off for the world. It stays inactive if the reference body has no atmosphere.", ""},
    {10, true, C, ActionArgument_Number, true, 0.0, 10.0, "set_pressure_drag_coefficient",
     "Set pressure drag coefficient", "Change one body's pressure drag coefficient.", ""},
    {11, true, C, ActionArgument_Number, true, 0.0, 10.0, "set_skin_friction_coefficient",
     "Set skin friction coefficient", "Change one body's skin friction coefficient.", ""},
    {12, true, C, ActionArgument_Number, true, 0.0, 10000.0, "set_cross_sectional_area", "Set cross-sectional area",
     "Change one body's frontal area in square metres.", ""},
    {13, true, C, ActionArgument_Number, false, 0.0, 1.0, "set_throttle", "Set throttle",
     "Set engine throttle as a fraction from 0 to 1.", ""},
    {14, true, C, ActionArgument_Boolean, false, 0.0, 0.0, "set_engine_latched", "Latch or unlatch engine",
     "Hold the engine on without keeping a key pressed.", ""},
    {15, true, R, ActionArgument_Boolean, false, 0.0, 0.0, "set_presentation_mode", "Enter or leave presentation mode",
     "Switch the workspace between engineering and presentation layouts. Nothing about the run changes.", ""},
    {16, true, D, ActionArgument_None, false, 0.0, 0.0, "export_telemetry", "Export telemetry",
     "Write recorded telemetry to a CSV file. The engineer still chooses the location in a save dialog.", ""},
    {17, true, C, ActionArgument_None, false, 0.0, 0.0, "start_recording", "Start recording telemetry",
     "Begin sampling telemetry.", ""},
    {18, true, C, ActionArgument_None, false, 0.0, 0.0, "stop_recording", "Stop recording telemetry",
     "Stop sampling telemetry.", ""},
    {19, true, D, ActionArgument_None, false, 0.0, 0.0, "clear_recording", "Clear recorded telemetry",
     "Discard telemetry recorded for the body shown in the Plots window. Recorded history cannot be recovered.", ""},
    {20, false, D, ActionArgument_None, false, 0.0, 0.0, "leave_without_saving", "Leave workspace without saving",
     "Return to the launcher, discarding unsaved work.", kLeavingReason},
    {21, false, D, ActionArgument_None, false, 0.0, 0.0, "save_and_leave", "Save and leave workspace",
     "Save the scenario and return to the launcher.", kLeavingReason},
    {22, true, C, ActionArgument_SequenceStep, false, 0.0, 0.0, "add_sequence_step", "Add sequence step",
     "Append a step to the mission sequence.", ""},
    {23, true, C, ActionArgument_SequenceStep, false, 0.0, 0.0, "edit_sequence_step", "Edit sequence step",
     "Replace an existing mission sequence step.", ""},
    {24, true, C, ActionArgument_SequenceStep, false, 0.0, 0.0, "remove_sequence_step", "Remove sequence step",
     "Delete a step from the mission sequence.", ""},
    {25, false, R, ActionArgument_Number, false, 0.0, 0.0, "set_trajectory_horizon", "Set trajectory horizon",
     "Change how far ahead the predicted trajectory line is drawn.",
     "Assist support for this lands with a later chunk."},
    {26, true, D, ActionArgument_None, false, 0.0, 0.0, "export_mission_report", "Export mission report",
     "Write a summary of this run (date, models, spacecraft and orbits, propellant, sequence, closest approach) to "
     "an HTML file. The engineer still chooses the location in a save dialog.",
     ""},
    {27, true, D, ActionArgument_None, false, 0.0, 0.0, "export_conjunction_report", "Export closest-approach report",
     "Write the current closest-approach result to a CSV file. The engineer still chooses the location in a save "
     "dialog.",
     ""},
    {28, true, D, ActionArgument_None, false, 0.0, 0.0, "export_mission_report_pdf", "Export mission report as PDF",
     "Write the mission report as a PDF file, identical to the HTML report. The engineer still chooses the location "
     "in a save dialog.",
     ""},
    {29, true, D, ActionArgument_None, false, 0.0, 0.0, "export_ephemeris", "Export ephemeris (CCSDS OEM)",
     "Write the recorded positions and velocities as a CCSDS OEM file other mission tools read. Needs recorded "
     "telemetry and a mission start date. The engineer still chooses the location in a save dialog.",
     ""},
    {30, true, D, ActionArgument_None, false, 0.0, 0.0, "export_picture", "Save a picture of the workspace",
     "Save the workspace window as it looks to a PNG file. The engineer still chooses the location in a save "
     "dialog.",
     ""},
    {31, true, D, ActionArgument_None, false, 0.0, 0.0, "rerun_sequence", "Re-run the current sequence",
     "Keep the run on screen as a result, then fly the mission again from T+0 with the sequence as it stands, so "
     "its results are current.",
     ""},
    {32, false, D, ActionArgument_Number, false, 0.0, 0.0, "restore_run_sequence", "Restore a run's sequence",
     "Put back the mission sequence a past run was flown with.",
     "Restoring an earlier sequence replaces the engineer's edits; they choose that themselves."},
    {33, false, D, ActionArgument_Number, false, 0.0, 0.0, "delete_run", "Remove a run",
     "Remove a run's results from the mission's history.",
     "Removing a run cannot be undone; the engineer chooses that themselves."},
};

}  // namespace

// Value-initialisation clears the whole record first, which leaves text and runIdentity as empty
// strings and expectsStep false. Only the fields for which zero is the wrong "nothing" are then
// set by hand.
ActionRequest MakeDefaultActionRequest() {
    ActionRequest request{};
    // Zero is a real position, the first step of the sequence, so "no step" needs a value outside
    // the range.
    request.stepIndex = -1;
    // Only step gets these defaults. expectedStep is left as initialised above, and a producer
    // that sets expectsStep has to fill it too.
    request.step = engine::core::InitSequenceStep();
    return request;
}

// The id is stored unchecked, and the argument is left for the caller to fill in. For a half-open
// throttle, call this with 13 and then set value to 0.5. An id such as 40 is accepted here and
// only shows up as null from FindActionById.
ActionRequest MakeActionRequest(int32_t action) {
    ActionRequest request = MakeDefaultActionRequest();
    request.action = action;
    return request;
}

// Writes every field without reading one, so it also works on a queue that was declared but never
// initialised, which is how DrawWorkspaceFrame uses it.
void ResetActionQueue(ActionQueue& queue) {
    const ActionRequest blank = MakeDefaultActionRequest();
    for (ActionRequest& slot : queue.requests) slot = blank;
    queue.count = 0;
    queue.overflow = 0;
}

// The request is copied, so the caller's record may go out of scope right after the call. With
// count at 31 the request goes into slot 31 and count becomes 32; the next push changes nothing
// but overflow, which becomes 1.
bool PushActionRequest(ActionQueue& queue, const ActionRequest& request) {
    // Both ends are tested because count is used directly as an array index: a negative one would
    // write before the array, 32 or more past its end.
    if (queue.count < 0 || queue.count >= kMaxActionRequests) {
        // Requests already queued are kept and the new one is dropped. Its content is not saved,
        // so the false result is the caller's only chance to react to this particular request.
        queue.overflow += 1;
        return false;
    }
    // The old count is the index and the new one the size, so slots 0 to count - 1 hold the
    // requests in push order.
    queue.requests[queue.count++] = request;
    return true;
}

// Points at static storage, so it stays valid for the whole program and must not be freed. The
// pointer carries no length; loop up to kWorkspaceActionCount.
const WorkspaceAction* GetWorkspaceActionTable() { return kActions; }

// Uses the id as the array index, which holds only while each row sits at the position its id
// names. A row inserted in the middle would make later ids return their neighbours, so new rows
// belong at the end, together with the enum and the count. Rows that are not offered are returned
// as well, row 0 included; a caller that cares must test offered.
const WorkspaceAction* FindActionById(int32_t id) {
    if (id < 0 || id >= kWorkspaceActionCount) return nullptr;
    return &kActions[id];
}

// Scans the rows in order and returns the first match. "set_throttle" gives row 13, while
// "delete_run" gives null although row 33 has that name, because the row is not offered.
const WorkspaceAction* FindActionByName(const char* name) {
    // strcmp must not be given a null pointer, so this test has to come before the loop.
    if (name == nullptr || name[0] == '\0') return nullptr;
    for (const WorkspaceAction& action : kActions) {
        if (action.offered && std::strcmp(action.name, name) == 0) return &action;
    }
    return nullptr;
}

// Takes a plain integer, so a value outside the enum can arrive, and 3 gives "Unknown". The result
// is always a string literal, never null, and needs no freeing.
const char* ActionRiskName(int32_t risk) {
    switch (risk) {
    case ActionRisk_ReadOnly: return "Read-only";
    case ActionRisk_ChangesRun: return "Changes the run";
    case ActionRisk_Destructive: return "Destructive";
    default: return "Unknown";
    }
}

}  // namespace tavrin::workspace
