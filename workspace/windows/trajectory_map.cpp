#include "workspace/windows/trajectory_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/overlays/orbit_overlays.h"
#include "workspace/windows/chip_row.h"
#include "workspace/windows/map_geometry.h"
#include "workspace/windows/window_text_colors.h"

namespace tavrin::workspace {

void CentreMapOn(WorkspaceUiState& uiState, uint64_t object) {
    if (uiState.mapCentredObject == object) return;
    uiState.mapCentredObject = object;
    uiState.mapZoom = 1.0;
    uiState.mapPanX = 0.0;
    uiState.mapPanY = 0.0;
}

namespace {

void DrawClosestApproachLine(const WorkspaceSnapshot& snapshot) {
    if (!snapshot.closestApproachHasResult) {
        ImGui::TextColored(ui::MutedTextColor(), "Conjunction: %.40s",
                           snapshot.closestApproachStatusName[0] ? snapshot.closestApproachStatusName : "Not generated");
        return;
    }
    const ImVec4 warning = ui::WarningColor(0.95f);
    char distance[48], clock[48], speed[48];
    ui::FormatDistance(snapshot.missDistance, distance, sizeof distance);
    ui::FormatClock(snapshot.closestApproachTime, clock, sizeof clock);
    ui::FormatSpeed(snapshot.relativeSpeed, speed, sizeof speed);
    ImGui::TextColored(warning, "%s", "\xef\x81\x9b");  // crosshairs
    ImGui::SameLine();
    ImGui::TextColored(warning, "Closest approach %s @ T+%s", distance, clock);
    ImGui::SameLine();
    ImGui::TextColored(ui::MutedTextColor(), "rel %s vs %.64s", speed,
                       snapshot.otherVehicleName[0] ? snapshot.otherVehicleName : "target");
    ui::ShowTooltip("Fork-and-propagate closest approach (TCA) -- miss distance only, no probability");
}

void DrawGrid(ImDrawList* drawList, ImVec2 corner, ImVec2 size) {
    const bool dark = ui::IsDarkTheme();
    for (int32_t i = 1; i <= 5; ++i) {
        const int alpha = static_cast<int>(std::lround((i == 3 ? 0.4 : 0.28) * 255.0));
        const ImU32 color = dark ? IM_COL32(46, 64, 77, alpha) : IM_COL32(140, 156, 170, alpha);
        const float x = corner.x + static_cast<float>(i) * size.x / 6.0f;
        const float y = corner.y + static_cast<float>(i) * size.y / 6.0f;
        drawList->AddLine({x, corner.y}, {x, corner.y + size.y}, color, 1.0f);
        drawList->AddLine({corner.x, y}, {corner.x + size.x, y}, color, 1.0f);
    }
}

void DrawEntryPaths(ImDrawList* drawList, const OrbitOverlaySet& set, const TrajectoryMapFrame& frame, int32_t plane) {
    const int32_t count = std::clamp(set.count, 0, kMaxOrbitOverlays);
    for (int32_t i = 0; i < count; ++i) {
        const OrbitOverlay& entry = set.entries[i];
        const int32_t points = std::clamp(entry.pathCount, 0, kOrbitOverlayPathPoints);
        if (!entry.pathValid || points < 2) continue;
        const bool predicted = entry.pathKind == OverlayPathKind_Predicted;
        const ImU32 color = OverlayColourToU32(entry.pathColor, predicted ? 0.9f : 0.58f);
        ImVec2 previous{};
        for (int32_t j = 0; j < points; ++j) {
            float u = 0.0f, v = 0.0f;
            PlaneCoordinates(plane, entry.path[j], u, v);
            const ImVec2 point = TrajectoryMapPoint(frame, u, v);
            if (j > 0) drawList->AddLine(previous, point, color, predicted ? 1.9f : 1.2f);
            previous = point;
        }
    }
}

void DrawEntries(ImDrawList* drawList, const OrbitOverlaySet& set, const TrajectoryMapFrame& frame, int32_t plane,
                 uint64_t selectionSource, bool labelsShown) {
    DrawEntryPaths(drawList, set, frame, plane);
    const int32_t count = std::clamp(set.count, 0, kMaxOrbitOverlays);
    const ImU32 gold = ImGui::ColorConvertFloat4ToU32(ui::kGold);
    const ImU32 nameColor = ui::IsDarkTheme() ? IM_COL32(224, 237, 242, 235) : IM_COL32(8, 8, 8, 235);
    // The texts are laid out first and stacked, so names of bodies seen on one spot (a craft and the
    // astronaut beside it on the pad) read one under the other; "TCA" stays at its point.
    ScreenBox boxes[kMaxOrbitOverlays + 1];
    int32_t labelOf[kMaxOrbitOverlays + 1];
    int32_t boxCount = 0;
    const float lineHeight = ImGui::GetFontSize();
    if (set.closestApproachShown) {
        float u = 0.0f, v = 0.0f;
        PlaneCoordinates(plane, set.closestApproachPoint, u, v);
        const ImVec2 c = TrajectoryMapPoint(frame, u, v);
        const ImU32 strong = ImGui::ColorConvertFloat4ToU32(ui::WarningColor(0.95f));
        const ImU32 faint = ImGui::ColorConvertFloat4ToU32(ui::WarningColor(0.45f));
        drawList->AddQuadFilled({c.x - 7, c.y}, {c.x, c.y - 7}, {c.x + 7, c.y}, {c.x, c.y + 7}, strong);
        drawList->AddQuad({c.x - 10, c.y}, {c.x, c.y - 10}, {c.x + 10, c.y}, {c.x, c.y + 10}, faint, 1.0f);
        drawList->AddText({c.x + 11.0f, c.y - 9.0f}, strong, "TCA");
        const float width = ImGui::CalcTextSize("TCA").x;
        boxes[boxCount] = {c.x + 11.0f, c.y - 9.0f, c.x + 11.0f + width, c.y - 9.0f + lineHeight};
        labelOf[boxCount++] = -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        const OrbitOverlay& entry = set.entries[i];
        float u = 0.0f, v = 0.0f;
        PlaneCoordinates(plane, entry.position, u, v);
        const ImVec2 at = TrajectoryMapPoint(frame, u, v);
        const float size = entry.markerSize;
        drawList->AddCircleFilled(at, size, OverlayColourToU32(entry.color, 1.0f), 20);
        if (entry.object == selectionSource) drawList->AddCircle(at, size + 5.0f, gold, 24, 2.0f);
        else drawList->AddCircle(at, size + 2.0f, OverlayColourToU32(entry.color, 0.45f), 24, 1.0f);
        if (!labelsShown || entry.name[0] == '\0') continue;
        const char* end = entry.name + strnlen(entry.name, sizeof entry.name);
        const float width = ImGui::CalcTextSize(entry.name, end).x;
        boxes[boxCount] = {at.x + size + 5.0f, at.y - 8.0f, at.x + size + 5.0f + width, at.y - 8.0f + lineHeight};
        labelOf[boxCount++] = i;
    }
    StackScreenBoxes(boxes, boxCount, 1.0f);
    for (int32_t k = 0; k < boxCount; ++k) {
        if (labelOf[k] < 0) continue;
        const char* name = set.entries[labelOf[k]].name;
        drawList->AddText({boxes[k].x0, boxes[k].y0}, nameColor, name, name + strnlen(name, sizeof set.entries[0].name));
    }
}

void DrawControls(WorkspaceUiState& ui) {
    static const char* const kPlanes[3] = {"XZ", "XY", "YZ"};
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6.0f);
    ChipRow row = BeginChipRow(24.0f);
    for (int32_t plane = 0; plane < 3; ++plane) {
        NextChip(row, 3.0f);
        char identifier[32];
        std::snprintf(identifier, sizeof identifier, "##plane_%d", plane);
        if (ui::DrawChipButton(identifier, kPlanes[plane], ui.mapPlane == plane, true, 24.0f)) ui.mapPlane = plane;
        AfterChip(row);
    }
    NextChip(row, 3.0f);
    if (ui::DrawIconChip("labels", "\xef\x81\x9a", "Labels", ui.mapLabelsShown, true, 24.0f))  // circle info
        ui.mapLabelsShown = !ui.mapLabelsShown;
    AfterChip(row);
    NextChip(row, 3.0f);
    if (ui::DrawIconChip("fit", "\xef\x81\x9b", "Fit", false, true, 24.0f)) {  // crosshairs
        ui.mapZoom = 1.0;
        ui.mapPanX = 0.0;
        ui.mapPanY = 0.0;
    }
    AfterChip(row);
    EndChipRow(row);
}

}  // namespace

void DrawTrajectoryMap(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_PlaneMap)) {
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        WorkspaceUiState& ui = *context.uiState;
        const OrbitOverlaySet* set = snapshot.orbitOverlays;
        if (!set || set->count <= 0) {
            ImGui::TextColored(ui::MutedTextColor(), "No map data for this scenario.");
        } else {
            char title[192];
            std::snprintf(title, sizeof title, "TRAJECTORY  /  %s PLANE", PlaneName(ui.mapPlane));
            ui::DrawMonoText(title, WindowSecondaryTextColor());
            DrawClosestApproachLine(snapshot);

            const uint64_t selectionSource = SelectedObjectSource(snapshot);
            const int32_t centre = TrajectoryMapCentreEntry(*set, selectionSource);
            CentreMapOn(ui, set->entries[centre].object);

            const ImVec2 corner = ImGui::GetCursorScreenPos();
            const ImVec2 available = ImGui::GetContentRegionAvail();
            const ImVec2 size{std::max(available.x, 1.0f), std::max(available.y - 40.0f, 100.0f)};
            ui::KitInvisibleButton("##map_canvas", size, nullptr, true, ImGuiButtonFlags_MouseButtonLeft,
                                   ui::ActionItem_Area);
            const ImGuiIO& io = ImGui::GetIO();
            if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) ui.mapZoom = ZoomByWheel(ui.mapZoom, io.MouseWheel);
            if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
                ui.mapPanX += io.MouseDelta.x;
                ui.mapPanY += io.MouseDelta.y;
            }

            ImDrawList* drawList = ImGui::GetWindowDrawList();
            const ImVec2 far{corner.x + size.x, corner.y + size.y};
            drawList->AddRectFilled(corner, far, ImGui::ColorConvertFloat4ToU32(BackdropColor(0.92f)), 3.0f);
            drawList->AddRect(corner, far, ImGui::ColorConvertFloat4ToU32(OutlineColor(0.55f)), 3.0f, 0, 1.0f);
            DrawGrid(drawList, corner, size);

            const TrajectoryMapFrame frame =
                MakeTrajectoryMapFrame(*set, centre, ui.mapPlane, ui.mapZoom, ui.mapPanX, ui.mapPanY, corner, size);
            drawList->PushClipRect(corner, far, true);
            DrawEntries(drawList, *set, frame, ui.mapPlane, selectionSource, ui.mapLabelsShown);
            DrawWordmark(drawList, {far.x - 8.0f, far.y - 8.0f},
                         ui::IsDarkTheme() ? WordmarkVariant_White : WordmarkVariant_Black);
            drawList->PopClipRect();
            DrawControls(ui);
        }
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
