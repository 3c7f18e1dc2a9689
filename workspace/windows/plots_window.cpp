/*
 * Draws the Plots window as a toolbar over one to three panes. DrawPlotsWindow looks up the row of
 * the plot body once and hands it to the panes, so they agree on the object within a frame. The
 * toolbar pushes requests to the action queue and goes on drawing from the same snapshot, so a
 * click does not change this frame's captions. The room left under the toolbar decides whether the
 * channel list and the configuration get columns of their own or are folded into the charts pane.
 */
#include "workspace/windows/plots_window.h"

#include <algorithm>
#include <cstdio>

#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_formats.h"
#include "workspace/windows/data_window_style.h"

namespace tavrin::workspace {

namespace {

void DrawPlotsToolbar(ToolWindowContext& context) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    ActionQueue& queue = *context.queue;
    const bool recording = snapshot.recordingOn;
    if (ui::DrawChipButton("##plots_record", recording ? "Stop recording" : "Record", recording, true, 24.0f)) {
        PushActionOnly(queue, recording ? ActionId_StopRecording : ActionId_StartRecording);
    }
    ImGui::SameLine(0.0f, 4.0f);
    // hasRecording is tested again beside the click, here and for Clear, so that no request goes
    // out while there is no recording.
    if (ui::DrawChipButton("##plots_export", "Export CSV", false, snapshot.hasRecording, 24.0f) &&
        snapshot.hasRecording) {
        PushActionOnly(queue, ActionId_ExportTelemetry);
    }
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##plots_clear", "Clear", false, snapshot.hasRecording, 24.0f) && snapshot.hasRecording) {
        PushActionOnly(queue, ActionId_ClearRecording);
    }

    char state[64];
    std::snprintf(state, sizeof state, "%s  ·  %d SAMPLES", recording ? RecordingOnLabel(snapshot, false) : "IDLE",
                  snapshot.recordedSamples);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    // Measured with the mono font pushed, the one it is drawn in: with the content's right edge at
    // 600, a text 180 wide starts at 420.
    const float width = ImGui::CalcTextSize(state).x;
    ImGui::SameLine(std::max(ImGui::GetContentRegionMax().x - width, ImGui::GetCursorPosX() + 12.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(recording ? ui::DangerColor(1.0f) : ui::GoldColor(1.0f), "%s", state);
    ui::PopUiFont(mono);
}

}  // namespace

void DrawPlotsWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_Plots)) {
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        WorkspaceUiState& ui = *context.uiState;
        const WorkspaceObjectRow* row = FindObjectRow(snapshot, snapshot.plotBodyId);
        DrawPlotsToolbar(context);
        ImGui::Spacing();
        ui::DrawRule();

        const ImVec2 avail = ImGui::GetContentRegionAvail();
        const PlotsPaneLayout layout = ComputePlotsPaneLayout(avail.x, avail.y);
        // Lets the window's own background show through the panes; popped once the last of them
        // has ended.
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        if (layout.listWidth > 0.0f) {
            ImGui::BeginChild("##plots_list", {layout.listWidth, layout.paneHeight});
            DrawChannelList(snapshot, ui, row);
            ImGui::EndChild();
            ImGui::SameLine(0.0f, 12.0f);
        }
        ImGui::BeginChild("##plots_charts", {layout.chartsWidth, layout.paneHeight});
        // A list width of 0 means no column for it: the list goes on top of the charts inside
        // their pane, and a configuration without a column goes below them. Either way each is
        // drawn once a frame.
        if (layout.listWidth <= 0.0f) {
            DrawChannelList(snapshot, ui, row);
            ImGui::Spacing();
        }
        DrawPlotCharts(snapshot, ui, row);
        if (layout.configWidth <= 0.0f) {
            ImGui::Spacing();
            ImGui::Spacing();
            DrawPlotConfiguration(snapshot, ui, row);
        }
        ImGui::EndChild();
        if (layout.configWidth > 0.0f) {
            ImGui::SameLine(0.0f, 12.0f);
            ImGui::BeginChild("##plots_config", {layout.configWidth, layout.paneHeight});
            DrawPlotConfiguration(snapshot, ui, row);
            ImGui::EndChild();
        }
        ImGui::PopStyleColor();
    }
    // Called whether or not the window's contents were drawn, so it must stay outside the branch.
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
