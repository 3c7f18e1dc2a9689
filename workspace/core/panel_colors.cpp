/*
 * Surface and text colours come from the kit palette, while the title bar and its hover are
 * literal pairs chosen per call.
 */
#include "workspace/core/panel_colors.h"

#include "ui/palette.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

using ui::IsDarkTheme;

ImVec4 PanelBackgroundColor() { return ui::GetKitColor(ui::KitColor_Surface); }

ImVec4 PanelOutlineColor() { return OutlineColor(1.0f); }

ImVec4 ChromeBarColor() {
    return IsDarkTheme() ? ImVec4(0.07f, 0.09f, 0.11f, 1.0f) : ImVec4(0.965f, 0.969f, 0.973f, 1.0f);
}

ImVec4 ChromeTextColor() { return ui::GetKitColor(ui::KitColor_StrongText); }

ImVec4 ChromeButtonHoverColor() {
    // Hover moves away from ChromeBarColor: red rises 0.07 to 0.20 in dark, falls 0.965 to 0.84 in
    // white.
    return IsDarkTheme() ? ImVec4(0.20f, 0.26f, 0.31f, 1.0f) : ImVec4(0.84f, 0.86f, 0.88f, 1.0f);
}

}  // namespace tavrin::workspace
