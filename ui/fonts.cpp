/*
 * Loads the five interface fonts into the Dear ImGui atlas and converts between nominal sizes and
 * the sizes to push. LoadFonts chooses the files, reads their factors and loads each font at
 * nominal size times factor. FontScale and KitSizeFor then recognise a font by its pointer in
 * gFonts and use the factor at the same index.
 */
#include "ui/fonts.h"

#include <cstdio>
#include <string>

#include "engine/core/text_field.h"
#include "ui/font_metrics.h"

namespace tavrin::ui {

// The loaded set and each slot's metric factor; written once by LoadFonts on
// the main thread, read by every drawing function after that.
static UiFontSet gFonts = {};
// Indexed in the order of FontScale's slot table; the two must change together.
static float gFactors[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Tested beforehand because Dear ImGui can assert on a font file it cannot open.
static bool FileOpens(const char* path) {
    if (!path || !*path) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

ImFont* LoadFontFile(ImFontAtlas* atlas, const char* fontPath, const char* iconPath, float pixelSize,
                     float iconSize, const char* name) {
    if (!atlas) return nullptr;
    ImFontConfig config;
    engine::core::CopyTextField(config.Name, sizeof config.Name, (name && *name) ? name : "Tavrin Font");
    ImFont* font = nullptr;
    if (FileOpens(fontPath)) font = atlas->AddFontFromFileTTF(fontPath, pixelSize, &config);
    if (!font) font = atlas->AddFontDefault(&config);
    if (font && FileOpens(iconPath)) {
        // Static because the atlas keeps this pointer and reads it later, when glyphs are built;
        // the zero ends the list.
        static const ImWchar kIconRange[] = {0xF000, 0xF8FF, 0};
        ImFontConfig icons;
        engine::core::CopyTextField(icons.Name, sizeof icons.Name, "FontAwesome Solid");
        // Adds the icons to the font just made instead of creating another one.
        icons.MergeMode = true;
        icons.DstFont = font;
        icons.GlyphMinAdvanceX = iconSize * 0.82f;
        icons.GlyphRanges = kIconRange;
        atlas->AddFontFromFileTTF(iconPath, iconSize, &icons);
    }
    return font;
}

void LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    // Destroys the fonts already in the atlas, so ImFont pointers taken earlier are no longer
    // valid.
    io.Fonts->Clear();
    const std::string regular = ChooseFontFile(kRegularFontCandidates, 3);
    const std::string bold = ChooseFontFile(kBoldFontCandidates, 3);
    const std::string mono = ChooseFontFile(kMonoFontCandidates, 3);
    const std::string icons = ChooseFontFile(kIconFontCandidates, 2);
    // Factors come first because the load sizes need them: a factor of 1.2 loads the 14-pixel slot
    // at 16.8. Icon sizes leave the factor out and stay at 14 x 0.94 = 13.16 whichever text face
    // is chosen.
    gFactors[0] = ReadFontMetrics(regular.c_str());
    gFactors[1] = ReadFontMetrics(bold.c_str());
    gFactors[2] = ReadFontMetrics(bold.c_str());
    gFactors[3] = ReadFontMetrics(regular.c_str());
    gFactors[4] = ReadFontMetrics(mono.c_str());
    ImFontAtlas* atlas = io.Fonts;
    gFonts.regular = LoadFontFile(atlas, regular.c_str(), icons.c_str(), 14.0f * gFactors[0], 14.0f * 0.94f,
                                  "Tavrin D-DIN Regular");
    gFonts.bold = LoadFontFile(atlas, bold.c_str(), icons.c_str(), 14.0f * gFactors[1], 14.0f * 0.94f,
                               "Tavrin D-DIN Bold");
    gFonts.boldDisplay = LoadFontFile(atlas, bold.c_str(), icons.c_str(), 16.0f * gFactors[2], 16.0f * 0.94f,
                                      "Tavrin D-DIN Bold Display");
    gFonts.dense = LoadFontFile(atlas, regular.c_str(), icons.c_str(), 12.0f * gFactors[3], 12.0f * 0.94f,
                                "Tavrin D-DIN Dense");
    gFonts.mono = LoadFontFile(atlas, mono.c_str(), icons.c_str(), 12.0f * gFactors[4], 12.0f * 0.94f,
                               "Tavrin IBM Plex Mono");
    io.FontDefault = gFonts.regular;
}

const UiFontSet& GetUiFonts() { return gFonts; }
const UiFontSet& GetKitFonts() { return gFonts; }

float FontScale(const ImFont* font, float size) {
    if (!font || size <= 0.0f) return size;
    // Slots loaded from the same file are still separate fonts, so each pointer matches its own
    // slot.
    const ImFont* slots[5] = {gFonts.regular, gFonts.bold, gFonts.boldDisplay, gFonts.dense, gFonts.mono};
    for (int i = 0; i < 5; ++i)
        if (slots[i] == font) return size * gFactors[i];
    return size;
}

float KitSizeFor(const ImFont* font, float pixelSize) {
    // Scaling a size of 1 yields the factor itself, so 16.8 pixels at 1.2 gives back 14.
    const float factor = FontScale(font, 1.0f);
    return factor > 0.0f ? pixelSize / factor : pixelSize;
}

}  // namespace tavrin::ui
