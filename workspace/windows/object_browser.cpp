/*
 * Lists the snapshot's objects under a fixed sequence of group headings and turns a click on a row
 * into a selection request on the action queue. For each heading the whole object list is scanned
 * again; a matching row is first formatted into text buffers and then drawn from them. The
 * highlight is read from the snapshot, so a click changes nothing here directly.
 */
#include "workspace/windows/object_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "workspace/windows/window_text_colors.h"

namespace tavrin::workspace {

// Display order of the headings. Rows are matched to them by exact text, so a row whose group is
// spelled differently from all of these is not listed.
static const char* const kObjectGroups[kObjectGroupCount] = {
    "Mission", "Solar System", "Spacecraft", "Vehicles and Stages", "Forces and Propagators", "Trajectories",
    "Outputs", "Validation",
};

const char* const* GetObjectGroups() { return kObjectGroups; }

static bool RowInGroup(const WorkspaceObjectRow& row, const char* group) {
    // The bound is the field's own size, so a group that fills its array without a terminator is
    // not read past its end.
    return std::strncmp(row.group, group, sizeof row.group) == 0;
}

bool SnapshotHasGroup(const WorkspaceSnapshot& snapshot, const char* group) {
    // A negative count lists nothing, and one above the capacity stops at the last slot.
    const int32_t count = std::clamp(snapshot.objectCount, 0, kMaxObjectRows);
    for (int32_t i = 0; i < count; ++i)
        if (RowInGroup(snapshot.objects[i], group)) return true;
    return false;
}

// Fills the separate texts a row needs: the ID, the icon with the name for drawing, the state, and
// a plain label for the tooltip.
void FormatBrowserRowTexts(const WorkspaceObjectRow& row, BrowserRowTexts& texts) {
    static_assert(sizeof texts.state == sizeof row.stateText + 1);
    // Clearing first supplies the terminator for the state: the copy below fills all but the last
    // byte, which stays zero.
    texts = {};
    std::snprintf(texts.id, sizeof texts.id, "obj_%llu", static_cast<unsigned long long>(row.id));
    // One byte longer than the field, so that a name using the whole array still ends in zero
    // before it is printed as a string.
    char name[sizeof row.name + 1] = {};
    std::memcpy(name, row.name, sizeof row.name);
    std::memcpy(texts.state, row.stateText, sizeof row.stateText);
    ui::JoinIconLabel(texts.shown, sizeof texts.shown, CategoryIcon(row.category), name);
    if (texts.state[0] != '\0')
        std::snprintf(texts.label, sizeof texts.label, "%s  %s", name, texts.state);
    else
        std::snprintf(texts.label, sizeof texts.label, "%s", name);
}

// An invisible button takes the input, then the row is painted over the same rectangle. Returns
// whether it was clicked.
bool DrawBrowserRow(const BrowserRowTexts& texts, bool selected, float indent) {
    const bool dark = ui::IsDarkTheme();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
    // Taken before the button is submitted, because the button moves the cursor on.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The cursor already stands at the indent, so what is left is the width less the indent.
    const ImVec2 size{std::max(ImGui::GetContentRegionAvail().x, 40.0f), 26.0f};
    const char* text = texts.shown;
    const char* state = texts.state;

    // The ID comes from the object, not its position, so the identical "##row" buttons stay
    // distinct and follow their object when the list is reordered.
    ImGui::PushID(texts.id);
    const bool clicked = ui::KitInvisibleButton("##row", size, nullptr, true, 0, ui::ActionItem_Row);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end{at.x + size.x, at.y + size.y};
    // Selection wins over hover, so a selected row looks the same under the mouse.
    if (selected) {
        const ImVec4 fill = ui::KitColorFor(ui::KitColor_Surface, dark);
        drawList->AddRectFilled(at, end, ImGui::ColorConvertFloat4ToU32(fill), 2.0f);
        drawList->AddRect(at, end, ImGui::ColorConvertFloat4ToU32(ui::kGold), 2.0f, 0, 1.0f);
    } else if (hovered) {
        const ImVec4 fill = dark ? ImVec4(0.14f, 0.19f, 0.23f, 1.0f) : ImVec4(0.902f, 0.918f, 0.929f, 1.0f);
        drawList->AddRectFilled(at, end, ImGui::ColorConvertFloat4ToU32(fill), 2.0f);
    }
    if (indent > 0.0f) {
        const ImVec4 guide = dark ? ImVec4(0.25f, 0.34f, 0.40f, 0.45f) : ImVec4(0.478f, 0.478f, 0.447f, 0.45f);
        // The guide runs down the middle of the indent: with 12 pixels it stands 6 to the left of
        // the row.
        const float x = at.x - indent / 2.0f;
        drawList->AddLine({x, at.y}, {x, end.y}, ImGui::ColorConvertFloat4ToU32(guide), 1.0f);
    }

    const ui::UiFontSet& fonts = ui::GetUiFonts();
    // Pushed before any measuring, since selected rows use a different font and their widths
    // differ.
    const bool pushed = ui::PushUiFont(selected ? fonts.mono : fonts.regular);
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    const float textHeight = ImGui::CalcTextSize(text).y;
    const float room = size.x - 16.0f;   // 8 pixels in from each side
    const float gap = 12.0f;
    const float nameWidth = ImGui::CalcTextSize(text).x;
    const float stateWidth = state[0] != '\0' ? ImGui::CalcTextSize(state).x : 0.0f;
    // The state is shown whole or not at all. In a row 200 wide the room is 184: a name of 100
    // with a state of 60 needs 172 and fits, while a state of 80 needs 192 and is left out.
    const bool stateFits = state[0] != '\0' && nameWidth + gap + stateWidth <= room;
    std::string shown = text;
    // The kit scales the size it is given by the font's metric factor; the row draws at the pushed
    // font's own pixels, so it hands over the size that scales back to them.
    if (nameWidth > room) ui::EllipsizeText(shown, text, room, font, ui::KitSizeFor(font, fontSize));
    ImVec4 color;
    if (selected) color = ui::KitColorFor(ui::KitColor_StrongText, dark);
    else color = ui::KitColorFor(ui::KitColor_MutedText, dark);
    const float y = at.y + (26.0f - textHeight) / 2.0f;
    drawList->AddText({at.x + 8.0f, y}, ImGui::ColorConvertFloat4ToU32(color), shown.c_str());
    if (stateFits) {
        ImVec4 faint = color;
        faint.w *= 0.6f;
        drawList->AddText({end.x - 8.0f - stateWidth, y}, ImGui::ColorConvertFloat4ToU32(faint), state);
    }
    ui::PopUiFont(pushed);
    // The tooltip gives the full name and state only when the row had to cut or drop one of them.
    if (hovered && (nameWidth > room || (state[0] != '\0' && !stateFits))) ui::ShowTooltip(texts.label);
    return clicked;
}

void DrawObjectBrowser(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_Explorer)) {
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        const int32_t count = std::clamp(snapshot.objectCount, 0, kMaxObjectRows);
        for (const char* group : kObjectGroups) {
            // Skips the heading as well, so an empty group leaves no bare title.
            if (!SnapshotHasGroup(snapshot, group)) continue;
            ui::DrawSectionTitle(group);
            for (int32_t i = 0; i < count; ++i) {
                const WorkspaceObjectRow& row = snapshot.objects[i];
                if (!RowInGroup(row, group)) continue;
                BrowserRowTexts texts;
                FormatBrowserRowTexts(row, texts);
                if (DrawBrowserRow(texts, row.selected, 12.0f)) {
                    ActionRequest request = MakeActionRequest(ActionId_SelectObject);
                    request.object = row.id;
                    PushActionRequest(*context.queue, request);
                }
            }
        }
        ImGui::Spacing();
        ui::DrawRule();
        ImGui::PushStyleColor(ImGuiCol_Text, WindowSecondaryTextColor());
        ImGui::TextWrapped("Selected object drives all open views.");
        ImGui::PopStyleColor();
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
