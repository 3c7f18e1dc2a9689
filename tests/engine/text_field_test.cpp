#include "engine/core/text_field.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tavrin::engine::core;

TEST(TextField, CutsOnWholeCharacters) {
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
        for (size_t i = std::strlen(c.expected); i < c.fieldSize; ++i) EXPECT_EQ(field[i], 0) << c.name;
    }
}

TEST(TextField, MarkedCutEndsInAnEllipsisInsideTheField) {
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
