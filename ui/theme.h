// The two colour themes applied to Dear ImGui's style. The theme switch itself
// (DarkThemeEnabled) lives with the palette.
#pragma once
#include <imgui.h>

namespace tavrin::ui {

// Writes the sizes and the current theme's colours into the style.
void ApplyTheme();
void ApplyWorkspaceTheme();
// The same into a given style, for the given theme (tests).
void ApplyThemeToStyle(ImGuiStyle& style, bool dark);

// The GL clear colour of the current theme; screens call it before clearing.
void SetClearColorForTheme();
ImVec4 ClearColorForTheme(bool dark);

}  // namespace tavrin::ui
