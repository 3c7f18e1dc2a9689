/*
 * Checks the kit's colours channel by channel against written-out numbers or the palette's own
 * constants, so a change of shade in either theme fails here. Named colours, button kinds, chips
 * and status tones are looked up by plain calls that need no ImGui context or frame. The tables
 * pair a lookup with its theme and expected colour, and one comparison helper reports mismatches
 * under the label it is given.
 */
#include <gtest/gtest.h>

#include "ui/palette.h"

using namespace tavrin::ui;

namespace {

// Float comparison with gtest's tolerance of 4 units in the last place, since expected values such
// as 0.784 x 0.84 are products that may round differently. The checks don't stop at the first
// failure, so a wrong colour shows all its bad channels.
void ExpectColor(ImVec4 actual, ImVec4 expected, const char* name) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << name;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << name;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << name;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << name;
}

TEST(KitPalette, NamedColours) {
    struct Case { KitColor name; ImVec4 dark; ImVec4 white; };
    const Case kCases[] = {
        {KitColor_StrongText, {0.88f, 0.93f, 0.96f, 1}, {0.031f, 0.031f, 0.031f, 1}},
        {KitColor_Page, {0.02f, 0.03f, 0.04f, 1}, {1, 1, 1, 1}},
        {KitColor_Rule, {0.25f, 0.34f, 0.4f, 1}, {0.478f, 0.478f, 0.447f, 1}},
        // The white theme's link gold is gold x 0.66.
        {KitColor_LinkGold, kGold, {0.784f * 0.66f, 0.573f * 0.66f, 0.165f * 0.66f, 1}},
    };
    for (const Case& c : kCases) {
        ExpectColor(KitColorFor(c.name, true), c.dark, "dark");
        ExpectColor(KitColorFor(c.name, false), c.white, "white");
    }
}

TEST(KitPalette, ButtonKinds) {
    struct Case { const char* name; int32_t kind; bool dark; ImVec4 fill; ImVec4 held; ImVec4 text; };
    // Read from the palette, so the surface rows check that button and palette agree, while their
    // held shade is fixed by number.
    const ImVec4 surface = KitColorFor(KitColor_Surface, true);
    const Case kCases[] = {
        {"primary", 0, true, kGold, {0.65856f, 0.48132f, 0.1386f, 1}, kInk},
        {"kind 2 dark", 2, true, kPaper, kPaperPressed, kInk},
        {"kind 3 white", 3, false, kInk, kInkPressed, kPaper},
        {"kind 5 white stays paper", 5, false, kPaper, kPaperPressed, kInk},
        {"kind 4 surface", 4, true, surface, {0.09f, 0.117f, 0.144f, 1}, KitColorFor(KitColor_StrongText, true)},
        {"unknown kind is the surface look", 42, true, surface, {0.09f, 0.117f, 0.144f, 1},
         KitColorFor(KitColor_StrongText, true)},
    };
    for (const Case& c : kCases) {
        const ButtonColors colors = ButtonColorsForTheme(c.kind, c.dark);
        ExpectColor(colors.fill, c.fill, c.name);
        ExpectColor(colors.held, c.held, c.name);
        ExpectColor(colors.text, c.text, c.name);
    }
    // Hovering darkens less than holding: red 0.784 x 0.93 = 0.72912 here, against 0.784 x 0.84 =
    // 0.65856 when held.
    ExpectColor(ButtonColorsForTheme(0, false).hovered, {0.72912f, 0.53289f, 0.15345f, 1}, "primary hovered");
}

TEST(KitPalette, ChipsAndStatusTones) {
    // The second flag is true for the white theme, the reverse of the `dark` flag the other
    // lookups take.
    const ChipColors disabled = MakeChipStyleForTheme(false, false, true);
    EXPECT_FLOAT_EQ(disabled.background.w, 0.45f);
    EXPECT_FLOAT_EQ(disabled.text.w, 0.45f);
    ExpectColor(MakeChipStyleForTheme(true, true, false).background, kGold, "selected chip");
    ExpectColor(MakeChipStyleForTheme(false, true, false).border, {0.478f, 0.478f, 0.447f, 1}, "white chip border");

    struct Tone { int32_t tone; bool dark; ImVec4 color; };
    const Tone kTones[] = {
        {0, true, {0.56f, 0.64f, 0.7f, 0.5f}},   {5, false, {0.478f, 0.478f, 0.447f, 0.5f}},
        {1, false, {0.784f, 0.573f, 0.165f, 0.5f}}, {2, true, {0.37f, 0.86f, 0.52f, 0.5f}},
        {3, false, {0.761f, 0.353f, 0.059f, 0.5f}}, {4, true, {1.0f, 0.25f, 0.2f, 0.5f}},
    };
    // The opacity passed in, 0.5, must come back as the alpha whatever the tone.
    for (const Tone& t : kTones) ExpectColor(StatusToneColorFor(t.tone, 0.5f, t.dark), t.color, "tone");
    // Only red, green and blue are scaled; alpha stays 0.7.
    ExpectColor(DarkenColor({1, 0.5f, 0.2f, 0.7f}, 0.5f), {0.5f, 0.25f, 0.1f, 0.7f}, "darken");
}

}  // namespace
