// The kit's colours: the named palette of both themes, the status colours, and
// the colour sets of styled buttons and chips. Every function here reads the
// theme at the moment it is called; the *For(dark) forms take it explicitly.
#pragma once
#include <cstdint>

#include <imgui.h>

namespace tavrin::ui {

// [SECTION] Theme switch
// The one process-wide theme choice: 1 dark, 0 white (the start). Written by the
// View menu's theme item and by the workspace settings reader ("Theme=").
extern int32_t DarkThemeEnabled;
inline bool IsDarkTheme() { return DarkThemeEnabled != 0; }

// [SECTION] Named palette
enum KitColor : int32_t {
    KitColor_StrongText = 0,
    KitColor_MutedText,
    KitColor_DisabledText,
    KitColor_Page,
    KitColor_Window,
    KitColor_Surface,
    KitColor_Popup,
    KitColor_Border,
    KitColor_Rule,
    KitColor_LinkGold,
    KitColor_Count
};

ImVec4 KitColorFor(KitColor name, bool dark);
inline ImVec4 GetKitColor(KitColor name) { return KitColorFor(name, IsDarkTheme()); }

// Theme-independent colours.
inline constexpr ImVec4 kGold = {0.784f, 0.573f, 0.165f, 1.0f};
inline constexpr ImVec4 kGoldHovered = {0.722f, 0.525f, 0.149f, 1.0f};
inline constexpr ImVec4 kGoldPressed = {0.655f, 0.475f, 0.133f, 1.0f};
inline constexpr ImVec4 kInk = {0.031f, 0.031f, 0.031f, 1.0f};
inline constexpr ImVec4 kInkHovered = {0.165f, 0.165f, 0.157f, 1.0f};
inline constexpr ImVec4 kInkPressed = {0.227f, 0.227f, 0.212f, 1.0f};
inline constexpr ImVec4 kPaper = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr ImVec4 kPaperHovered = {0.902f, 0.918f, 0.929f, 1.0f};
inline constexpr ImVec4 kPaperPressed = {0.753f, 0.78f, 0.8f, 1.0f};

// [SECTION] Status colours
ImVec4 GoldColor(float alpha);
ImVec4 SuccessColor(float alpha);
ImVec4 WarningColor(float alpha);
ImVec4 DangerColor(float alpha);
ImVec4 MutedTextColor();
// Tone 1 gold, 2 success, 3 warning, 4 danger, anything else a neutral grey.
ImVec4 StatusToneColor(int32_t tone, float alpha);
ImVec4 StatusToneColorFor(int32_t tone, float alpha, bool dark);

// [SECTION] Buttons and chips
// Fill, hovered fill, held fill, text. Kind 0 primary (gold), 1-3 inverted,
// 5 paper in both themes, 4 and any other kind the surface look.
struct ButtonColors { ImVec4 fill; ImVec4 hovered; ImVec4 held; ImVec4 text; };
ButtonColors ButtonColorsForTheme(int32_t kind, bool dark);
inline ButtonColors ButtonColorsFor(int32_t kind) { return ButtonColorsForTheme(kind, IsDarkTheme()); }

// Background, hovered background, border, text; alpha 0.45 when disabled.
struct ChipColors { ImVec4 background; ImVec4 hovered; ImVec4 border; ImVec4 text; };
ChipColors MakeChipStyleForTheme(bool selected, bool enabled, bool dark);
inline ChipColors MakeChipStyle(bool selected, bool enabled) {
    return MakeChipStyleForTheme(selected, enabled, IsDarkTheme());
}

// Red, green and blue times (1 - amount), alpha kept.
ImVec4 DarkenColor(ImVec4 color, float amount);

}  // namespace tavrin::ui
