// The timeline's track: one mission-time axis with the present, the furthest time reached, the
// sequence's markers and burns, the closest-approach and sequence-end flags and the time ticks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_formats.h"
#include "workspace/windows/timeline_palette.h"
#include "workspace/windows/timeline_window.h"

namespace tavrin::workspace {

namespace {

// Where the track is being drawn this frame.
struct TrackFrame {
    TimelineAxis axis;
    float left, right;
    float baseline;
    float labelRow;                // y of the first label row
    bool labels;
    bool twoLabelRows;
    ImDrawList* drawList;

    float X(double time) const { return TimelineX(axis, time, left, right); }
};

ImU32 U32(const ImVec4& colour) { return ui::ToU32Color(colour); }

void TooltipOver(ImVec2 min, ImVec2 max, const char* text) {
    if (ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(min, max)) ui::ShowTooltip(text);
}

}  // namespace

// A marker's or flag's text right of its line, in its room: a text longer than its room ends in "…"
// rather than being sliced through a letter, so a cut text reads as cut and shows whole on hover.
void DrawMarkerLabel(float x, float y, float room, const char* text, const ImVec4& colour) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->PushClipRect({x, y - 2.0f}, {x + 6.0f + std::max(room, 0.0f), y + 18.0f}, true);
    ui::AddFittedText(drawList, {x + 6.0f, y}, room, text, U32(colour));
    drawList->PopClipRect();
}

namespace {

// A text of the label rows: a marker's (title, and length for a burn) or a flag's.
struct RowText {
    TimelineRowLabel place;
    std::string text;
    bool flag;                     // a flag's label is grey
};

void DrawFlagLine(const TrackFrame& frame, double time) {
    const float x = frame.X(time);
    frame.drawList->AddLine({x, frame.baseline - 26.0f}, {x, frame.baseline + 4.0f}, U32(kTimelineGrey), 1.0f);
}

void DrawMarkerLines(const TrackFrame& frame, const std::vector<TimelineMarker>& markers) {
    for (const TimelineMarker& marker : markers) {
        const float x = frame.X(marker.start);
        frame.drawList->AddLine({x, frame.baseline - 26.0f}, {x, frame.baseline + 4.0f}, U32(TimelineMarkerOnPanel()),
                                1.0f);
        char tip[128];
        char when[32];
        FormatMissionTimeShort(marker.start, when, sizeof when);
        std::snprintf(tip, sizeof tip, "%s\n%s", when, marker.title);
        TooltipOver({x - 6.0f, frame.baseline - 26.0f}, {x + 6.0f, frame.baseline + 4.0f}, tip);
    }
}

// A label placed left of its line, cut to its room with an ellipsis; whole on hover when cut.
void DrawLabelLeftOfLine(float x, float y, float room, const char* text, const ImVec4& colour) {
    ui::AddFittedTextEndingAt(ImGui::GetWindowDrawList(), {x - 6.0f, y}, room, text, U32(colour));
}

// Every label of the rows where the placement puts it: on its own row or the other, right or left of
// its line, whole or cut with "…", so no two texts print over each other, no line strikes a text
// through and the "FURTHEST" mark stays clear. A label is hidden only where there is no room at all.
void DrawRowLabels(const TrackFrame& frame, const std::vector<RowText>& texts, const TimelineTextSpan* trackTexts,
                   int32_t trackTextCount) {
    const size_t count = texts.size();
    if (count == 0) return;
    std::vector<TimelineRowLabel> places;
    std::vector<float> widths;
    for (const RowText& text : texts) {
        places.push_back(text.place);
        widths.push_back(ImGui::CalcTextSize(text.text.c_str()).x);
    }
    std::vector<TimelineLabelPlace> placed(count);
    PlaceTimelineLabels(places.data(), widths.data(), static_cast<int32_t>(count), frame.left, frame.right,
                        frame.twoLabelRows, trackTexts, trackTextCount, placed.data());
    for (size_t i = 0; i < count; ++i) {
        const RowText& text = texts[i];
        if (!placed[i].shown) continue;
        const float y = frame.labelRow + (placed[i].row == 1 ? 16.0f : 0.0f);
        const ImVec4 colour = text.flag ? kTimelineGrey : TimelineMarkerOnPanel();
        if (placed[i].leftOfLine) {
            DrawLabelLeftOfLine(text.place.x, y, placed[i].room, text.text.c_str(), colour);
        } else {
            DrawMarkerLabel(text.place.x, y, placed[i].room, text.text.c_str(), colour);
        }
    }
}

// The markers' texts: even markers on the lower row when there are two rows.
void AddMarkerTexts(const TrackFrame& frame, const std::vector<TimelineMarker>& markers, std::vector<RowText>& texts) {
    for (size_t j = 0; j < markers.size(); ++j) {
        const TimelineMarker& marker = markers[j];
        char text[96];
        if (marker.burn) {
            std::snprintf(text, sizeof text, "%s  ·  %.0f s", marker.title, marker.end - marker.start);
        } else {
            std::snprintf(text, sizeof text, "%s", marker.title);
        }
        const bool lowerRow = frame.twoLabelRows && j % 2 == 0;
        texts.push_back({{frame.X(marker.start), lowerRow ? 1 : 0}, text, false});
    }
}

void DrawBars(const TrackFrame& frame, const std::vector<TimelineMarker>& markers, double present, double furthest) {
    ImDrawList* drawList = frame.drawList;
    const float b = frame.baseline;
    drawList->AddRectFilled({frame.left, b - 3.0f}, {frame.right, b + 3.0f}, U32(kTimelineTrack), 3.0f);
    if (furthest > present) {
        drawList->AddRectFilled({frame.X(present), b - 3.0f}, {frame.X(furthest), b + 3.0f}, U32(kTimelinePaleGold));
    }
    drawList->AddRectFilled({frame.left, b - 3.0f}, {frame.X(present), b + 3.0f}, U32(ui::GoldColor(1.0f)));
    for (const TimelineMarker& marker : markers) {
        if (!marker.burn) continue;
        const float x0 = frame.X(marker.start);
        drawList->AddRectFilled({x0, b - 8.0f}, {std::max(x0 + 3.0f, frame.X(marker.end)), b + 8.0f},
                                U32(kTimelineDarkGrey), 2.0f);
    }
    if (furthest > present + 0.5) {
        const float x = frame.X(furthest);
        drawList->AddLine({x, b - 14.0f}, {x, b + 20.0f}, U32(kTimelineGrey), 2.0f);
        drawList->AddText({x + 6.0f, b - 26.0f}, U32(kTimelineGrey), "FURTHEST");
    }
    const float x = frame.X(present);
    drawList->AddLine({x, b - 20.0f}, {x, b + 20.0f}, U32(TimelineInkOnPanel()), 1.0f);
    drawList->AddCircleFilled({x, b}, 8.0f, U32({1.0f, 1.0f, 1.0f, 1.0f}));
    drawList->AddCircle({x, b}, 8.0f, U32(kTimelineInk), 0, 2.0f);
}

void DrawTicks(const TrackFrame& frame, bool tickLabels) {
    const TimelineAxis& axis = frame.axis;
    const float b = frame.baseline;
    for (int32_t i = 0;; ++i) {
        const double t = static_cast<double>(i) * axis.step;
        if (t > axis.axisEnd + 0.5 || i > 1000) break;
        const float x = frame.X(t);
        frame.drawList->AddLine({x, b + 14.0f}, {x, b + 19.0f}, U32(kTimelineTick), 1.0f);
        if (!tickLabels) continue;
        char label[32];
        if (i == 0) {
            std::snprintf(label, sizeof label, "T+ 00:00");
            frame.drawList->AddText({x, b + 20.0f}, U32(kTimelineGrey), label);
            continue;
        }
        FormatTickLabel(t, axis.step, label, sizeof label);
        const float width = ImGui::CalcTextSize(label).x;
        frame.drawList->AddText({std::min(x - width * 0.5f, frame.right - width), b + 20.0f}, U32(kTimelineGrey), label);
    }
}

}  // namespace

void DrawTimelineTrack(ToolWindowContext& context, float trackHeight, bool labels, bool twoLabelRows, bool tickLabels) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const double present = std::max(snapshot.missionTime, 0.0);
    std::vector<TimelineMarker> markers;
    BuildTimelineMarkers(snapshot.steps, snapshot.stepCount, snapshot.missionSequence, markers);
    const double furthest = std::max(snapshot.furthestTime, present);
    double latestEnd = 0.0, latestStart = 0.0;
    for (const TimelineMarker& marker : markers) {
        latestEnd = std::max(latestEnd, marker.end);
        latestStart = std::max(latestStart, marker.start);
    }
    const bool closestShown = snapshot.closestApproachHasResult && snapshot.closestApproachTime > 0.0;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    TrackFrame frame{};
    frame.axis = ComputeTimelineAxis(present, furthest, latestEnd, closestShown, snapshot.closestApproachTime);
    frame.left = origin.x;
    frame.right = origin.x + ImGui::GetContentRegionAvail().x;
    frame.baseline = origin.y + (twoLabelRows ? 72.0f : labels ? 50.0f : 32.0f);
    frame.labelRow = origin.y + 22.0f;
    frame.labels = labels;
    frame.twoLabelRows = twoLabelRows;
    frame.drawList = ImGui::GetWindowDrawList();

    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    char when[32], heading[64];
    FormatMissionTimeShort(present, when, sizeof when);
    std::snprintf(heading, sizeof heading, "%s  %s", snapshot.paused ? "PAUSED AT" : "RUNNING", when);
    frame.drawList->AddText({frame.left, origin.y + 6.0f}, U32(ui::GoldColor(1.0f)), heading);
    if (furthest > present + 0.5) {
        FormatMissionTimeShort(furthest, when, sizeof when);
        char text[64];
        std::snprintf(text, sizeof text, "FURTHEST REACHED  %s", when);
        frame.drawList->AddText({frame.left + ImGui::CalcTextSize(heading).x + 36.0f, origin.y + 6.0f},
                                U32(kTimelineGrey), text);
    }
    DrawMarkerLines(frame, markers);
    std::vector<RowText> texts;
    if (frame.labels) AddMarkerTexts(frame, markers, texts);
    if (closestShown) {
        DrawFlagLine(frame, snapshot.closestApproachTime);
        if (frame.labels) texts.push_back({{frame.X(snapshot.closestApproachTime), 0}, "Closest approach (predicted)", true});
    }
    if (!markers.empty() && latestEnd > latestStart + 1.0) {
        DrawFlagLine(frame, latestEnd);
        if (frame.labels) texts.push_back({{frame.X(latestEnd), frame.twoLabelRows ? 1 : 0}, "Sequence end", true});
    }
    // "FURTHEST" stands beside its line on the row next to the track: labels there keep clear of it.
    TimelineTextSpan furthestMark{};
    int32_t trackTextCount = 0;
    if (furthest > present + 0.5) {
        const float x = frame.X(furthest) + 6.0f;
        furthestMark = {x, x + ImGui::CalcTextSize("FURTHEST").x};
        trackTextCount = 1;
    }
    DrawRowLabels(frame, texts, &furthestMark, trackTextCount);
    DrawBars(frame, markers, present, furthest);
    DrawTicks(frame, tickLabels);
    ui::PopUiFont(mono);

    ImGui::SetCursorScreenPos({frame.left, frame.baseline - 12.0f});
    ui::KitInvisibleButton("##timeline_track", {std::max(frame.right - frame.left, 1.0f), 24.0f}, nullptr, true, 0,
                           ui::ActionItem_Area);
    if (ImGui::IsItemHovered()) {
        const float span = std::max(frame.right - frame.left, 1.0f);
        FormatMissionTimeShort((ImGui::GetIO().MousePos.x - frame.left) / span * frame.axis.axisEnd, when, sizeof when);
        ui::ShowTooltip(when);
    }
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({frame.right - frame.left, trackHeight});
}

}  // namespace tavrin::workspace
