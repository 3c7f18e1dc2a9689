// One line per part of the workspace frame that is drawn elsewhere. A part that is not built yet
// draws a plain stand-in here; its builder replaces the stand-in with a call of its own function.
#include "workspace/core/frame_parts.h"

#include <cstdio>

#include <imgui.h>

#include "app/ui/kit_controls.h"
#include "app/ui/kit_text.h"
#include "app/ui/palette.h"
#include "app/ui/screen_frame.h"
#include "assist/assist_pump.h"
#include "workspace/chrome/menu_bar.h"
#include "workspace/chrome/ribbon.h"
#include "workspace/chrome/status_bar.h"
#include "workspace/chrome/tool_category_panel.h"
#include "workspace/core/panel_colors.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/telemetry_chart.h"

namespace tavrin::workspace {

namespace {

// A fixed, undecorated window over a band of the viewport.
bool BeginBand(const char* name, float x, float y, float width, float height, const ImVec4& background) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + x, viewport->Pos.y + y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 4.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    const bool shown = ImGui::Begin(name, nullptr, flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return shown;
}

}  // namespace

void AutoApplyFrameProposals(assist::AssistState* assistState, ActionQueue& queue) {
    if (assistState != nullptr) assist::AutoApplyProposals(*assistState, queue);
}

void DrawFramePresentation(ToolWindowContext& context) {
    // Stand-in: the mission name and a way back to the engineering layout.
    if (BeginBand("##presentation_standin", 0.0f, 0.0f, context.viewportWidth, 48.0f, ImVec4(0, 0, 0, 0.55f))) {
        ImGui::TextUnformatted(context.snapshot->missionName);
        ImGui::SameLine();
        if (ImGui::SmallButton("EXIT PRESENTATION")) {
            ActionRequest request = MakeActionRequest(ActionId_SetPresentationMode);
            request.flag = false;
            PushActionRequest(*context.queue, request);
        }
    }
    ImGui::End();
}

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
