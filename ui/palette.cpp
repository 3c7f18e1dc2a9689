/*
 * Turns a colour name, status tone, button kind or chip state, together with a theme flag, into
 * concrete ImGui colours. The named palette is two tables indexed by KitColor, while the status
 * and button colours mix literals with the shared ink, paper and gold constants. Forms without a
 * theme argument pass IsDarkTheme() to the explicit ones, so a change of DarkThemeEnabled shows at
 * the next call with nothing to refresh.
 */
#include "ui/palette.h"

namespace tavrin::ui {

int32_t DarkThemeEnabled = 0;

// Rows follow the KitColor order. A new enumerator needs a row at the same place in both tables; a
// row left out still compiles and leaves the last entry all zero, which is fully transparent.
static const ImVec4 kDarkPalette[KitColor_Count] = {
    {0.88f, 0.93f, 0.96f, 1.0f},   // strong text
    {0.62f, 0.69f, 0.76f, 1.0f},   // muted text
    {0.42f, 0.48f, 0.54f, 1.0f},   // disabled text
    {0.02f, 0.03f, 0.04f, 1.0f},   // page
    {0.035f, 0.052f, 0.07f, 1.0f}, // window
    {0.1f, 0.13f, 0.16f, 1.0f},    // surface
    {0.05f, 0.068f, 0.088f, 1.0f}, // popup
    {0.22f, 0.32f, 0.38f, 1.0f},   // border
    {0.25f, 0.34f, 0.4f, 1.0f},    // rule
    {0.784f, 0.573f, 0.165f, 1.0f},// link gold
};

static const ImVec4 kWhitePalette[KitColor_Count] = {
    {0.031f, 0.031f, 0.031f, 1.0f},
    {0.227f, 0.227f, 0.212f, 1.0f},
    {0.478f, 0.478f, 0.447f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {0.957f, 0.949f, 0.933f, 1.0f},
    {0.902f, 0.918f, 0.929f, 1.0f},
    {0.98f, 0.984f, 0.988f, 1.0f},
    {0.753f, 0.78f, 0.8f, 1.0f},
    {0.478f, 0.478f, 0.447f, 1.0f},
    {0.51744f, 0.37818f, 0.1089f, 1.0f},  // gold x 0.66
};

ImVec4 KitColorFor(KitColor name, bool dark) {
    // KitColor_Count and other out-of-range values fall back to row 0, strong text, instead of
    // reading past the table.
    if (name < 0 || name >= KitColor_Count) return dark ? kDarkPalette[0] : kWhitePalette[0];
    return dark ? kDarkPalette[name] : kWhitePalette[name];
}

static ImVec4 WithAlpha(ImVec4 color, float alpha) { return {color.x, color.y, color.z, alpha}; }

static ImVec4 SuccessFor(float alpha, bool dark) {
    return dark ? ImVec4(0.37f, 0.86f, 0.52f, alpha) : ImVec4(0.118f, 0.557f, 0.306f, alpha);
}
static ImVec4 WarningFor(float alpha, bool dark) {
    return dark ? ImVec4(1.0f, 0.58f, 0.18f, alpha) : ImVec4(0.761f, 0.353f, 0.059f, alpha);
}
static ImVec4 DangerFor(float alpha, bool dark) {
    return dark ? ImVec4(1.0f, 0.25f, 0.2f, alpha) : ImVec4(0.753f, 0.157f, 0.118f, alpha);
}

ImVec4 GoldColor(float alpha) { return WithAlpha(kGold, alpha); }
ImVec4 SuccessColor(float alpha) { return SuccessFor(alpha, IsDarkTheme()); }
ImVec4 WarningColor(float alpha) { return WarningFor(alpha, IsDarkTheme()); }
ImVec4 DangerColor(float alpha) { return DangerFor(alpha, IsDarkTheme()); }
ImVec4 MutedTextColor() { return GetKitColor(KitColor_MutedText); }

// The tone must go through the helpers that take `dark`, because the top bar asks for the opposite
// theme's red. Gold is the same in both themes and needs no flag.
ImVec4 StatusToneColorFor(int32_t tone, float alpha, bool dark) {
    switch (tone) {
    case 1: return GoldColor(alpha);
    case 2: return SuccessFor(alpha, dark);
    case 3: return WarningFor(alpha, dark);
    case 4: return DangerFor(alpha, dark);
    default: return dark ? ImVec4(0.56f, 0.64f, 0.7f, alpha) : ImVec4(0.478f, 0.478f, 0.447f, alpha);
    }
}

ImVec4 StatusToneColor(int32_t tone, float alpha) { return StatusToneColorFor(tone, alpha, IsDarkTheme()); }

// Alpha is forced to 1 here, whereas DarkenColor keeps the one it is given.
static ImVec4 Scaled(ImVec4 color, float factor) {
    return {color.x * factor, color.y * factor, color.z * factor, 1.0f};
}

ButtonColors ButtonColorsForTheme(int32_t kind, bool dark) {
    switch (kind) {
    case 0:
        // Hovered and held are computed from kGold (red 0.784 x 0.93 = 0.729), so editing
        // kGoldHovered or kGoldPressed does not change this button.
        return {kGold, Scaled(kGold, 0.93f), Scaled(kGold, 0.84f), kInk};
    case 1:
    case 2:
    case 3:
        if (dark) return {kPaper, kPaperHovered, kPaperPressed, kInk};
        return {kInk, kInkHovered, kInkPressed, kPaper};
    case 5:
        return {kPaper, kPaperHovered, kPaperPressed, kInk};
    default: {
        const ImVec4 surface = KitColorFor(KitColor_Surface, dark);
        return {surface, Scaled(surface, 0.95f), Scaled(surface, 0.9f), KitColorFor(KitColor_StrongText, dark)};
    }
    }
}

ChipColors MakeChipStyleForTheme(bool selected, bool enabled, bool dark) {
    const float a = enabled ? 1.0f : 0.45f;
    const ImVec4 muted = KitColorFor(KitColor_MutedText, dark);
    ChipColors chip;
    if (selected) {
        chip.background = kGold;
        // Same as the background, so a selected chip does not react to the mouse.
        chip.hovered = kGold;
        chip.border = dark ? ImVec4(0.25f, 0.34f, 0.4f, 1.0f) : ImVec4(0.478f, 0.478f, 0.447f, 1.0f);
        chip.text = kInk;
    } else if (dark) {
        chip = {{0.09f, 0.12f, 0.15f, 1.0f}, {0.14f, 0.19f, 0.23f, 1.0f}, {0.25f, 0.34f, 0.4f, 1.0f}, muted};
    } else {
        chip = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.902f, 0.918f, 0.929f, 1.0f}, {0.478f, 0.478f, 0.447f, 1.0f}, muted};
    }
    // Overwrites the alpha of all four colours last, so the alphas written in the branches above
    // have no effect.
    chip.background.w = a;
    chip.hovered.w = a;
    chip.border.w = a;
    chip.text.w = a;
    return chip;
}

// `amount` belongs in 0 to 1: 0.25 turns a channel of 0.8 into 0.6, and nothing is clamped.
ImVec4 DarkenColor(ImVec4 color, float amount) {
    const float k = 1.0f - amount;
    return {color.x * k, color.y * k, color.z * k, color.w};
}

}  // namespace tavrin::ui
