// The fourteen tool windows: one row each, with the function that draws it. A window that is not
// built yet draws a one-line placeholder; its builder replaces that entry with its own function.
#include "ui/icons.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/export_center.h"
#include "workspace/windows/ground_track_map.h"
#include "workspace/windows/inspector.h"
#include "workspace/windows/model_status_window.h"
#include "workspace/windows/object_browser.h"
#include "workspace/windows/plots_window.h"
#include "workspace/windows/recording_window.h"
#include "workspace/windows/run_history_window.h"
#include "workspace/windows/sequence_window.h"
#include "workspace/windows/timeline_window.h"
#include "workspace/windows/trajectory_map.h"
#include "workspace/windows/view_overlay_window.h"

namespace tavrin::workspace {

namespace {

// The assistant is built above the workspace: its window is the one the shell lends in the context.
void DrawLentAssistWindow(ToolWindowContext& context) {
    // The shell may lend no operations, or operations without a draw function; the window's draw
    // call then does nothing.
    const AssistOperations* operations = context.assistOperations;
    if (operations != nullptr && operations->drawWindow != nullptr) operations->drawWindow(context);
}

constexpr int32_t kDocked = ToolWindowPlacement_Docked;
constexpr int32_t kFloating = ToolWindowPlacement_Floating;

// Each row gives id, title, icon, placement, default width and height, see-through flag, settings
// key and draw function. Rows are found by scanning for the id, but a window's state is indexed by
// it, so ids must stay below kToolWindowCount. A new window needs its enum value, the count and a
// row changed together: a row too many does not compile, while a row too few leaves a zeroed one
// with id 0 and null pointers. Ids and titles can mislead: ToolWindow_PlaneMap is "Map" and drawn
// by DrawTrajectoryMap, while ToolWindow_TrajectoryMap is "2D Graphics" and drawn by
// DrawGroundTrackWindow.
const ToolWindowInfo kToolWindows[kToolWindowCount] = {
    {ToolWindow_Explorer, "Object Browser", TAVRIN_ICON_GLOBE, kDocked, 240.0f, 560.0f, 0, "Explorer",
     DrawObjectBrowser},
    {ToolWindow_Inspector, "Inspector", TAVRIN_ICON_INFO_CIRCLE, kDocked, 300.0f, 560.0f, 0, "Inspector",
     DrawInspector},
    {ToolWindow_Timeline, "Timeline", TAVRIN_ICON_STREAM, kDocked, 1200.0f, 160.0f, 0, "Timeline",
     DrawTimelineWindow},
    {ToolWindow_PlaneMap, "Map", TAVRIN_ICON_MAP, kFloating, 500.0f, 520.0f, 0, "PlaneMap",
     DrawTrajectoryMap},
    {ToolWindow_MissionSequence, "Mission Sequence", TAVRIN_ICON_LIST, kFloating, 760.0f, 520.0f, 0, "MissionSequence",
     DrawSequenceWindow},
    {ToolWindow_ValidationCenter, "Validation Center", TAVRIN_ICON_SHIELD, kFloating, 430.0f, 420.0f, 0,
     "ValidationCenter", DrawModelStatusWindow},
    {ToolWindow_EventLog, "Event Log", TAVRIN_ICON_FILE_LINES, kFloating, 500.0f, 300.0f, 0, "EventLog",
     DrawEventLogWindow},
    {ToolWindow_Plots, "Plots", TAVRIN_ICON_CHART_BAR, kFloating, 560.0f, 480.0f, 0, "Plots",
     DrawPlotsWindow},
    {ToolWindow_MissionAssist, "Mission Assist", TAVRIN_ICON_COMMENT, kFloating, 560.0f, 520.0f, 0, "MissionAssist",
     DrawLentAssistWindow},
    {ToolWindow_Graphics3D, "3D Graphics", TAVRIN_ICON_CUBE, kDocked, 680.0f, 560.0f, 1, "Graphics3D",
     Draw3dOverlay},
    {ToolWindow_TrajectoryMap, "2D Graphics", TAVRIN_ICON_MAP, kDocked, 500.0f, 560.0f, 0, "TrajectoryMap",
     DrawGroundTrackWindow},
    {ToolWindow_ExportCenter, "Export Center", TAVRIN_ICON_FILE_LINES, kFloating, 1000.0f, 600.0f, 0, "ExportCenter",
     DrawExportCenter},
    {ToolWindow_Recording, "Execution & Recording", TAVRIN_ICON_CIRCLE, kFloating, 1000.0f, 620.0f, 0, "Recording",
     DrawRecordingWindow},
    {ToolWindow_IterationWorkflow, "Iteration Workflow", TAVRIN_ICON_STREAM, kFloating, 1120.0f, 620.0f, 0,
     "IterationWorkflow", DrawRunHistoryWindow},
};

}  // namespace

// The table is private to this source file, so other code reaches it through here. The pointer is
// to static storage, valid for the whole run and not to be freed; pass null for the count when it
// is not needed.
const ToolWindowInfo* GetToolWindowTable(int32_t* count) {
    if (count != nullptr) *count = kToolWindowCount;
    return kToolWindows;
}

}  // namespace tavrin::workspace
