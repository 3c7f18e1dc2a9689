// The Mission Sequence window's command inspector: the selected step as a working copy in the
// interface state, edited field by field and then applied (an edit request) or reverted.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "engine/core/physics_world.h"
#include "mission/sequence_step_ranges.h"
#include "engine/core/text_field.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/sequence_rules.h"
#include "workspace/windows/sequence_window.h"
#include "workspace/windows/window_text_colors.h"

namespace tavrin::workspace {

using engine::core::SequenceStep;

namespace {

void Caption(const char* text) {
    ui::DrawMonoText(text, WindowSecondaryTextColor());
}

void Heading(const char* subtitle) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    bool pushed = ui::PushUiFont(fonts.boldDisplay);
    ImGui::TextColored(WindowPrimaryTextColor(), "COMMAND INSPECTOR");
    ui::PopUiFont(pushed);
    // A long step name ends in "…" at the column's edge and shows whole on hover.
    ui::DrawFittedText(ImGui::GetCursorScreenPos(), ImGui::GetContentRegionAvail().x, subtitle,
                       WindowSecondaryTextColor(), fonts.mono, 12.0f);
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
}

// Under a field holding an entry that is no number ("nan", "inf"): the table's sentence, as the
// Composer's fields say it. The entry stays as typed and Apply waits until it is mended. True when
// a sentence was drawn.
bool DrawEntryRefusal(int32_t field, double value) {
    const char* sentence = mission::StepEntryProblem(field, value);
    if (sentence == nullptr) return false;
    // Drawn at a place, as the Composer lays it out; the next field then starts under its last line.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = ui::DrawFieldRefusal(at, width, sentence);
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy({width, height});
    return true;
}

void DrawDirectionFields(SequenceStep& step) {
    int32_t count = 0;
    const SequenceAttitudeChoice* choices = GetSequenceAttitudeChoices(&count);
    const int32_t current = FindAttitudeChoice(step.attitude);
    Caption("DIRECTION");
    ImGui::SetNextItemWidth(-1.0f);
    if (ui::KitBeginCombo("##ms_attitude", current >= 0 ? choices[current].name : "")) {
        for (int32_t i = 0; i < count; ++i)
            if (ui::KitSelectable(choices[i].name, i == current)) step.attitude = choices[i].mode;
        ImGui::EndCombo();
    }
    if (step.attitude != engine::core::AttitudeMode_Custom) return;
    const float width = std::max(ImGui::GetContentRegionAvail().x / 3.0f - 8.0f, 50.0f);
    double* components[3] = {&step.direction.x, &step.direction.y, &step.direction.z};
    const char* const ids[3] = {"##ms_custom_x", "##ms_custom_y", "##ms_custom_z"};
    for (int32_t i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 4.0f);
        ImGui::SetNextItemWidth(width);
        ui::KitInputDouble(ids[i], components[i], 0.0, 0.0, "%.3f");
    }
    // One sentence for the three components: the first that is no number.
    for (const double* component : components)
        if (DrawEntryRefusal(mission::StepField_Direction, *component)) break;
}

// The fields' frames are filled darker (dark theme) or lighter (white theme) than the panel and
// outlined, so an unticked check box and the throttle's track show against it.
void PushFieldFrames() {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ui::GetKitColor(ui::KitColor_Page));
    ImGui::PushStyleColor(ImGuiCol_Border, ui::GetKitColor(ui::KitColor_Border));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
}

void PopFieldFrames() {
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
}

void DrawFields(SequenceStep& step) {
    Caption("NAME");
    ImGui::SetNextItemWidth(-1.0f);
    // Edited in a roomier buffer: a typed or pasted name longer than the step's field stays whole
    // while it is being edited, and is kept cut on a whole character with "…", as every title is.
    char name[256];
    engine::core::CopyTextField(name, sizeof name, {step.label, engine::core::TextFieldLength(step.label, sizeof step.label)});
    if (ui::KitInputText("##ms_label", name, sizeof name)) engine::core::CopyTextFieldMarkingCut(step.label, name);
    Caption("START TIME (T+ S)");
    ImGui::SetNextItemWidth(-1.0f);
    ui::KitInputDouble("##ms_start", &step.start, 1.0, 10.0, "%.1f");
    DrawEntryRefusal(mission::StepField_Start, step.start);
    ui::KitCheckbox("Lasts for a time##ms_has_duration", &step.hasDuration);
    if (step.hasDuration) {
        Caption("DURATION (S)");
        ImGui::SetNextItemWidth(-1.0f);
        ui::KitInputDouble("##ms_duration", &step.duration, 1.0, 10.0, "%.1f");
        DrawEntryRefusal(mission::StepField_Duration, step.duration);
    }
    ui::KitCheckbox("Turn to a direction##ms_set_attitude", &step.setAttitude);
    if (step.setAttitude) DrawDirectionFields(step);
    ui::KitCheckbox("Set the engine##ms_set_engine", &step.setEngine);
    if (step.setEngine) {
        ImGui::SameLine();
        ui::KitCheckbox("On##ms_engine_on", &step.engineOn);
    }
    ui::KitCheckbox("Set the throttle##ms_set_throttle", &step.setThrottle);
    if (step.setThrottle) {
        const mission::SequenceStepRange& range = mission::GetSequenceStepRange(mission::StepField_Throttle);
        float percent = static_cast<float>(std::isfinite(step.throttle) ? step.throttle * 100.0 : 0.0);
        ImGui::SetNextItemWidth(-1.0f);
        if (ui::KitSliderFloat("##ms_throttle", &percent, static_cast<float>(range.minimum * 100.0),
                               static_cast<float>(range.maximum * 100.0), "%.0f%%"))
            step.throttle = static_cast<double>(percent) / 100.0;
        DrawEntryRefusal(mission::StepField_Throttle, step.throttle);
    }
}

}  // namespace

void DrawCommandInspector(ToolWindowContext& context, bool full) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    WorkspaceUiState& ui = *context.uiState;
    const SequenceStep* selected = SelectedSequenceStep(ui, snapshot.missionSequence);
    if (!selected) {
        Heading("NOTHING SELECTED");
        ImGui::TextColored(ui::MutedTextColor(), "Select a command to see and change it.");
        return;
    }
    // The selected step is copied now: the buttons below may push requests, but the sequence itself
    // only changes after the frame.
    const SequenceStep original = *selected;
    const int32_t index = ui.editedStepIndex;
    char subtitle[96];
    std::snprintf(subtitle, sizeof subtitle, "%02d  /  %.47s", index + 1, original.label);
    Heading(subtitle);

    PushFieldFrames();
    DrawFields(ui.editedStep);
    PopFieldFrames();
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();

    const bool changed = !engine::core::SequenceStepsEqual(ui.editedStep, original);
    if (changed) ImGui::TextColored(ui::WarningColor(1.0f), "Changes not applied yet.");

    // A finite value is brought into the ranges every suggested step is held to; an entry that is no
    // number stays as typed, with its sentence under the field, and nothing is applied until it is mended.
    SequenceStep applied = ui.editedStep;
    mission::ClampSequenceStep(applied);
    const bool entryRefused = mission::FindStepFieldOutOfRange(applied, true) >= 0;
    ImGui::BeginDisabled(!changed || entryRefused);
    if (ui::DrawToggleButton("Apply##ms_apply", changed && !entryRefused, {80.0f, 28.0f})) {
        ui.editedStep = applied;
        ActionRequest request = MakeActionRequest(ActionId_EditSequenceStep);
        request.stepIndex = index;
        request.startAfterLastStep = false;
        request.step = applied;
        PushActionRequest(*context.queue, request);
    }
    ImGui::EndDisabled();
    ImGui::BeginDisabled(!changed);
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawToggleButton("Revert##ms_revert", false, {80.0f, 28.0f})) ui.editedStep = original;
    ImGui::EndDisabled();

    ImGui::BeginDisabled(full);
    if (ui::DrawToggleButton("Duplicate##ms_inspector_duplicate", false, {92.0f, 28.0f})) {
        SequenceStep copy = original;
        copy.start = NextStepStart(snapshot);
        PushActionRequest(*context.queue, MakeAddStepRequest(copy));
    }
    ImGui::EndDisabled();
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawToggleButton("Delete##ms_inspector_delete", false, {76.0f, 28.0f})) {
        PushActionRequest(*context.queue, MakeRemoveStepRequest(index));
        ClearSequenceSelection(ui);
    }
}

}  // namespace tavrin::workspace
