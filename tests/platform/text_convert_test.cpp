#include "platform/text_convert.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

using tavrin::platform::Utf8ToWide;
using tavrin::platform::WideToUtf8;

namespace {

// Converts with glibc's iconv: an independent converter for well-formed text.
std::string IconvConvert(const char* from, const char* to, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string Utf16LeBytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

// Expected units for malformed input are those of Python's bytes.decode("utf-8", "replace"), which
// follows Unicode's maximal-subpart rule for substituting U+FFFD.
TEST(TextConvert, Utf8ToWideCases) {
    struct Case { const char* name; std::string utf8; std::u16string wide; };
    const Case kCases[] = {
        {"empty", "", u""},
        {"ASCII", "Tavrin OVL", u"Tavrin OVL"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"stray continuation byte", "\x80", u"\uFFFD"},
        {"overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"sequence cut at the end", "\xE2\x82", u"\uFFFD"},
        {"sequence cut by ASCII", "\xE2\x82" "A", u"\uFFFD" "A"},
        {"invalid lead byte", "\xF5", u"\uFFFD"},
        {"cut four-byte form", "\xF0\x9F", u"\uFFFD"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.name;
        EXPECT_EQ(Utf8ToWide(c.utf8.c_str()), c.wide) << c.name;
    }
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), u"");
}

TEST(TextConvert, WideToUtf8Cases) {
    struct Case { const char* name; std::u16string wide; std::string utf8; };
    const Case kCases[] = {
        {"empty", u"", ""},
        {"BMP text", u"Gr\u00FC\u00DFe \u65E5", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5"},
        {"surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", u"\xD83D", "\xEF\xBF\xBD"},
        {"lone low surrogate", u"\xDE00", "\xEF\xBF\xBD"},
        {"high surrogate before ASCII", u"\xD83D" "A", "\xEF\xBF\xBD" "A"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.name;
        EXPECT_EQ(WideToUtf8(c.wide.c_str()), c.utf8) << c.name;
    }
    EXPECT_EQ(WideToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(TextConvert, EveryScalarValueMatchesIconvAndRoundTrips) {
    std::string utf32;  // every Unicode scalar value (no surrogates), little-endian, then its UTF-8 from iconv
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        for (int k = 0; k < 4; ++k) utf32 += static_cast<char>((c >> (8 * k)) & 0xFF);
    }
    const std::string utf8 = IconvConvert("UTF-32LE", "UTF-8", utf32);
    const std::u16string wide = Utf8ToWide(utf8);
    EXPECT_EQ(Utf16LeBytes(wide), IconvConvert("UTF-8", "UTF-16LE", utf8));
    EXPECT_EQ(WideToUtf8(wide), utf8);
}
