#include "files/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace tavrin::files;

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    const char* error;  // when !ok
};

}  // namespace

TEST(JsonRead, AcceptsAndRefusesAsSpecified) {
    const ParseCase kCases[] = {
        {"empty text", "", false, "the text holds no value."},
        {"only whitespace", " \t\r\n", false, "the text holds no value."},
        {"empty array with blanks", " [ ] ", true, nullptr},
        {"nested empty array", "[[]]", true, nullptr},
        {"trailing comma", "[1,2,]", false, "a value is expected at line 1, column 6, not \"]\"."},
        {"key without colon", "{\"a\" 1}", false, "a ':' is expected at line 1, column 6, not \"1\"."},
        {"numeric key", "{1:2}", false, "a key in double quotes is expected at line 1, column 2, not \"1\"."},
        {"two elements without comma", "[1 2]", false, "a ',' or ']' is expected at line 1, column 4, not \"2\"."},
        {"lone minus", "-", false, "a value is expected at line 1, column 1, not \"-\"."},
        {"lone plus", "+", false, "a value is expected at line 1, column 1, not \"+\"."},
        {"lone e", "e", false, "a value is expected at line 1, column 1, not \"e\"."},
        {"sign then point", "-.", false, "a value is expected at line 1, column 1, not \"-.\"."},
        {"stray brace", "}", false, "a value is expected at line 1, column 1, not \"}\"."},
        {"nul", "nul", false, "a value is expected at line 1, column 1, not \"nul\"."},
        {"tru", "tru", false, "a value is expected at line 1, column 1, not \"tru\"."},
        {"null then letter", "nullx", true, nullptr},
        {"text after value", "{} trailing", true, nullptr},
        {"end right after backslash", "\"ab\\", false, "the string at line 1, column 1 is not closed before the text ends."},
        {"end after escaped quote", "\"ab\\\"", false, "the string at line 1, column 1 is not closed before the text ends."},
        {"short unicode escape", "\"\\u12", false, "the string at line 1, column 1 is not closed before the text ends."},
        {"hex number leaves letters", "[0x1F]", false, "a ',' or ']' is expected at line 1, column 3, not \"x1F\"."},
        {"other whitespace refused", "[\v1]", false, "a value is expected at line 1, column 2."},
        {"depth 256 accepted", std::string(256, '[') + std::string(256, ']'), true, nullptr},
        {"depth 257 refused", std::string(257, '['), false, "the value at line 1, column 257 is nested deeper than 256 levels."},
        {"deep objects refused", [] { std::string s; for (int i = 0; i < 300; ++i) s += "{\"a\":"; return s; }(),
         false, "the value at line 1, column 1281 is nested deeper than 256 levels."},
    };
    for (const ParseCase& c : kCases) {
        JsonValue value;
        std::string error;
        EXPECT_EQ(ParseJson(c.text, value, error), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

// A text that must be one value whole: anything after it but the four white-space bytes is refused,
// while ParseJson, which the files and provider replies are read with, still takes the first value.
TEST(JsonRead, WholeReadRefusesTextAfterTheValue) {
    struct Case {
        const char* name;
        std::string text;
        const char* wholeError;  // nullptr when ParseJsonWhole reads it
    };
    const Case kCases[] = {
        {"object alone", "{\"a\":1}", nullptr},
        {"white space either side", " \t{\"a\":1} \r\n\t", nullptr},
        {"a second object", "{\"a\":1}{\"a\":2}", "text follows the value at line 1, column 8."},
        {"a second object after a blank", "{\"a\":0.5} {\"a\":7}", "text follows the value at line 1, column 11."},
        {"a word", "{} trailing", "text follows the value at line 1, column 4."},
        {"a letter after null", "nullx", "text follows the value at line 1, column 5."},
        {"a second number", "1 2", "text follows the value at line 1, column 3."},
        {"a closing brace too many", "{\"a\":1}}", "text follows the value at line 1, column 8."},
        {"a vertical tab", "{\"a\":1}\v", "text follows the value at line 1, column 8."},
        {"a zero byte", std::string("{\"a\":1}\0", 8), "text follows the value at line 1, column 8."},
    };
    for (const Case& c : kCases) {
        JsonValue first, whole;
        std::string error;
        EXPECT_TRUE(ParseJson(c.text, first, error)) << c.name << ": " << error;
        error.clear();
        EXPECT_EQ(ParseJsonWhole(c.text, whole, error), c.wholeError == nullptr) << c.name;
        EXPECT_EQ(error, c.wholeError ? c.wholeError : "") << c.name;
    }
    // A text ParseJson refuses is refused whole with the same sentence.
    for (const char* text : {"", "[1,2,]", "{\"a\" 1}", "tru"}) {
        JsonValue first, whole;
        std::string firstError, wholeError;
        EXPECT_FALSE(ParseJson(text, first, firstError)) << text;
        EXPECT_FALSE(ParseJsonWhole(text, whole, wholeError)) << text;
        EXPECT_EQ(wholeError, firstError) << text;
    }
}

// The program's own merged files are read strictly: a key given twice in any object, however deep and
// however long the object, is refused and named, as is text after the value; keys that differ only in
// case, or the same key in two objects, are no repeat. ParseJson and ParseJsonWhole keep both.
TEST(JsonRead, StrictReadRefusesAKeyGivenTwiceAtAnyDepth) {
    std::string manyMembers = "{";
    for (int i = 0; i < 5000; ++i) manyMembers += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    struct Case {
        const char* name;
        std::string text;
        const char* strictError;  // nullptr when ParseJsonStrict reads it
    };
    const Case kCases[] = {
        {"distinct keys", R"({"a": 1, "A": 2, "b": {"a": 3}, "c": [{"a": 4}, {"a": 5}]})", nullptr},
        {"a key twice at the root", R"({"runs": [], "versions": [], "runs": []})", "the key \"runs\" is given twice, the second time at line 1, column 30."},
        {"a key twice in an object in an array", R"({"runs": [{"number": 1}, {"number": 2, "id": "x", "number": 3}]})",
         "the key \"number\" is given twice, the second time at line 1, column 51."},
        {"the empty key twice", R"([{"": 1, "": 2}])", "the key \"\" is given twice, the second time at line 1, column 10."},
        {"a long object with its first key last", manyMembers + "\"k0\": 1}", "the key \"k0\" is given twice, the second time at line 1, column 72782."},
        {"a long object of distinct keys", manyMembers + "\"last\": 1}", nullptr},
        {"a long key twice", "{\"" + std::string(41, 'x') + "\": 1, \"" + std::string(41, 'x') + "\": 2}",
         "a key is given twice, the second time at line 1, column 50."},
        {"a key of a line feed twice", "{\"a\\n\": 1, \"a\\n\": 2}", "a key is given twice, the second time at line 1, column 12."},
        {"a key of a CSI escaped twice", "{\"\\u009b\": 1, \"\\u009b\": 2}",
         "a key is given twice, the second time at line 1, column 15."},
        {"a key of a raw CSI twice", "{\"a\xC2\x9B\": 1, \"a\xC2\x9B\": 2}",
         "a key is given twice, the second time at line 1, column 11."},
        {"two values", R"({"a": 1} {"b": 2})", "text follows the value at line 1, column 10."},
        // The place is counted in lines and characters: a key on the third line, after a two-byte letter.
        {"a key twice on the third line", "{\"\xC3\xA9\": 1,\n \"b\": 2,\n \"\xC3\xA9\": 3}",
         "the key \"\xC3\xA9\" is given twice, the second time at line 3, column 2."},
    };
    for (const Case& c : kCases) {
        JsonValue first, whole, strict;
        std::string error;
        EXPECT_TRUE(ParseJson(c.text, first, error)) << c.name << ": " << error;
        if (std::string(c.strictError ? c.strictError : "").rfind("text follows", 0) != 0) {
            EXPECT_TRUE(ParseJsonWhole(c.text, whole, error)) << c.name << ": " << error;
        }
        error.clear();
        EXPECT_EQ(ParseJsonStrict(c.text, strict, error), c.strictError == nullptr) << c.name;
        EXPECT_EQ(error, c.strictError ? c.strictError : "") << c.name;
    }
}

TEST(JsonRead, Numbers) {
    struct Case { const char* text; double expected; };
    const Case kCases[] = {
        {"+5", 5.0}, {"007", 7.0}, {"1.5.2", 1.5}, {"1-2", 1.0}, {".5", 0.5}, {"5.", 5.0},
        {"-0", -0.0}, {"1e-10", 1e-10}, {"-80.599999999999994", -80.6}, {"0.10000000000000001", 0.1},
        {"1e400", INFINITY}, {"-1e400", -INFINITY}, {"1e-400", 0.0}, {"123456789e-500", 0.0},
        {"0.000001e310", 1e304}, {"2.5E+3", 2500.0},
    };
    for (const Case& c : kCases) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(c.text, value, error)) << c.text << ": " << error;
        EXPECT_EQ(value.type, JsonType_Number) << c.text;
        EXPECT_EQ(value.number, c.expected) << c.text;
        EXPECT_EQ(std::signbit(value.number), std::signbit(c.expected)) << c.text;
    }
}

// The program's own files hold every number as JSON writes it, whole: a number that runs on past its
// last digit ("1.2.3", "1-2", "1e5e5"), or is not written as JSON writes one, is refused with a sentence
// naming it and its place, never read as its first part. A file damaged inside a number is damage.
TEST(JsonRead, StrictReadRefusesEveryNumberThatIsNotWhole) {
    struct Case {
        const char* name;
        std::string number;    // the member "a"'s value: the number starts at line 1, column 6
        const char* sentence;  // ParseJsonStrict's refusal
    };
    const Case kCases[] = {
        {"a second point", "1.2.3", "the number \"1.2\" at line 1, column 6 runs on into \".3\"."},
        {"a minus inside", "1-2", "the number \"1\" at line 1, column 6 runs on into \"-2\"."},
        {"a second exponent", "1e5e5", "the number \"1e5\" at line 1, column 6 runs on into \"e5\"."},
        {"a point in the exponent", "1e5.5", "the number \"1e5\" at line 1, column 6 runs on into \".5\"."},
        {"a plus inside", "2+3", "the number \"2\" at line 1, column 6 runs on into \"+3\"."},
        {"letters after", "12abc", "the number \"12\" at line 1, column 6 runs on into \"abc\"."},
        {"hexadecimal", "0x1F", "the number \"0\" at line 1, column 6 runs on into \"x1F\"."},
        {"a long number running on", std::string(40, '9') + "x",
         "the number \"999999999999999999999999...\" at line 1, column 6 runs on into \"x\"."},
        {"a control byte after", "5\x01", "the number \"5\" at line 1, column 6 is followed by a control character."},
        {"a leading zero", "01", "the number \"01\" at line 1, column 6 has a leading zero."},
        {"two zeros", "00", "the number \"00\" at line 1, column 6 has a leading zero."},
        {"a negative leading zero", "-01.5", "the number \"-01.5\" at line 1, column 6 has a leading zero."},
        {"a point last", "1.", "the number \"1.\" at line 1, column 6 has no digit after its point."},
        {"a point before the exponent", "1.e5", "the number \"1.e5\" at line 1, column 6 has no digit after its point."},
        {"a point first", ".5", "the number \".5\" at line 1, column 6 has no digit before its point."},
        {"a minus then a point", "-.5", "the number \"-.5\" at line 1, column 6 has no digit before its point."},
        {"a leading plus", "+1", "the number \"+1\" at line 1, column 6 starts with a plus sign."},
        {"an exponent of no digits", "1e", "the number \"1e\" at line 1, column 6 has no digits in its exponent."},
        {"an exponent of a sign alone", "1e+", "the number \"1e+\" at line 1, column 6 has no digits in its exponent."},
        {"a minus alone", "-", "a value is expected at line 1, column 6, not \"-\"."},
        {"NaN", "NaN", "a value is expected at line 1, column 6, not \"NaN\"."},
        {"Infinity", "Infinity", "a value is expected at line 1, column 6, not \"Infinity\"."},
        {"minus Infinity", "-Infinity", "a value is expected at line 1, column 6, not \"-Infinity\"."},
        {"a blank inside", "1 2", "a ',' or '}' is expected at line 1, column 8, not \"2\"."},
    };
    for (const Case& c : kCases) {
        const std::string text = "{\"a\":" + c.number + "}";
        JsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJsonStrict(text, value, error)) << c.name;
        EXPECT_EQ(error, c.sentence) << c.name;
        // The writer's check refuses what the reader refuses, with the same sentence.
        std::string readable;
        EXPECT_FALSE(JsonTextReadable(text, readable)) << c.name;
        EXPECT_EQ(readable, c.sentence) << c.name;
    }
    // The place is the number's own, on any line and as the root.
    struct Placed { const char* text; const char* sentence; };
    const Placed kPlaced[] = {
        {"{\n  \"runs\": [\n    {\"duration\": 1.2.5}\n  ]\n}",
         "the number \"1.2\" at line 3, column 18 runs on into \".5\"."},
        {"1.5.2", "the number \"1.5\" at line 1, column 1 runs on into \".2\"."},
        {"[1, 2, 3e]", "the number \"3e\" at line 1, column 8 has no digits in its exponent."},
    };
    for (const Placed& c : kPlaced) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJsonStrict(c.text, value, error)) << c.text;
        EXPECT_EQ(error, c.sentence) << c.text;
    }
    // The lenient readers take a plus, leading zeros and a lone point, but no part of a number for the
    // whole of it within a list: what runs on is refused where it stands.
    for (const auto& read : {ParseJson, ParseJsonWhole}) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(read("{\"a\":1.2.3}", value, error));
        EXPECT_EQ(error, "a ',' or '}' is expected at line 1, column 9, not \".3\".");
        EXPECT_FALSE(read("[1e5e5]", value, error));
        EXPECT_EQ(error, "a ',' or ']' is expected at line 1, column 5, not \"e5\".");
    }
}

// Every number as JSON writes it is read, ended by each delimiter JSON allows; the values are the
// compiler's own reading of the same digits. Past the double's range a number reads as infinite (or
// zero), for the file's reader to refuse by its field's range.
TEST(JsonRead, StrictReadTakesEveryNumberAsJsonWritesIt) {
    struct Case { const char* text; double expected; };
    const Case kCases[] = {
        {"0", 0.0}, {"-0", -0.0}, {"7", 7.0}, {"-7", -7.0}, {"0.5", 0.5}, {"-0.25", -0.25}, {"10", 10.0},
        {"1e5", 1e5}, {"1E5", 1e5}, {"1e+5", 1e5}, {"1e-5", 1e-5}, {"2.5E+3", 2.5e3}, {"0e0", 0.0},
        {"-80.599999999999994", -80.599999999999994}, {"0.10000000000000001", 0.10000000000000001},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1.7976931348623157e+308", 1.7976931348623157e+308}, {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324}, {"1e400", INFINITY}, {"-1e400", -INFINITY},
        {"1e-400", 0.0},
    };
    const char* const kAround[][2] = {{"", ""}, {"[", "]"}, {"[", ",1]"}, {"{\"a\":", "}"}, {"[", " ]"},
                                      {"[", "\n]"}, {"[", "\r\n]"}, {"\t", "\t"}, {"{\"a\":", ",\"b\":1}"}};
    for (const Case& c : kCases) {
        for (const auto& around : kAround) {
            const std::string text = std::string(around[0]) + c.text + around[1];
            JsonValue value;
            std::string error;
            ASSERT_TRUE(ParseJsonStrict(text, value, error)) << text << ": " << error;
            const JsonValue* number = value.type == JsonType_Number   ? &value
                                      : value.type == JsonType_Array ? &value.items[0]
                                                                     : &value.members[0].value;
            EXPECT_EQ(number->type, JsonType_Number) << text;
            EXPECT_EQ(number->number, c.expected) << text;
            EXPECT_EQ(std::signbit(number->number), std::signbit(c.expected)) << text;
        }
    }
}

// Every refusal of the reader is one sentence, written to follow a colon ("x.json could not be opened:
// ..."): it starts in lower case, has a verb and ends in one full stop.
TEST(JsonRead, EveryRefusalIsASentence) {
    const std::string kTexts[] = {
        "", " ", "{", "[1,", "[1 2]", "{\"a\" 1}", "{1:2}", "{\"a\":1,}", "[1,2,]", "tru", "\"ab", "\"\\u12",
        "\"ab\\", std::string(300, '['), "{\"a\":1} x", "{\"a\":1,\"a\":2}", "{\"\\n\":1,\"\\n\":2}", "{\"a\":1.2.3}",
        "{\"a\":01}", "{\"a\":1.}", "{\"a\":.5}", "{\"a\":+1}", "{\"a\":1e}", "{\"a\":NaN}", "{\"a\":-}",
        "{\"a\":5\x01}",
    };
    const char* const kVerbs[] = {" is ", " ends ", " holds ", " has ", " runs ", " starts ", " follows "};
    for (const std::string& text : kTexts) {
        JsonValue value;
        std::string error;
        ASSERT_FALSE(ParseJsonStrict(text, value, error)) << text;
        ASSERT_GE(error.size(), 3u) << text;
        EXPECT_TRUE(error[0] >= 'a' && error[0] <= 'z') << error;
        EXPECT_EQ(error.back(), '.') << error;
        EXPECT_NE(error[error.size() - 2], '.') << error;
        EXPECT_TRUE(std::any_of(std::begin(kVerbs), std::end(kVerbs),
                                [&](const char* verb) { return error.find(verb) != std::string::npos; }))
            << error;
    }
}

TEST(JsonRead, StringsAndUnicodeEscapes) {
    struct Case { const char* name; const char* text; std::string expected; };
    const Case kCases[] = {
        {"raw tab and line feed kept", "\"a\tb\nc\"", "a\tb\nc"},
        {"short escapes", "\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"/\\\b\f\n\r\t"},
        {"unknown escape stores letter", "\"\\x\"", "x"},
        {"BMP escape", "\"\\u00e9\"", "\xC3\xA9"},
        {"ASCII escape", "\"\\u0041\"", "A"},
        {"three-byte escape", "\"\\u20AC\"", "\xE2\x82\xAC"},
        {"surrogate pair", "\"\\ud83d\\ude80\"", "\xF0\x9F\x9A\x80"},
        {"lone high surrogate", "\"\\ud83dx\"", "\xEF\xBF\xBDx"},
        {"lone low surrogate", "\"\\ude80\"", "\xEF\xBF\xBD"},
        {"high then non-surrogate", "\"\\ud83d\\u0041\"", "\xEF\xBF\xBD" "A"},
        {"bad hex digits", "\"\\uZZZZ!\"", "\xEF\xBF\xBD!"},
        {"UTF-8 passes", "\"Gr\xC3\xBC\xC3\x9F" "e\"", "Gr\xC3\xBC\xC3\x9F" "e"},
    };
    for (const Case& c : kCases) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(c.text, value, error)) << c.name << ": " << error;
        EXPECT_EQ(value.type, JsonType_String) << c.name;
        EXPECT_EQ(value.text, c.expected) << c.name;
    }
}

TEST(JsonRead, ObjectsKeepDuplicatesAndAccessorsTakeDefaults) {
    JsonValue root;
    std::string error;
    ASSERT_TRUE(ParseJson(R"({"a": 1, "a": 2, "": true, "s": "12", "big": 1e400, "arr": [1], "n": -3.9, "huge": 1e30})",
                          root, error));
    ASSERT_EQ(root.members.size(), 8u);
    EXPECT_EQ(JsonAsNumber(JsonFindMember(root, "a"), 0), 1.0);
    EXPECT_TRUE(JsonAsBool(JsonFindMember(root, ""), false));
    EXPECT_EQ(JsonFindMember(root, "A"), nullptr);
    EXPECT_EQ(JsonAsNumber(JsonFindMember(root, "s"), 9.0), 9.0);       // no conversion between kinds
    EXPECT_EQ(JsonAsNumber(JsonFindMember(root, "big"), 4.0), 4.0);     // non-finite takes the default
    EXPECT_EQ(JsonAsInt32(JsonFindMember(root, "big"), 7), 7);
    EXPECT_EQ(JsonAsInt32(JsonFindMember(root, "n"), 0), -3);           // truncated toward zero
    EXPECT_EQ(JsonAsInt32(JsonFindMember(root, "huge"), 0), INT32_MAX); // saturated
    EXPECT_FALSE(JsonAsBool(JsonFindMember(root, "a"), false));         // 1 is not true
    EXPECT_EQ(JsonStringMember(root, "s"), "12");
    EXPECT_EQ(JsonStringMember(root, "a"), "");
    EXPECT_EQ(JsonAsString(nullptr, nullptr), "");
    EXPECT_EQ(JsonFindMember(*JsonFindMember(root, "arr"), "a"), nullptr);  // arrays are not searched
}

TEST(JsonWrite, Numbers) {
    struct Case { double value; const char* appended; const char* formatted; };
    const Case kCases[] = {
        {200000, "200000", "200000"}, {0.001, "0.001", "0.001"}, {1e-10, "1e-10", "1e-10"},
        {1e20, "1e+20", "1e+20"}, {-80.6, "-80.599999999999994", "-80.599999999999994"},
        {0.1, "0.10000000000000001", "0.10000000000000001"}, {-0.0, "-0", "-0"}, {3.0, "3", "3"},
        {INFINITY, "null", "0"}, {-INFINITY, "null", "0"}, {NAN, "null", "0"},
    };
    for (const Case& c : kCases) {
        std::string out;
        AppendJsonNumber(out, c.value);
        EXPECT_EQ(out, c.appended) << c.value;
        EXPECT_EQ(FormatJsonNumber(c.value), c.formatted) << c.value;
    }
    std::string integer;
    AppendJsonInteger(integer, -2147483648LL);
    EXPECT_EQ(integer, "-2147483648");
}

TEST(JsonWrite, NumbersMatchPrintfAndReadBackExactly) {
    // to_chars must give printf's "%.17g" digits, and every double must survive a write and read.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13; state ^= state >> 7; state ^= state << 17;
        double value;
        std::memcpy(&value, &state, sizeof value);
        if (!std::isfinite(value)) continue;
        std::string out;
        AppendJsonNumber(out, value);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", value);
        ASSERT_EQ(out, expected);
        JsonValue parsed;
        std::string error;
        ASSERT_TRUE(ParseJson(out, parsed, error)) << out;
        ASSERT_EQ(std::memcmp(&parsed.number, &value, sizeof value), 0) << out;
        // The program's own files are read strictly: all it writes is a number as JSON writes it.
        JsonValue strict;
        ASSERT_TRUE(ParseJsonStrict(out, strict, error)) << out << ": " << error;
        ASSERT_EQ(std::memcmp(&strict.number, &value, sizeof value), 0) << out;
    }
}

TEST(JsonWrite, StringsEscapeAndRoundTrip) {
    std::string out;
    AppendJsonString(out, static_cast<const char*>(nullptr));
    EXPECT_EQ(out, "\"\"");
    out.clear();
    AppendJsonString(out, std::string_view("\x01\x08\x0c\t\n\r\"\\/\x7f\xC3\xA9", 12));
    EXPECT_EQ(out, "\"\\u0001\\u0008\\u000c\\t\\n\\r\\\"\\\\/\x7f\xC3\xA9\"");
    JsonValue back;
    std::string error;
    ASSERT_TRUE(ParseJson(out, back, error));
    // Control bytes now come back exactly (the escapes decode to their code points).
    EXPECT_EQ(back.text, std::string("\x01\x08\x0c\t\n\r\"\\/\x7f\xC3\xA9", 12));
}

// The tree a text may grow into is bounded by the text's size: a text packed with values smaller
// than their records ("[],[],...") is refused before any of it is built, while texts as the program
// writes them (members of some thirty bytes) are read in full well past the fixed floor.
TEST(JsonRead, TreeBudgetRefusesPackedTextsAndKeepsWrittenOnes) {
    const auto Repeat = [](const char* open, const char* unit, const char* close, size_t count) {
        std::string text = open;
        for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::string(unit);
        return text + close;
    };
    const size_t floorValues = kJsonTreeFloorBytes / sizeof(JsonValue);
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        size_t items;
    } kCases[] = {
        {"empty arrays within the floor", Repeat("[", "[]", "]", floorValues / 2), true, floorValues / 2},
        {"empty arrays past the budget", Repeat("[", "[]", "]", floorValues * 2), false, 0},
        {"nested empty arrays past the budget", Repeat("[", "[[],[[]]]", "]", floorValues), false, 0},
        {"short strings past the budget", Repeat("[", "\"\"", "]", floorValues * 2), false, 0},
        {"members as the program writes them", Repeat("[", R"({"apoapsis": 1.2345678901234567e+06})", "]",
                                                        floorValues),
         true, floorValues},
    };
    for (const Case& c : kCases) {
        JsonValue value;
        std::string error;
        EXPECT_EQ(ParseJson(c.text, value, error), c.ok) << c.name;
        EXPECT_EQ(error, c.ok ? "" : "the text holds more values than a text of its size may hold.") << c.name;
        if (c.ok) {
            EXPECT_EQ(value.items.size(), c.items) << c.name;
        }
    }
}

// Lists are sized exactly once by the reader; a copy is a whole tree of its own and a move leaves the
// source empty.
TEST(JsonRead, ListsCopyWholeAndMoveOut) {
    JsonValue root;
    std::string error;
    ASSERT_TRUE(ParseJson(R"({"a": [1, [2, 3], {"b": "text of more than sixteen bytes"}], "c": {}})", root, error));
    JsonValue copy = root;
    copy.members[0].value.items[1].items[0].number = 9.0;
    copy.members[0].value.items[2].members[0].value.text = "changed";
    EXPECT_EQ(root.members[0].value.items[1].items[0].number, 2.0);
    EXPECT_EQ(root.members[0].value.items[2].members[0].value.text, "text of more than sixteen bytes");
    EXPECT_TRUE(root.members[1].value.members.empty());
    JsonValue moved = std::move(copy);
    EXPECT_EQ(moved.members.size(), 2u);
    EXPECT_TRUE(copy.members.empty());  // NOLINT(bugprone-use-after-move): the moved-from list is empty
    copy = moved;
    copy = copy;
    EXPECT_EQ(copy.members[0].value.items.size(), 3u);
    EXPECT_EQ(copy.members[0].value.items[2].members[0].value.text, "changed");
}
