/*
 * Draws a strip below the menu bar from left to right and turns clicks on it into requests or
 * interface state. DrawRibbon opens the window and carries a running x: a group of buttons is
 * drawn, its label is centred below, and the width the label returns moves x to the next group.
 * The final x goes to DrawRightBlock, which measures its texts and asks LayoutRibbonRightBlock
 * whether they still fit. Clicks leave through RunTool, a pushed select request or
 * openToolCategory. Since texts are placed by measured width, measuring and drawing have to use
 * the same font.
 */
#include "workspace/chrome/ribbon.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/screen_frame.h"
#include "ui/unit_format.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

// [SECTION] Colours and pure layout

struct RibbonColors { ImVec4 background, rule, quiet, strong, clockUnderDate; };

// The braces fill RibbonColors in field order, so a field added or moved there has to be matched
// in both themes. The theme is asked on each call, so nothing has to be refreshed when it changes.
static RibbonColors GetRibbonColors() {
    if (ui::IsDarkTheme())
        return {{0.035f, 0.052f, 0.070f, 1}, {0.25f, 0.34f, 0.40f, 1}, {0.58f, 0.63f, 0.68f, 1},
                {0.88f, 0.93f, 0.96f, 1}, {0.62f, 0.69f, 0.76f, 1}};
    return {{0.957f, 0.949f, 0.933f, 1}, {0.478f, 0.478f, 0.447f, 1}, {0.478f, 0.478f, 0.447f, 1},
            {0.031f, 0.031f, 0.031f, 1}, {0.227f, 0.227f, 0.212f, 1}};
}

void RibbonRateText(double timeScale, double flownWarp, char* buffer, size_t size) {
    char warp[32];
    // From 1 up the scale is rounded to a whole number, so 2.6 reads 3x. Below 1 that would read
    // 0x or 1x, hence the three significant digits.
    if (timeScale >= 1.0) std::snprintf(warp, sizeof warp, "%.0fx", timeScale);
    else std::snprintf(warp, sizeof warp, "%.3gx", timeScale);
    ui::FormatWarpShown(warp, flownWarp, "x", buffer, size);
}

// Works from the right edge inwards, so the clock stays put while the groups grow. For a window
// 1400 wide, a clock of 90, a date of 150, a rate of 40 and a label of 30: clockRight is 1390, the
// clock column 150, rateLeft 1390 - 150 - 16 - 40 = 1184, and chooserLeft 1184 - 16 - 200 = 968.
RibbonRightBlock LayoutRibbonRightBlock(float windowWidth, float groupsEnd, float clockWidth, float dateWidth,
                                        float rateWidth, float rateLabelWidth) {
    RibbonRightBlock block{};
    block.clockRight = windowWidth - 10.0f;
    const float clockColumn = std::max(clockWidth, dateWidth);
    block.rateWidth = std::max(rateWidth, rateLabelWidth);
    block.rateLeft = block.clockRight - clockColumn - 16.0f - block.rateWidth;
    block.chooserLeft = block.rateLeft - 16.0f - 200.0f;
    // Strictly less: with chooserLeft at 968, groups ending at 955 fit and groups ending at 956 do
    // not.
    block.fits = groupsEnd + 12.0f < block.chooserLeft;
    return block;
}

static float MeasureWidth(const char* text, ImFont* font) {
    // CalcTextSize measures in the current font, so the font is pushed around it. The pushed flag
    // goes back to PopUiFont to keep the two calls paired.
    const bool pushed = ui::PushUiFont(font);
    const float width = ImGui::CalcTextSize(text).x;
    ui::PopUiFont(pushed);
    return width;
}

// Text at a position inside the current window, in a font at its own size.
static void TextAtLocal(float x, float y, const char* text, ImFont* font, const ImVec4& color) {
    const bool pushed = ui::PushUiFont(font);
    const ImVec2 origin = ImGui::GetWindowPos();
    // The draw list takes screen coordinates, so the window position is added. Text drawn this way
    // is no ImGui item: it moves no cursor and leaves the last-item state alone.
    ImGui::GetWindowDrawList()->AddText({origin.x + x, origin.y + y}, ui::ToU32Color(color), text);
    ui::PopUiFont(pushed);
}

// [SECTION] Groups

int32_t DrawRibbonGroup(int32_t category, int32_t toolCount, const WorkspaceSnapshot& snapshot,
                        WorkspaceUiState& uiState, ActionQueue& queue, float& outWidth) {
    const ToolCategory& tools = GetToolCatalogue()[category];
    // Keeps the loop inside the category's table when a caller asks for too many; zero or less
    // draws nothing and gives a width of 0.
    const int32_t count = std::clamp(toolCount, 0, kToolsPerCategory);
    // Buttons count 24 wide with the same gap of 3 that SameLine gets below, so five take 120 + 12
    // = 132.
    outWidth = count > 0 ? 24.0f * count + 3.0f * (count - 1) : 0.0f;
    int32_t clicked = -1;
    for (int32_t i = 0; i < count; ++i) {
        const ToolEntry& tool = tools.tools[i];
        if (i > 0) ImGui::SameLine(0.0f, 3.0f);
        // The buttons share one "##ribbon_tool" label, so the tool's own label has to tell their
        // ids apart.
        ImGui::PushID(tool.label);
        if (ui::DrawIconButton("##ribbon_tool", tool.icon, IsToolActive(tool.id, snapshot, uiState),
                               IsToolEnabled(tool.id, snapshot)))
            clicked = i;
        ImGui::PopID();
    }
    // Run after the loop, so the whole row is drawn from the same uiState before a tool changes
    // it.
    if (clicked >= 0) RunTool(tools.tools[clicked].id, snapshot, uiState, queue);
    return clicked;
}

float DrawRibbonGroupLabel(int32_t category, float groupLeft, float groupWidth, WorkspaceUiState& uiState) {
    const ToolCategory& tools = GetToolCatalogue()[category];
    ImFont* dense = ui::GetUiFonts().dense;
    const float nameWidth = MeasureWidth(tools.name, dense);
    const float chevronWidth = MeasureWidth(TAVRIN_ICON_CHEVRON_DOWN, dense);
    // The chevron is drawn at 0.75 of the font size but given 0.8 of its full width, which leaves
    // a little slack. With a name of 50 and a chevron of 10 the label is 50 + 4 + 8 = 62 wide, and
    // under a group of 132 it starts 35 in.
    const float labelWidth = nameWidth + 4.0f + 0.8f * chevronWidth;
    const float labelLeft = groupLeft + (groupWidth - labelWidth) * 0.5f;
    const bool pushed = ui::PushUiFont(dense);
    const float nameHeight = ImGui::GetFontSize();
    ui::PopUiFont(pushed);

    ImGui::PushID(category);
    // The hit area reaches 2 pixels past the label on both sides and starts 1 above the text. It
    // comes before the text because the hover result picks the text's colour.
    ImGui::SetCursorPos({labelLeft - 2.0f, 31.0f});
    const bool clicked = ui::KitInvisibleButton("##category_more", {labelWidth + 4.0f, nameHeight + 2.0f});
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    const bool open = uiState.openToolCategory == category;
    const RibbonColors colors = GetRibbonColors();
    const ImVec4 color = (hovered || open) ? colors.strong : colors.quiet;
    TextAtLocal(labelLeft, 32.0f, tools.name, dense, color);
    {
        const bool chevronPushed = ui::PushUiFont(dense);
        const float size = ImGui::GetFontSize() * 0.75f;
        const ImVec2 origin = ImGui::GetWindowPos();
        // This overload takes the font and size directly, which allows the smaller chevron; its
        // top is 2 pixels below the name's to suit.
        ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), size,
                                            {origin.x + labelLeft + nameWidth + 4.0f, origin.y + 34.0f},
                                            ui::ToU32Color(color), TAVRIN_ICON_CHEVRON_DOWN);
        ui::PopUiFont(chevronPushed);
    }
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("All %s tools", tools.name);
    }
    // A click on the open category's label closes the panel with -1; a click on another label
    // switches straight to that category.
    if (clicked) uiState.openToolCategory = open ? -1 : category;
    // The wider of the two, so a label longer than its buttons pushes the next group along.
    return std::max(groupWidth, labelWidth);
}

// [SECTION] The right block

static void DrawTargetChooser(const WorkspaceSnapshot& snapshot, ActionQueue& queue, float left) {
    const WorkspaceObjectRow* selected = SelectedObjectRow(snapshot);
    char target[128];
    // An absent selection and a selected object with an empty name both read "No selection".
    std::snprintf(target, sizeof target, "%s", (selected && selected->name[0]) ? selected->name : "No selection");
    ImGui::SetCursorPos({left, 14.0f});
    ImGui::SetNextItemWidth(182.0f);
    if (ui::KitBeginCombo("##ribbon_target", target, ImGuiComboFlags_HeightLargest)) {
        for (int32_t i = 0; i < snapshot.objectCount; ++i) {
            const WorkspaceObjectRow& row = snapshot.objects[i];
            // The row index keeps ids apart when objects share a name.
            ImGui::PushID(i);
            if (ui::KitSelectable(row.name, row.id == snapshot.selectedObjectId)) {
                // The choice is queued, not applied: the combo goes on showing the snapshot's
                // selection until a snapshot carries the new id.
                ActionRequest request = MakeDefaultActionRequest();
                request.action = ActionId_SelectObject;
                request.object = row.id;
                PushActionRequest(queue, request);
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Active object -- drives every open view");
}

static void DrawRightBlock(const WorkspaceSnapshot& snapshot, ActionQueue& queue, float groupsEnd) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const RibbonColors colors = GetRibbonColors();
    char clock[64], rate[64];
    std::snprintf(clock, sizeof clock, "T+ %s", snapshot.clockText);
    RibbonRateText(snapshot.timeWarp, snapshot.flownWarp, rate, sizeof rate);
    const char* date = snapshot.utcText;
    const float clockWidth = MeasureWidth(clock, fonts.mono), dateWidth = date[0] ? MeasureWidth(date, fonts.mono) : 0.0f;
    const float rateWidth = MeasureWidth(rate, fonts.mono), rateLabelWidth = MeasureWidth("RATE", fonts.dense);
    const RibbonRightBlock block = LayoutRibbonRightBlock(ImGui::GetWindowWidth(), groupsEnd, clockWidth, dateWidth,
                                                          rateWidth, rateLabelWidth);
    // The block is left out whole, clock included, rather than drawn over the groups.
    if (!block.fits) return;
    DrawTargetChooser(snapshot, queue, block.chooserLeft);
    TextAtLocal(block.rateLeft + (block.rateWidth - rateWidth) * 0.5f, 8.0f, rate, fonts.mono, colors.strong);
    TextAtLocal(block.rateLeft + (block.rateWidth - rateLabelWidth) * 0.5f, 32.0f, "RATE", fonts.dense, colors.quiet);
    // Without a date the clock stands alone in the strong colour; with one it moves to the second
    // line in its own colour.
    if (date[0] == '\0') {
        TextAtLocal(block.clockRight - clockWidth, 14.0f, clock, fonts.mono, colors.strong);
        return;
    }
    const bool pushed = ui::PushUiFont(fonts.mono);
    const float size = ImGui::GetFontSize();
    ui::PopUiFont(pushed);
    // Centres two lines with 4 pixels between them. At a height of 52 and a font size of 14, y0 is
    // (52 - 28 - 4) / 2 = 10, so the date starts at 10 and the clock at 28.
    const float y0 = (kRibbonHeight - 2.0f * size - 4.0f) * 0.5f;
    TextAtLocal(block.clockRight - dateWidth, y0, date, fonts.mono, colors.strong);
    TextAtLocal(block.clockRight - clockWidth, y0 + size + 4.0f, clock, fonts.mono, colors.clockUnderDate);
}

// [SECTION] The ribbon

void DrawRibbon(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue, float viewportWidth) {
    const RibbonColors colors = GetRibbonColors();
    const float top = ui::MenuBarHeight();
    ImGui::SetNextWindowPos({0.0f, top}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({viewportWidth, kRibbonHeight}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(1.0f);
    // Begin reads these styles, so they are pushed before it; the pops after End must match them,
    // three variables and one colour.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10.0f, 4.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colors.background);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoNavFocus;
    if (ImGui::Begin("##tavrin_ribbon", nullptr, flags)) {
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 origin = ImGui::GetWindowPos();
        const float width = ImGui::GetWindowWidth();
        drawList->AddLine({origin.x, origin.y + kRibbonHeight - 1.0f}, {origin.x + width, origin.y + kRibbonHeight - 1.0f},
                          ui::ToU32Color(colors.rule), 1.0f);
        float x = 10.0f;
        ImGui::SetCursorPos({x, 6.0f});
        for (int32_t category = 0; category < kToolCategoryCount; ++category) {
            float groupWidth = 0.0f;
            DrawRibbonGroup(category, kRibbonGroupSizes[category], snapshot, uiState, queue, groupWidth);
            // Needs the groupWidth that DrawRibbonGroup has just written. If the first group is
            // 132 wide and its label narrower, x goes from 10 to 156, and the dividing rule lands
            // at 149, halfway across the gap of 14.
            x += DrawRibbonGroupLabel(category, x, groupWidth, uiState) + 14.0f;
            if (category == kToolCategoryCount - 1) break;
            const float ruleX = origin.x + x - 7.0f;
            drawList->AddLine({ruleX, origin.y + 8.0f}, {ruleX, origin.y + kRibbonHeight - 8.0f},
                              ui::ToU32Color(colors.rule), 1.0f);
            ImGui::SetCursorPos({x, 6.0f});
        }
        DrawRightBlock(snapshot, queue, x);
    }
    // End is due even when Begin returned false, so it stays outside the if.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

}  // namespace tavrin::workspace
