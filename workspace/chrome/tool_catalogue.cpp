/*
 * Holds the fixed table of tools by category, and the rules that say whether a tool can be used,
 * is lit, and what running it does. Tools fall into two kinds: ToolWindowOfTool gives those that
 * toggle a window, and the rest are handled one by one in RunTool. IsToolActive and RunTool share
 * that mapping, so a button's lit state and its effect stay in step. Running a tool either changes
 * uiState at once or pushes a request on the queue; the snapshot is only read.
 */
#include "workspace/chrome/tool_catalogue.h"

#include "ui/icons.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

// [SECTION] The table

static const ToolCategory kToolCatalogue[kToolCategoryCount] = {
    {"EXECUTION", "EXECUTION TOOLS",
     {{Tool_Run, TAVRIN_ICON_PLAY, "Run", "Start the mission sequence."},
      {Tool_Pause, TAVRIN_ICON_PAUSE, "Pause", "Freeze time for inspection."},
      {Tool_Stop, TAVRIN_ICON_MINUS, "Stop", "End the current run."},
      {Tool_Reset, TAVRIN_ICON_ROTATE, "Reset", "Return to the initial state."},
      {Tool_Record, TAVRIN_ICON_CIRCLE, "Record", "Capture outputs while running."},
      {Tool_RunHistory, TAVRIN_ICON_HISTORY, "Run History", "Keep runs, take one up again, and compare them."}}},
    {"SCENARIO", "SCENARIO TOOLS",
     {{Tool_NewScenario, TAVRIN_ICON_FILE, "New Scenario", "Create a new mission."},
      {Tool_OpenScenario, TAVRIN_ICON_FOLDER_OPEN, "Open Scenario", "Open a saved mission file."},
      {Tool_SaveScenario, TAVRIN_ICON_FLOPPY_DISK, "Save Scenario", "Save the current configuration."},
      {Tool_LoadTemplate, TAVRIN_ICON_GLOBE, "Load Template", "Start from a catalog template."},
      {Tool_MissionSetup, TAVRIN_ICON_LIST, "Mission Setup", "Edit mission configuration."},
      {Tool_BodyCatalog, TAVRIN_ICON_GLOBE, "Body Catalog", "Add supported catalog bodies."}}},
    {"WORKSPACE", "WORKSPACE TOOLS",
     {{Tool_ObjectBrowser, TAVRIN_ICON_GLOBE, "Object Browser", "Browse selectable mission objects."},
      {Tool_Graphics3D, TAVRIN_ICON_CUBE, "3D Graphics", "Open the 3D world view."},
      {Tool_Graphics2D, TAVRIN_ICON_MAP, "2D Graphics", "Open the map and ground track."},
      {Tool_Timeline, TAVRIN_ICON_STREAM, "Timeline", "Open mission time and events."},
      {Tool_Inspector, TAVRIN_ICON_INFO_CIRCLE, "Inspector", "Inspect the active selection."},
      {Tool_EventLog, TAVRIN_ICON_LIST, "Event Log", "Review mission events and warnings."}}},
    {"PLANNING", "PLANNING TOOLS",
     {{Tool_MissionSequence, TAVRIN_ICON_LIST, "Mission Sequence", "Edit the ordered mission procedure."},
      {Tool_MissionAssist, TAVRIN_ICON_COMMENT, "Mission Assist", "Review and suggest mission actions."},
      {Tool_ManeuverPlanner, TAVRIN_ICON_PLAY, "Maneuver Planner", "Preview a planned burn."},
      {Tool_Targets, TAVRIN_ICON_BULLSEYE, "Targets", "Define target states and outcomes."},
      {Tool_Constraints, TAVRIN_ICON_SHIELD, "Constraints", "Configure mission constraints."},
      {Tool_CameraTargets, TAVRIN_ICON_CUBE, "Camera Targets", "Manage saved camera targets."}}},
    {"ANALYSIS", "ANALYSIS TOOLS",
     {{Tool_PlotsAnalysis, TAVRIN_ICON_CHART_BAR, "Plots & Analysis", "Open linked plot views and compare runs."},
      {Tool_ValidationCenter, TAVRIN_ICON_SHIELD, "Validation Center",
       "Run gates, compare references, and inspect evidence."},
      {Tool_ExportCenter, TAVRIN_ICON_DESKTOP, "Export Center", "Every file the workspace can write, in one place."},
      {Tool_PresentationMode, TAVRIN_ICON_DESKTOP, "Presentation Mode", "Open a full-screen mission presentation."},
      // Map stands before Reports: the position in the category decides where a tool is shown.
      {Tool_Map, TAVRIN_ICON_MAP, "Map", "Every body's orbit, seen from above one plane."},
      {Tool_Reports, TAVRIN_ICON_FILE_LINES, "Reports", "Write the mission report for this run."}}},
};

// Points at the first category of a static table, so the pointer stays valid; callers index it
// from 0 to kToolCategoryCount - 1.
const ToolCategory* GetToolCatalogue() { return kToolCatalogue; }

// A plain search by id, independent of table order; null for an id the table lacks, so callers
// have to check.
const ToolEntry* FindTool(int32_t toolId) {
    for (const ToolCategory& category : kToolCatalogue)
        for (const ToolEntry& tool : category.tools)
            if (tool.id == toolId) return &tool;
    return nullptr;
}

// [SECTION] Rules

static bool IsUnbuiltTool(int32_t toolId) {
    // These ranges go by the numeric order of the tool ids, not by the table. An id inserted
    // between the two ends of a range becomes disabled with the rest, and reordering the ids
    // changes which tools are caught.
    return (toolId >= Tool_LoadTemplate && toolId <= Tool_BodyCatalog) ||
           (toolId >= Tool_ManeuverPlanner && toolId <= Tool_CameraTargets);
}

bool IsToolEnabled(int32_t toolId, const WorkspaceSnapshot& snapshot) {
    // The one tool whose availability depends on the mission; the answer for the others is fixed
    // by id.
    if (toolId == Tool_SaveScenario) return snapshot.canSaveScenario;
    return !IsUnbuiltTool(toolId);
}

const char* ToolDisabledReason(int32_t toolId, const WorkspaceSnapshot& snapshot) {
    // Asks IsToolEnabled first, so the reason and the enabled state cannot disagree: an enabled
    // tool gives an empty string, never null.
    if (IsToolEnabled(toolId, snapshot)) return "";
    if (toolId == Tool_SaveScenario) return "Only a mission built in the Composer can be saved as a file.";
    return "Not built yet.";
}

// The tool window a tool toggles; -1 for a tool that toggles none.
static int32_t ToolWindowOfTool(int32_t toolId) {
    // A case added here gives a tool its toggle in RunTool and its lit state in IsToolActive
    // together. Any value below zero means no window to both of them.
    switch (toolId) {
    case Tool_RunHistory: return ToolWindow_IterationWorkflow;
    case Tool_ObjectBrowser: return ToolWindow_Explorer;
    case Tool_Graphics3D: return ToolWindow_Graphics3D;
    case Tool_Graphics2D: return ToolWindow_TrajectoryMap;
    case Tool_Timeline: return ToolWindow_Timeline;
    case Tool_Inspector: return ToolWindow_Inspector;
    case Tool_EventLog: return ToolWindow_EventLog;
    case Tool_MissionSequence: return ToolWindow_MissionSequence;
    case Tool_MissionAssist: return ToolWindow_MissionAssist;
    case Tool_PlotsAnalysis: return ToolWindow_Plots;
    case Tool_ValidationCenter: return ToolWindow_ValidationCenter;
    case Tool_ExportCenter: return ToolWindow_ExportCenter;
    case Tool_Map: return ToolWindow_PlaneMap;
    default: return -1;
    }
}

bool IsToolActive(int32_t toolId, const WorkspaceSnapshot& snapshot, const WorkspaceUiState& uiState) {
    switch (toolId) {
    // Run and Pause read the same flag from opposite sides, so exactly one of them is lit.
    case Tool_Run: return !snapshot.paused;
    case Tool_Pause: return snapshot.paused;
    case Tool_Record: return snapshot.recordingOn;
    case Tool_PresentationMode: return uiState.mode == WorkspaceMode_Presentation;
    default: break;
    }
    const int32_t window = ToolWindowOfTool(toolId);
    // The -1 of a tool without a window is caught before the lookup, so Stop and Reset, for
    // example, are never lit.
    return window >= 0 && IsToolWindowShown(uiState, window);
}

// The exit prompt in its "Return to Launcher" form, with the launcher's next request.
static void RaiseLeavePrompt(WorkspaceUiState& uiState, int32_t leaveReason) {
    // Sets up the prompt and nothing more: no request is pushed here. quitAfterLeaving is cleared
    // so that a value left from an earlier prompt does not carry over.
    uiState.exitPromptOpen = true;
    uiState.quitAfterLeaving = false;
    uiState.leaveReason = leaveReason;
}

void RunTool(int32_t toolId, const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue) {
    const int32_t window = ToolWindowOfTool(toolId);
    // Window tools are finished here and never reach the switch, so a case below for a tool that
    // has a window would have no effect. The toggle goes by whether the window is shown now.
    if (window >= 0) {
        SetToolWindowOpen(uiState, window, !IsToolWindowShown(uiState, window));
        return;
    }
    switch (toolId) {
    // The flag is the paused state asked for, so false means run.
    case Tool_Run: PushFlagRequest(queue, ActionId_SetPaused, false); break;
    case Tool_Pause:
    case Tool_Stop: PushFlagRequest(queue, ActionId_SetPaused, true); break;
    case Tool_Reset: PushFlagRequest(queue, ActionId_ResetRun, false); break;
    case Tool_Record:
        // Start or stop is chosen from the snapshot, so a request still waiting in the queue does
        // not affect the choice.
        PushFlagRequest(queue, snapshot.recordingOn ? ActionId_StopRecording : ActionId_StartRecording, false);
        break;
    case Tool_NewScenario: RaiseLeavePrompt(uiState, LeaveReason_NewMission); break;
    case Tool_OpenScenario: RaiseLeavePrompt(uiState, LeaveReason_OpenScenario); break;
    case Tool_SaveScenario: PushFlagRequest(queue, ActionId_SaveAndLeave, false); break;
    case Tool_PresentationMode:
        // Sends the state wanted rather than a toggle: from presentation mode the flag is false,
        // from any other mode true.
        PushFlagRequest(queue, ActionId_SetPresentationMode, uiState.mode != WorkspaceMode_Presentation);
        break;
    case Tool_Reports: PushFlagRequest(queue, ActionId_ExportMissionReport, false); break;
    default: break;  // the tools that are not built yet, and unknown ids
    }
}

// [SECTION] Request builders

void MakeFlagRequest(ActionRequest& request, int32_t action, bool flag) {
    // The whole request is replaced first, so the flag has to be set afterwards, and nothing the
    // caller had put in the request survives. MakeValueRequest follows the same order.
    request = MakeActionRequest(action);
    request.flag = flag;
}

void MakeValueRequest(ActionRequest& request, int32_t action, double value) {
    request = MakeActionRequest(action);
    request.value = value;
}

bool PushFlagRequest(ActionQueue& queue, int32_t action, bool flag) {
    ActionRequest request;
    MakeFlagRequest(request, action, flag);
    // Hands back the result of the push; RunTool does not use it, but other callers can.
    return PushActionRequest(queue, request);
}

}  // namespace tavrin::workspace
