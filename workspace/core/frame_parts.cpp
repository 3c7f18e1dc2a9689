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

void DrawFrameMenuBar(const WorkspaceSnapshot& /*snapshot*/, WorkspaceUiState& /*uiState*/, ActionQueue& /*queue*/) {
    // Stand-in: the application's own bar (theme switch and help) without the workspace's menus.
    app::ui::AppMenuSet set{};
    set.hideUnavailableMenus = true;
    app::ui::DrawAppMenuBar(set);
}

void DrawFrameRibbon(const WorkspaceSnapshot& snapshot, WorkspaceUiState& /*uiState*/, ActionQueue& /*queue*/,
                     float viewportWidth) {
    if (BeginBand("##ribbon_standin", 0.0f, kRibbonTop, viewportWidth, kRibbonHeight, ChromeBarColor())) {
        ImGui::SetCursorPosY(16.0f);
        ImGui::TextUnformatted(snapshot.missionName);
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, app::ui::MutedTextColor());
        ImGui::Text("%s  %s", snapshot.clockText, snapshot.utcText);
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

void DrawFramePopouts(ToolWindowContext& context) { DrawTelemetryPopouts(*context.snapshot, *context.uiState); }

void DrawFrameStatusBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, float viewportWidth,
                        float viewportHeight) {
    // Stand-in: the status line and the chips of minimised windows, on the dark band.
    const ImVec4 band(0.05f, 0.07f, 0.09f, 1.0f);
    if (BeginBand("##status_standin", 0.0f, viewportHeight - kStatusBarHeight, viewportWidth, kStatusBarHeight, band)) {
        const char* text = uiState.statusText[0] != '\0' ? uiState.statusText : (snapshot.paused ? "Paused" : "Running");
        ImGui::SetCursorPos(ImVec2(10.0f, 6.0f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.82f, 0.87f, 0.91f, 1.0f));
        ImGui::TextUnformatted(text);
        ImGui::PopStyleColor();
        const float left = viewportWidth * 0.45f;
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        DrawMinimizedWindows(uiState, viewport->Pos.x + left, viewport->Pos.y + viewportHeight - kStatusBarHeight + 3.0f,
                             viewportWidth - left - 10.0f);
    }
    ImGui::End();
}

void DrawFrameToolCategoryPanel(const WorkspaceSnapshot& /*snapshot*/, WorkspaceUiState& /*uiState*/,
                                ActionQueue& /*queue*/) {}

}  // namespace tavrin::workspace
