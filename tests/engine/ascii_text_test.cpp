// The text helpers the line readers share, and the FNV-1a hashes that name files on users' disks
// (checked against the published test vectors of the FNV authors).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ascii_text.h"
#include "engine/core/fnv_hash.h"

namespace tavrin::engine::core {
namespace {

TEST(AsciiText, TrimAndLower) {
    struct Case { const char* name; std::string text; const char* trimmed; const char* lowered; };
    const Case kCases[] = {
        {"nothing to do", "abc", "abc", "abc"},
        {"empty", "", "", ""},
        {"only blanks", " \t\r\n\v\f", "", " \t\r\n\v\f"},
        {"both ends, the middle kept", "\t Key = Value \r\n", "Key = Value", "\t key = value \r\n"},
        {"letters only are lowered", "GROQ-1_Z@[`{", "GROQ-1_Z@[`{", "groq-1_z@[`{"},
        {"UTF-8 passes unchanged", "\xC3\x89T\xC3\xA9 ", "\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9 "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TrimWhitespace(c.text), c.trimmed) << c.name;
        EXPECT_EQ(LowerAscii(c.text), c.lowered) << c.name;
    }
}

TEST(FnvHash, PublishedVectors) {
    struct Case { const char* text; uint32_t hash32; uint64_t hash64; };
    const Case kCases[] = {
        {"", 0x811c9dc5u, 0xcbf29ce484222325ull},
        {"a", 0xe40c292cu, 0xaf63dc4c8601ec8cull},
        {"foobar", 0xbf9cf968u, 0x85944171f73967e8ull},
    };
    for (const Case& c : kCases) {
        uint32_t hash32 = kFnv1a32Start;
        uint64_t hash64 = kFnv1aStart;
        AddFnv1a32(hash32, c.text, std::char_traits<char>::length(c.text));
        AddFnv1a(hash64, c.text, std::char_traits<char>::length(c.text));
        EXPECT_EQ(hash32, c.hash32) << c.text;
        EXPECT_EQ(hash64, c.hash64) << c.text;
    }
}

}  // namespace
}  // namespace tavrin::engine::core
