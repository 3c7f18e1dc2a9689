#include "render/model/gltf_json.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrin::render;

namespace {
// An array of `count` zeros: one value for the array and one per element.
std::string Zeros(int64_t count) {
    std::string text = "[";
    for (int64_t i = 0; i < count; ++i) text += i ? ",0" : "0";
    return text + "]";
}

bool ParseWhole(const std::string& text, GltfJsonValue& value) {
    GltfJsonCursor cursor{text, 0, 0};
    SkipGltfJsonSpace(cursor);
    if (!ParseGltfJson(cursor, value)) return false;
    SkipGltfJsonSpace(cursor);
    return cursor.position == text.size();
}
}  // namespace

TEST(GltfJson, AcceptsAndRefuses) {
    struct Case { const char* name; std::string text; bool ok; };
    const Case kCases[] = {
        {"object and array", R"({"a":[1,2,{"b":null}],"c":true})", true},
        {"white space incl. VT and FF", std::string("\v\f {\"a\" : 1 }\r\n\t"), true},
        {"trailing comma in array", "[1,2,]", false},
        {"trailing comma in object", R"({"a":1,})", false},
        {"truncated literal", "tru", false},
        {"unterminated string", "\"abc", false},
        {"bad escape", R"("\q")", false},
        {"short unicode escape", R"("\u12")", false},
        {"object key not a string", "{1:2}", false},
        {"missing colon", R"({"a" 1})", false},
        {"two roots", "1 2", false},
        {"hexadecimal number strtod accepts", "0x10", true},
        {"empty text", "", false},
        {"nesting at the bound", std::string(kGltfJsonMaxDepth, '[') + std::string(kGltfJsonMaxDepth, ']'), true},
        {"nesting past the bound", std::string(kGltfJsonMaxDepth + 1, '[') + std::string(kGltfJsonMaxDepth + 1, ']'), false},
        {"deep hostile nesting", std::string(100000, '['), false},
        // Two bytes of text per value, a hundred bytes of tree: the count is bounded, not the text.
        {"values at the bound", Zeros(kGltfJsonMaxValues - 1), true},
        {"values past the bound", Zeros(kGltfJsonMaxValues), false},
    };
    for (const Case& c : kCases) {
        GltfJsonValue value;
        EXPECT_EQ(ParseWhole(c.text, value), c.ok) << c.name;
    }
}

TEST(GltfJson, ValuesAndLookups) {
    GltfJsonValue root;
    ASSERT_TRUE(ParseWhole(R"({"s":"a\u00e9b\n","n":1e3,"k":1,"k":2,"neg":-2.9,"big":3e10,"t":"x","arr":[5]})", root));
    EXPECT_EQ(GltfJsonText(FindGltfMember(&root, "s")), "a?b\n");
    EXPECT_EQ(GltfJsonInt(FindGltfMember(&root, "n"), 0), 1000);
    EXPECT_EQ(GltfJsonInt(FindGltfMember(&root, "k"), 0), 1) << "a repeated key keeps its first value";
    EXPECT_EQ(GltfJsonInt(FindGltfMember(&root, "neg"), 0), -2) << "truncation toward zero";
    EXPECT_EQ(GltfJsonInt(FindGltfMember(&root, "big"), 0), INT32_MIN);
    EXPECT_EQ(GltfJsonInt(FindGltfMember(&root, "t"), 7), 7) << "a string is not a number";
    EXPECT_EQ(GltfJsonInt(FindGltfMember(&root, "missing"), -1), -1);
    EXPECT_EQ(GltfJsonText(FindGltfMember(&root, "n")), "");
    EXPECT_EQ(FindGltfMember(FindGltfMember(&root, "arr"), "x"), nullptr) << "an array has no members";
    EXPECT_NE(GltfJsonItem(FindGltfMember(&root, "arr"), 0), nullptr);
    EXPECT_EQ(GltfJsonItem(FindGltfMember(&root, "arr"), 1), nullptr);
    EXPECT_EQ(GltfJsonItem(FindGltfMember(&root, "arr"), -1), nullptr);
}
