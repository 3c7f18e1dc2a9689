#include "workspace/windows/view_overlay_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <imgui.h>

#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/windows/chip_row.h"

namespace tavrin::workspace {

void FormatOverlayTitle(const WorkspaceSnapshot& snapshot, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const WorkspaceObjectRow* row = SelectedObjectRow(snapshot);
    const char* frame = row && row->frameText[0] ? row->frameText : "SCENARIO INERTIAL";
    const char* name = row ? row->name : "No selection";
    std::snprintf(buffer, std::min<size_t>(size, 192), "%.48s  /  %.64s", frame, name);
}

void FormatOverlayTimeLine(const WorkspaceSnapshot& snapshot, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    if (snapshot.utcText[0] != '\0') {
        const char* utc = std::strncmp(snapshot.utcText, "UTC ", 4) == 0 ? snapshot.utcText + 4 : snapshot.utcText;
        std::snprintf(buffer, size, "Epoch: %.32s UTC", utc);
    } else {
        std::snprintf(buffer, size, "Elapsed: T+ %.32s", snapshot.clockText);
    }
}

namespace {

// Moves the cursor down to `gap` pixels above the bottom of the content region, never up.
void CursorToBottomGap(float gap) {
    const float bottom = ImGui::GetCursorPosY() + ImGui::GetContentRegionAvail().y;
    ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), bottom - gap));
}

ImVec4 OverlayTextColor(float alpha) {
    return ui::IsDarkTheme() ? ImVec4(0.88f, 0.93f, 0.96f, alpha) : ImVec4(0.957f, 0.949f, 0.933f, alpha);
}

// The view's own texts and strips: the wordmark keeps clear of the texts near the bottom strip, and
// the body labels keep clear of all of them.
struct OverlayTexts {
    ScreenBox boxes[8];
    int32_t count;
};

void NoteBox(OverlayTexts& texts, ImVec2 min, ImVec2 max) {
    if (texts.count < 8) texts.boxes[texts.count++] = {min.x, min.y, max.x, max.y};
}

void NoteLastItem(OverlayTexts& texts) {
    if (texts.count >= 8) return;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    texts.boxes[texts.count++] = {min.x, min.y, max.x, max.y};
}

void DrawFrameLines(const WorkspaceSnapshot& snapshot, OverlayTexts& texts) {
    const float h = ImGui::GetTextLineHeightWithSpacing();
    const float cursorY = ImGui::GetCursorPosY();
    const float y0 = cursorY - 2.0f * h - 4.0f;
    if (!(y0 > cursorY - 3.0f * h)) return;
    const WorkspaceObjectRow* row = SelectedObjectRow(snapshot);
    ImGui::SetCursorPos({12.0f, y0});
    ImGui::TextColored(ui::kGold, "%s", row && row->frameText[0] ? row->frameText : "Scenario inertial");
    NoteLastItem(texts);
    char line[96];
    FormatOverlayTimeLine(snapshot, line, sizeof line);
    ImGui::SetCursorPosX(12.0f);
    ImGui::TextColored(ui::kGold, "%s", line);
    NoteLastItem(texts);
    ImGui::SetCursorPosY(cursorY);
}

void DrawBottomStrip(ToolWindowContext& context, OverlayTexts& texts) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 end{at.x + ImGui::GetContentRegionAvail().x + 12.0f, at.y + 34.0f};
    const ImVec4 fill = ui::IsDarkTheme() ? ImVec4(0.012f, 0.018f, 0.024f, 0.86f) : ImVec4(0.031f, 0.031f, 0.031f, 0.86f);
    drawList->AddRectFilled(at, end, ImGui::ColorConvertFloat4ToU32(fill));
    const ImVec2 anchor{end.x - 12.0f, at.y - 8.0f};
    if (WordmarkClearOf({anchor.x - kWordmarkWidth, anchor.y - kWordmarkHeight, anchor.x, anchor.y}, texts.boxes,
                        texts.count)) {
        DrawWordmarkOnPlate(drawList, anchor);  // legible over a lit planet as over space
        const ScreenBox plate = WordmarkPlateBox(anchor);
        NoteBox(texts, {plate.x0, plate.y0}, {plate.x1, plate.y1});
    }
    NoteBox(texts, at, end);

    static const char* const kModes[4] = {"Orbit", "Chase", "Pilot", "Top"};
    ImGui::SetCursorPos({12.0f, ImGui::GetCursorPosY() + 5.0f});
    ChipRow row = BeginChipRow(24.0f);
    for (int32_t mode = 0; mode < 4; ++mode) {
        NextChip(row, 3.0f);
        char identifier[32];
        std::snprintf(identifier, sizeof identifier, "##camera_mode_%d", mode);
        if (ui::DrawChipButton(identifier, kModes[mode], snapshot.cameraMode == mode, true, 24.0f)) {
            ActionRequest request = MakeActionRequest(ActionId_SetCameraMode);
            request.choice = mode;
            PushActionRequest(*context.queue, request);
        }
        AfterChip(row);
    }
    EndChipRow(row);
}

}  // namespace

bool WordmarkClearOf(const ScreenBox& mark, const ScreenBox* texts, int32_t count) {
    // A little air around the picture, so it never sits flush against a line of text either.
    const ScreenBox padded{mark.x0 - 8.0f, mark.y0 - 2.0f, mark.x1, mark.y1 + 2.0f};
    for (int32_t i = 0; texts && i < count; ++i)
        if (ScreenBoxesMeet(padded, texts[i])) return false;
    return true;
}

void FormatOverlayLegend(bool predictionShown, bool trailShown, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    std::snprintf(buffer, size, "%s%s%s", predictionShown ? "COAST PREDICTION  \xE2\x80\x94  " : "",
                  trailShown ? "LIVE TRAIL  \xE2\x80\x94  " : "", "SELECTED TARGET");
}

void Draw3dOverlay(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_Graphics3D)) {
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        // The texts go on the upper channel and a dark backing under each on the lower one, so they stay
        // legible over a lit planet or a white craft.
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        drawList->ChannelsSplit(2);
        drawList->ChannelsSetCurrent(1);
        const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
        char title[192];
        FormatOverlayTitle(snapshot, title, sizeof title);
        // Cut with an ellipsis to the view's width (in the font pushed above), whole on hover.
        std::string shownTitle;
        ui::EllipsizeText(shownTitle, title, ImGui::GetContentRegionAvail().x, nullptr, 0.0f);
        ImGui::TextColored(OverlayTextColor(0.88f), "%s", shownTitle.c_str());
        ui::ShowWholeOnHover(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), shownTitle, title);
        OverlayTexts titleText{};
        NoteLastItem(titleText);

        CursorToBottomGap(60.0f);
        OverlayTexts texts{};
        DrawFrameLines(snapshot, texts);
        ImGui::SetCursorPosX(12.0f);
        char legend[96];
        FormatOverlayLegend(snapshot.trajectoryShown, context.uiState == nullptr || context.uiState->showPathsFlown,
                            legend, sizeof legend);
        // A narrow view (the Inspector docked beside it) cuts it with an ellipsis, never at the view's edge.
        std::string shownLegend;
        ui::EllipsizeText(shownLegend, legend, ImGui::GetContentRegionAvail().x, nullptr, 0.0f);
        ImGui::TextColored(OverlayTextColor(0.62f), "%s", shownLegend.c_str());
        ui::ShowWholeOnHover(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), shownLegend, legend);
        NoteLastItem(texts);
        ui::PopUiFont(pushed);
        drawList->ChannelsSetCurrent(0);
        // Near opaque: a trail or a path drawn across the view must not run through the letters.
        const ImU32 backing = IM_COL32(3, 6, 10, 235);
        for (const OverlayTexts* set : {&titleText, &texts})
            for (int32_t i = 0; i < set->count; ++i) {
                const ScreenBox& box = set->boxes[i];
                drawList->AddRectFilled({box.x0 - 4.0f, box.y0 - 1.0f}, {box.x1 + 4.0f, box.y1 + 1.0f}, backing, 2.0f);
            }
        drawList->ChannelsMerge();

        CursorToBottomGap(34.0f);
        DrawBottomStrip(context, texts);
        // The body labels go last, clear of every text and strip the view drew: a label never prints
        // over them ("Earth" on "SELECTED TARGET", "Astronaut" on the frame's name).
        if (snapshot.overlayItems) {
            NoteBox(texts, {titleText.boxes[0].x0, titleText.boxes[0].y0}, {titleText.boxes[0].x1, titleText.boxes[0].y1});
            const ImVec2 position = ImGui::GetWindowPos();
            const ImVec2 size = ImGui::GetWindowSize();
            DrawViewLabels(ImGui::GetWindowDrawList(), snapshot.overlayItems, position,
                           {position.x + size.x, position.y + size.y}, texts.boxes, texts.count);
        }
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
