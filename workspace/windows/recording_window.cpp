/*
 * Draws the Recording window: run controls on top, the state of the run in one pane, and the
 * recording, the kept runs and the event log in the other. What it shows comes from the frame's
 * snapshot. Run, pause, reset, time scale and recording go out through the action queue, so their
 * effect shows when a later snapshot carries it, while opening another tool window is written
 * straight to the interface state. The cards are painted through the draw list and then reserve
 * their space with an empty item, which keeps the layout below them in step.
 */
#include "workspace/windows/recording_window.h"

#include <algorithm>
#include <cstdio>

#include "files/run_store.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/core/panel_colors.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_formats.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/panel_drawing.h"

namespace tavrin::workspace {

namespace {

constexpr ImVec4 kCaptureGrey = {0.55f, 0.57f, 0.6f, 1.0f};

// Run and Pause send the state they stand for instead of toggling, so pressing the one already lit
// asks for nothing new. The time scale buttons work from the snapshot's timeWarp and send an
// absolute value, not a step.
void DrawRecordingToolbar(ToolWindowContext& context) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    ActionQueue& queue = *context.queue;
    if (ui::DrawChipButton("##rec_run", "Run", !snapshot.paused, true, 24.0f)) PushPaused(queue, false);
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##rec_pause", "Pause", snapshot.paused, true, 24.0f)) PushPaused(queue, true);
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##rec_reset", "Reset", false, true, 24.0f)) PushActionOnly(queue, ActionId_ResetRun);

    char text[64];
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    ImGui::SameLine(0.0f, 12.0f);
    ImGui::AlignTextToFramePadding();
    std::snprintf(text, sizeof text, "T+ %s", snapshot.clockText);
    ImGui::TextColored(StrongTextColor(), "%s", text);
    ImGui::SameLine(0.0f, 8.0f);
    char warp[32];
    std::snprintf(warp, sizeof warp, "%gx", snapshot.timeWarp);
    // The chosen scale is formatted into its own buffer first, because this call reads it while
    // writing to `text`. Reusing `text` is fine here: the clock line has already been submitted.
    ui::FormatWarpShown(warp, snapshot.flownWarp, "x", text, sizeof text);
    ImGui::TextColored(ui::GoldColor(1.0f), "%s", text);
    ui::PopUiFont(mono);

    ImGui::SameLine(0.0f, 4.0f);
    // From 1x, halving gives 0.5, 0.25 and 0.125, where the button stops. The limit is on the
    // present scale, not on the result: 0.2 may still be halved to 0.1. Nothing here caps the way
    // up.
    const bool slower = snapshot.timeWarp > 0.125;
    if (ui::DrawChipButton("##rec_slower", "-", false, slower, 24.0f) && slower) {
        PushTimeScale(queue, snapshot.timeWarp * 0.5);
    }
    ImGui::SameLine(0.0f, 2.0f);
    if (ui::DrawChipButton("##rec_faster", "+", false, true, 24.0f)) PushTimeScale(queue, snapshot.timeWarp * 2.0);
    ImGui::SameLine(0.0f, 12.0f);
    char label[64];
    if (snapshot.recordingOn) {
        char caption[24];
        // Ends in two spaces because the time is written right after it to form the button's
        // label.
        std::snprintf(caption, sizeof caption, "%s  ", RecordingOnLabel(snapshot, false));
        FormatHoursMinutesSeconds(caption, RecordingSpanSeconds(FindPlotBodyRing(snapshot)), label, sizeof label);
    } else {
        std::snprintf(label, sizeof label, "START RECORDING");
    }
    // The label changes as the recorded time counts up, so the id is a fixed one of its own: a
    // press and its release have to fall on the same item.
    if (ui::DrawChipButton("##rec_toggle_id", label, snapshot.recordingOn, true, 24.0f)) {
        PushActionOnly(queue, snapshot.recordingOn ? ActionId_StopRecording : ActionId_StartRecording);
    }
    ImGui::SameLine(0.0f, 4.0f);
    // Exports nothing itself; it opens the Export Center window.
    if (ui::DrawChipButton("##rec_export", "Export...", false, true, 24.0f)) {
        SetToolWindowOpen(*context.uiState, ToolWindow_ExportCenter, true);
    }
    ImGui::Spacing();
    ui::DrawRule();
}

void DrawStatePane(const WorkspaceSnapshot& snapshot) {
    DrawPanelHeading("RUN STATE", snapshot.paused ? "PAUSED" : "RUNNING",
                     snapshot.paused ? LabelGreyColor() : ui::GoldColor(1.0f));
    const char* sequence = "None running";
    // Stops at kMaxTimelineSteps even if stepCount is larger, and takes the first active step when
    // several are. The title is pointed to, not copied, which is enough for the tile drawn below
    // in the same frame.
    for (int32_t i = 0; i < snapshot.stepCount && i < kMaxTimelineSteps; ++i) {
        if (snapshot.steps[i].state == TimelineState_Active) {
            sequence = snapshot.steps[i].title;
            break;
        }
    }
    DrawStateTile("SEQUENCE", sequence, StrongTextColor());
    char text[64];
    std::snprintf(text, sizeof text, "T+ %s", snapshot.clockText);
    DrawStateTile("SIMULATION TIME", text, ui::GoldColor(1.0f));
    // Left out when the snapshot has no date text, and the tiles after it move up.
    if (snapshot.utcText[0] != '\0') DrawStateTile("DATE AND TIME", snapshot.utcText, StrongTextColor());
    char warp[32];
    std::snprintf(warp, sizeof warp, "%gx", snapshot.timeWarp);
    ui::FormatWarpShown(warp, snapshot.flownWarp, "x", text, sizeof text);
    DrawStateTile("TIME SCALE", text, StrongTextColor());
    const WorkspaceObjectRow* selected = SelectedObjectRow(snapshot);
    DrawStateTile("ACTIVE TARGET", selected && selected->name[0] ? selected->name : "None", StrongTextColor());
    DrawStateTile("MODEL SET", snapshot.modelLabel[0] ? snapshot.modelLabel : "-", StrongTextColor());
    DrawWrappedHint("Pause to look at the present state without moving the mission clock. Reset starts the run again "
                    "from T+0.");
}

// A card of fixed height, 150 px: title at 10, sparkline from 34 to 110, rule at 120 and caption
// at 128. A change to one of these offsets has to leave room for the others.
void DrawCaptureCard(const WorkspaceSnapshot& snapshot) {
    const RecordingRing* ring = FindPlotBodyRing(snapshot);
    const WorkspaceObjectRow* row = FindObjectRow(snapshot, snapshot.plotBodyId);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + ImGui::GetContentRegionAvail().x, min.y + 150.0f};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(kChartBackground), 4.0f);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    char title[128];
    std::snprintf(title, sizeof title, "OUTPUT CAPTURE  /  %s  /  ALTITUDE",
                  row && row->name[0] ? row->name : "NOTHING TRACKED");
    drawList->AddText({min.x + 12.0f, min.y + 10.0f}, ui::ToU32Color({0.92f, 0.92f, 0.92f, 1.0f}), title);
    DrawRingSparkline(ring, {min.x + 12.0f, min.y + 34.0f}, {max.x - 12.0f, max.y - 40.0f});
    // A line needs two points, so a single sample still counts as waiting. The count is that of
    // the newest run: right after a new run begins the message returns, even with earlier runs in
    // the ring. The null test has to come first.
    if (!ring || files::RecordingNewestRunCount(*ring) < 2) {
        drawList->AddText({min.x + 12.0f, min.y + 64.0f}, ui::ToU32Color(kCaptureGrey),
                          snapshot.recordingOn ? "Waiting for the first samples"
                                               : "Not recording. Start recording to capture the run.");
    }
    drawList->AddLine({min.x + 12.0f, max.y - 30.0f}, {max.x - 12.0f, max.y - 30.0f},
                      ui::ToU32Color({1.0f, 1.0f, 1.0f, 0.12f}), 1.0f);
    // Fixed text: it does not depend on the plot body or on what has been recorded.
    drawList->AddText({min.x + 12.0f, max.y - 22.0f}, ui::ToU32Color(kCaptureGrey),
                      "ALTITUDE  ·  SPEED  ·  DRAG  ·  THRUST  ·  PROPELLANT  ·  ORBIT");
    ui::PopUiFont(mono);
    ImGui::Dummy({max.x - min.x, 150.0f});
}

void DrawRunSnapshots(const WorkspaceSnapshot& snapshot) {
    const bool bold = ui::PushUiFont(ui::GetUiFonts().bold);
    ImGui::TextColored(StrongTextColor(), "RUN SNAPSHOTS");
    ui::PopUiFont(bold);
    const files::RunStore* store = snapshot.runStore;
    if (!store || store->runs.empty()) {
        DrawWrappedHint("No runs kept yet. A run is kept when the mission is reset, re-run or closed.");
        return;
    }
    // Shows the last three runs in the order of the store: with five kept, the indices 2, 3 and 4.
    // The size is compared before subtracting because size_t is unsigned, and 2 - 3 would wrap to
    // a huge start index.
    const size_t first = store->runs.size() > 3 ? store->runs.size() - 3 : 0;
    for (size_t i = first; i < store->runs.size(); ++i) {
        const files::RunRecord& run = store->runs[i];
        char duration[32];
        FormatHoursMinutesSeconds("T+ ", run.duration, duration, sizeof duration);
        char line[128];
        // Numbers are padded to two digits, so run 7 in version 2 reads "Run 07  v02"; a number of
        // three digits is written whole and shifts the rest of its line.
        std::snprintf(line, sizeof line, "Run %02d  v%02d   %s   %s", run.number, run.version, duration,
                      KeptRunVerdict(*store, run));
        DrawMonoLabel(line, StrongTextColor());
    }
}

void DrawEventCard(const WorkspaceSnapshot& snapshot) {
    // The count is capped at kMaxTimelineEvents before the layout is worked out, since the
    // layout's `first` and `shown` are what index the snapshot's events below. The layout also
    // sets the card's height.
    const EventCardLayout layout = ComputeEventCardLayout(std::min(snapshot.eventCount, kMaxTimelineEvents));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + ImGui::GetContentRegionAvail().x, min.y + layout.height};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(PanelBackgroundColor()), 4.0f);
    drawList->AddRect(min, max, ui::ToU32Color(CardBorderColor(0.7f)), 4.0f, 0, 1.0f);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    drawList->AddText({min.x + 10.0f, min.y + 8.0f}, ui::ToU32Color(StrongTextColor()), "EVENT LOG");
    if (layout.shown == 0) {
        drawList->AddText({min.x + 10.0f, min.y + 28.0f}, ui::ToU32Color(LabelGreyColor()), "No events yet.");
    }
    // Cuts long titles 8 px short of the card's right edge. It is popped before the font, and has
    // to be popped in this function or it would clip whatever is drawn next.
    drawList->PushClipRect(min, {max.x - 8.0f, max.y}, true);
    for (int32_t i = 0; i < layout.shown; ++i) {
        const TimelineEntry& event = snapshot.events[layout.first + i];
        char line[128];
        // The clock is padded to 12 characters, which in the mono font lines the titles up in a
        // column.
        std::snprintf(line, sizeof line, "%-12s  %s", event.clockText, event.title);
        // Rows are 18 px apart from 28 px down, so the third (i = 2) starts at 64. The "No events
        // yet." text takes the place of the first row.
        drawList->AddText({min.x + 10.0f, min.y + 28.0f + 18.0f * static_cast<float>(i)},
                          ui::ToU32Color(StrongTextColor()), line);
    }
    drawList->PopClipRect();
    ui::PopUiFont(mono);
    ImGui::Dummy({max.x - min.x, layout.height});
}

// Takes the whole context, unlike the state pane, because its workflow button has to write to the
// interface state.
void DrawRecordingPane(ToolWindowContext& context) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const bool display = ui::PushUiFont(ui::GetUiFonts().boldDisplay);
    ImGui::TextColored(StrongTextColor(), "RUN RECORDING");
    ui::PopUiFont(display);
    char text[96];
    std::snprintf(text, sizeof text, "%s  ·  %d SAMPLES  ·  %.0f%% OF THE BUFFER", snapshot.recordingOn ? "LIVE" : "STOPPED",
                  snapshot.recordedSamples, snapshot.recordingFill);
    DrawMonoLabel(text, snapshot.recordingOn ? ui::DangerColor(1.0f) : LabelGreyColor());
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    DrawCaptureCard(snapshot);
    ImGui::Spacing();
    DrawRunSnapshots(snapshot);
    ImGui::Spacing();
    if (ui::DrawToggleButton("Iteration Workflow##rec_open_runs", false, {150.0f, 24.0f})) {
        SetToolWindowOpen(*context.uiState, ToolWindow_IterationWorkflow, true);
    }
    ImGui::Spacing();
    DrawEventCard(snapshot);
}

}  // namespace

// Paints one tile 46 px high across the width of the pane, label above value. Both texts get the
// same room, the tile's width less 8 px on each side: 184 px in a tile of 200. It lies outside the
// unnamed namespace, so it can be used from other files; a change to its height moves their layout
// too.
void DrawStateTile(const char* label, const char* value, const ImVec4& valueColor) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + ImGui::GetContentRegionAvail().x, min.y + 46.0f};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(PanelBackgroundColor()), 4.0f);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    // A value longer than the tile ends in "…" (whole on hover) instead of being sliced at its edge.
    const float room = max.x - 8.0f - (min.x + 8.0f);
    ui::AddFittedText(drawList, {min.x + 8.0f, min.y + 6.0f}, room, label, ui::ToU32Color(LabelGreyColor()));
    ui::AddFittedText(drawList, {min.x + 8.0f, min.y + 24.0f}, room, value, ui::ToU32Color(valueColor));
    ui::PopUiFont(mono);
    ImGui::Dummy({max.x - min.x, 46.0f});
    // Adds a little to the normal item spacing, so that tiles drawn one after another stay apart.
    ImGui::Dummy({0.0f, 2.0f});
}

void DrawRecordingWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_Recording)) {
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        DrawRecordingToolbar(context);
        // Measured after the toolbar, so the panes share just the height it leaves.
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        const TwoPaneLayout layout = ComputeRecordingPaneLayout(avail.x, avail.y);
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        ImGui::BeginChild("##rec_state", {layout.firstWidth, layout.paneHeight});
        DrawStatePane(snapshot);
        ImGui::EndChild();
        // Without this call the second pane starts on a new line, which is the stacked layout for
        // a window too narrow for two columns.
        if (layout.sideBySide) ImGui::SameLine(0.0f, 16.0f);
        ImGui::BeginChild("##rec_recording", {layout.secondWidth, layout.paneHeight});
        DrawRecordingPane(context);
        ImGui::EndChild();
        ImGui::PopStyleColor();
        char state[64];
        std::snprintf(state, sizeof state, "%s  ·  %s", snapshot.paused ? "PAUSED" : "RUNNING",
                      snapshot.recordingOn ? RecordingOnLabel(snapshot, false) : "NOT RECORDING");
        DrawWindowStatusStrip(state, "Pause to inspect  ·  Record to keep the run's outputs  ·  Reset to start again from T+0",
                              StripHintColor());
    }
    // Needed on both paths: the window is ended even when its contents were skipped.
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
