// The Validation Center's colours, each a pair (white theme, dark theme) chosen at the moment it is
// drawn, so a theme switch shows at once. The chart line colours are the same in both themes.
#pragma once
#include <cstdint>

#include <imgui.h>

namespace tavrin::validation {

enum ValidationColor : int32_t {
    ValidationColor_Panel = 0,
    ValidationColor_HeaderBand,
    ValidationColor_CardFill,
    ValidationColor_CardBorder,
    ValidationColor_StrongText,
    ValidationColor_MutedText,
    ValidationColor_RowRule,
    ValidationColor_Accent,
    ValidationColor_HighlightFill,
    ValidationColor_HighlightCaption,
    ValidationColor_ContrastLine,
    ValidationColor_Count
};

ImVec4 ValidationColorFor(ValidationColor name, bool dark);
ImVec4 GetValidationColor(ValidationColor name);  // by the current theme

inline constexpr ImVec4 kChartGold = {0.784f, 0.573f, 0.165f, 1.0f};
inline constexpr ImVec4 kChartBlue = {0.184f, 0.435f, 0.682f, 1.0f};
inline constexpr ImVec4 kChartSlate = {0.549f, 0.612f, 0.667f, 1.0f};
inline constexpr ImVec4 kHighlightText = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace tavrin::validation
