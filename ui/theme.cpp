/*
 * Gives Dear ImGui's style the program's sizes and its dark or white colours, and sets the
 * matching colour for clearing the framebuffer. A table pairs a dark and a white value for a style
 * slot; ApplyThemeToStyle loads the library's dark preset and then writes the table over it. The
 * style holds copies, so a changed theme shows there once ApplyTheme runs again, while
 * SetClearColorForTheme asks for the current theme at each call.
 */
#include "ui/theme.h"

#include <epoxy/gl.h>

#include "ui/palette.h"

namespace tavrin::ui {

// Rows share the hue of kGold and differ in opacity: in the dark theme a header goes from 0.24 at
// rest to 0.34 hovered and 0.46 active.
static ImVec4 Gold(float alpha) { return {kGold.x, kGold.y, kGold.z, alpha}; }

// The slot is the index into style.Colors, so rows may stand in any order; if a slot were listed
// twice, the later row would win.
struct ThemeRow { ImGuiCol slot; ImVec4 dark; ImVec4 white; };

// Colours not listed keep Dear ImGui's dark preset in both themes.
static const ThemeRow kThemeRows[] = {
    {ImGuiCol_Text, {0.88f, 0.93f, 0.96f, 1}, {0.031f, 0.031f, 0.031f, 1}},
    {ImGuiCol_TextDisabled, {0.42f, 0.48f, 0.54f, 1}, {0.478f, 0.478f, 0.447f, 1}},
    {ImGuiCol_WindowBg, {0.035f, 0.052f, 0.07f, 1}, {0.957f, 0.949f, 0.933f, 1}},
    {ImGuiCol_ChildBg, {0.1f, 0.13f, 0.16f, 1}, {0.902f, 0.918f, 0.929f, 1}},
    {ImGuiCol_PopupBg, {0.05f, 0.068f, 0.088f, 1}, {0.98f, 0.984f, 0.988f, 1}},
    {ImGuiCol_Border, {0.22f, 0.32f, 0.38f, 1}, {0.753f, 0.78f, 0.8f, 1}},
    {ImGuiCol_FrameBg, {0.1f, 0.13f, 0.16f, 1}, {0.902f, 0.918f, 0.929f, 1}},
    {ImGuiCol_FrameBgHovered, {0.14f, 0.2f, 0.24f, 1}, {0.855f, 0.875f, 0.89f, 1}},
    {ImGuiCol_FrameBgActive, {0.18f, 0.27f, 0.32f, 1}, {0.815f, 0.84f, 0.86f, 1}},
    {ImGuiCol_TitleBg, {0.05f, 0.068f, 0.088f, 1}, {0.98f, 0.984f, 0.988f, 1}},
    {ImGuiCol_TitleBgActive, {0.05f, 0.068f, 0.088f, 1}, {0.98f, 0.984f, 0.988f, 1}},
    {ImGuiCol_TitleBgCollapsed, {0.035f, 0.052f, 0.07f, 1}, {0.957f, 0.949f, 0.933f, 1}},
    {ImGuiCol_ScrollbarBg, {0.045f, 0.06f, 0.078f, 1}, {0.93f, 0.94f, 0.95f, 1}},
    {ImGuiCol_ScrollbarGrab, {0.2f, 0.26f, 0.31f, 1}, {0.76f, 0.79f, 0.815f, 1}},
    {ImGuiCol_ScrollbarGrabHovered, {0.28f, 0.35f, 0.41f, 1}, {0.68f, 0.715f, 0.745f, 1}},
    {ImGuiCol_ScrollbarGrabActive, {0.35f, 0.44f, 0.51f, 1}, {0.6f, 0.635f, 0.665f, 1}},
    {ImGuiCol_CheckMark, Gold(1), Gold(1)},
    {ImGuiCol_SliderGrab, Gold(0.95f), Gold(0.95f)},
    {ImGuiCol_SliderGrabActive, {0.655f, 0.475f, 0.133f, 1}, {0.655f, 0.475f, 0.133f, 1}},
    {ImGuiCol_Button, {0.13f, 0.17f, 0.21f, 1}, {0.86f, 0.885f, 0.905f, 1}},
    {ImGuiCol_ButtonHovered, {0.18f, 0.24f, 0.3f, 1}, {0.815f, 0.845f, 0.87f, 1}},
    {ImGuiCol_ButtonActive, {0.22f, 0.31f, 0.38f, 1}, {0.76f, 0.795f, 0.825f, 1}},
    {ImGuiCol_Header, Gold(0.24f), Gold(0.26f)},
    {ImGuiCol_HeaderHovered, Gold(0.34f), Gold(0.36f)},
    {ImGuiCol_HeaderActive, Gold(0.46f), Gold(0.48f)},
    {ImGuiCol_Separator, {0.24f, 0.34f, 0.4f, 0.65f}, {0.55f, 0.61f, 0.66f, 0.7f}},
    {ImGuiCol_SeparatorHovered, {0.722f, 0.525f, 0.149f, 1}, {0.722f, 0.525f, 0.149f, 1}},
    {ImGuiCol_SeparatorActive, Gold(1), Gold(1)},
    {ImGuiCol_ResizeGrip, {0.24f, 0.34f, 0.4f, 0.35f}, {0.55f, 0.61f, 0.66f, 0.35f}},
    {ImGuiCol_ResizeGripHovered, {0.28f, 0.42f, 0.5f, 0.7f}, {0.45f, 0.52f, 0.58f, 0.7f}},
    {ImGuiCol_ResizeGripActive, Gold(1), Gold(1)},
    {ImGuiCol_PlotHistogramHovered, {0.722f, 0.525f, 0.149f, 1}, {0.722f, 0.525f, 0.149f, 1}},
    {ImGuiCol_TableHeaderBg, {0.13f, 0.17f, 0.21f, 1}, {0.86f, 0.885f, 0.905f, 1}},
    {ImGuiCol_TableBorderStrong, {0.31f, 0.39f, 0.45f, 1}, {0.55f, 0.61f, 0.66f, 1}},
    {ImGuiCol_TableBorderLight, {0.23f, 0.28f, 0.32f, 1}, {0.72f, 0.77f, 0.81f, 1}},
    {ImGuiCol_TextSelectedBg, Gold(0.34f), Gold(0.36f)},
    {ImGuiCol_DragDropTarget, Gold(1), Gold(1)},
    {ImGuiCol_NavCursor, {0.722f, 0.525f, 0.149f, 1}, {0.722f, 0.525f, 0.149f, 1}},
    {ImGuiCol_ModalWindowDimBg, {0, 0, 0, 0.55f}, {0.3f, 0.34f, 0.38f, 0.45f}},
};

// Reads no colour already in the style, so it can run again on the same one to change theme.
// Fields not set here, other than colours, keep what the caller's style held.
void ApplyThemeToStyle(ImGuiStyle& style, bool dark) {
    // Has to come before the table, as it writes the whole colour array and would undo the rows.
    // It also brings back the preset's alternate row colour after the white theme replaced it.
    ImGui::StyleColorsDark(&style);
    style.FontSizeBase = 14.0f;
    style.WindowPadding = {14, 10};
    style.WindowRounding = 3;
    style.WindowBorderSize = 1;
    style.WindowMinSize = {120, 36};
    style.ChildRounding = 3;
    style.PopupRounding = 3;
    style.FramePadding = {10, 6};
    style.FrameRounding = 3;
    style.FrameBorderSize = 0;
    style.ItemSpacing = {8, 7};
    style.ItemInnerSpacing = {8, 6};
    style.ScrollbarRounding = 3;
    style.GrabRounding = 3;
    for (const ThemeRow& row : kThemeRows) style.Colors[row.slot] = dark ? row.dark : row.white;
    // The dark theme keeps the preset's alternate row colour.
    if (!dark) style.Colors[ImGuiCol_TableRowBgAlt] = {0, 0, 0, 0.03f};
}

// Needs a current ImGui context, whose style it changes.
void ApplyTheme() { ApplyThemeToStyle(ImGui::GetStyle(), IsDarkTheme()); }
void ApplyWorkspaceTheme() { ApplyTheme(); }

// Not the same as the window background: the white theme clears to 1.0 where WindowBg has a red of
// 0.957, so windows stand out from what is behind them.
ImVec4 ClearColorForTheme(bool dark) {
    return dark ? ImVec4(0.03f, 0.04f, 0.05f, 1.0f) : ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

// Sets GL state and paints nothing itself, so it has to run before glClear, with the GL context
// current.
void SetClearColorForTheme() {
    const ImVec4 c = ClearColorForTheme(IsDarkTheme());
    glClearColor(c.x, c.y, c.z, c.w);
}

}  // namespace tavrin::ui
