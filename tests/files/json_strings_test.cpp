// The strict reader takes a string only as JSON writes one: no raw control byte, no escape JSON does
// not know, no "\u" without four hexadecimal digits and no half of a surrogate pair alone, each refused
// with a sentence naming its place in lines and characters. Python's own JSON reader (run on the same
// bytes) is the independent reference for what is refused and, where both name the same character,
// where. Bytes that are not UTF-8 are the one difference, kept on purpose: the program writes paths,
// which are the file system's bytes, and reads them back as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "files/json.h"
#include "tests/files/python_reader.h"

using namespace tavrin::files;

namespace {

// A scenario-like member whose string value is `content`: the value's opening quote stands at column 10.
std::string Named(const std::string& content) { return "{\"name\": \"" + content + "\"}"; }

std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (const char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        hex += two;
    }
    return hex;
}

// "line 1, column 12" of a sentence as "1 12"; empty when it names no place.
std::string PlaceNamed(const std::string& sentence) {
    const size_t at = sentence.find("at line ");
    if (at == std::string::npos) return std::string();
    int line = 0, column = 0;
    if (std::sscanf(sentence.c_str() + at, "at line %d, column %d", &line, &column) != 2) return std::string();
    return std::to_string(line) + " " + std::to_string(column);
}

struct StringCase {
    const char* name;
    std::string text;
    const char* sentence;    // the strict reader's refusal; nullptr: read
    std::string read;        // when read: the name's text
    const char* python;      // Python's verdict: "read", or "refused" (the place is compared when `samePlace`)
    bool samePlace;
};

}  // namespace

TEST(JsonStrings, StrictReadRefusesWhatJsonRefusesInsideStrings) {
    const StringCase kCases[] = {
        // Refused, each where it stands.
        {"an unknown escape", Named("a\\qb"), "the escape \"\\q\" at line 1, column 12 is not one JSON knows.", "", "refused", true},
        {"an unknown escape of a two-byte letter", Named("\\\xC3\xA9"),
         "the escape \"\\\xC3\xA9\" at line 1, column 11 is not one JSON knows.", "", "refused", true},
        {"a raw tab", Named("a\tb"), "the control character U+0009 at line 1, column 12 is not escaped in its string.", "",
         "refused", true},
        {"a raw line feed", Named("a\nb"),
         "the control character U+000A at line 1, column 12 is not escaped in its string.", "", "refused", true},
        {"a raw zero byte", Named(std::string("a\0b", 3)),
         "the control character U+0000 at line 1, column 12 is not escaped in its string.", "", "refused", true},
        {"a raw unit separator", Named("a\x1f"),
         "the control character U+001F at line 1, column 12 is not escaped in its string.", "", "refused", true},
        {"a backslash then a tab", Named("\\\t"),
         "the backslash at line 1, column 11 is followed by the control character U+0009, which is no escape.", "",
         "refused", true},
        // A C1 control character (U+009B, the one-byte CSI) is shown as its escape, as a C0 one is.
        {"a backslash then a CSI", Named("a\\\xC2\x9B"),
         "the backslash at line 1, column 12 is followed by the control character U+009B, which is no escape.", "",
         "refused", true},
        {"\\u then a CSI", Named("\\u\xC2\x9B" "12"),
         "the escape \"\\u\" at line 1, column 11 is not \"\\u\" and four hexadecimal digits.", "", "refused", false},
        {"\\u, a digit, then a CSI", Named("\\u1\xC2\x9B"),
         "the escape \"\\u1\" at line 1, column 11 is not \"\\u\" and four hexadecimal digits.", "", "refused", false},
        {"a number that runs into a CSI", "{\"v\": 1\xC2\x9B}",
         "the number \"1\" at line 1, column 7 runs on into \"\\u009b\".", "", "refused", false},
        {"\\u and no hexadecimal digits", Named("\\uZZZZ"),
         "the escape \"\\uZZZZ\" at line 1, column 11 is not \"\\u\" and four hexadecimal digits.", "", "refused", false},
        {"\\u and two digits", Named("\\u12"),
         "the escape \"\\u12\" at line 1, column 11 is not \"\\u\" and four hexadecimal digits.", "", "refused", false},
        {"\\u and a letter among its digits", Named("\\u12G4"),
         "the escape \"\\u12G4\" at line 1, column 11 is not \"\\u\" and four hexadecimal digits.", "", "refused", false},
        {"a first half alone", Named("\\ud800"),
         "the escape \"\\ud800\" at line 1, column 11 is the first half of a surrogate pair, and no second half follows it.",
         "", "refused", false},
        {"a first half then a letter", Named("\\ud800x"),
         "the escape \"\\ud800\" at line 1, column 11 is the first half of a surrogate pair, and no second half follows it.",
         "", "refused", false},
        {"a first half then a letter's escape", Named("\\ud800\\u0041"),
         "the escape \"\\ud800\" at line 1, column 11 is the first half of a surrogate pair, and no second half follows it.",
         "", "refused", false},
        {"two first halves", Named("\\uD800\\uD800"),
         "the escape \"\\uD800\" at line 1, column 11 is the first half of a surrogate pair, and no second half follows it.",
         "", "refused", false},
        {"a second half alone", Named("\\udc00"),
         "the escape \"\\udc00\" at line 1, column 11 is the second half of a surrogate pair, and no first half comes before it.",
         "", "refused", false},
        {"the halves the wrong way round", Named("Lune\\ude80\\ud83d"),
         "the escape \"\\ude80\" at line 1, column 15 is the second half of a surrogate pair, and no first half comes before it.",
         "", "refused", false},
        {"an unknown escape in a key", "{\"n\\ame\": 1}", "the escape \"\\a\" at line 1, column 4 is not one JSON knows.", "",
         "refused", true},
        {"a raw tab on the second line", "{\n  \"name\": \"a\tb\"\n}",
         "the control character U+0009 at line 2, column 13 is not escaped in its string.", "", "refused", true},
        // Columns count characters: "–" takes three bytes and each "é" two, one column each.
        {"an unknown escape after UTF-8 text", "{\"name\": \"Lune\xE2\x80\x93Terre \xC3\xA9t\xC3\xA9\", \"v\": \"\\q\"}",
         "the escape \"\\q\" at line 1, column 34 is not one JSON knows.", "", "refused", true},
        {"a number after UTF-8 text", "{\"name\": \"Lune\xE2\x80\x93Terre \xC3\xA9t\xC3\xA9\", \"v\": 01}",
         "the number \"01\" at line 1, column 33 has a leading zero.", "", "refused", false},
        // Read.
        {"a surrogate pair", Named("\\ud83d\\ude80"), nullptr, "\xF0\x9F\x9A\x80", "read", false},
        {"a surrogate pair in capitals", Named("\\uD83D\\uDE80"), nullptr, "\xF0\x9F\x9A\x80", "read", false},
        {"every short escape", Named("\\\" \\\\ \\/ \\b \\f \\n \\r \\t"), nullptr, "\" \\ / \b \f \n \r \t", "read", false},
        {"an escaped tab", Named("a\\u0009b"), nullptr, "a\tb", "read", false},
        {"a letter's escape in capitals", Named("\\u00E9"), nullptr, "\xC3\xA9", "read", false},
        {"a raw delete", Named("a\x7f"), nullptr, "a\x7f", "read", false},
        {"UTF-8 text", Named("Lune\xE2\x80\x93Terre \xC3\xA9t\xC3\xA9"), nullptr, "Lune\xE2\x80\x93Terre \xC3\xA9t\xC3\xA9",
         "read", false},
        // Not UTF-8: Python refuses the text before reading it as JSON; the program keeps the bytes as they
        // are, as it writes them (a path in Latin-1, a name cut by hand).
        {"a Latin-1 path", Named("/home/l\xE9o/m.json"), nullptr, "/home/l\xE9o/m.json", "refused", false},
        {"a surrogate in UTF-8 bytes", Named("\xED\xA0\x80"), nullptr, "\xED\xA0\x80", "refused", false},
        {"a character cut short", Named("\xC3"), nullptr, "\xC3", "refused", false},
    };

    std::vector<std::string> arguments{std::string(TAVRIN_SOURCE_DIR) + "/tests/files/json_strings.py"};
    for (const StringCase& c : kCases) arguments.push_back(Hex(c.text));
    std::string output, message;
    ASSERT_TRUE(tavrin::files::testing::RunPythonReader(arguments, output, message)) << message;
    std::istringstream lines(output);
    for (const StringCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string python;
        ASSERT_TRUE(std::getline(lines, python)) << output;
        EXPECT_EQ(python.substr(0, python.find(' ')), c.python);

        JsonValue value;
        std::string error;
        EXPECT_EQ(ParseJsonStrict(c.text, value, error), c.sentence == nullptr);
        EXPECT_EQ(error, c.sentence ? c.sentence : "");
        // The writer's check refuses what the reader refuses, with the same sentence.
        std::string readable;
        EXPECT_EQ(JsonTextReadable(c.text, readable), c.sentence == nullptr);
        EXPECT_EQ(readable, error);
        if (c.sentence == nullptr) {
            EXPECT_EQ(JsonStringMember(value, "name"), c.read);
            // Written back, the text is read again as it was.
            std::string written = "{\"name\": ";
            AppendJsonString(written, JsonStringMember(value, "name"));
            written += "}";
            JsonValue again;
            ASSERT_TRUE(ParseJsonStrict(written, again, error)) << error;
            EXPECT_EQ(JsonStringMember(again, "name"), c.read);
        } else if (c.samePlace) {
            EXPECT_EQ("refused " + PlaceNamed(c.sentence), python);
        }
    }
}
