// Text colours the navigation windows share beyond the kit's palette.
#pragma once
#include <imgui.h>

#include "ui/palette.h"

namespace tavrin::workspace {

// Titles and body text of a window: the kit's strong text.
inline ImVec4 WindowPrimaryTextColor() { return ui::GetKitColor(ui::KitColor_StrongText); }
// Captions, map titles and footnotes: a grey a step lighter than the muted text in the dark theme.
inline ImVec4 WindowSecondaryTextColor() {
    return ui::IsDarkTheme() ? ImVec4(0.58f, 0.63f, 0.68f, 1.0f) : ImVec4(0.478f, 0.478f, 0.447f, 1.0f);
}

}  // namespace tavrin::workspace
