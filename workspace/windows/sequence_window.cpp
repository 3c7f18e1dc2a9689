/*
 * Draws the Mission Sequence window each frame and turns clicks into queued requests.
 * DrawSequenceWindow first drops a selection that no longer fits, then draws the tool row, the
 * columns the width allows and the status strip. When the palette or the inspector has no column,
 * DrawListColumn puts its replacement under the list. Adding and deleting go through context.queue
 * and leave the snapshot alone, while the selection in context.uiState changes at once. The limit
 * flag `full` is worked out once per frame and passed down, so the add controls agree.
 */
#include "workspace/windows/sequence_window.h"

#include <algorithm>
#include <cstdio>

#include <string>

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/chip_row.h"
#include "workspace/windows/sequence_rules.h"
#include "workspace/windows/window_text_colors.h"

namespace tavrin::workspace {

namespace {

// The start comes from the snapshot, after the end of its last-ending step, so a new command does
// not begin inside an existing one.
void PushNewStep(ToolWindowContext& context, int32_t kind) {
    PushActionRequest(*context.queue, MakeAddStepRequest(MakeStepPreset(kind, NextStepStart(*context.snapshot))));
}

// Keeps every field of the original but the start, which moves behind the existing steps; the
// original is not changed.
void PushDuplicate(ToolWindowContext& context, const engine::core::SequenceStep& step) {
    engine::core::SequenceStep copy = step;
    copy.start = NextStepStart(*context.snapshot);
    PushActionRequest(*context.queue, MakeAddStepRequest(copy));
}

void DrawToolRow(ToolWindowContext& context, bool full) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    WorkspaceUiState& ui = *context.uiState;
    // Looked up once, before any chip is drawn, so Duplicate and Delete judge the same selection
    // even if Add clears it in between.
    const engine::core::SequenceStep* selected = SelectedSequenceStep(ui, snapshot.missionSequence);
    ChipRow row = BeginChipRow(24.0f);
    NextChip(row, 0.0f);
    if (ui::DrawChipButton("##ms_add", "+  Add", false, !full, 24.0f)) {
        const engine::core::SequenceStep step = MakeStepPreset(SequencePreset_Burn, NextStepStart(snapshot));
        PushActionRequest(*context.queue, MakeAddStepRequest(step));
        // The new Burn becomes the working copy while no row is selected; the clear that follows
        // resets only the open flag and the index.
        ui.editedStep = step;
        ClearSequenceSelection(ui);
    }
    AfterChip(row);
    NextChip(row, 4.0f);
    // The second test of `selected` guards the dereference itself, without relying on a disabled
    // chip never reporting a click.
    if (ui::DrawChipButton("##ms_duplicate", "Duplicate", false, selected && !full, 24.0f) && selected)
        PushDuplicate(context, *selected);
    AfterChip(row);
    NextChip(row, 4.0f);
    if (ui::DrawChipButton("##ms_delete", "Delete", false, selected != nullptr, 24.0f) && selected) {
        // The index must be read before the clear, which sets it to -1. The selection is dropped
        // because, after the removal, the same index would name the following step or none.
        PushActionRequest(*context.queue, MakeRemoveStepRequest(ui.editedStepIndex));
        ClearSequenceSelection(ui);
    }
    AfterChip(row);
    NextChip(row, 12.0f);
    const ToolWindowState* assist = GetToolWindowState(ui, ToolWindow_MissionAssist);
    // A missing window state counts as closed, so the chip then asks to open it.
    const bool assistOpen = assist && assist->open;
    if (ui::DrawChipButton("##ms_assist", "MISSION ASSIST", assistOpen, true, 24.0f))
        SetToolWindowOpen(ui, ToolWindow_MissionAssist, !assistOpen);
    AfterChip(row);

    char count[32];
    FormatCommandCount(snapshot.stepCount, count, sizeof count);
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
    // Measured while the mono font is pushed, as the text is drawn in it; another font would give
    // a width that misses the right edge.
    const ImVec2 size = ImGui::CalcTextSize(count);
    const float right = row.left + ImGui::GetContentRegionAvail().x;
    // Sits at the right edge, but gives way to the chips in a narrow window: it never starts less
    // than 12 pixels after row.x.
    ImGui::GetWindowDrawList()->AddText({std::max(row.x + 12.0f, right - size.x), row.top + (24.0f - size.y) / 2.0f},
                                        ImGui::ColorConvertFloat4ToU32(ui::kGold), count);
    ui::PopUiFont(pushed);
    EndChipRow(row);
}

void DrawListColumn(ToolWindowContext& context, bool full, bool paletteShown, bool inspectorShown) {
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    bool pushed = ui::PushUiFont(fonts.boldDisplay);
    ImGui::TextColored(WindowPrimaryTextColor(), "MISSION SEQUENCE");
    ui::PopUiFont(pushed);
    const WorkspaceObjectRow* row = SelectedObjectRow(snapshot);
    pushed = ui::PushUiFont(fonts.mono);
    // The precision stops the name at 64 bytes; without a selected object the line says "None".
    ImGui::TextColored(WindowSecondaryTextColor(), "ORDERED COMMANDS  \xC2\xB7  CONTROLLED CRAFT  %.64s",
                       row ? row->name : "None");
    ui::PopUiFont(pushed);
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    DrawCommandList(context);

    if (!paletteShown) {
        ImGui::Spacing();
        int32_t count = 0;
        const SequencePaletteRow* palette = GetSequencePalette(&count);
        // Stands in for the hidden palette with its first three rows. Their `available` flag is
        // not tested here, so those rows must remain commands that can run.
        for (int32_t i = 0; i < 3 && i < count; ++i) {
            if (i > 0) ImGui::SameLine(0.0f, 4.0f);
            char label[48];
            // ImGui shows only the part before "##" and uses the whole label for the id: row 0
            // shows as "+ Burn".
            std::snprintf(label, sizeof label, "+ %s##ms_quick_%d", palette[i].name, i);
            // BeginDisabled needs its EndDisabled whether `full` is true or false, so neither may
            // be made conditional.
            ImGui::BeginDisabled(full);
            if (ui::DrawToggleButton(label, false, {84.0f, 24.0f})) {
                PushNewStep(context, palette[i].kind);
                ClearSequenceSelection(*context.uiState);
            }
            ImGui::EndDisabled();
        }
    }
    if (full) ImGui::TextColored(ui::WarningColor(1.0f), "Command limit reached (%d).", kMaxSequenceCommands);
    // DrawSequenceWindow skips the inspector column in exactly this case, so the inspector is
    // drawn once per frame, here or there.
    if (!inspectorShown) {
        ImGui::Spacing();
        DrawCommandInspector(context, full);
    }
}

// The parts are joined by the same spaced dot that DrawStatusStrip passes to FitLeadingParts;
// change both together, or the hints are no longer split where intended.
constexpr const char* kSequenceHints = "Select a row to inspect  \xC2\xB7  Keyboard input overrides a running command  "
                                       "\xC2\xB7  Mission Assist can propose changes";

void DrawStatusStrip(const WorkspaceSnapshot& snapshot) {
    const bool dark = ui::IsDarkTheme();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec4 fill = dark ? ImVec4(0.012f, 0.018f, 0.024f, 1.0f) : ImVec4(0.031f, 0.031f, 0.031f, 1.0f);
    // Reaches 12 pixels past the content on both sides, while the text stays aligned with the
    // content.
    drawList->AddRectFilled({at.x - 12.0f, at.y}, {at.x + width + 12.0f, at.y + 26.0f},
                            ImGui::ColorConvertFloat4ToU32(fill));
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ImFont* mono = fonts.mono ? fonts.mono : ImGui::GetFont();
    const float size = ui::FontScale(mono, 12.0f);
    drawList->AddText(mono, size, {at.x, at.y + 5.0f}, ImGui::ColorConvertFloat4ToU32(ui::kGold),
                      snapshot.paused ? "READY  \xC2\xB7  SEQUENCE EDITOR" : "RUNNING  \xC2\xB7  SEQUENCE EDITOR");
    const ImVec4 hint = dark ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
    // The hints that fit whole; a narrow window drops the last ones rather than cutting one off.
    std::string hints;
    // The first 240 pixels are kept for the state text, so a strip 1000 wide leaves 760 for hints.
    ui::FitLeadingParts(hints, kSequenceHints, "  \xC2\xB7  ", width - 240.0f, mono, size);
    drawList->AddText(mono, size, {at.x + 240.0f, at.y + 5.0f}, ImGui::ColorConvertFloat4ToU32(hint), hints.c_str());
    // Draw-list calls do not move the cursor; this reserves the strip's height in the layout.
    ImGui::Dummy({width, 26.0f});
}

}  // namespace

void DrawSequenceWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_MissionSequence)) {
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        // Has to run before the tool row, list and inspector, which all read the selection,
        // because the sequence may have shrunk since the last frame.
        CheckSequenceSelection(*context.uiState, snapshot.missionSequence);
        const bool full = SequenceListFull(snapshot.stepCount);
        DrawToolRow(context, full);
        ImGui::Spacing();
        ui::DrawRule();

        // Read after the tool row and rule, so the columns share only the height that is left.
        const ImVec2 available = ImGui::GetContentRegionAvail();
        const SequenceColumns columns = LayoutSequenceColumns(available.x, available.y);
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
        if (columns.paletteShown) {
            ImGui::BeginChild("##ms_palette", {columns.paletteWidth, columns.height});
            DrawCommandPalette(context, full);
            ImGui::EndChild();
            // This gap and the one before the inspector must equal kGap in LayoutSequenceColumns,
            // which has already taken them off the list's width.
            ImGui::SameLine(0.0f, 12.0f);
        }
        ImGui::BeginChild("##ms_list", {columns.listWidth, columns.height});
        DrawListColumn(context, full, columns.paletteShown, columns.inspectorShown);
        ImGui::EndChild();
        if (columns.inspectorShown) {
            ImGui::SameLine(0.0f, 12.0f);
            ImGui::BeginChild("##ms_inspector", {columns.inspectorWidth, columns.height});
            DrawCommandInspector(context, full);
            ImGui::EndChild();
        }
        ImGui::PopStyleColor();
        DrawStatusStrip(snapshot);
    }
    // Called even when BeginWorkspaceWindow returns false, so it stays outside the block.
    EndWorkspaceWindow();
}

// Each row is an invisible button with its fill, glyph and texts painted over the same rectangle.
// It serves the wide layout only; DrawListColumn offers quick buttons otherwise.
void DrawCommandPalette(ToolWindowContext& context, bool full) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    bool pushed = ui::PushUiFont(fonts.boldDisplay);
    ImGui::TextColored(WindowPrimaryTextColor(), "COMMANDS");
    ui::PopUiFont(pushed);
    pushed = ui::PushUiFont(fonts.mono);
    ImGui::TextColored(WindowSecondaryTextColor(), "CHOOSE TO ADD");
    ui::PopUiFont(pushed);
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();

    int32_t count = 0;
    const SequencePaletteRow* rows = GetSequencePalette(&count);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    ImFont* dense = fonts.dense ? fonts.dense : ImGui::GetFont();
    for (int32_t i = 0; i < count; ++i) {
        const SequencePaletteRow& row = rows[i];
        // The button is submitted even for a row that cannot be used, so that it can still show
        // its tooltip; `enabled` filters the hover fill and the click instead.
        const bool enabled = row.available && !full;
        ImGui::PushID(i);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size{std::max(ImGui::GetContentRegionAvail().x, 1.0f), 44.0f};
        const bool clicked = ui::KitInvisibleButton("##palette", size);
        // Refers to the last item submitted, so it has to follow the button directly.
        const bool hovered = ImGui::IsItemHovered();
        if (!row.available) ui::ShowTooltip("The engine cannot run this command yet.");
        ImGui::PopID();

        const ImVec4 fill = enabled && hovered ? ui::GetKitColor(ui::KitColor_Surface)
                                                : ui::GetKitColor(ui::KitColor_Page);
        drawList->AddRectFilled(at, {at.x + size.x, at.y + size.y}, ImGui::ColorConvertFloat4ToU32(fill), 6.0f);
        // Depends on `available` alone: at the command limit the names keep their normal colour,
        // and only the hover fill and the click stop working.
        const ImU32 nameColor = ImGui::ColorConvertFloat4ToU32(
            row.available ? WindowPrimaryTextColor() : ui::GetKitColor(ui::KitColor_DisabledText));
        drawList->AddText({at.x + 10.0f, at.y + 14.0f}, nameColor, row.glyph);
        drawList->AddText({at.x + 34.0f, at.y + 5.0f}, nameColor, row.name);
        drawList->AddText(dense, ui::FontScale(dense, 12.0f), {at.x + 34.0f, at.y + 24.0f},
                          ImGui::ColorConvertFloat4ToU32(ui::GetKitColor(ui::KitColor_DisabledText)),
                          row.description);
        if (clicked && enabled) {
            PushNewStep(context, row.kind);
            ClearSequenceSelection(*context.uiState);
        }
        // Rows are 44 high with 6 between, so each starts 50 below the one before, whatever the
        // item spacing.
        ImGui::SetCursorScreenPos({at.x, at.y + size.y + 6.0f});
    }
    // An empty item after the last cursor move, so that ImGui counts the final row's spacing in
    // the child's content height.
    ImGui::Dummy({0.0f, 0.0f});
}

}  // namespace tavrin::workspace
