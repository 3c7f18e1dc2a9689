// The Inspector's two editing sections: a physics body's aerodynamics and the controlled craft's
// vehicle controls with the trajectory preview settings. Every edit is a request; the fields show
// the snapshot's values again on the next frame.
#include <algorithm>
#include <cstdio>

#include "ui/action_items.h"
#include "ui/icons.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/inspector.h"
#include "workspace/windows/inspector_values.h"

namespace tavrin::workspace {

using ui::DrawKeyValueRow;
using ui::GetKitColor;
using ui::KitColor_StrongText;

namespace {

void PushFlag(ActionQueue& queue, int32_t action, bool flag) {
    ActionRequest request = MakeActionRequest(action);
    request.flag = flag;
    PushActionRequest(queue, request);
}

void PushValue(ActionQueue& queue, int32_t action, double value) {
    ActionRequest request = MakeActionRequest(action);
    request.value = value;
    PushActionRequest(queue, request);
}

// A full-width "%.3f" number field on a copy of `shown`; each change pushes one request.
void CoefficientField(ActionQueue& queue, const char* label, double shown, double step, double fastStep, int32_t action,
                      uint64_t object) {
    double value = shown;
    // The field fills the row up to its label, which stays readable on its right.
    ImGui::SetNextItemWidth(-(ImGui::CalcTextSize(label).x + ImGui::GetStyle().ItemInnerSpacing.x));
    if (ui::KitInputDouble(label, &value, step, fastStep, "%.3f"))
        PushActionRequest(queue, MakeObjectValueRequest(action, object, value));
}

}  // namespace

void DrawInspectorAerodynamics(ToolWindowContext& context, const WorkspaceObjectRow& row) {
    if (!ui::DrawCollapsibleSection("Aerodynamics")) return;
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    ActionQueue& queue = *context.queue;
    const float half = ui::EqualItemWidth(2);
    if (ui::DrawToggleButton("Atmosphere", snapshot.dragEnabled, {half, 28.0f}))
        PushFlag(queue, ActionId_SetDragEnabled, !snapshot.dragEnabled);
    ImGui::SameLine();
    // Shows whether the body has drag data; it changes nothing.
    ui::DrawToggleButton(row.dragCapable ? "Body aero" : "No aero", row.dragCapable, {half, 28.0f});

    CoefficientField(queue, "Pressure Cd", row.pressureDragCoefficient, 0.05, 0.25, ActionId_SetPressureDragCoefficient,
                     row.id);
    CoefficientField(queue, "Skin Cd", row.skinFrictionCoefficient, 0.01, 0.05, ActionId_SetSkinFrictionCoefficient,
                     row.id);
    CoefficientField(queue, "Area m^2", row.frontalArea, 0.5, 5.0, ActionId_SetCrossSectionalArea, row.id);

    ImGui::Spacing();
    ImGui::TextColored(ui::MutedTextColor(), "Live drag");
    char text[48];
    std::snprintf(text, sizeof text, "%.3e m/s^2", row.dragAcceleration);
    DrawKeyValueRow("Drag accel", text, GetKitColor(KitColor_StrongText));
    std::snprintf(text, sizeof text, "%.4g N", row.dragForce);
    DrawKeyValueRow("Drag force", text, GetKitColor(KitColor_StrongText));
    if (!snapshot.dragEnabled) ImGui::TextColored(ui::MutedTextColor(), "Atmosphere off - drag not applied");
    else if (!row.dragCapable) ImGui::TextColored(ui::MutedTextColor(), "No body aero - set Cd and area");
}

void DrawInspectorVehicleControls(ToolWindowContext& context, const WorkspaceObjectRow& row) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    ActionQueue& queue = *context.queue;
    const int32_t frame = context.uiState->velocityFrame;
    const ImVec4 strong = GetKitColor(KitColor_StrongText);
    char text[160];

    ui::DrawSectionTitle("Vehicle Controls");
    std::snprintf(text, sizeof text, "%.2f MN", snapshot.thrustMeganewtons);
    DrawKeyValueRow("Thrust", text, strong);
    ui::FormatSpeed(ObjectRowSpeed(row, frame), text, sizeof text);
    DrawKeyValueRow("Speed", text, strong);
    DrawKeyValueRow("Speed ref", ReferenceFrameName(frame), strong);
    ui::FormatDistance(snapshot.surfaceClearance, text, sizeof text);
    DrawKeyValueRow("Clearance", text, snapshot.surfaceClearance < 0.0 ? ui::DangerColor(1.0f) : strong);
    DrawKeyValueRow("Trajectory", snapshot.trajectoryModeName[0] ? snapshot.trajectoryModeName : "Coast", strong);
    DrawKeyValueRow("Terminus", snapshot.trajectoryStatusName[0] ? snapshot.trajectoryStatusName : "Not generated", strong);
    const bool warning = FormatConjunctionRow(snapshot, text, sizeof text);
    DrawKeyValueRow("Conj.", text, warning ? ui::WarningColor(1.0f) : strong);

    const float half = ui::EqualItemWidth(2);
    if (ui::DrawToggleButton("Coast", snapshot.holdsBurn == 0, {half, 28.0f}))
        PushValue(queue, ActionId_SetTrajectoryMode, 0.0);
    ui::ShowTooltip("Predict where the craft goes if propulsion cuts off now");
    ImGui::SameLine();
    if (ui::DrawToggleButton("Burn", snapshot.holdsBurn == 1, {half, 28.0f}))
        PushValue(queue, ActionId_SetTrajectoryMode, 1.0);
    ui::ShowTooltip("Predict where the craft goes if current thrust continues");

    ui::FormatDuration(snapshot.horizon, text, sizeof text);
    DrawKeyValueRow("Horizon", text, strong);
    // The field edits a copy; only a finished edit becomes a request, so typing "12" does not ask
    // for a one-hour horizon on the way.
    double hours = snapshot.horizon / 3600.0;
    ImGui::SetNextItemWidth(-1.0f);
    ui::KitInputDouble("##trajectory_horizon_hours", &hours, 0.0, 0.0, "%.3f");
    if (ImGui::IsItemDeactivatedAfterEdit())
        PushValue(queue, ActionId_SetTrajectoryHorizon, HorizonSecondsFromHours(hours));
    ui::ShowTooltip(
        "How far ahead the predicted trajectory line reaches. Any positive value -- minutes to weeks; the line's "
        "resolution coarsens the longer it runs.");

    DrawPercentBar("Throttle", snapshot.throttlePercent, ui::GoldColor(1.0f));
    DrawPercentBar("Propellant", snapshot.propellantPercent, ui::SuccessColor(1.0f));
    float throttle = static_cast<float>(std::clamp(snapshot.throttlePercent, 0.0, 100.0));
    ImGui::SetNextItemWidth(-1.0f);
    if (ui::KitSliderFloat("##workspace_throttle", &throttle, 0.0f, 100.0f, "%.0f%%"))
        PushValue(queue, ActionId_SetThrottle, static_cast<double>(throttle) / 100.0);

    char label[64];
    ui::JoinIconLabel(label, sizeof label, TAVRIN_ICON_GEAR, snapshot.engineLatched ? "Engine on" : "Engine off");
    if (ui::DrawToggleButton(label, snapshot.engineLatched, {half, 28.0f}))
        PushFlag(queue, ActionId_SetEngineLatched, !snapshot.engineLatched);
    ImGui::SameLine();
    ui::JoinIconLabel(label, sizeof label, TAVRIN_ICON_POWER_OFF, "Cutoff");
    if (ui::DrawToggleButton(label, false, {half, 28.0f})) {
        PushValue(queue, ActionId_SetThrottle, 0.0);
        PushFlag(queue, ActionId_SetEngineLatched, false);
    }
}

}  // namespace tavrin::workspace
