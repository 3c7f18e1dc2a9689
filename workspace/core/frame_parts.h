// The parts of the workspace frame that other parts of the workspace draw: menu bar, ribbon, status
// bar, tool category panel, presentation mode, the Plots pop-outs and the assistant's automatic
// proposals (through the operations the shell lends). DrawWorkspaceFrame calls them in its order;
// each forwards to its owner's function (frame_parts.cpp), or draws a plain stand-in while that part
// is not built.
#pragma once

namespace tavrin::assist {
struct AssistState;
}

namespace tavrin::workspace {

struct ActionQueue;
struct AssistOperations;
struct ToolWindowContext;
struct WorkspaceSnapshot;
struct WorkspaceUiState;

constexpr float kRibbonTop = 38.0f;
constexpr float kRibbonHeight = 52.0f;
constexpr float kStatusBarHeight = 28.0f;

void AutoApplyFrameProposals(assist::AssistState* assistState, const AssistOperations* assistOperations,
                             ActionQueue& queue);
void DrawFramePresentation(ToolWindowContext& context);
void DrawFrameMenuBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue);
void DrawFrameRibbon(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue,
                     float viewportWidth);
void DrawFramePopouts(ToolWindowContext& context);
void DrawFrameStatusBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, float viewportWidth,
                        float viewportHeight);
void DrawFrameToolCategoryPanel(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue);

}  // namespace tavrin::workspace
