// The kit's controls: styled buttons, pills, toggles, segmented controls,
// chips, tags, list and option rows, links, tooltips and menu items. Each is
// an invisible button that carries the interaction with the look painted into
// the window's draw list in the current theme. Each returns whether it was
// clicked this frame; a disabled control never reports a click.
#pragma once
#include <cstddef>
#include <cstdint>

#include <imgui.h>

namespace tavrin::ui {

// One tab of the screen top bar.
struct TopBarTab {
    const char* identifier;
    const char* label;
    bool selected;
    bool enabled;
    const char* tooltip;  // may be null
};

bool DrawStyledButton(const char* identifier, ImVec2 position, ImVec2 size, const char* label, int32_t kind, bool enabled);
bool DrawPillButton(const char* identifier, ImVec2 position, float width, const char* label, bool selected, bool enabled,
                    bool onDarkBar, bool withArrow);
bool DrawToggleButton(const char* label, bool selected, ImVec2 size);
int32_t DrawSegmentedControl(const char* const* labels, const char* const* tooltips, int32_t count, int32_t selectedIndex);
float EqualItemWidth(int32_t count);
bool DrawChipButton(const char* identifier, const char* label, bool selected, bool enabled, float height);
bool DrawIconChip(const char* identifier, const char* iconGlyph, const char* label, bool selected, bool enabled, float height);
bool DrawIconButton(const char* identifier, const char* glyph, bool selected, bool enabled);
void JoinIconLabel(char* buffer, size_t size, const char* glyph, const char* label);
float DrawTag(ImDrawList* drawList, ImVec2 position, const char* text, bool outlined);
bool DrawFilterTag(const char* identifier, ImVec2 position, const char* label, bool selected);
float MeasureTagWidth(const char* label);
float MeasureChipWidth(const char* label, int32_t kind);
bool DrawListRow(const char* identifier, const char* title, const char* subtitle, const char* rightLabel);
bool DrawOptionRow(const char* identifier, ImVec2 position, float width, const char* code, const char* title,
                   const char* description, bool selected);
bool DrawTextLink(const char* identifier, ImVec2 position, const char* text, float size);
bool PlaceInvisibleButton(const char* identifier, ImVec2 position, ImVec2 size);
void ShowTooltip(const char* text);
// The same for a rectangle drawn by hand (a control whose last item is its label): while the mouse is
// over [min, max] in the hovered window.
void ShowTooltipOver(ImVec2 min, ImVec2 max, const char* text);
// ShowTooltipOver for an item of a bar whose titles, and the page under it, must stay readable: the
// tooltip opens above [min, max] (kept on the screen) rather than under the pointer.
void ShowTooltipAbove(ImVec2 min, ImVec2 max, const char* text);
// ShowTooltip for an item of a menu: the tooltip opens beside the menu at the item's height (right of
// it where the screen has room, else left), never over the items below the one hovered.
void ShowTooltipBesideMenu(const char* text);
// Opens the tooltip `text` this frame beside the column [columnMin, columnMax] (a menu, a bar) with
// its first line at `lineTop`: right of the column where the screen has room, else left of it.
void SetTooltipBeside(ImVec2 columnMin, ImVec2 columnMax, float lineTop, const char* text);
bool DrawMenuItem(const char* label, const char* shortcut, bool checked, bool enabled);

// Label width without its "##" identifier part.
float VisibleLabelWidth(const char* label);

}  // namespace tavrin::ui
