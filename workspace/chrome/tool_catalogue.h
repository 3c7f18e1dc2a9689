// The workspace's thirty tools in five categories: one static table, and the three rules every
// place that offers a tool goes through (whether it is enabled, whether it shows its active look,
// and what running it does). The ribbon shows the first few tools of each category; the tool
// category panel shows all six. Running a tool pushes an ActionRequest, toggles a tool window or
// raises the exit prompt; it never changes the mission itself.
#pragma once
#include <cstdint>

#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

// [SECTION] Tool ids
enum ToolId : int32_t {
    Tool_Run = 0, Tool_Pause = 1, Tool_Stop = 2, Tool_Reset = 3, Tool_Record = 4, Tool_RunHistory = 5,
    Tool_NewScenario = 6, Tool_OpenScenario = 7, Tool_SaveScenario = 8, Tool_LoadTemplate = 9, Tool_MissionSetup = 10,
    Tool_BodyCatalog = 11,
    Tool_ObjectBrowser = 12, Tool_Graphics3D = 13, Tool_Graphics2D = 14, Tool_Timeline = 15, Tool_Inspector = 16,
    Tool_EventLog = 17,
    Tool_MissionSequence = 18, Tool_MissionAssist = 19, Tool_ManeuverPlanner = 20, Tool_Targets = 21,
    Tool_Constraints = 22, Tool_CameraTargets = 23,
    Tool_PlotsAnalysis = 24, Tool_ValidationCenter = 25, Tool_ExportCenter = 26, Tool_PresentationMode = 27,
    Tool_Reports = 28, Tool_Map = 29,
};
constexpr int32_t kToolCount = 30;
constexpr int32_t kToolCategoryCount = 5;
constexpr int32_t kToolsPerCategory = 6;

// [SECTION] Table rows
struct ToolEntry {
    int32_t id;                 // ToolId
    const char* icon;           // one icon-font glyph, UTF-8
    const char* label;
    const char* description;
};

struct ToolCategory {
    const char* name;           // "EXECUTION"
    const char* title;          // "EXECUTION TOOLS"
    ToolEntry tools[kToolsPerCategory];  // in the order they are shown
};

// The five categories in catalogue order.
const ToolCategory* GetToolCatalogue();
// The row of a tool; null for an unknown id.
const ToolEntry* FindTool(int32_t toolId);

// [SECTION] Rules
bool IsToolEnabled(int32_t toolId, const WorkspaceSnapshot& snapshot);
// Why a disabled tool is disabled; "" for an enabled one.
const char* ToolDisabledReason(int32_t toolId, const WorkspaceSnapshot& snapshot);
bool IsToolActive(int32_t toolId, const WorkspaceSnapshot& snapshot, const WorkspaceUiState& uiState);
// Carries the tool out at once; a full queue only raises its overflow count.
void RunTool(int32_t toolId, const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue);

// [SECTION] Request builders shared by the workspace windows
// The default request with the action and its flag, or its value.
void MakeFlagRequest(ActionRequest& request, int32_t action, bool flag);
void MakeValueRequest(ActionRequest& request, int32_t action, double value);
// Pushes a request for the action with its flag.
bool PushFlagRequest(ActionQueue& queue, int32_t action, bool flag);

}  // namespace tavrin::workspace
