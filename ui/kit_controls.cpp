/*
 * Draws the kit's buttons, chips, tags, rows, links and tooltips, each call laying out, painting
 * and answering for one frame. Many controls follow one path: an invisible button claims the area,
 * its hover and press state choose the colours, and shapes and text are painted over it. Item
 * queries in Dear ImGui speak of the last item submitted, so hover is read before anything else is
 * added. Nothing is remembered between calls: the caller holds the selection and acts on the
 * returned click.
 */
#include "ui/kit_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <imgui_internal.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::ui {

bool DrawStyledButton(const char* identifier, ImVec2 position, ImVec2 size, const char* label, int32_t kind, bool enabled) {
    ImGui::SetCursorScreenPos(position);
    const bool pressed = KitInvisibleButton(identifier, size, label, enabled);
    // Masked with `enabled`, so a disabled button shows neither the hover or held colours nor the
    // hand cursor.
    const bool hovered = enabled && ImGui::IsItemHovered();
    const bool held = enabled && ImGui::IsItemActive();
    const ButtonColors colors = ButtonColorsFor(kind);
    ImVec4 fill = colors.fill;
    // Order matters: a held button is normally hovered too, so testing hover first would hide the
    // held colour.
    if (!enabled) fill = GetKitColor(KitColor_Surface);
    else if (held) fill = colors.held;
    else if (hovered) fill = colors.hovered;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, position, AddVec2(position, size), fill, kind == 4 ? 3.0f : 10.0f);
    DrawFittedCenteredText(position, size, label ? label : "",
                           enabled ? colors.text : GetKitColor(KitColor_DisabledText), GetKitFonts().bold, 12.0f, 6.0f);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return enabled && pressed;
}

bool DrawPillButton(const char* identifier, ImVec2 position, float width, const char* label, bool selected, bool enabled,
                    bool onDarkBar, bool withArrow) {
    const ImVec2 size = {width, 32.0f};
    ImGui::SetCursorScreenPos(position);
    const bool pressed = KitInvisibleButton(identifier, size, label, enabled);
    const bool hovered = enabled && ImGui::IsItemHovered();
    ImVec4 fill, text;
    // Selection outranks the bar: gold when selected, otherwise paper on a dark bar and ink
    // elsewhere. Text takes the contrasting colour.
    if (selected) {
        fill = hovered ? kGoldHovered : kGold;
        text = kInk;
    } else if (onDarkBar) {
        fill = hovered ? kPaperHovered : kPaper;
        text = kInk;
    } else {
        fill = hovered ? kInkHovered : kInk;
        text = kPaper;
    }
    // Only the alpha changes, after the look is chosen, so a disabled pill keeps the hue of its
    // state.
    if (!enabled) {
        fill.w = 0.35f;
        text.w = 0.55f;
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, position, AddVec2(position, size), fill, 10.0f);
    if (withArrow) {
        // The head's strokes meet at x + 14, so the arrow points left. The shaft ends at x + 25
        // and the label starts 8 pixels later; it is neither centred nor fitted here, so `width`
        // must leave room for it. The 16 is half the fixed height of 32.
        const float x = position.x, cy = position.y + 16.0f;
        const ImU32 c = ToU32Color(text);
        drawList->AddLine({x + 14, cy}, {x + 25, cy}, c, 1.5f);
        drawList->AddLine({x + 14, cy}, {x + 18, cy - 4}, c, 1.5f);
        drawList->AddLine({x + 14, cy}, {x + 18, cy + 4}, c, 1.5f);
        ImVec2 labelSize;
        MeasureText(labelSize, label, GetKitFonts().bold, 12.0f);
        DrawTextAt({x + 33, cy - labelSize.y * 0.5f}, label, text, GetKitFonts().bold, 12.0f);
    } else {
        DrawFittedCenteredText(position, size, label, text, GetKitFonts().bold, 12.0f, 6.0f);
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return enabled && pressed;
}

// Selection outranks the theme; an unselected button contrasts with it, paper on dark and ink on
// light. The colours are pushed as style, so KitButton picks among them by its own hover and press
// state.
bool DrawToggleButton(const char* label, bool selected, ImVec2 size) {
    ImVec4 normal, hovered, active, text;
    if (selected) {
        normal = kGold, hovered = kGoldHovered, active = kGoldPressed, text = kInk;
    } else if (IsDarkTheme()) {
        normal = kPaper, hovered = kPaperHovered, active = kPaperPressed, text = kInk;
    } else {
        normal = kInk, hovered = kInkHovered, active = kInkPressed, text = kPaper;
    }
    ImGui::PushStyleColor(ImGuiCol_Button, normal);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, active);
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const bool clicked = KitButton(label, size);
    // The counts must equal the pushes above, two variables and four colours, or the style leaks
    // into later widgets.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
    return clicked;
}

float VisibleLabelWidth(const char* label) {
    if (!label) return 0.0f;
    // Text from "##" on belongs to the identifier and is not shown: "Save##top" is measured as
    // "Save". Without the marker `end` is null and the whole label is measured.
    const char* end = std::strstr(label, "##");
    return ImGui::CalcTextSize(label, end).x;
}

// Returns the index clicked in this frame, or -1 when there is none or no labels are given. The
// selection is not changed here; the caller stores the index and passes it back.
int32_t DrawSegmentedControl(const char* const* labels, const char* const* tooltips, int32_t count, int32_t selectedIndex) {
    if (!labels || count <= 0) return -1;
    // Equal shares after the 4-pixel gaps: 308 available for three segments gives (308 - 8) / 3 =
    // 100.
    const float segment = (ImGui::GetContentRegionAvail().x - static_cast<float>(count - 1) * 4.0f) / static_cast<float>(count);
    float widest = 0.0f;
    for (int32_t i = 0; i < count; ++i) widest = ImMax(widest, VisibleLabelWidth(labels[i]));
    // The widest label decides for the whole row, so the segments never mix fonts. The 8 is the 4
    // pixels of padding on each side: with segments of 100, a label of 95 exceeds 92 and asks for
    // the dense font. `dense` remembers whether a push took place, for the matching pop.
    const bool dense = widest > segment - 8.0f && PushUiFont(GetKitFonts().dense);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {4.0f, ImGui::GetStyle().FramePadding.y});
    int32_t clicked = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) ImGui::SameLine(0, 4);
        if (DrawToggleButton(labels[i], i == selectedIndex, {segment, 24.0f})) clicked = i;
        // Has to follow its own button directly, since ShowTooltip asks about the last item.
        if (tooltips && tooltips[i]) ShowTooltip(tooltips[i]);
    }
    ImGui::PopStyleVar();
    PopUiFont(dense);
    return clicked;
}

float EqualItemWidth(int32_t count) {
    const float available = ImGui::GetContentRegionAvail().x;
    // Also keeps a count of zero away from the division. Otherwise 316 available, three items and
    // a spacing of 8 give (316 - 16) / 3 = 100.
    if (count <= 1) return available;
    return (available - static_cast<float>(count - 1) * ImGui::GetStyle().ItemSpacing.x) / static_cast<float>(count);
}

// The chip look shared by the text, icon and icon-only chips.
static bool DrawChipBox(const char* identifier, const char* text, float width, float height, bool selected, bool enabled) {
    // Taken before the button is submitted, because that moves the cursor on.
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const ImVec2 size = {width, height};
    const bool pressed = KitInvisibleButton(identifier, size, text, enabled);
    const bool hovered = ImGui::IsItemHovered();
    // The box is coloured as if enabled, and only the text below uses the real state, so a
    // disabled chip keeps its frame and background.
    const ChipColors look = MakeChipStyle(selected, true);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, position, AddVec2(position, size), hovered ? look.hovered : look.background, 2.0f);
    StrokeRect(drawList, position, AddVec2(position, size), look.border, 2.0f);
    // The label goes straight onto the draw list, at the size its width was measured at: the chip
    // stays one item, so a chip after it on the same line keeps the same top.
    const bool pushed = PushUiFont(GetKitFonts().regular);
    const ImVec2 textSize = ImGui::CalcTextSize(text);
    drawList->AddText({position.x + (size.x - textSize.x) * 0.5f, position.y + (size.y - textSize.y) * 0.5f},
                      ToU32Color(MakeChipStyle(selected, enabled).text), text);
    PopUiFont(pushed);
    if (!enabled) ImGui::SetMouseCursor(ImGuiMouseCursor_NotAllowed);
    return enabled && pressed;
}

static float RegularTextWidth(const char* text) {
    // Measures in the font DrawChipBox draws with, whatever font is current, so the chip's padding
    // stays right.
    const bool pushed = PushUiFont(GetKitFonts().regular);
    const float width = ImGui::CalcTextSize(text ? text : "").x;
    PopUiFont(pushed);
    return width;
}

bool DrawChipButton(const char* identifier, const char* label, bool selected, bool enabled, float height) {
    // Leaves 10 pixels on each side and rounds up to whole pixels: text 47.3 wide gives a chip of
    // 68.
    return DrawChipBox(identifier, label ? label : "", std::ceil(RegularTextWidth(label) + 20.0f), height, selected, enabled);
}

bool DrawIconChip(const char* identifier, const char* iconGlyph, const char* label, bool selected, bool enabled, float height) {
    char text[160];
    // A longer label is cut to 159 bytes. The width is measured from the cut text, so the chip
    // fits what is drawn.
    std::snprintf(text, sizeof text, "%s %s", iconGlyph ? iconGlyph : "", label ? label : "");
    return DrawChipBox(identifier, text, RegularTextWidth(text) + 20.0f, height, selected, enabled);
}

bool DrawIconButton(const char* identifier, const char* glyph, bool selected, bool enabled) {
    // A fixed square, so buttons in a row stay the same size however wide their glyphs are.
    return DrawChipBox(identifier, glyph ? glyph : "", 24.0f, 24.0f, selected, enabled);
}

void JoinIconLabel(char* buffer, size_t size, const char* glyph, const char* label) {
    // The space is written even without a glyph, so the result then starts with one. Text beyond
    // size - 1 bytes is cut.
    std::snprintf(buffer, size, "%s %s", glyph ? glyph : "", label ? label : "");
}

// Paints only and submits no item, so there is nothing to click or query. The returned width, text
// plus 16, lets the caller place what comes next.
float DrawTag(ImDrawList* drawList, ImVec2 position, const char* text, bool outlined) {
    ImVec2 textSize;
    MeasureText(textSize, text, GetKitFonts().mono, 12.0f);
    const ImVec2 size = {textSize.x + 16.0f, 22.0f};
    if (outlined) StrokeRect(drawList, position, AddVec2(position, size), kGold, 3.0f);
    else FillRect(drawList, position, AddVec2(position, size), kGold, 3.0f);
    // Drawn through the draw list so the tag does not move the cursor.
    const bool pushed = PushFontSized(GetKitFonts().mono, 12.0f);
    drawList->AddText({position.x + (size.x - textSize.x) * 0.5f, position.y + (size.y - textSize.y) * 0.5f},
                      ToU32Color(outlined ? kGold : kInk), text ? text : "");
    PopUiFont(pushed);
    return size.x;
}

float MeasureTagWidth(const char* label) {
    ImVec2 size;
    MeasureText(size, label, GetKitFonts().mono, 12.0f);
    // 10 pixels on each side, the width DrawFilterTag uses. DrawTag pads by 8 a side and returns
    // its own width.
    return size.x + 20.0f;
}

bool DrawFilterTag(const char* identifier, ImVec2 position, const char* label, bool selected) {
    const ImVec2 size = {MeasureTagWidth(label), 26.0f};
    ImGui::SetCursorScreenPos(position);
    const bool pressed = KitInvisibleButton(identifier, size, label);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // A selected tag is a solid block without a border, and hovering changes only its cursor. The
    // label switches to the page colour to stand out on it.
    if (selected) {
        FillRect(drawList, position, AddVec2(position, size), GetKitColor(KitColor_StrongText), 3.0f);
    } else {
        FillRect(drawList, position, AddVec2(position, size),
                 GetKitColor(hovered ? KitColor_Surface : KitColor_Popup), 3.0f);
        StrokeRect(drawList, position, AddVec2(position, size), GetKitColor(KitColor_Border), 3.0f);
    }
    DrawCenteredText(position, size, label, GetKitColor(selected ? KitColor_Page : KitColor_MutedText),
                     GetKitFonts().mono, 12.0f);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return pressed;
}

float MeasureChipWidth(const char* label, int32_t kind) {
    ImVec2 size;
    MeasureText(size, label, GetKitFonts().bold, 12.0f);
    // Text 40 wide gives 60 for kind 4 and 62 for the others.
    return size.x + (kind == 4 ? 20.0f : 22.0f);
}

// Takes the full remaining width at a fixed height of 56. Every part is placed from the saved
// top-left corner, so the cursor moving meanwhile does not matter.
bool DrawListRow(const char* identifier, const char* title, const char* subtitle, const char* rightLabel) {
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const bool pressed = KitInvisibleButton(identifier, {width, 56.0f}, title, true, 0, ActionItem_Row);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (hovered) {
        FillRect(drawList, position, {position.x + width, position.y + 56}, GetKitColor(KitColor_Window), 0.0f);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    drawList->AddLine({position.x, position.y + 56}, {position.x + width, position.y + 56},
                      ToU32Color(GetKitColor(KitColor_Surface)), 1.0f);
    const UiFontSet& fonts = GetKitFonts();
    ImVec2 rightSize = {0, 0};
    const bool hasRight = rightLabel && *rightLabel;
    if (hasRight) MeasureText(rightSize, rightLabel, fonts.bold, 14.0f);
    // The 60 is 20 at the left edge, 20 at the right and a gap of 20 before the right label. In a
    // row 400 wide with a label of 50, the limit is 290: the title ends by 310 and the label
    // starts at 330.
    const float limit = width - 60.0f - rightSize.x;
    std::string shortened;
    EllipsizeText(shortened, title, limit, fonts.bold, 14.0f);
    DrawTextAt({position.x + 20, position.y + 10.45f}, shortened.c_str(), GetKitColor(KitColor_StrongText), fonts.bold, 14.0f);
    if (subtitle && *subtitle) {
        EllipsizeText(shortened, subtitle, limit, fonts.dense, 12.0f);
        DrawTextAt({position.x + 20, position.y + 10.45f + 18.9f}, shortened.c_str(), GetKitColor(KitColor_MutedText),
                   fonts.dense, 12.0f);
    }
    if (hasRight) {
        ImVec2 x;
        // One letter gives the line height, so the label's own text does not affect its vertical
        // place.
        MeasureText(x, "X", fonts.bold, 14.0f);
        DrawTextAt({position.x + width - 20 - rightSize.x, position.y + (56 - x.y) * 0.5f}, rightLabel,
                   GetKitColor(KitColor_LinkGold), fonts.bold, 14.0f);
    }
    // Moves past the 56-pixel row and its 1-pixel line. The empty item makes the window count the
    // moved cursor in its content size. It also becomes the last item, so item queries after this
    // call no longer refer to the row.
    ImGui::SetCursorScreenPos({position.x, position.y + 57});
    ImGui::Dummy({0, 0});
    return pressed;
}

bool DrawOptionRow(const char* identifier, ImVec2 position, float width, const char* code, const char* title,
                   const char* description, bool selected) {
    const ImVec2 size = {width, 52.0f};
    ImGui::SetCursorScreenPos(position);
    const bool pressed = KitInvisibleButton(identifier, size, title, true, 0, ActionItem_Row);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // Selection outranks hover, so a selected row keeps its gold border and page fill under the
    // pointer.
    if (selected) {
        FillRect(drawList, position, AddVec2(position, size), GetKitColor(KitColor_Page), 3.0f);
        StrokeRect(drawList, position, AddVec2(position, size), kGold, 3.0f);
    } else if (hovered) {
        FillRect(drawList, position, AddVec2(position, size), GetKitColor(KitColor_Surface), 3.0f);
    }
    const UiFontSet& fonts = GetKitFonts();
    float column = position.x + 12;
    if (code && *code) {
        DrawTextAt({position.x + 12, position.y + 17.9f}, code, selected ? kGold : GetKitColor(KitColor_DisabledText),
                   fonts.mono, 12.0f);
        // A fixed column, so titles line up among rows that have a code. The code has 32 pixels
        // and is not measured; without one the title starts at 12.
        column = position.x + 44;
    }
    DrawTextAt({column, position.y + 8.8f}, title, GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
    DrawTextAt({column, position.y + 8.8f + 16.2f + 2.0f}, description, GetKitColor(KitColor_MutedText), fonts.dense, 12.0f);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return pressed;
}

bool DrawTextLink(const char* identifier, ImVec2 position, const char* text, float size) {
    ImVec2 textSize;
    MeasureText(textSize, text, GetKitFonts().dense, size);
    const ImVec4 gold = GetKitColor(KitColor_LinkGold);
    DrawTextAt(position, text, gold, GetKitFonts().dense, size);
    // The button goes over text already drawn, so the cursor is set back to the same corner. An
    // empty text measures no width, while Dear ImGui wants invisible buttons with non-zero sides,
    // hence at least 1 pixel each way.
    ImGui::SetCursorScreenPos(position);
    const bool pressed = KitInvisibleButton(identifier, {ImMax(textSize.x, 1.0f), ImMax(textSize.y, 1.0f)}, text);
    if (ImGui::IsItemHovered()) {
        ImGui::GetWindowDrawList()->AddLine({position.x, position.y + textSize.y},
                                            {position.x + textSize.x, position.y + textSize.y}, ToU32Color(gold), 1.0f);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    return pressed;
}

// Draws nothing and leaves the button as the last item, so the caller can ask about hover and
// paint the area itself.
bool PlaceInvisibleButton(const char* identifier, ImVec2 position, ImVec2 size) {
    ImGui::SetCursorScreenPos(position);
    return KitInvisibleButton(identifier, size);
}

void ShowTooltip(const char* text) {
    // Speaks of the item submitted just before. Passing the text through "%s" keeps percent signs
    // in it from being read as a format.
    if (text && ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", text);
}

void ShowTooltipOver(ImVec2 min, ImVec2 max, const char* text) {
    // For areas that are not items. The rectangle test ignores clipping and other windows, so the
    // window test after it rejects a pointer that is over something in front. The flag keeps the
    // tooltip up while a pressed item is active.
    if (text == nullptr || !ImGui::IsMouseHoveringRect(min, max, false)) return;
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        ImGui::SetTooltip("%s", text);
}

// The size a one-line tooltip of `text` takes in the current font.
static ImVec2 TooltipSize(const char* text) {
    // Worked out ahead because the tooltip must be placed before it is drawn.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 textSize = ImGui::CalcTextSize(text);
    return {textSize.x + 2.0f * style.WindowPadding.x, textSize.y + 2.0f * style.WindowPadding.y};
}

void ShowTooltipAbove(ImVec2 min, ImVec2 max, const char* text) {
    if (text == nullptr || !ImGui::IsMouseHoveringRect(min, max, false)) return;
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return;
    const ImVec2 size = TooltipSize(text);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float left = viewport->WorkPos.x, right = viewport->WorkPos.x + viewport->WorkSize.x;
    // Starts at the area's left edge and shifts left to stay on screen: with a work area from 0 to
    // 1000, a tooltip 200 wide at 900 moves to 800. The inner max keeps the upper bound from
    // falling below the lower, which std::clamp requires; a tooltip too wide to fit starts at the
    // left edge.
    const float x = std::clamp(min.x, left, std::max(right - size.x, left));
    // Sits 4 pixels above the area. The top limit is the viewport itself and not its work area, so
    // it may cover a main menu bar.
    ImGui::SetNextWindowPos({x, std::max(min.y - 4.0f - size.y, viewport->Pos.y)}, ImGuiCond_Always);
    ImGui::SetTooltip("%s", text);
}

// Makes no hover test, so the caller decides when to show it.
void SetTooltipBeside(ImVec2 columnMin, ImVec2 columnMax, float lineTop, const char* text) {
    if (text == nullptr) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 size = TooltipSize(text);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float left = viewport->WorkPos.x, right = viewport->WorkPos.x + viewport->WorkSize.x;
    const float top = viewport->WorkPos.y, bottom = viewport->WorkPos.y + viewport->WorkSize.y;
    constexpr float kGap = 4.0f;
    // The right side is used when the tooltip fits there, or when the left has no room either.
    // With a work area from 0 to 1000, a column from 700 to 900 and a tooltip of 150, the right
    // would need 1054, so it goes left and ends at 696.
    const bool toTheRight = columnMax.x + kGap + size.x <= right || columnMin.x - kGap - size.x < left;
    // Raised by the padding so the tooltip's first text line is level with lineTop, then kept
    // within the work area.
    const float y = std::clamp(lineTop - style.WindowPadding.y, top, std::max(bottom - size.y, top));
    // On the left side the pivot of 1 anchors the tooltip's right edge, so it grows away from the
    // column.
    ImGui::SetNextWindowPos({toTheRight ? columnMax.x + kGap : columnMin.x - kGap, y}, ImGuiCond_Always,
                            {toTheRight ? 0.0f : 1.0f, 0.0f});
    ImGui::SetTooltip("%s", text);
}

void ShowTooltipBesideMenu(const char* text) {
    if (text == nullptr || !ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) return;
    // Inside an open menu the current window is the menu itself. Using its whole width keeps the
    // tooltip off the other items, while the hovered item sets the height.
    const ImVec2 menuMin = ImGui::GetWindowPos();
    const ImVec2 menuMax{menuMin.x + ImGui::GetWindowWidth(), menuMin.y + ImGui::GetWindowHeight()};
    SetTooltipBeside(menuMin, menuMax, ImGui::GetItemRectMin().y, text);
}

bool DrawMenuItem(const char* label, const char* shortcut, bool checked, bool enabled) {
    // The check mark takes the icon's place, so an item drawn here has a mark or no icon at all.
    return KitMenuItem(label, checked ? TAVRIN_ICON_CHECK : nullptr, shortcut, false, enabled);
}

}  // namespace tavrin::ui
