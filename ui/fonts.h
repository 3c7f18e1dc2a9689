// The five interface fonts with the icon glyphs merged in, and FontScale, which
// turns a nominal size into the size to push a font at.
#pragma once
#include <imgui.h>

namespace tavrin::ui {

// Slot order: regular 14, bold 14, bold display 16, dense 12, monospaced 12 (px).
struct UiFontSet {
    ImFont* regular;
    ImFont* bold;
    ImFont* boldDisplay;
    ImFont* dense;
    ImFont* mono;
};

// Once at start-up, after the Dear ImGui context exists and before the first
// frame. Every slot always ends up holding a font (the built-in one at worst).
void LoadFonts();

// One font with the icons merged in; null only when the atlas is null.
ImFont* LoadFontFile(ImFontAtlas* atlas, const char* fontPath, const char* iconPath, float pixelSize,
                     float iconSize, const char* name);

const UiFontSet& GetUiFonts();
const UiFontSet& GetKitFonts();

// The size to push a font at so it looks like `size`: size x its slot's metric
// factor for the five fonts of the set; unchanged for any other font or size <= 0.
float FontScale(const ImFont* font, float size);
// The nominal size whose FontScale is `pixelSize`: what to hand the kit's text functions (which
// scale the size they are given) for a text drawn at the font's own pixels, such as a font pushed
// with PushUiFont, so they measure what is drawn.
float KitSizeFor(const ImFont* font, float pixelSize);

}  // namespace tavrin::ui
