#include "workspace/windows/inspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/text_field.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/core/craft_description.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/inspector_values.h"

namespace tavrin::workspace {

using ui::DrawKeyValueRow;
using ui::GetKitColor;
using ui::KitColor_StrongText;

void DrawCameraModeChip(ActionQueue& queue, int32_t currentMode, int32_t chipMode, const char* label, float width) {
    if (ui::DrawToggleButton(label, currentMode == chipMode, {width, 28.0f})) {
        ActionRequest request = MakeActionRequest(ActionId_SetCameraMode);
        request.choice = chipMode;
        PushActionRequest(queue, request);
    }
}

void DrawCapabilityLine(const char* name, bool enabled) {
    if (enabled) ImGui::TextColored(ui::SuccessColor(1.0f), "%s", TAVRIN_ICON_CHECK);
    else ImGui::TextColored(ui::MutedTextColor(), "%s", TAVRIN_ICON_MINUS);
    ImGui::SameLine();
    ImGui::TextColored(ui::MutedTextColor(), "%s", name);
}

void DrawPercentBar(const char* name, double percent, const ImVec4& color) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    DrawKeyValueRow(name, text, GetKitColor(KitColor_StrongText));
    const double fraction = std::isfinite(percent) ? std::clamp(percent / 100.0, 0.0, 1.0) : 0.0;
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, color);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, GetKitColor(ui::KitColor_Surface));
    ImGui::ProgressBar(static_cast<float>(fraction), {-1.0f, 8.0f}, "");
    ImGui::PopStyleColor(2);
}

namespace {

void ValueRow(const char* key, const char* value) { DrawKeyValueRow(key, value, GetKitColor(KitColor_StrongText)); }

void DistanceRow(const char* key, double metres) {
    char text[48];
    ui::FormatDistance(metres, text, sizeof text);
    ValueRow(key, text);
}

void SpeedRow(const char* key, double metresPerSecond) {
    char text[48];
    ui::FormatSpeed(metresPerSecond, text, sizeof text);
    ValueRow(key, text);
}

void DrawHeader(const WorkspaceObjectRow& row) {
    char title[128];
    std::snprintf(title, sizeof title, "%s %.*s", CategoryIcon(row.category), static_cast<int>(sizeof row.name), row.name);
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().boldDisplay);
    ImGui::TextColored(GetKitColor(KitColor_StrongText), "%s", title);
    ui::PopUiFont(pushed);
    ImGui::TextColored(ui::MutedTextColor(), "%s", ObjectCategoryName(row.category));
    if (row.stateText[0] != '\0') {
        ImGui::SameLine();
        ImGui::TextColored(ui::GoldColor(1.0f), "%.*s", static_cast<int>(sizeof row.stateText), row.stateText);
    }
    if (row.description[0] != '\0') {
        ImGui::Spacing();
        ImGui::PushStyleColor(ImGuiCol_Text, ui::MutedTextColor());
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(row.description, row.description + engine::core::TextFieldLength(row.description, sizeof row.description));
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    ImGui::Spacing();
}

void DrawIdentity(const WorkspaceObjectRow& row) {
    char text[64];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(row.id));
    ValueRow("ID", text);
    ValueRow("Category", row.group);
    ValueRow("Parent", row.parentName[0] != '\0' ? row.parentName : "Scene root");
    ValueRow("Frame", row.frameText[0] != '\0' ? row.frameText : "Scenario inertial");
}

void DrawState(WorkspaceUiState& ui, const WorkspaceObjectRow& row) {
    static const char* const kLabels[3] = {"Universal", "Parent", "Ground"};
    static const char* const kTooltips[3] = {
        "True inertial velocity in the scenario frame",
        "Subtracts the parent body's translational velocity",
        "Subtracts parent translation and local rotating-surface velocity",
    };
    ui::DrawSectionTitle("State");
    ImGui::TextColored(ui::MutedTextColor(), "Velocity");
    const int32_t clicked = ui::DrawSegmentedControl(kLabels, kTooltips, 3, VelocityFrameSegment(ui.velocityFrame));
    if (clicked >= 0) ui.velocityFrame = clicked;
    DistanceRow("X", row.positionX);
    DistanceRow("Y", row.positionY);
    DistanceRow("Z", row.positionZ);
    ValueRow("Velocity", ReferenceFrameName(ui.velocityFrame));
    ValueRow("Reference", row.referenceName[0] != '\0' ? row.referenceName : "Scene root");
    SpeedRow("Speed", ObjectRowSpeed(row, ui.velocityFrame));
    const engine::core::Vec3 velocity = ObjectRowVelocity(row, ui.velocityFrame);
    SpeedRow("Vx", velocity.x);
    SpeedRow("Vy", velocity.y);
    SpeedRow("Vz", velocity.z);
    char text[48];
    ui::FormatMass(row.mass, text, sizeof text);
    ValueRow("Mass", text);
    if (row.radius > 0.0) DistanceRow("Radius", row.radius);
    else ValueRow("Radius", "n/a");
}

void DrawOrbit(const WorkspaceObjectRow& row) {
    ui::DrawSectionTitle("Orbit");
    // The osculating path's lowest and highest points are figures of an orbit only when it clears the
    // surface; a ball in flight or lying on a turning Earth would read a periapsis deep underground.
    if (InOrbitAbove(row.hasOrbit, row.periapsisAltitude)) {
        DistanceRow("Perigee alt", row.periapsisAltitude);
        DistanceRow("Apogee alt", row.apoapsisAltitude);
    } else {
        ValueRow("Perigee alt", "—");
        ValueRow("Apogee alt", "—");
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.2f min", row.period / 60.0);
    ValueRow("Period", text);
    std::snprintf(text, sizeof text, "%.6f", row.eccentricity);
    ValueRow("Eccentricity", text);
    const struct { const char* key; double degrees; } angles[] = {
        {"Inclination", row.inclination}, {"RAAN", row.raan}, {"Arg of perigee", row.argumentOfPeriapsis},
        {"True anomaly", row.trueAnomaly},
    };
    for (const auto& angle : angles) {
        std::snprintf(text, sizeof text, "%.4f deg", angle.degrees);
        ValueRow(angle.key, text);
    }
    ui::ShowTooltip(
        "The orbit this state is on around its parent if nothing but the parent's point-mass gravity acted. J2, "
        "drag and thrust make these drift.");
}

void DrawModels(const WorkspaceObjectRow& row) {
    ui::DrawSectionTitle("Models");
    DrawCapabilityLine("render body", row.renderBody);
    DrawCapabilityLine("gravity source", row.gravitySource);
    DrawCapabilityLine("J2 perturbation", row.j2Available && row.j2Enabled);
    DrawCapabilityLine("propulsion", row.propulsion);
    DrawCapabilityLine("celestial motion", row.onRails);
    DrawCapabilityLine("displacement surface", row.displacementSurface);
}

void DrawCamera(ToolWindowContext& context) {
    ui::DrawSectionTitle("Camera");
    const int32_t mode = context.snapshot->cameraMode;
    const float width = ui::EqualItemWidth(2);
    DrawCameraModeChip(*context.queue, mode, 0, "Orbit", width);
    ImGui::SameLine();
    DrawCameraModeChip(*context.queue, mode, 1, "Chase", width);
    DrawCameraModeChip(*context.queue, mode, 2, "Pilot", width);
    ImGui::SameLine();
    DrawCameraModeChip(*context.queue, mode, 3, "Top", width);
}

}  // namespace

void DrawInspector(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_Inspector)) {
        const WorkspaceObjectRow* row = SelectedObjectRow(*context.snapshot);
        if (!row) {
            ImGui::TextColored(ui::MutedTextColor(), "No active selection");
        } else {
            DrawHeader(*row);
            DrawIdentity(*row);
            if (row->body) DrawState(*context.uiState, *row);
            if (row->hasOrbit) DrawOrbit(*row);
            DrawModels(*row);
            if (row->physicsBody) DrawInspectorAerodynamics(context, *row);
            DrawCamera(context);
            if (row->propulsion) DrawInspectorVehicleControls(context, *row);
        }
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
