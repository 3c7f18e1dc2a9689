/*
 * Draws the timeline window from top to bottom: the run bar, a dividing line, the track and, when
 * the height allows, a status strip. State comes in through the frame's snapshot, which is only
 * read here; a click goes out as an action on the context's queue, so a button shows its new state
 * once a later snapshot carries it. Layout follows ImGui's cursor: shapes and texts go straight to
 * the draw list, and an invisible button or a dummy item reserves their room. The markers that the
 * track draws are also built here, by joining the timeline entries with the mission sequence.
 */
#include "workspace/windows/timeline_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/run_store.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_formats.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/timeline_palette.h"

namespace tavrin::workspace {

namespace {


// Tests the item submitted last, so the call belongs directly after its button, before any other
// item. Draw-list shapes and texts are not items and may come between.
void ButtonTooltip(const char* text) {
    if (ImGui::IsItemHovered()) ui::ShowTooltip(text);
}

// The recording pill: a rounded ink bar with a dot and the recorded span.
void DrawRecordingPill(ToolWindowContext& context) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size = {196.0f, 32.0f};
    // The button comes before the painting: it reserves the pill's room in the row, and its hover
    // state picks the fill colour below.
    const bool clicked = ui::KitInvisibleButton("##timeline_record", size);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max = {min.x + size.x, min.y + size.y};
    drawList->AddRectFilled(min, max, ui::ToU32Color(hovered ? ImVec4(0.12f, 0.12f, 0.12f, 1.0f) : kTimelineInk),
                            size.y * 0.5f);
    drawList->AddCircleFilled({min.x + 22.0f, min.y + size.y * 0.5f}, 6.0f,
                              ui::ToU32Color(snapshot.recordingOn ? kTimelineRecordingRed
                                                                       : ImVec4(0.45f, 0.45f, 0.45f, 1.0f)));
    char text[48];
    if (snapshot.recordingOn) {
        const RecordingRing* ring = FindPlotBodyRing(snapshot);
        char caption[16];
        std::snprintf(caption, sizeof caption, "%s  ", RecordingOnLabel(snapshot, true));
        FormatHoursMinutesSeconds(caption, RecordingSpanSeconds(ring), text, sizeof text);
    } else {
        std::snprintf(text, sizeof text, "RECORD");
    }
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    // Centred by the font height, so the mono font must already be pushed: a 14 px font in the 32
    // px pill starts 9 px down.
    drawList->AddText({min.x + 40.0f, min.y + (size.y - ImGui::GetFontSize()) * 0.5f},
                      ui::ToU32Color(kTimelinePaper), text);
    ui::PopUiFont(mono);
    // The same click starts or stops, depending on the snapshot. Nothing switches here, so dot and
    // text follow the snapshot and not the click.
    if (clicked) PushActionOnly(*context.queue, snapshot.recordingOn ? ActionId_StopRecording : ActionId_StartRecording);
    const char* full = "Stop recording\nThe buffer is full: each new sample replaces the oldest.";
    const char* stop = IsRecordingFull(snapshot) ? full : "Stop recording";
    ButtonTooltip(snapshot.recordingOn ? stop : "Record the run's outputs");
}

// The mission clock at the right edge, the UTC text under it and the run caption left of it.
void DrawRunBarClock(ToolWindowContext& context, float rowTop, float widgetsEnd) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    char clock[48];
    // A negative mission time is shown as zero, the same clamp the track applies to its present
    // time.
    FormatRunBarClock(std::max(snapshot.missionTime, 0.0), clock, sizeof clock);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    bool pushed = ui::PushFontSized(fonts.mono, 18.0f);
    const float clockWidth = ImGui::CalcTextSize(clock).x;
    // The clock counts as at least 180 px wide, so the caption to its left stays put while the
    // clock's text changes width below that.
    const float boxWidth = std::max(clockWidth, 180.0f);
    const float boxLeft = right - boxWidth;
    drawList->AddText({right - clockWidth, rowTop}, ui::ToU32Color(TimelineInkOnPanel()), clock);
    ui::PopUiFont(pushed);
    if (snapshot.utcText[0] != '\0') {
        pushed = ui::PushFontSized(fonts.mono, 11.0f);
        const float width = ImGui::CalcTextSize(snapshot.utcText).x;
        drawList->AddText({right - width, rowTop + 21.0f}, ui::ToU32Color(kTimelineGrey), snapshot.utcText);
        ui::PopUiFont(pushed);
    }
    const files::RunStore* store = snapshot.runStore;
    // Without a run store there is no run number or sequence version to show. Leaving here is
    // balanced, as both fonts pushed above are already popped.
    if (!store) return;
    char caption[64];
    std::snprintf(caption, sizeof caption, "RUN %02d  ·  SEQUENCE v%02d", store->currentRun.number, store->currentVersion);
    pushed = ui::PushFontSized(fonts.mono, 13.0f);
    const float width = ImGui::CalcTextSize(caption).x;
    const float left = boxLeft - 40.0f - width;
    // The caption is dropped whole when it would come within 24 px of the buttons. With the right
    // edge at 1200, a 120 px clock and a 200 px caption, the box starts at 1020 and the caption at
    // 780, so it shows only if the widgets end at 756 or earlier.
    if (left >= widgetsEnd + 24.0f) {
        drawList->AddText({left, rowTop + 8.0f}, ui::ToU32Color(ui::GoldColor(1.0f)), caption);
    }
    ui::PopUiFont(pushed);
}

}  // namespace

ImVec4 TimelineInkOnPanel() { return ui::IsDarkTheme() ? kTimelinePaper : kTimelineInk; }

ImVec4 TimelineMarkerOnPanel() { return ui::IsDarkTheme() ? kTimelineTick : kTimelineDarkGrey; }

// Gives one marker per entry, in entry order, replacing what the vector held. An entry with no
// matching sequence step, through a null sequence or an index out of range, stays a point whose
// end equals its start. The marker's title is a pointer, so the text behind it must outlive the
// markers.
void BuildTimelineMarkers(const TimelineEntry* steps, int32_t stepCount,
                          const std::vector<engine::core::SequenceStep>* sequence,
                          std::vector<TimelineMarker>& markers) {
    markers.clear();
    // A negative count gives no markers, and one above kMaxTimelineSteps is cut to it, which
    // bounds the reads from the array.
    for (int32_t i = 0; i < std::clamp(stepCount, 0, kMaxTimelineSteps); ++i) {
        const TimelineEntry& entry = steps[i];
        TimelineMarker marker{entry.time, entry.time, false, false, entry.title};
        const int32_t index = entry.sequenceIndex;
        if (sequence && index >= 0 && static_cast<size_t>(index) < sequence->size()) {
            const engine::core::SequenceStep& step = (*sequence)[static_cast<size_t>(index)];
            if (step.hasDuration) {
                marker.hasDuration = true;
                // A start of 600 s with a duration of 45 s ends at 645 s; a negative duration
                // counts as zero, so the end never falls before the start.
                marker.end = marker.start + std::max(step.duration, 0.0);
                // Only a step with a duration that also switches the engine on is a burn; other
                // timed steps keep their length but get no bar on the track.
                marker.burn = step.setEngine && step.engineOn;
            }
        }
        markers.push_back(marker);
    }
}

// The visible label is the identifier up to "##", so "RUN##timeline_run" shows "RUN" while the
// whole string is still passed as the identifier. Without "##" all of it is the label, cut to 63
// bytes.
bool DrawRunBarButton(const char* identifier, bool active) {
    char label[64];
    const char* hashes = std::strstr(identifier, "##");
    const size_t length = hashes ? static_cast<size_t>(hashes - identifier) : std::strlen(identifier);
    std::snprintf(label, sizeof label, "%.*s", static_cast<int>(std::min(length, sizeof label - 1)), identifier);
    return ui::DrawChipButton(identifier, label, active, true, 32.0f);
}

// A line on the draw list does not move the cursor, so the 1 by 32 px dummy stands in for it. The
// SameLine calls on both sides keep the next widget in the row, 29 px after the previous one.
void DrawToolbarDivider() {
    ImGui::SameLine(0.0f, 14.0f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine({at.x, at.y}, {at.x, at.y + 32.0f}, ui::ToU32Color(kTimelineDivider), 1.0f);
    ImGui::Dummy({1.0f, 32.0f});
    ImGui::SameLine(0.0f, 14.0f);
}

void DrawRunBar(ToolWindowContext& context) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    ActionQueue& queue = *context.queue;
    // Taken before the first button, since the cursor has moved on by the time the clock needs the
    // top of the row.
    const float rowTop = ImGui::GetCursorScreenPos().y;
    if (DrawRunBarButton("RUN##timeline_run", !snapshot.paused)) PushPaused(queue, false);
    ImGui::SameLine(0.0f, 8.0f);
    if (DrawRunBarButton("PAUSE##timeline_pause", snapshot.paused)) PushPaused(queue, true);
    ImGui::SameLine(0.0f, 8.0f);
    if (DrawRunBarButton("STOP##timeline_stop", false)) PushActionOnly(queue, ActionId_ResetRun);
    ButtonTooltip("End this run, keep its results, and go back to T+0.");
    ImGui::SameLine(0.0f, 8.0f);
    if (DrawRunBarButton("RESTART##timeline_restart", false)) PushActionOnly(queue, ActionId_RerunSequence);
    ButtonTooltip("End this run, keep its results, and fly the mission again from T+0.");

    DrawToolbarDivider();
    // Slower and faster halve and double the snapshot's timeWarp, not flownWarp: from 4 they
    // request 2 or 8. No limit is applied here.
    if (DrawRunBarButton("<##timeline_slower", false)) PushTimeScale(queue, snapshot.timeWarp * 0.5);
    ButtonTooltip("Slower  (-)");
    ImGui::SameLine(0.0f, 10.0f);
    char warpText[32], warp[64];
    // %g drops needless decimals: 8 gives "8×" and 0.5 gives "0.5×".
    std::snprintf(warpText, sizeof warpText, "%g×", snapshot.timeWarp);
    ui::FormatWarpShown(warpText, snapshot.flownWarp, "×", warp, sizeof warp);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 warpSize = ImGui::CalcTextSize(warp);
    ImGui::GetWindowDrawList()->AddText({at.x, at.y + (32.0f - warpSize.y) * 0.5f},
                                        ui::ToU32Color(ui::GoldColor(1.0f)), warp);
    ImGui::Dummy({warpSize.x, 32.0f});
    ui::PopUiFont(mono);
    ImGui::SameLine(0.0f, 10.0f);
    if (DrawRunBarButton(">##timeline_faster", false)) PushTimeScale(queue, snapshot.timeWarp * 2.0);
    ButtonTooltip("Faster  (=)");
    DrawToolbarDivider();
    DrawRecordingPill(context);
    // The pill's button is the last item at this point, so this is the right end of the widgets.
    // An item added in between would shift the limit that decides whether the run caption fits.
    const float widgetsEnd = ImGui::GetItemRectMax().x;
    DrawRunBarClock(context, rowTop, widgetsEnd);
}

void DrawTimelineWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_Timeline)) {
        DrawRunBar(context);
        ImGui::Spacing();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float padding = ImGui::GetStyle().WindowPadding.x;
        const float width = ImGui::GetContentRegionAvail().x;
        ImGui::GetWindowDrawList()->AddLine({at.x - padding, at.y}, {at.x + width + padding, at.y},
                                            ui::ToU32Color(kTimelineTrack), 1.0f);
        ImGui::Dummy({width, 4.0f});
        // Measured after the run bar and the line have taken their room, so the band is laid out
        // in the height that is really left.
        const TimelineBandLayout band = ComputeTimelineBandLayout(ImGui::GetContentRegionAvail().y);
        // The track and the strip share the height exactly: no item spacing between them.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.0f});
        DrawTimelineTrack(context, band.trackHeight, band.labels, band.twoLabelRows, band.tickLabels);
        if (band.statusStrip) DrawTimelineStatusStrip(context, 30.0f);
        ImGui::PopStyleVar();
    }
    // Called whether or not the begin call returned true, so it must stay outside the if.
    EndWorkspaceWindow();
}

void DrawTimelineStatusStrip(ToolWindowContext& context, float height) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float padding = ImGui::GetStyle().WindowPadding.x;
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 min = {at.x - padding, at.y};
    const ImVec2 max = {at.x + width + padding, at.y + height};
    drawList->AddRectFilled(min, max, ui::ToU32Color(kTimelineInk));
    char state[64];
    int written = std::snprintf(state, sizeof state, "%s", snapshot.paused ? "PAUSED" : "RUNNING");
    // snprintf returns the length it wanted to write, which serves as the offset for the next
    // part: "RUNNING" gives 7, and the recording text, 15 bytes in UTF-8, brings it to 22.
    if (snapshot.recordingOn && written > 0) {
        written += std::snprintf(state + written, sizeof state - static_cast<size_t>(written), "  ·  RECORDING");
    }
    // The check against the buffer size keeps the remaining size from wrapping around and the
    // write position inside the buffer.
    if (snapshot.runStore && written > 0 && static_cast<size_t>(written) < sizeof state) {
        std::snprintf(state + written, sizeof state - static_cast<size_t>(written), "  ·  RUN %02d",
                      snapshot.runStore->currentRun.number);
    }
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    const float textY = at.y + (height - ImGui::GetFontSize()) * 0.5f;
    drawList->AddText({at.x, textY}, ui::ToU32Color(ui::GoldColor(1.0f)), state);
    const char* hint = "P  play / pause   ·   =  -  faster / slower";
    const float hintWidth = ImGui::CalcTextSize(hint).x;
    // Centred in the strip, but never less than 320 px from its left edge, which leaves room for
    // the state text. A 300 px hint starts at 350 in a 1000 px strip; in an 800 px one the centre
    // would give 250, so it starts at 320.
    const float hintLeft = std::max(min.x + (max.x - min.x - hintWidth) * 0.5f, min.x + 320.0f);
    drawList->AddText({hintLeft, textY}, ui::ToU32Color(kTimelinePaper), hint);
    ui::PopUiFont(mono);
    ImGui::Dummy({width, height});
}

}  // namespace tavrin::workspace
