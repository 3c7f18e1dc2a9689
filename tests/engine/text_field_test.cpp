/*
 * Checks how text is cut to a byte limit without splitting a UTF-8 character, both in fixed-size
 * fields and in quoted sentences. The two field tests fill a buffer with 'x' before each copy, so
 * the zeros they look for after the text can only come from the copy itself. Both copy functions
 * return true only when the whole text fitted.
 */
#include "engine/core/text_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrin::engine::core;

TEST(TextField, CutsOnWholeCharacters) {
    // fieldSize includes the terminating zero: a size of 4 leaves 3 bytes, one too few for "Mo"
    // and a two-byte character, so that character is dropped entirely.
    struct Case { const char* name; const char* text; size_t fieldSize; const char* expected; bool whole; };
    const Case kCases[] = {
        {"fits", "Earth", 8, "Earth", true},
        {"ascii cut", "Earth orbit", 6, "Earth", false},
        {"two-byte char not split", "Mo\xC3\xA9n", 4, "Mo", false},     // "Moén": é would straddle the cut
        {"two-byte char kept", "Mo\xC3\xA9n", 5, "Mo\xC3\xA9", false},
        {"four-byte char not split", "a\xF0\x9F\x9A\x80", 5, "a", false},  // rocket emoji needs 4 bytes
        {"empty", "", 4, "", true},
    };
    for (const Case& c : kCases) {
        char field[16];
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(CopyTextField(field, c.fieldSize, c.text), c.whole) << c.name;
        EXPECT_STREQ(field, c.expected) << c.name;
        // Starts at the terminator, so the rest of the field must be zeros too: for "Earth" in 8
        // bytes, indices 5 to 7.
        for (size_t i = std::strlen(c.expected); i < c.fieldSize; ++i) EXPECT_EQ(field[i], 0) << c.name;
    }
}

TEST(TextField, MarkedCutEndsInAnEllipsisInsideTheField) {
    // The mark takes 3 bytes of the field. A size of 8 leaves 7 for text, so 4 remain before the
    // mark: "Fina", or "Go" once its two trailing spaces are dropped. A size of 4 could hold
    // nothing but the mark, so the text is cut without one.
    struct Case { const char* name; const char* text; size_t fieldSize; const char* expected; bool whole; };
    const Case kCases[] = {
        {"fits", "Burn 1", 8, "Burn 1", true},
        {"exactly fills", "Burn 12", 8, "Burn 12", true},
        {"cut gets the mark", "Final trim at 3%", 8, "Fina\xE2\x80\xA6", false},
        {"mark never splits a character", "a\xC3\xA9\xC3\xA9x", 6, "a\xE2\x80\xA6", false},
        {"field too small for the mark", "Earth", 4, "Ear", false},
        {"no space left before the mark", "Go  far away", 8, "Go\xE2\x80\xA6", false},
    };
    for (const Case& c : kCases) {
        char field[16];
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(CopyTextFieldMarkingCut(field, c.fieldSize, c.text), c.whole) << c.name;
        EXPECT_STREQ(field, c.expected) << c.name;
        for (size_t i = std::strlen(c.expected); i < c.fieldSize; ++i) EXPECT_EQ(field[i], 0) << c.name;
    }
}

// A sentence that quotes outside text shows every control character as its escape: C0, DEL and C1
// (U+0080 to U+009F, the bytes C2 80 to C2 9F; C2 9B is the one-byte CSI a terminal takes for the start
// of a command). Other characters, those two bytes apart included, are shown as they are.
TEST(TextField, QuotedForASentenceShowsEveryControlCharacterEscaped) {
    // text is a std::string so that the zero byte case keeps all 3 of its bytes. Literals are
    // split after some hex escapes because the escape would otherwise take in a following 2 or b
    // as another digit.
    struct Case { const char* name; std::string text; size_t maxBytes; const char* expected; };
    const Case kCases[] = {
        {"plain", "Earth", 24, "\"Earth\""},
        {"escape and tab", "a\x1b[2Jb\tc", 24, "\"a\\u001b[2Jb\\u0009c\""},
        {"zero byte", std::string("a\0b", 3), 24, "\"a\\u0000b\""},
        {"delete", "a\x7f", 24, "\"a\\u007f\""},
        {"CSI", "a\xC2\x9B" "2J", 24, "\"a\\u009b2J\""},
        {"first and last C1", "\xC2\x80\xC2\x9F", 24, "\"\\u0080\\u009f\""},
        {"no-break space is no control", "a\xC2\xA0" "b", 24, "\"a\xC2\xA0" "b\""},
        {"a letter ending in 9B is no control", "\xC3\x9B", 24, "\"\xC3\x9B\""},
        {"a lone C2 byte", "a\xC2", 24, "\"a\xC2\""},
        {"cut before a CSI, marked", "abcd\xC2\x9B", 5, "\"abcd...\""},
        {"cut after a CSI", "ab\xC2\x9B" "cd", 4, "\"ab\\u009b...\""},
    };
    // maxBytes counts bytes of the source, before escaping: with 4, "ab" and the two-byte CSI fit,
    // although the escape is 6 characters long. The quotes and the mark come on top of the limit.
    for (const Case& c : kCases) EXPECT_EQ(QuotedForSentence(c.text, c.maxBytes), c.expected) << c.name;
    EXPECT_EQ(QuotedForSentence("abcdef", 3, "\xE2\x80\xA6"), "\"abc\xE2\x80\xA6\"");
    // The second text has C2 and 9B, but not as a pair, so looking for either byte alone would
    // wrongly report a control character.
    EXPECT_TRUE(HoldsControlCharacter("a\xC2\x9B"));
    EXPECT_FALSE(HoldsControlCharacter("a\xC2\xA0\xC3\x9B"));
}
