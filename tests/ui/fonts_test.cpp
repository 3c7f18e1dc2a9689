/*
 * Checks font metrics and icon spellings against independently known answers. Byte-built font
 * files are written to a scratch folder and read back through ReadFontMetrics, which is expected
 * to give ascender minus descender over units per em, or 1 when the file yields no usable figure.
 * Installed fonts are then compared with stb_truetype, compiled into this file. The icon tests
 * share kIconCodePointsUsed: one looks up each entry in the icon font, the other ties the UTF-8
 * macros to the same table.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/scoped_environment.h"
#include "ui/font_metrics.h"
#include "ui/icons.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

using namespace tavrin::ui;

namespace {

// Font tables store numbers high byte first. Bits above the low 16 are dropped, so a descender of
// -200, cast to 0xFF38 by the caller, is stored as FF 38. The buffer must already reach at + 1.
void Put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    // The shifts run 24, 16, 8, 0, so 0x00010000 becomes 00 01 00 00.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// A font file with just a table directory, "head" and "hhea".
std::vector<unsigned char> MakeFont(uint32_t unitsPerEm, int16_t ascender, int16_t descender) {
    // A 12-byte header, two 16-byte directory records, then 54 bytes of "head" and 36 of "hhea":
    // 134 in all. Whatever is not written below, checksums included, stays zero.
    std::vector<unsigned char> b(12 + 32 + 54 + 36, 0);
    Put32(b, 0, 0x00010000);
    Put16(b, 4, 2);
    // The tables follow the directory directly: 12 + 32 = 44, then 44 + 54 = 98.
    const size_t head = 44, hhea = 44 + 54;
    std::memcpy(&b[12], "head", 4);
    Put32(b, 12 + 8, head);
    Put32(b, 12 + 12, 54);
    // The second record starts at 12 + 16 = 28. In each record the tag is at 0, the table's offset
    // at 8 and its length at 12.
    std::memcpy(&b[28], "hhea", 4);
    Put32(b, 28 + 8, hhea);
    Put32(b, 28 + 12, 36);
    Put16(b, head + 18, unitsPerEm);
    Put16(b, hhea + 4, static_cast<uint16_t>(ascender));
    Put16(b, hhea + 6, static_cast<uint16_t>(descender));
    return b;
}

// In a folder of this process's own: test programs run side by side on one build never write each
// other's case.
std::string WriteTemp(const tavrin::platform::testing::ScratchFolder& folder, const char* name,
                      const std::vector<unsigned char>& bytes) {
    const std::string path = (folder.Path() / name).string();
    // Mode "wb" empties an existing file, so a short case written under the same name keeps no
    // bytes of a longer one before it.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(FontMetrics, Cases) {
    struct Case { const char* name; std::vector<unsigned char> bytes; float factor; };
    std::vector<unsigned char> truncated = MakeFont(1000, 800, -200);
    // At 60 bytes the 44-byte directory is whole, but units per em would lie at 44 + 18 = 62 and
    // "hhea" at 98.
    truncated.resize(60);  // the directory names tables beyond the end
    // The tall face gives (1900 + 500) / 2048 = 1.171875. The malformed cases expect exactly 1,
    // the zero units per em among them, where a plain division would have no finite result.
    const Case kCases[] = {
        {"ordinary metrics", MakeFont(1000, 800, -200), 1.0f},
        {"tall face", MakeFont(2048, 1900, -500), 2400.0f / 2048.0f},
        {"ascender not above descender", MakeFont(1000, -10, -10), 1.0f},
        {"units per em zero", MakeFont(0, 800, -200), 1.0f},
        {"tables past the end of the file", truncated, 1.0f},
        {"shorter than the header", std::vector<unsigned char>(7, 0), 1.0f},
    };
    const tavrin::platform::testing::ScratchFolder folder("tavrin-font-metrics");
    for (const Case& c : kCases) {
        const std::string path = WriteTemp(folder, "font_metrics_case.ttf", c.bytes);
        EXPECT_FLOAT_EQ(ReadFontMetrics(path.c_str()), c.factor) << c.name;
    }
    EXPECT_FLOAT_EQ(ReadFontMetrics("no/such/font.ttf"), 1.0f);
    EXPECT_FLOAT_EQ(ReadFontMetrics(nullptr), 1.0f);
}

// The installed fonts agree with stb_truetype's reading of the same tables.
TEST(FontMetrics, InstalledFontsAgreeWithTrueTypeReader) {
    for (const char* path : {kRegularFontCandidates[0], kBoldFontCandidates[0], kMonoFontCandidates[0],
                             kRegularFontCandidates[2], kMonoFontCandidates[1]}) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path << " is missing; run tools/setup.sh";
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        stbtt_fontinfo info;
        // The reader keeps a pointer into bytes rather than a copy, so bytes must outlive info.
        ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) << path;
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        // Units per em is read straight from "head" at offset 18, the place MakeFont writes it.
        // The descent is negative below the baseline, so subtracting it adds its depth; the line
        // gap is left out.
        const int unitsPerEm = ttUSHORT(info.data + info.head + 18);
        EXPECT_FLOAT_EQ(ReadFontMetrics(path), float(ascent - descent) / float(unitsPerEm)) << path;
    }
}

TEST(Icons, EveryIconUsedHasAGlyph) {
    const std::string path = ChooseFontFile(kIconFontCandidates, 2);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing; run tools/setup.sh";
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
    // Glyph index 0 is what stb_truetype returns for a code point the font does not map.
    for (uint32_t codePoint : kIconCodePointsUsed)
        EXPECT_NE(stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint)), 0) << std::hex << codePoint;
    // And the check fails for a code point the font does not have.
    EXPECT_EQ(stbtt_FindGlyphIndex(&info, 0xF8FE), 0);
}

TEST(Icons, Utf8SpellingsMatchTheCodePoints) {
    const char* spelled[] = {TAVRIN_ICON_CHECK, TAVRIN_ICON_PLAY, TAVRIN_ICON_PAUSE,
                             TAVRIN_ICON_ROCKET, TAVRIN_ICON_GLOBE, TAVRIN_ICON_TRIANGLE_EXCLAMATION,
                             TAVRIN_ICON_CARET_DOWN};
    // Compared by position: the macros above must stand in the same order as the first entries of
    // kIconCodePointsUsed.
    for (size_t i = 0; i < std::size(spelled); ++i) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(spelled[i]);
        // Joins the payload bits of a three-byte UTF-8 sequence, 4 + 6 + 6: EF 81 A8 gives 0xF000
        // + 0x40 + 0x28 = 0xF068.
        const uint32_t decoded = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
        EXPECT_EQ(decoded, kIconCodePointsUsed[i]) << i;
    }
    // The workspace tools' icons, each with the code point it must spell.
    struct Spelling { const char* text; uint32_t codePoint; };
    const Spelling tools[] = {{TAVRIN_ICON_MINUS, 0xF068},       {TAVRIN_ICON_ROTATE, 0xF2F9},
                              {TAVRIN_ICON_HISTORY, 0xF1DA},     {TAVRIN_ICON_FILE, 0xF15B},
                              {TAVRIN_ICON_FOLDER_OPEN, 0xF07C}, {TAVRIN_ICON_FLOPPY_DISK, 0xF0C7},
                              {TAVRIN_ICON_BULLSEYE, 0xF140},    {TAVRIN_ICON_DESKTOP, 0xF108},
                              {TAVRIN_ICON_CHEVRON_DOWN, 0xF078}};
    for (const Spelling& tool : tools) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(tool.text);
        // Checked before decoding, so the three bytes read belong to the text and nothing follows
        // them.
        ASSERT_EQ(std::strlen(tool.text), 3u);
        const uint32_t decoded = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
        EXPECT_EQ(decoded, tool.codePoint);
        // Being in the table also puts the icon under the glyph check of EveryIconUsedHasAGlyph.
        EXPECT_NE(std::find(std::begin(kIconCodePointsUsed), std::end(kIconCodePointsUsed), tool.codePoint),
                  std::end(kIconCodePointsUsed));
    }
}

}  // namespace
