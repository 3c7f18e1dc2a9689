/*
 * Draws a fixed table of keys as a floating window, one line per row, with a separator above a row
 * that names a group. Callers that ask for the rows get the same table, so an edited row changes
 * for them and for the window alike. The UI state's flag decides whether anything is drawn, and
 * the close box clears it after the window has ended.
 */
#include "workspace/core/shortcuts_window.h"

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

namespace {

// A null group continues the group above it, so moving a row past a named one changes its group.
const ShortcutRow kRows[] = {
    {"Simulation", "P", "Pause / resume"},
    {nullptr, "F", "Reset current run"},
    {nullptr, "= / -", "Time scale faster / slower"},
    {nullptr, "Esc", "Quit"},
    {"Camera", "Tab", "Cycle camera target"},
    {nullptr, "C", "Cycle camera mode"},
    {nullptr, "1-6", "Fixed view: top/left/right/bottom/front/back"},
    {"Physics", "V", "Toggle trajectory prediction"},
    {nullptr, "H", "Show / hide the paths flown"},
    {nullptr, "J", "Toggle J2 perturbation"},
    {"Spacecraft", "W / S", "Throttle up / down"},
    {nullptr, "T", "Toggle engine"},
    {nullptr, "Space / Shift", "Engine hold"},
    {nullptr, "X", "Throttle cutoff"},
    {nullptr, "Up / Down", "Pitch"},
    {nullptr, "Left / Right", "Yaw"},
    {nullptr, "Q / E", "Roll"},
};

ImVec4 KeyColor() { return ui::GetKitColor(ui::KitColor_StrongText); }

}  // namespace

const ShortcutRow* GetShortcutRows(int* count) {
    if (count != nullptr) *count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

void DrawShortcutLine(const char* key, const char* description) {
    const bool pushed = ui::PushFontSized(ui::GetUiFonts().mono, 12.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, KeyColor());
    ImGui::TextUnformatted(key);
    ImGui::PopStyleColor();
    ui::PopUiFont(pushed);
    // The descriptions line up at x 96; a key that reaches past it keeps a gap instead of overlapping.
    const float keyEnd = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetScrollX();
    // A key ending at x 88 puts its description at 96; one ending at 90 puts it at 98, after the 8
    // pixel gap.
    if (keyEnd + 8.0f <= 96.0f) ImGui::SameLine(96.0f);
    else ImGui::SameLine(0.0f, 8.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ui::MutedTextColor());
    ImGui::TextUnformatted(description);
    ImGui::PopStyleColor();
}

void DrawShortcutsWindow(WorkspaceUiState& uiState) {
    if (!uiState.shortcutsOpen) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The 0.5 pivot centres the window at its first use; after that ImGui keeps the place the user
    // gave it.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    // Equal least and greatest widths fix the width at 360, while the height follows the rows.
    ImGui::SetNextWindowSizeConstraints(ImVec2(360.0f, 0.0f), ImVec2(360.0f, 100000.0f));
    ImGui::SetNextWindowBgAlpha(1.0f);
    bool open = true;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
    if (ui::KitBeginWindow("Keyboard Shortcuts", &open, flags)) {
        for (const ShortcutRow& row : kRows) {
            if (row.group != nullptr) ImGui::SeparatorText(row.group);
            DrawShortcutLine(row.key, row.description);
        }
    }
    // ImGui wants End even when the window's begin returned false, so it stands outside the if.
    ImGui::End();
    if (!open) uiState.shortcutsOpen = false;
}

}  // namespace tavrin::workspace
