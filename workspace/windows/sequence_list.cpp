// The Mission Sequence window's list of commands: one card per step entry of the snapshot, with its
// position, kind glyph, title, state and commands; a click selects the step for the inspector.
#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "engine/core/text_field.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/sequence_rules.h"
#include "workspace/windows/sequence_window.h"
#include "workspace/windows/window_text_colors.h"

namespace tavrin::workspace {

namespace {

ImU32 Packed(const ImVec4& color) { return ImGui::ColorConvertFloat4ToU32(color); }

ImVec4 WithAlpha(ImVec4 color, float alpha) { return {color.x, color.y, color.z, alpha}; }

// Paints through the window's draw list in screen coordinates, so it neither takes input nor moves
// the layout cursor; DrawCommandList has already reserved the same rectangle with its invisible
// button. `position` counts from 0.
void DrawCard(const TimelineEntry& entry, int32_t position, bool selected, bool hovered, ImVec2 at, ImVec2 size) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end{at.x + size.x, at.y + size.y};
    // The active step gets the raised fill even when it is not selected; the gold outline is kept
    // for the selection alone.
    const bool raised = selected || entry.state == TimelineState_Active;
    drawList->AddRectFilled(at, end, Packed(ui::GetKitColor(raised ? ui::KitColor_Surface : ui::KitColor_Page)),
                            2.0f);
    const ImVec4 rule = ui::GetKitColor(ui::KitColor_Rule);
    const ImVec4 outline = selected ? ui::kGold : WithAlpha(rule, hovered ? 0.9f : 0.6f);
    drawList->AddRect(at, end, Packed(outline), 2.0f, 0, 1.0f);

    // Selection turns the number and glyph gold, while the state text further down keeps its
    // status tone, so a selected card still shows its state by colour.
    const ImU32 tone = Packed(selected ? ui::kGold : ui::StatusToneColor(entry.state, 1.0f));
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ImFont* mono = fonts.mono ? fonts.mono : ImGui::GetFont();
    ImFont* regular = fonts.regular ? fonts.regular : ImGui::GetFont();
    const float monoSize = ui::FontScale(mono, 12.0f);
    const float regularSize = ui::FontScale(regular, 14.0f);
    char number[16];
    // Position 0 prints as "01" and position 11 as "12".
    std::snprintf(number, sizeof number, "%02d", position + 1);
    drawList->AddText(mono, monoSize, {at.x + 10.0f, at.y + 17.0f}, tone, number);
    drawList->AddText(regular, regularSize, {at.x + 38.0f, at.y + 17.0f}, tone, EventKindIcon(entry.kind));
    // The explicit end pointer limits drawing to the length found for the fixed-size field;
    // without it AddText would search for the terminator itself.
    const char* titleEnd = entry.title + engine::core::TextFieldLength(entry.title, sizeof entry.title);
    drawList->AddText(regular, regularSize, {at.x + 64.0f, at.y + 7.0f}, Packed(WindowPrimaryTextColor()), entry.title,
                      titleEnd);
    if (entry.stateText[0] != '\0') {
        const char* stateEnd = entry.stateText + engine::core::TextFieldLength(entry.stateText, sizeof entry.stateText);
        // Measured with the same font and size as it is drawn, to align it right: on a card ending
        // at x = 400, a text 50 wide starts at 338.
        const float width = regular->CalcTextSizeA(regularSize, 1e9f, 0.0f, entry.stateText, stateEnd).x;
        drawList->AddText(regular, regularSize, {end.x - 12.0f - width, at.y + 7.0f},
                          Packed(ui::StatusToneColor(entry.state, 1.0f)), entry.stateText, stateEnd);
    }
    if (entry.detail[0] != '\0') {
        const char* detailEnd = entry.detail + engine::core::TextFieldLength(entry.detail, sizeof entry.detail);
        // A long detail is cut 8 pixels inside the card's right edge instead of running over it.
        const ImVec4 clip{at.x, at.y, end.x - 8.0f, end.y};
        drawList->AddText(mono, monoSize, {at.x + 64.0f, at.y + 28.0f}, Packed(WindowSecondaryTextColor()), entry.detail,
                          detailEnd, 0.0f, &clip);
    }
}

}  // namespace

void DrawCommandList(ToolWindowContext& context) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    WorkspaceUiState& ui = *context.uiState;
    // Bounds the loop whatever the snapshot says; a negative count is treated as an empty list.
    const int32_t count = std::clamp(snapshot.stepCount, 0, kMaxTimelineSteps);
    if (count == 0) {
        ImGui::TextColored(ui::MutedTextColor(), "No commands yet.");
        ImGui::TextColored(ui::MutedTextColor(), "Choose Burn, Coast or Point to add one.");
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const TimelineEntry& entry = snapshot.steps[i];
        // All rows share the label "##row", so the pushed index is what keeps their ImGui ids
        // apart.
        ImGui::PushID(i);
        // Taken before the button, which moves the cursor; the card and the next row are both
        // placed from it.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size{std::max(ImGui::GetContentRegionAvail().x, 120.0f), 52.0f};
        const bool clicked = ui::KitInvisibleButton("##row", size, nullptr, true, 0, ui::ActionItem_Row);
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        // Comes before `selected` is worked out, so a clicked card is drawn as selected in the
        // same frame. Clicking the selected card again copies the step afresh over the working
        // copy. The index is the entry's own sequenceIndex, not the card's position.
        if (clicked) SelectSequenceStep(ui, snapshot.missionSequence, entry.sequenceIndex);
        const bool selected = ui.sequenceEditorOpen && entry.sequenceIndex == ui.editedStepIndex;
        DrawCard(entry, i, selected, hovered, at, size);
        // Absolute placement leaves out ImGui's item spacing: cards are 52 high with 8 between, so
        // the third starts 120 below the first.
        ImGui::SetCursorScreenPos({at.x, at.y + size.y + 8.0f});
    }
    // ImGui expects an item after a cursor move before it counts the new position in the content
    // size; this empty one closes the last SetCursorScreenPos.
    ImGui::Dummy({0.0f, 0.0f});
}

}  // namespace tavrin::workspace
