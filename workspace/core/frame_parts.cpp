// One line per part of the workspace frame that is drawn elsewhere. A part that is not built yet
// draws a plain stand-in here; its builder replaces the stand-in with a call of its own function.
#include "workspace/core/frame_parts.h"

#include <imgui.h>

#include "workspace/chrome/menu_bar.h"
#include "workspace/chrome/presentation_mode.h"
#include "workspace/chrome/ribbon.h"
#include "workspace/chrome/status_bar.h"
#include "workspace/chrome/tool_category_panel.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/telemetry_chart.h"

namespace tavrin::workspace {

void AutoApplyFrameProposals(assist::AssistState* assistState, const AssistOperations* assistOperations,
                             ActionQueue& queue) {
    if (assistState != nullptr && assistOperations != nullptr && assistOperations->applyAutomatic != nullptr)
        assistOperations->applyAutomatic(*assistState, queue);
}

void DrawFramePresentation(ToolWindowContext& context) { DrawPresentationMode(context); }

void DrawFrameMenuBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue) {
    DrawMenuBar(snapshot, uiState, queue);
}

void DrawFrameRibbon(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue,
                     float viewportWidth) {
    DrawRibbon(snapshot, uiState, queue, viewportWidth);
}

void DrawFramePopouts(ToolWindowContext& context) { DrawTelemetryPopouts(*context.snapshot, *context.uiState); }

void DrawFrameStatusBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, float viewportWidth,
                        float viewportHeight) {
    DrawStatusBar(snapshot, uiState, viewportWidth, viewportHeight);
}

void DrawFrameToolCategoryPanel(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue) {
    DrawToolCategoryPanel(snapshot, uiState, queue);
}

}  // namespace tavrin::workspace
