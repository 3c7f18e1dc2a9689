// The JSON reader. Lenient where the providers' replies need it (text after the first value, a key
// given twice, a leading plus, unknown escapes, raw control bytes and lone surrogates in strings),
// strict elsewhere (no trailing commas, only four whitespace bytes, no part of a number taken for the
// whole of it). The program's own files are read whole (ParseJsonStrict): no text after the value, no
// key given twice, every number and every string as JSON writes it.
// Every refusal is one sentence naming its place by line and column, written to follow a colon
// ("... could not be opened: the key "version" is given twice, the second time at line 3, column 5.").
#include "files/json.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/ascii_text.h"
#include "engine/core/text_field.h"
#include "files/json_number.h"

namespace tavrin::files {
namespace {

using engine::core::IsAsciiDigit;

// One pass over the text. The counting pass (`build` false) checks the text, sizes every list in
// `counts` (in the order the lists open) and adds up what the tree will take; the building pass
// reads the same text again and fills lists of exactly those sizes.
struct JsonParser {
    const char* begin = nullptr;  // the text's first byte, from which places are counted
    const char* position = nullptr;
    const char* end = nullptr;
    std::string error;
    int depth = 0;
    bool build = false;
    bool strict = false;          // both passes: every number as JSON writes it, then a delimiter; every
                                  // string without a raw control byte, an unknown escape or a lone surrogate
    bool distinctKeys = false;    // building: an object giving a key twice is refused
    std::vector<uint32_t>* counts = nullptr;
    size_t nextList = 0;          // building: the next entry of counts
    size_t treeBytes = 0;         // counting: what the tree will take
    size_t treeBudget = 0;
    std::string scratch;          // counting: strings are decoded here and dropped
    std::vector<const char*> keyPlaces;  // building with distinct keys: where the open objects' keys start
};

JsonParser MakeJsonParser(std::string_view text, bool build, bool strict, std::vector<uint32_t>& counts) {
    JsonParser parser;
    parser.begin = text.data();
    parser.position = text.data();
    parser.end = text.data() + text.size();
    parser.build = build;
    parser.strict = strict;
    parser.counts = &counts;
    parser.treeBudget = kJsonTreeFloorBytes + text.size() * kJsonTreeBytesPerTextByte;
    return parser;
}

// [SECTION] Sentences

// "line 3, column 5" of `at`: lines counted by line feed, columns by UTF-8 character, both from 1.
// Counted only when a text is refused, so a text read costs nothing for it.
std::string PlaceOf(const JsonParser& parser, const char* at) {
    size_t line = 1, column = 1;
    for (const char* p = parser.begin; p < at; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Quoted for a sentence: at most 24 bytes, its control characters escaped (engine/core/text_field.h).
std::string Quoted(std::string_view text) { return engine::core::QuotedForSentence(text, 24); }

// What stands at `at` up to the next white space, ',', ':', bracket or quote (its first character
// whatever it is), for a sentence to quote; empty at the end and at a control byte.
std::string_view StandingText(const char* at, const char* end) {
    if (at >= end || IsControlByte(*at)) return {};
    const char* p = at + 1;
    while (p < end && !IsControlByte(*p) && std::string_view(" ,:[]{}\"").find(*p) == std::string_view::npos) ++p;
    return std::string_view(at, static_cast<size_t>(p - at));
}

bool Fail(JsonParser& parser, std::string sentence) {
    parser.error = std::move(sentence);
    return false;
}

bool FailAtEnd(JsonParser& parser) {
    return Fail(parser, "the text ends at " + PlaceOf(parser, parser.end) + " before its value is complete.");
}

// `what` ("a ':'") is expected where the parser stands; the sentence quotes what stands there instead.
bool FailExpected(JsonParser& parser, const char* what) {
    if (parser.position >= parser.end) return FailAtEnd(parser);
    const std::string_view standing = StandingText(parser.position, parser.end);
    return Fail(parser, std::string(what) + " is expected at " + PlaceOf(parser, parser.position) +
                            (standing.empty() ? std::string() : ", not " + Quoted(standing)) + ".");
}

bool FailUnclosedString(JsonParser& parser, const char* start) {
    return Fail(parser, "the string at " + PlaceOf(parser, start) + " is not closed before the text ends.");
}

// The strict reader's refusal of the number at `start`.
bool FailNumber(JsonParser& parser, const char* start, const JsonNumberText& read) {
    const std::string place = PlaceOf(parser, start);
    const std::string shown = Quoted(StandingText(start, parser.end));
    switch (read.problem) {
        case JsonNumber_LeadingPlus: return Fail(parser, "the number " + shown + " at " + place + " starts with a plus sign.");
        case JsonNumber_LeadingZero: return Fail(parser, "the number " + shown + " at " + place + " has a leading zero.");
        case JsonNumber_NoDigitBeforePoint:
            return Fail(parser, "the number " + shown + " at " + place + " has no digit before its point.");
        case JsonNumber_NoDigitAfterPoint:
            return Fail(parser, "the number " + shown + " at " + place + " has no digit after its point.");
        case JsonNumber_NoExponentDigits:
            return Fail(parser, "the number " + shown + " at " + place + " has no digits in its exponent.");
        case JsonNumber_RunsOn: {
            const char* after = start + read.length;
            const std::string_view rest = StandingText(after, parser.end);
            const std::string number = "the number " + Quoted(std::string_view(start, read.length)) + " at " + place;
            if (rest.empty()) return Fail(parser, number + " is followed by a control character.");
            return Fail(parser, number + " runs on into " + Quoted(rest) + ".");
        }
        default: return FailExpected(parser, "a value");
    }
}

// [SECTION] Strings

void SkipWhitespace(JsonParser& parser) {
    while (parser.position < parser.end) {
        const char c = *parser.position;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++parser.position;
    }
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four bytes after "\u" as a code unit, or -1 when they are not four hex digits.
int32_t ReadHex4(const char* p) {
    int32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(p[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// [SECTION] Strings as JSON writes them (the strict reader's refusals)

// "U+0009" of a byte.
std::string CodePointName(unsigned char byte) {
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", byte);
    return name;
}

// The escape at `backslash` as a sentence quotes it: the backslash and the character after it, or
// for "\u" what follows of its four bytes (up to a quote, a backslash or a control byte).
std::string ShownEscape(const JsonParser& parser, const char* backslash) {
    const char* first = backslash + 1;
    const char* last = first + 1;
    if (*first == 'u') {
        const std::string_view rest(first, static_cast<size_t>(parser.end - first));
        while (last < parser.end && last < first + 5 && *last != '"' && *last != '\\' &&
               engine::core::ControlCharacterAt(rest, static_cast<size_t>(last - first)) < 0)
            ++last;
    }
    while (last < parser.end && (static_cast<unsigned char>(*last) & 0xC0) == 0x80) ++last;  // the character whole
    return Quoted("\\" + std::string(first, last));
}

bool FailControlInString(JsonParser& parser, const char* at) {
    return Fail(parser, "the control character " + CodePointName(static_cast<unsigned char>(*at)) + " at " +
                            PlaceOf(parser, at) + " is not escaped in its string.");
}

bool FailUnknownEscape(JsonParser& parser, const char* backslash) {
    const int control =
        engine::core::ControlCharacterAt(std::string_view(backslash + 1, static_cast<size_t>(parser.end - backslash - 1)), 0);
    if (control >= 0) {
        return Fail(parser, "the backslash at " + PlaceOf(parser, backslash) + " is followed by the control character " +
                                CodePointName(static_cast<unsigned char>(control)) + ", which is no escape.");
    }
    return Fail(parser, "the escape " + ShownEscape(parser, backslash) + " at " + PlaceOf(parser, backslash) +
                            " is not one JSON knows.");
}

bool FailBadUnicodeEscape(JsonParser& parser, const char* backslash) {
    return Fail(parser, "the escape " + ShownEscape(parser, backslash) + " at " + PlaceOf(parser, backslash) +
                            " is not \"\\u\" and four hexadecimal digits.");
}

bool FailLoneSurrogate(JsonParser& parser, const char* backslash, bool high) {
    return Fail(parser, "the escape " + ShownEscape(parser, backslash) + " at " + PlaceOf(parser, backslash) +
                            (high ? " is the first half of a surrogate pair, and no second half follows it."
                                  : " is the second half of a surrogate pair, and no first half comes before it."));
}

// After "\u" (the parser on the first of its four bytes): whether the bytes left hold four hex
// digits, or end before four while every one there is a hex digit (then the string is unclosed).
bool HexDigitsUntilEnd(const JsonParser& parser) {
    for (const char* p = parser.position; p < parser.end && p < parser.position + 4; ++p)
        if (HexDigitValue(*p) < 0) return false;
    return true;
}

// After "\u": decodes the escape (and a following low surrogate escape) to UTF-8. Lenient: a
// malformed escape or a lone surrogate becomes U+FFFD, the four bytes consumed either way. Strict:
// both are refused, since U+FFFD in its place would change the text at the next write. False when
// the text ends within the four (`parser.error` empty: the caller says the string is unclosed) or,
// strict, with the refusal.
bool ParseUnicodeEscape(JsonParser& parser, std::string& out) {
    const char* backslash = parser.position - 2;
    if (parser.strict && !HexDigitsUntilEnd(parser)) return FailBadUnicodeEscape(parser, backslash);
    if (parser.end - parser.position < 4) return false;
    const int32_t unit = ReadHex4(parser.position);
    parser.position += 4;
    if (unit < 0) {
        AppendUtf8(out, kReplacementCharacter);
        return true;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const bool pairFollows = parser.end - parser.position >= 6 && parser.position[0] == '\\' &&
                                 parser.position[1] == 'u';
        const int32_t low = pairFollows ? ReadHex4(parser.position + 2) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            parser.position += 6;
            AppendUtf8(out, 0x10000u + ((static_cast<uint32_t>(unit) - 0xD800u) << 10) +
                                (static_cast<uint32_t>(low) - 0xDC00u));
        } else {
            if (parser.strict) return FailLoneSurrogate(parser, backslash, true);
            AppendUtf8(out, kReplacementCharacter);
        }
        return true;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (parser.strict) return FailLoneSurrogate(parser, backslash, false);
        AppendUtf8(out, kReplacementCharacter);
        return true;
    }
    AppendUtf8(out, static_cast<uint32_t>(unit));
    return true;
}

// Heap bytes a string of this length takes beyond its record (none while it fits the short-string room).
size_t StringHeapBytes(size_t length) { return length < 16 ? 0 : length + 1 + 16; }

// Reads the string whose opening quote the parser stands on. Bytes of 0x80 and above are kept as they
// are, whether or not they make UTF-8: a path the program writes (a session's scenario file, a model)
// is the file system's bytes, and is read back as written.
bool ParseJsonString(JsonParser& parser, std::string& out) {
    const char* start = parser.position++;
    out.clear();
    for (;;) {
        if (parser.position >= parser.end) return FailUnclosedString(parser, start);
        const char c = *parser.position++;
        if (c == '"') {
            if (!parser.build) parser.treeBytes += StringHeapBytes(out.size());
            return true;
        }
        if (c != '\\') {
            if (parser.strict && static_cast<unsigned char>(c) < 0x20) return FailControlInString(parser, parser.position - 1);
            out += c;
            continue;
        }
        if (parser.position >= parser.end) return FailUnclosedString(parser, start);
        const char letter = *parser.position++;
        switch (letter) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!ParseUnicodeEscape(parser, out))
                    return parser.error.empty() ? FailUnclosedString(parser, start) : false;
                break;
            case '"':
            case '/':
            case '\\': out += letter; break;
            default:
                if (parser.strict) return FailUnknownEscape(parser, parser.position - 2);
                out += letter;  // lenient: an unknown escape stores the letter itself
                break;
        }
    }
}

// [SECTION] Numbers, lists and values

bool ParseJsonNumber(JsonParser& parser, double& out) {
    const char* start = parser.position;
    const JsonNumberText read = ReadJsonNumberText(start, parser.end, parser.strict);
    if (read.problem != JsonNumber_Read) return FailNumber(parser, start, read);
    parser.position = start + read.length;
    out = read.value;
    return true;
}

bool ParseJsonValue(JsonParser& parser, JsonValue& out);

// Counting: opens a list's entry in counts. Building: gives the list its size. Both passes read the
// same text and so agree; should they not, the building pass fails rather than overrun a list.
bool OpenList(JsonParser& parser, size_t& entry, size_t& size) {
    if (!parser.build) {
        entry = parser.counts->size();
        parser.counts->push_back(0);
        size = 0;
        return true;
    }
    if (parser.nextList >= parser.counts->size()) return Fail(parser, "the text changed while it was read.");
    entry = parser.nextList++;
    size = (*parser.counts)[entry];
    return true;
}

// Counts one more element of the list at `entry` and what it takes; false past the budget.
bool CountElement(JsonParser& parser, size_t entry, size_t elementBytes) {
    uint32_t& count = (*parser.counts)[entry];
    if (count == 0) parser.treeBytes += 8 + 16;  // the list's head and the allocator's own
    count += 1;
    parser.treeBytes += elementBytes;
    if (count == UINT32_MAX || parser.treeBytes > parser.treeBudget) {
        return Fail(parser, "the text holds more values than a text of its size may hold.");
    }
    return true;
}

// Steps over the separator after a list's element: true with `more` when a ',' follows, true
// without it at the list's closing `close`, else false with the sentence saying what was expected.
bool NextElement(JsonParser& parser, char close, const char* expected, bool& more) {
    SkipWhitespace(parser);
    more = parser.position < parser.end && *parser.position == ',';
    if (more || (parser.position < parser.end && *parser.position == close)) {
        ++parser.position;
        return true;
    }
    return FailExpected(parser, expected);
}

// Reads the array whose '[' the parser stands on.
bool ParseJsonArray(JsonParser& parser, JsonValue& out) {
    ++parser.position;
    out.type = JsonType_Array;
    size_t entry = 0, size = 0;
    if (!OpenList(parser, entry, size)) return false;
    if (parser.build) out.items.Resize(size);
    SkipWhitespace(parser);
    if (parser.position < parser.end && *parser.position == ']') {
        ++parser.position;
        return true;
    }
    JsonValue dropped;  // counting: each element is read into this and left
    for (size_t index = 0;; ++index) {
        if (parser.build && index >= size) return Fail(parser, "the text changed while it was read.");
        JsonValue& item = parser.build ? out.items[index] : dropped;
        if (!ParseJsonValue(parser, item)) return false;
        if (!parser.build && !CountElement(parser, entry, sizeof(JsonValue))) return false;
        bool more = false;
        if (!NextElement(parser, ']', "a ',' or ']'", more)) return false;
        if (!more) return true;
    }
}

// The first member, in text order, whose key an earlier member gives; the object's size when none. A
// few members are compared pairwise; a long object's keys are sorted, so a hostile file of a million
// members costs a sort, not a square.
size_t RepeatedKeyIndex(const JsonValue& object) {
    const size_t count = object.members.size();
    if (count <= 16) {
        for (size_t i = 1; i < count; ++i)
            for (size_t k = 0; k < i; ++k)
                if (object.members[i].key == object.members[k].key) return i;
        return count;
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int compared = object.members[a].key.compare(object.members[b].key);
        return compared != 0 ? compared < 0 : a < b;
    });
    size_t first = count;
    for (size_t i = 1; i < count; ++i)
        if (object.members[order[i]].key == object.members[order[i - 1]].key) first = std::min(first, order[i]);
    return first;
}

// Once an object is read whole: with distinct keys, a key it gives twice fails it, the key named when
// it is short and printable, and the place of its second giving said. Its keys' places are let go.
bool CheckDistinctKeys(JsonParser& parser, const JsonValue& out, size_t firstPlace) {
    if (!parser.build || !parser.distinctKeys) return true;
    const size_t index = RepeatedKeyIndex(out);
    const char* second = index < out.members.size() ? parser.keyPlaces[firstPlace + index] : nullptr;
    parser.keyPlaces.resize(firstPlace);
    if (second == nullptr) return true;
    const std::string& key = out.members[index].key;
    const bool printable = key.size() <= 40 && !engine::core::HoldsControlCharacter(key);
    return Fail(parser, (printable ? "the key \"" + key + "\" is given" : std::string("a key is given")) +
                            " twice, the second time at " + PlaceOf(parser, second) + ".");
}

// Reads the object whose '{' the parser stands on.
bool ParseJsonObject(JsonParser& parser, JsonValue& out) {
    ++parser.position;
    out.type = JsonType_Object;
    size_t entry = 0, size = 0;
    if (!OpenList(parser, entry, size)) return false;
    if (parser.build) out.members.Resize(size);
    SkipWhitespace(parser);
    if (parser.position < parser.end && *parser.position == '}') {
        ++parser.position;
        return true;
    }
    const size_t firstPlace = parser.keyPlaces.size();
    JsonMember dropped;
    for (size_t index = 0;; ++index) {
        SkipWhitespace(parser);
        if (parser.build && index >= size) return Fail(parser, "the text changed while it was read.");
        JsonMember& member = parser.build ? out.members[index] : dropped;
        if (parser.position >= parser.end || *parser.position != '"') return FailExpected(parser, "a key in double quotes");
        if (parser.build && parser.distinctKeys) parser.keyPlaces.push_back(parser.position);
        if (!ParseJsonString(parser, parser.build ? member.key : parser.scratch)) return false;
        SkipWhitespace(parser);
        if (parser.position >= parser.end || *parser.position != ':') return FailExpected(parser, "a ':'");
        ++parser.position;
        if (!ParseJsonValue(parser, member.value)) return false;
        if (!parser.build && !CountElement(parser, entry, sizeof(JsonMember))) return false;
        bool more = false;
        if (!NextElement(parser, '}', "a ',' or '}'", more)) return false;
        if (!more) return CheckDistinctKeys(parser, out, firstPlace);
    }
}

bool MatchLiteral(JsonParser& parser, std::string_view literal) {
    if (static_cast<size_t>(parser.end - parser.position) < literal.size()) return false;
    if (std::string_view(parser.position, literal.size()) != literal) return false;
    parser.position += literal.size();
    return true;
}

bool ParseJsonValue(JsonParser& parser, JsonValue& out) {
    SkipWhitespace(parser);
    if (parser.position >= parser.end) {
        // The root value is read first: at its depth, only white space came before the end.
        return parser.depth == 0 ? Fail(parser, "the text holds no value.") : FailAtEnd(parser);
    }
    const char c = *parser.position;
    switch (c) {
        case '"':
            out.type = JsonType_String;
            return ParseJsonString(parser, parser.build ? out.text : parser.scratch);
        case '[':
        case '{': {
            if (parser.depth >= kJsonMaxDepth) {
                return Fail(parser, "the value at " + PlaceOf(parser, parser.position) + " is nested deeper than " +
                                        std::to_string(kJsonMaxDepth) + " levels.");
            }
            ++parser.depth;
            const bool ok = c == '[' ? ParseJsonArray(parser, out) : ParseJsonObject(parser, out);
            --parser.depth;
            return ok;
        }
        case 't':
        case 'f':
        case 'n': {
            const std::string_view literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
            if (!MatchLiteral(parser, literal)) return FailExpected(parser, "a value");
            out.type = c == 'n' ? JsonType_Null : JsonType_Boolean;
            out.boolean = c == 't';
            return true;
        }
        default:
            if (c != '-' && c != '+' && c != '.' && !IsAsciiDigit(c)) return FailExpected(parser, "a value");
            out.type = JsonType_Number;
            return ParseJsonNumber(parser, out.number);
    }
}

// The counting pass: checks the text and sizes every list in `counts`; the parser stands after the
// value. False with the error.
bool CountJson(JsonParser& counting, std::string& error) {
    JsonValue root;  // counting reads into it only the root's own number, flag or nothing
    if (ParseJsonValue(counting, root)) return true;
    error = counting.error;
    return false;
}

// With `whole`, nothing but white space may follow the value.
bool EndsAfterValue(JsonParser& parser, std::string& error) {
    SkipWhitespace(parser);
    if (parser.position == parser.end) return true;
    error = "text follows the value at " + PlaceOf(parser, parser.position) + ".";
    return false;
}

// Both passes; with `whole`, the text after the value may only be white space; with `strict`, no
// object may give a key twice and every number is as JSON writes it.
bool ParseJsonText(std::string_view text, bool whole, bool strict, JsonValue& out, std::string& error) {
    std::vector<uint32_t> counts;
    JsonParser counting = MakeJsonParser(text, false, strict, counts);
    if (!CountJson(counting, error)) return false;
    if (whole && !EndsAfterValue(counting, error)) return false;
    JsonParser building = MakeJsonParser(text, true, strict, counts);
    building.distinctKeys = strict;
    if (ParseJsonValue(building, out)) return true;
    error = building.error;
    return false;
}

}  // namespace

bool JsonTextReadable(std::string_view text, std::string& error) {
    std::vector<uint32_t> counts;
    JsonParser counting = MakeJsonParser(text, false, true, counts);
    return CountJson(counting, error) && EndsAfterValue(counting, error);
}

bool ParseJson(std::string_view text, JsonValue& out, std::string& error) {
    return ParseJsonText(text, false, false, out, error);
}

bool ParseJsonWhole(std::string_view text, JsonValue& out, std::string& error) {
    return ParseJsonText(text, true, false, out, error);
}

bool ParseJsonStrict(std::string_view text, JsonValue& out, std::string& error) {
    return ParseJsonText(text, true, true, out, error);
}

}  // namespace tavrin::files
