// The three panes of the Plots window: channel list, charts, configuration.
#include <algorithm>
#include <cstdio>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/panel_colors.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/plots_logic.h"
#include "workspace/windows/plots_window.h"
#include "workspace/windows/telemetry_chart.h"

namespace tavrin::workspace {

namespace {

// Seconds, paired by index with kTimeRangeLabels: 600 is 10 MIN, 21600 is 6 H, and 0 goes with
// ALL. The configuration pane lights a button by exact comparison with ui.timeRange, so a range
// that is not one of these values lights none.
constexpr double kTimeRanges[4] = {0.0, 600.0, 3600.0, 21600.0};
constexpr const char* kTimeRangeLabels[4] = {"ALL", "10 MIN", "1 H", "6 H"};

// The text goes through "%s" because the charts pane puts an object's name in it, and a percent
// sign in a name must not be read as a format. The result of the push is handed to the pop, so the
// two stay matched.
void DrawDisplayHeading(const char* text) {
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().boldDisplay);
    ImGui::TextColored(StrongTextColor(), "%s", text);
    ui::PopUiFont(pushed);
}

// An invisible button takes the space and the click, then the card is painted over its rectangle
// through the draw list. The checkbox and the pop-out button are separate items to its right,
// outside the card, so a click on them does not change the focused channel.
void DrawChannelCard(int32_t channel, WorkspaceUiState& ui, uint64_t plotBodyId, const PopoutMission& mission) {
    const TelemetryChannel& info = kTelemetryChannels[channel];
    // The cards share the ids "##channel", "##shown" and "##popout"; the channel number on the id
    // stack keeps them apart.
    ImGui::PushID(channel);
    // Leaves 70 px on the right for the checkbox and the pop-out button: a pane with 300 px free
    // gives a card of 230. At 90 px the remainder of 20 is raised to 40, so the width never
    // reaches zero or below.
    const float width = std::max(ImGui::GetContentRegionAvail().x - 70.0f, 40.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + width, min.y + 34.0f};
    // A click also ticks the channel, so it stays among the smaller charts once another channel
    // takes the focus.
    if (ui::KitInvisibleButton("##channel", {width, 34.0f}, nullptr, true, 0, ui::ActionItem_Row)) {
        ui.focusedChannel = channel;
        ui.channelShown[channel] = true;
    }
    // Read after the click is handled, so a card just chosen is painted as focused in the same
    // frame.
    const bool focused = ClampChannel(ui.focusedChannel) == channel;
    // Refers to the last item submitted, so it has to be asked before the checkbox and the pop-out
    // button are.
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(focused || hovered ? PanelBackgroundColor() : QuietCardColor()),
                            6.0f);
    if (focused) drawList->AddRect(min, max, ui::ToU32Color(ui::GoldColor(1.0f)), 6.0f, 0, 1.0f);
    const float textY = min.y + (34.0f - ImGui::GetFontSize()) * 0.5f;
    drawList->AddText({min.x + 10.0f, textY},
                      ui::ToU32Color(focused ? ui::GoldColor(1.0f) : LabelGreyColor()), TAVRIN_ICON_CHART_BAR);
    drawList->AddText({min.x + 34.0f, textY}, ui::ToU32Color(StrongTextColor()), info.name);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    const float unitWidth = ImGui::CalcTextSize(info.unit).x;
    // Set against the right edge by its measured width. The height is worked out again instead of
    // using textY, because the font size may differ now that the mono font is pushed.
    drawList->AddText({max.x - 10.0f - unitWidth, min.y + (34.0f - ImGui::GetFontSize()) * 0.5f},
                      ui::ToU32Color(LabelGreyColor()), info.unit);
    ui::PopUiFont(mono);

    ImGui::SameLine(0.0f, 6.0f);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 5.0f);
    ui::KitCheckbox("##shown", &ui.channelShown[channel]);
    if (ImGui::IsItemHovered()) ui::ShowTooltip("Keep this channel among the charts");
    ImGui::SameLine(0.0f, 2.0f);
    // Looked up before the click below is handled: in the frame of a click the button and its
    // tooltip still show the old state, and the next frame shows the new one.
    const bool poppedOut = FindPopoutSlot(ui, channel, plotBodyId, mission) >= 0;
    if (ui::DrawIconButton("##popout", TAVRIN_ICON_WINDOW_MAXIMIZE, poppedOut, true)) {
        TogglePopoutSlot(ui, channel, plotBodyId, mission);
    }
    if (ImGui::IsItemHovered()) {
        ui::ShowTooltip(poppedOut ? "Close its pop-out window" : "Pop out into a window of its own");
    }
    // Puts the next card 6 px under this one whatever the heights of the controls beside it. The
    // empty item after the move makes Dear ImGui count the new cursor position in the pane's
    // content size.
    ImGui::SetCursorScreenPos({min.x, max.y + 6.0f});
    ImGui::Dummy({0.0f, 0.0f});
    ImGui::PopID();
}

// The newest figure and the range are judged apart: when the newest sample has no value but
// earlier ones in range do, the card shows a dash after the name and still gives LOW and HIGH.
void DrawSummaryCard(const RecordingRing& ring, int32_t channel, int32_t first) {
    const TelemetryChannel& info = kTelemetryChannels[channel];
    const ChannelStats stats = ComputeChannelStats(ring, channel, first);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + ImGui::GetContentRegionAvail().x, min.y + 44.0f};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(PanelBackgroundColor()), 6.0f);
    drawList->AddRect(min, max, ui::ToU32Color(CardBorderColor(0.7f)), 6.0f, 0, 1.0f);
    char newest[32], low[32], high[32];
    FormatChannelFigure(stats.hasNewest, stats.newest, newest);
    FormatChannelFigure(stats.hasRange, stats.low, low);
    FormatChannelFigure(stats.hasRange, stats.high, high);
    char text[192];
    std::snprintf(text, sizeof text, "T+ %.0f s     %s  %s %s     LOW  %s     HIGH  %s", stats.newestTime, info.name,
                  newest, info.unit, low, high);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    // The line is as long as its names and figures make it, so it is cut at the card's edge in a
    // narrow pane instead of running over what lies beside it.
    drawList->PushClipRect(min, max, true);
    drawList->AddText({min.x + 12.0f, min.y + (44.0f - ImGui::GetFontSize()) * 0.5f},
                      ui::ToU32Color(StrongTextColor()), text);
    drawList->PopClipRect();
    ui::PopUiFont(mono);
    // Draw list calls do not move the layout cursor; this item reserves the card's 44 px.
    ImGui::Dummy({max.x - min.x, 44.0f});
}

}  // namespace

// Without a row no channel applies, so the heading says NOTHING and the loop ends with the
// "Nothing to plot" line in place of the cards.
void DrawChannelList(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, const WorkspaceObjectRow* row) {
    DrawDisplayHeading("PLOTS");
    char linked[96];
    std::snprintf(linked, sizeof linked, "LINKED TO  %s", row && row->name[0] ? row->name : "NOTHING");
    DrawMonoLabel(linked, ui::GoldColor(1.0f));
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    bool any = false;
    for (int32_t channel = 0; channel < kTelemetryChannelCount; ++channel) {
        if (!RowChannelApplies(row, channel)) continue;
        DrawChannelCard(channel, ui, snapshot.plotBodyId, PopoutMissionOf(snapshot));
        any = true;
    }
    if (!any) ImGui::TextColored(ui::MutedTextColor(), "Nothing to plot for this selection.");
    ui::DrawRule();
    DrawWrappedHint("Choose a channel to show it large. Charts follow the linked object and the time range.");
}

// The heading and the sample line are drawn in all cases; the two early returns then replace the
// charts with a reason why there are none.
void DrawPlotCharts(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, const WorkspaceObjectRow* row) {
    const int32_t channel = ClampChannel(ui.focusedChannel);
    const TelemetryChannel& info = kTelemetryChannels[channel];
    const RecordingRing* ring = FindPlotBodyRing(snapshot);
    const int32_t count = ring ? files::RecordingSampleCount(*ring) : 0;
    char text[160];
    std::snprintf(text, sizeof text, "%s  /  %s", info.name, row && row->name[0] ? row->name : "Nothing linked");
    DrawDisplayHeading(text);
    const int32_t first = ring ? FirstSampleInRange(*ring, ui.timeRange) : 0;
    if (count > 0) {
        // The span and count of the run on screen; earlier runs are only drawn behind it.
        const int32_t runFirst = std::max(first, files::RecordingNewestRunStart(*ring));
        // With `first` at 100, the newest run starting at 400 and 1000 samples in the ring,
        // runFirst is 400 and the line reports 600 samples.
        std::snprintf(text, sizeof text, "LIVE RECORDING  ·  %.0f — %.0f s  ·  %d SAMPLES",
                      RecordingSampleAt(*ring, runFirst).time, RecordingSampleAt(*ring, count - 1).time,
                      count - runFirst);
    } else {
        std::snprintf(text, sizeof text, "NO SAMPLES YET");
    }
    DrawMonoLabel(text, ui::GoldColor(1.0f));
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();

    // Tested before the sample count, so a channel that can never have a figure for this object
    // does not invite the user to record.
    if (!RowChannelApplies(row, channel)) {
        ImGui::TextColored(ui::MutedTextColor(), "This channel does not apply to the linked object.");
        return;
    }
    // `count` is also 0 when there is no ring, so this return is what allows `ring` to be
    // dereferenced below.
    if (count == 0) {
        ImGui::TextColored(ui::MutedTextColor(), "%s",
                           snapshot.recordingOn ? "Recording; the first samples arrive as the run goes on."
                                                : "Nothing recorded yet. Choose Record to start.");
        return;
    }
    const float available = ImGui::GetContentRegionAvail().y;
    // Keeps 56 px for the 44 px summary card and the gaps, within 180 to 420: 400 px available
    // give a chart of 344, 600 are capped at 420, and 200 are raised to 180, which runs past the
    // visible part of the pane.
    const float focusHeight = std::max(std::min(available - 56.0f, 420.0f), 180.0f);
    DrawTelemetryChart("##plots_focus", *ring, channel, ui.timeRange, {-1.0f, focusHeight}, true);
    DrawSummaryCard(*ring, channel, first);
    for (int32_t other = 0; other < kTelemetryChannelCount; ++other) {
        // The focused channel is already drawn large above. It is drawn there even when it is
        // popped out, while the test below drops the other popped-out channels from this list.
        if (other == channel || !ui.channelShown[other] || !RowChannelApplies(row, other)) continue;
        if (FindPopoutSlot(ui, other, snapshot.plotBodyId, PopoutMissionOf(snapshot)) >= 0) continue;
        ImGui::Spacing();
        DrawChartCaption(kTelemetryChannels[other].label);
        char identifier[32];
        std::snprintf(identifier, sizeof identifier, "##plots_more_%d", other);
        DrawTelemetryChart(identifier, *ring, other, ui.timeRange, {-1.0f, 150.0f}, false);
    }
}

void DrawPlotConfiguration(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, const WorkspaceObjectRow* row) {
    const int32_t channel = ClampChannel(ui.focusedChannel);
    const TelemetryChannel& info = kTelemetryChannels[channel];
    DrawDisplayHeading("PLOT CONFIGURATION");
    char text[160];
    std::snprintf(text, sizeof text, "%s  ·  LIVE", info.name);
    DrawMonoLabel(text, ui::GoldColor(1.0f));
    ImGui::Spacing();
    ui::DrawRule();

    DrawMonoLabel("TARGET", LabelGreyColor());
    const char* plotName = row && row->name[0] ? row->name : "Selection";
    // A viewBodyId of 0 means that the plots follow the selection; the label then names in
    // brackets the body they show at present.
    if (ui.viewBodyId == 0) {
        std::snprintf(text, sizeof text, "Follow selection (%s)", plotName);
    } else {
        std::snprintf(text, sizeof text, "%s", plotName);
    }
    ImGui::SetNextItemWidth(-1.0f);
    if (ui::KitBeginCombo("##plots_target", text)) {
        if (ui::KitSelectable("Follow selection", ui.viewBodyId == 0)) ui.viewBodyId = 0;
        for (int32_t i = 0; i < snapshot.objectCount; ++i) {
            const WorkspaceObjectRow& object = snapshot.objects[i];
            if (!object.body) continue;
            // Objects may share a name, which would give their entries the same id; the row index
            // keeps them apart.
            ImGui::PushID(i);
            if (ui::KitSelectable(object.name, ui.viewBodyId == object.id)) ui.viewBodyId = object.id;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    DrawMonoLabel("TIME RANGE", LabelGreyColor());
    // The 12 px are the three gaps of 4 between four buttons: 292 px of room make buttons 70 wide.
    const float buttonWidth = std::max((ImGui::GetContentRegionAvail().x - 12.0f) / 4.0f, 24.0f);
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 4.0f);
        char label[48];
        // Dear ImGui shows the part before "##" and uses the rest for the id alone.
        std::snprintf(label, sizeof label, "%s##plots_range_%d", kTimeRangeLabels[i], i);
        if (ui::DrawToggleButton(label, ui.timeRange == kTimeRanges[i], {buttonWidth, 24.0f})) {
            ui.timeRange = kTimeRanges[i];
        }
    }

    DrawMonoLabel("SOURCE", LabelGreyColor());
    std::snprintf(text, sizeof text, "%s  ·  %d samples (%.0f%% of buffer)",
                  snapshot.recordingOn ? "Recording" : "Recording stopped", snapshot.recordedSamples,
                  snapshot.recordingFill);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    DrawWrappedColored(text, snapshot.recordingOn ? ui::DangerColor(1.0f) : StrongTextColor());
    ui::PopUiFont(mono);
    DrawMonoLabel("UNIT", LabelGreyColor());
    DrawMonoLabel(info.label, StrongTextColor());
    if (ui.statusText[0] != '\0') {
        ImGui::Spacing();
        // A status of another kind than success is shown in the danger colour.
        DrawWrappedColored(ui.statusText, ui.statusKind == StatusKind_Success ? ui::SuccessColor(1.0f)
                                                                              : ui::DangerColor(1.0f));
    }
    ui::DrawRule();
    DrawWrappedHint("Charts stay linked to the target and the time range. Export writes every recorded object to one CSV.");
}

}  // namespace tavrin::workspace
