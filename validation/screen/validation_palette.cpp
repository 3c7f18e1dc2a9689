/*
 * Turns a colour's name and a theme flag into the value to draw with. ValidationColorFor depends
 * on its arguments alone, while GetValidationColor supplies the flag from the current theme.
 */
#include "validation/screen/validation_palette.h"

#include "ui/palette.h"

namespace tavrin::validation {

ImVec4 ValidationColorFor(ValidationColor name, bool dark) {
    switch (name) {
    case ValidationColor_Panel: return dark ? ImVec4(0.02f, 0.03f, 0.04f, 1) : ImVec4(1, 1, 1, 1);
    case ValidationColor_HeaderBand: return dark ? ImVec4(0.035f, 0.052f, 0.07f, 1) : ImVec4(0.957f, 0.949f, 0.933f, 1);
    case ValidationColor_CardFill: return dark ? ImVec4(0.05f, 0.068f, 0.088f, 1) : ImVec4(0.98f, 0.984f, 0.988f, 1);
    case ValidationColor_CardBorder: return dark ? ImVec4(0.25f, 0.34f, 0.40f, 0.7f) : ImVec4(0.478f, 0.478f, 0.447f, 0.7f);
    case ValidationColor_StrongText: return dark ? ImVec4(0.88f, 0.93f, 0.96f, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1);
    case ValidationColor_MutedText: return dark ? ImVec4(0.62f, 0.69f, 0.76f, 1) : ImVec4(0.227f, 0.227f, 0.212f, 1);
    case ValidationColor_RowRule: return dark ? ImVec4(0.10f, 0.13f, 0.16f, 1) : ImVec4(0.902f, 0.918f, 0.929f, 1);
    // The accent starts from the chart gold, used unchanged on dark and darkened on white, so
    // changing kChartGold moves both.
    case ValidationColor_Accent: return dark ? kChartGold : ui::DarkenColor(kChartGold, 0.34f);
    // The highlight's fill and caption ignore the theme: the fill is near black in both, which
    // keeps the white kHighlightText readable.
    case ValidationColor_HighlightFill: return {0.02f, 0.027f, 0.043f, 1};
    case ValidationColor_HighlightCaption: return {0.788f, 0.808f, 0.839f, 1};
    case ValidationColor_ContrastLine: return dark ? ImVec4(0.92f, 0.94f, 0.96f, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1);
    // Catches ValidationColor_Count and values outside the enum, giving them the strong text
    // colours.
    default: return dark ? ImVec4(0.88f, 0.93f, 0.96f, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1);
    }
}

ImVec4 GetValidationColor(ValidationColor name) { return ValidationColorFor(name, ui::IsDarkTheme()); }

}  // namespace tavrin::validation
