/*
 * Draws the floating panel of one tool category and acts on what is clicked in it. The UI state's
 * openToolCategory says which category to draw, and a tab, the close button, Escape and a chosen
 * card write it back; it is read once at the top of DrawToolCategoryPanel, so such a change shows
 * from the next call. The tabs and cards only report clicks: the chosen card's tool id is kept
 * until the window has ended, then given to RunTool. Positions are worked out by hand from the
 * window's corner, not by ImGui's layout.
 */
#include "workspace/chrome/tool_category_panel.h"

#include <string>

#include <imgui.h>

#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

// The first 32 is the two side margins of 16, the second the two gaps of 16 between three cards:
// (760 - 64) / 3 = 232. ToolCardPosition uses the same 16s, so change them together.
constexpr float kCardWidth = (kToolPanelWidth - 32.0f - 32.0f) / 3.0f;  // 232
constexpr float kCardHeight = 92.0f;

// Fills rows of three, left to right. With gridTop 150, index 4 is column 1 of row 1: x = 16 + 248
// = 264 and y = 150 + 108 = 258. The caller adds the window's corner.
void ToolCardPosition(int32_t index, float gridTop, float& x, float& y) {
    x = 16.0f + static_cast<float>(index % 3) * (kCardWidth + 16.0f);
    y = gridTop + static_cast<float>(index / 3) * (kCardHeight + 16.0f);
}

// GetPanelColors fills this by position and the fields share one type, so a field added or moved
// here without the same change in both lists shifts colours with no compile error.
struct PanelColors { ImVec4 body, band, title, strong, muted, dim, rule, hover, card; };

static PanelColors GetPanelColors() {
    if (ui::IsDarkTheme())
        return {{0.02f, 0.03f, 0.04f, 1},   {0.012f, 0.018f, 0.024f, 1}, {0.88f, 0.93f, 0.96f, 1},
                {0.88f, 0.93f, 0.96f, 1},   {0.62f, 0.69f, 0.76f, 1},    {0.42f, 0.48f, 0.54f, 1},
                {0.25f, 0.34f, 0.40f, 1},   {0.10f, 0.13f, 0.16f, 1},    {0.035f, 0.052f, 0.070f, 1}};
    // The band stays dark in the light theme too, which is why title is light here while strong,
    // used on the body, is dark.
    return {{1, 1, 1, 1},                {0.031f, 0.031f, 0.031f, 1}, {0.957f, 0.949f, 0.933f, 1},
            {0.031f, 0.031f, 0.031f, 1}, {0.227f, 0.227f, 0.212f, 1}, {0.478f, 0.478f, 0.447f, 1},
            {0.478f, 0.478f, 0.447f, 1}, {0.902f, 0.918f, 0.929f, 1}, {0.957f, 0.949f, 0.933f, 1}};
}

// Draws the category tabs; returns the category clicked, or -1.
static int32_t DrawCategoryTabs(ImVec2 origin, int32_t open, const PanelColors& colors) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    float x = 16.0f;
    int32_t clicked = -1;
    for (int32_t c = 0; c < kToolCategoryCount; ++c) {
        const char* name = GetToolCatalogue()[c].name;
        ImVec2 size;
        ui::MeasureText(size, name, fonts.mono, 12.0f);
        const ImVec2 tabSize = {size.x + 28.0f, 28.0f};
        const ImVec2 position = {origin.x + x, origin.y + 44.0f};
        // Each tab's button has the same label, so the index on the ID stack is what tells them
        // apart.
        ImGui::PushID(c);
        if (ui::PlaceInvisibleButton("##category_tab", position, tabSize)) clicked = c;
        ImGui::PopID();
        const ImVec2 end = ui::AddVec2(position, tabSize);
        if (c == open) {
            ui::FillRect(drawList, position, end, ui::kGold, 3.0f);
            ui::DrawCenteredText(position, tabSize, name, ui::kInk, fonts.mono, 12.0f);
        } else {
            ui::StrokeRect(drawList, position, end, colors.rule, 3.0f);
            ui::DrawCenteredText(position, tabSize, name, colors.muted, fonts.mono, 12.0f);
        }
        x += tabSize.x + 8.0f;
    }
    return clicked;
}

// Draws one card; returns whether it was chosen.
static bool DrawToolCard(const ToolEntry& tool, int32_t index, ImVec2 position, const WorkspaceSnapshot& snapshot,
                         const WorkspaceUiState& uiState, const PanelColors& colors) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const bool enabled = IsToolEnabled(tool.id, snapshot);
    const bool active = IsToolActive(tool.id, snapshot, uiState);
    ImGui::PushID(index);
    const bool pressed = ui::PlaceInvisibleButton("##category_tool", position, {kCardWidth, kCardHeight});
    // IsItemHovered asks about the last item placed, so this must follow the button directly. A
    // disabled tool counts as not hovered and so gets no highlight, hand cursor or tooltip.
    const bool hovered = ImGui::IsItemHovered() && enabled;
    ImGui::PopID();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = {position.x + kCardWidth, position.y + kCardHeight};
    ui::FillRect(drawList, position, end, hovered ? colors.hover : colors.card, 3.0f);
    ImVec4 outline = colors.rule;
    outline.w = 0.7f;
    ui::StrokeRect(drawList, position, end, active ? ui::kGold : outline, 3.0f);
    ui::DrawTextAt({position.x + 14.0f, position.y + 12.0f}, tool.icon, enabled ? ui::kGold : colors.dim, fonts.regular,
                   14.0f);
    ui::DrawTextAt({position.x + 14.0f, position.y + 38.0f}, tool.label, enabled ? colors.strong : colors.dim, fonts.bold,
                   14.0f);
    std::string line;
    // A disabled card shows its reason in place of the description. The line is cut to 204, the
    // card less 14 on each side; the tooltip has the description in full.
    ui::EllipsizeText(line, enabled ? tool.description : ToolDisabledReason(tool.id, snapshot), kCardWidth - 28.0f,
                      fonts.dense, 12.0f);
    ui::DrawTextAt({position.x + 14.0f, position.y + 60.0f}, line.c_str(), colors.muted, fonts.dense, 12.0f);
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", tool.description);
    }
    return pressed && enabled;
}

void DrawToolCategoryPanel(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue) {
    const int32_t open = uiState.openToolCategory;
    // Also guards the index into the catalogue; -1 is what closing writes.
    if (open < 0 || open >= kToolCategoryCount) return;
    const ToolCategory& category = GetToolCatalogue()[open];
    const PanelColors colors = GetPanelColors();
    const ui::UiFontSet& fonts = ui::GetUiFonts();

    // Centred each time it opens; the engineer may drag it after that.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetWorkCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({kToolPanelWidth, kToolPanelHeight}, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colors.body);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings;
    int32_t chosen = -1;
    if (ImGui::Begin("##workspace_tool_category", nullptr, flags)) {
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 origin = ImGui::GetWindowPos();
        const float width = ImGui::GetWindowWidth(), height = ImGui::GetWindowHeight();
        // Header band with the title and the close button.
        ui::FillRect(drawList, origin, {origin.x + width, origin.y + 30.0f}, colors.band, 0.0f);
        ui::DrawTextAt({origin.x + 14.0f, origin.y + 8.0f}, category.title, colors.title, fonts.bold, 14.0f);
        if (ui::PlaceInvisibleButton("##category_close", {origin.x + width - 34.0f, origin.y}, {34.0f, 30.0f}))
            uiState.openToolCategory = -1;
        ui::DrawTextAt({origin.x + width - 22.0f, origin.y + 7.0f}, "x", colors.title, fonts.dense, 14.0f);

        const int32_t tab = DrawCategoryTabs(origin, open, colors);
        if (tab >= 0) uiState.openToolCategory = tab;

        float y = origin.y + 44.0f + 28.0f + 18.0f;
        ui::DrawTextAt({origin.x + 16.0f, y}, category.title, colors.strong, fonts.bold, 16.0f);
        y += ui::ScaledLineHeight(16.0f) + 4.0f;
        ui::DrawTextAt({origin.x + 16.0f, y}, "SELECT A TOOL TO OPEN IT", colors.dim, fonts.mono, 12.0f);
        // ToolCardPosition works from the panel's corner, so the screen height y loses origin.y
        // here and gets it back when the card is drawn.
        const float gridTop = y + ui::ScaledLineHeight(12.0f) + 14.0f - origin.y;
        for (int32_t i = 0; i < kToolsPerCategory; ++i) {
            float x = 0.0f, cardY = 0.0f;
            ToolCardPosition(i, gridTop, x, cardY);
            if (DrawToolCard(category.tools[i], i, {origin.x + x, origin.y + cardY}, snapshot, uiState, colors))
                chosen = category.tools[i].id;
        }

        // Footer band.
        const float bandTop = origin.y + height - 42.0f;
        ui::FillRect(drawList, {origin.x, bandTop}, {origin.x + width, origin.y + height}, colors.band, 0.0f);
        char footer[64];
        std::snprintf(footer, sizeof footer, "%s CATEGORY", category.name);
        ui::DrawTextAt({origin.x + 14.0f, bandTop + 13.0f}, footer, ui::kGold, fonts.mono, 12.0f);
        ui::DrawTextAt({origin.x + 200.0f, bandTop + 12.0f}, "A tool opens here exactly as it does from the ribbon.",
                       colors.title, fonts.dense, 14.0f);
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) uiState.openToolCategory = -1;
    }
    // End and the pops stand outside the if because ImGui wants End even when Begin returned
    // false, and the one colour and two style variables were pushed either way.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    // Runs after the window and its styles are closed, so nothing RunTool does falls inside them.
    // Closing comes last and so holds whatever RunTool did to openToolCategory.
    if (chosen >= 0) {
        RunTool(chosen, snapshot, uiState, queue);
        uiState.openToolCategory = -1;
    }
}

}  // namespace tavrin::workspace
