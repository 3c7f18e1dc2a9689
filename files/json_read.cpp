// The JSON reader. Lenient where the providers' replies need it (text after the first value, a key
// given twice, a leading plus, unknown escapes), strict elsewhere (no trailing commas, only four
// whitespace bytes). The program's own files are read whole (ParseJsonStrict): no text after the
// value, no key given twice.
#include "files/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace tavrin::files {
namespace {

// One pass over the text. The counting pass (`build` false) checks the text, sizes every list in
// `counts` (in the order the lists open) and adds up what the tree will take; the building pass
// reads the same text again and fills lists of exactly those sizes.
struct JsonParser {
    const char* position;
    const char* end;
    std::string error;
    int depth;
    bool build;
    std::vector<uint32_t>* counts;
    size_t nextList;          // building: the next entry of counts
    size_t treeBytes;         // counting: what the tree will take
    size_t treeBudget;
    std::string scratch;      // counting: strings are decoded here and dropped
    bool distinctKeys;        // building: an object giving a key twice is refused
};

bool Fail(JsonParser& parser, const char* message) {
    parser.error = message;
    return false;
}

void SkipWhitespace(JsonParser& parser) {
    while (parser.position < parser.end) {
        const char c = *parser.position;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++parser.position;
    }
}

bool ExpectJsonChar(JsonParser& parser, char expected) {
    SkipWhitespace(parser);
    if (parser.position < parser.end && *parser.position == expected) {
        ++parser.position;
        return true;
    }
    parser.error = "expected '";
    parser.error += expected;
    parser.error += "'";
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// After "\u": decodes the escape (and a following low surrogate escape) to UTF-8. A malformed escape
// or a lone surrogate becomes U+FFFD; the four bytes are consumed either way.
bool ParseUnicodeEscape(JsonParser& parser, std::string& out) {
    if (parser.end - parser.position < 4) return Fail(parser, "bad unicode escape");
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
            AppendUtf8(out, kReplacementCharacter);
        }
        return true;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(out, kReplacementCharacter);
        return true;
    }
    AppendUtf8(out, static_cast<uint32_t>(unit));
    return true;
}

// Heap bytes a string of this length takes beyond its record (none while it fits the short-string room).
size_t StringHeapBytes(size_t length) { return length < 16 ? 0 : length + 1 + 16; }

bool ParseJsonString(JsonParser& parser, std::string& out) {
    if (!ExpectJsonChar(parser, '"')) return false;
    out.clear();
    for (;;) {
        if (parser.position >= parser.end) return Fail(parser, "unterminated string");
        const char c = *parser.position++;
        if (c == '"') {
            if (!parser.build) parser.treeBytes += StringHeapBytes(out.size());
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (parser.position >= parser.end) return Fail(parser, "unterminated escape");
        const char letter = *parser.position++;
        switch (letter) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!ParseUnicodeEscape(parser, out)) return false;
                break;
            default: out += letter; break;  // \" \/ \\ and any unknown letter store the letter itself
        }
    }
}

// Length of the longest prefix of [begin, end) that is a decimal number: sign, digits with at most
// one point and at least one digit, then an optional exponent with at least one digit.
size_t NumberPrefixLength(const char* begin, const char* end) {
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    size_t digits = 0;
    while (p < end && IsDigit(*p)) { ++p; ++digits; }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) { ++p; ++digits; }
    }
    if (digits == 0) return 0;
    const char* mantissaEnd = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        const char* exponentDigits = q;
        while (q < end && IsDigit(*q)) ++q;
        if (q > exponentDigits) return static_cast<size_t>(q - begin);
    }
    return static_cast<size_t>(mantissaEnd - begin);
}

// from_chars refuses values outside the double range; decide whether the value overflowed (infinity)
// or underflowed (zero) from its decimal magnitude.
double OutOfRangeValue(std::string_view number) {
    const bool negative = !number.empty() && number[0] == '-';
    int64_t exponent = 0;
    const size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        int64_t value = 0;
        const char* first = number.data() + e + 1;
        const char* last = number.data() + number.size();
        if (first < last && *first == '+') ++first;
        bool negativeExponent = false;
        if (first < last && *first == '-') { negativeExponent = true; ++first; }
        for (; first < last; ++first) {
            if (value < 1000000000) value = value * 10 + (*first - '0');
        }
        exponent = negativeExponent ? -value : value;
    }
    const std::string_view mantissa = number.substr(0, e);
    int64_t magnitude = 0;  // decimal exponent of the leading significant digit
    bool seenDigit = false, seenPoint = false;
    int64_t integerDigits = 0, leadingFractionZeros = 0;
    for (char c : mantissa) {
        if (c == '.') { seenPoint = true; continue; }
        if (!IsDigit(c)) continue;
        if (!seenPoint) {
            if (seenDigit || c != '0') { seenDigit = true; ++integerDigits; }
        } else if (!seenDigit) {
            if (c == '0') ++leadingFractionZeros; else seenDigit = true;
        }
    }
    magnitude = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    const double big = std::numeric_limits<double>::infinity();
    const double result = magnitude + exponent > 0 ? big : 0.0;
    return negative ? -result : result;
}

bool ParseJsonNumber(JsonParser& parser, double& out) {
    const char* start = parser.position;
    if (parser.position < parser.end && (*parser.position == '-' || *parser.position == '+')) ++parser.position;
    while (parser.position < parser.end) {
        const char c = *parser.position;
        if (!(IsDigit(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) break;
        ++parser.position;
    }
    if (parser.position == start) return Fail(parser, "expected number");
    const size_t length = NumberPrefixLength(start, parser.position);
    if (length == 0) return Fail(parser, "expected number");
    std::string_view number(start, length);
    const std::string_view full = number;
    if (number[0] == '+') number.remove_prefix(1);
    double value = 0.0;
    // from_chars is locale-independent: a point is the decimal mark whatever the regional settings.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = OutOfRangeValue(full);
    } else if (result.ec != std::errc()) {
        return Fail(parser, "expected number");
    }
    out = value;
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
    if (parser.nextList >= parser.counts->size()) return Fail(parser, "the text changed while it was read");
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
        return Fail(parser, "more values than a text of this size can hold");
    }
    return true;
}

bool ParseJsonArray(JsonParser& parser, JsonValue& out) {
    if (!ExpectJsonChar(parser, '[')) return false;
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
        if (parser.build && index >= size) return Fail(parser, "the text changed while it was read");
        JsonValue& item = parser.build ? out.items[index] : dropped;
        if (!ParseJsonValue(parser, item)) return false;
        if (!parser.build && !CountElement(parser, entry, sizeof(JsonValue))) return false;
        SkipWhitespace(parser);
        if (parser.position < parser.end && *parser.position == ',') {
            ++parser.position;
            continue;
        }
        return ExpectJsonChar(parser, ']');
    }
}

// The first key the object's members give twice, or null. A few members are compared pairwise; a
// long object's keys are sorted, so a hostile file of a million members costs a sort, not a square.
const std::string* RepeatedKey(const JsonValue& object) {
    const size_t count = object.members.size();
    if (count <= 16) {
        for (size_t i = 1; i < count; ++i)
            for (size_t k = 0; k < i; ++k)
                if (object.members[i].key == object.members[k].key) return &object.members[i].key;
        return nullptr;
    }
    std::vector<const std::string*> keys;
    keys.reserve(count);
    for (const JsonMember& member : object.members) keys.push_back(&member.key);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (size_t i = 1; i < count; ++i)
        if (*keys[i] == *keys[i - 1]) return keys[i];
    return nullptr;
}

// Closes an object with its "}"; with distinct keys, one it gives twice fails it, the key named when
// it is short and printable.
bool CloseJsonObject(JsonParser& parser, const JsonValue& out) {
    if (!ExpectJsonChar(parser, '}')) return false;
    if (!parser.build || !parser.distinctKeys) return true;
    const std::string* key = RepeatedKey(out);
    if (key == nullptr) return true;
    const bool printable = key->size() <= 40 && std::none_of(key->begin(), key->end(), [](char c) {
        return static_cast<unsigned char>(c) < 32;
    });
    parser.error = printable ? "the key \"" + *key + "\" given twice" : std::string("a key given twice");
    return false;
}

bool ParseJsonObject(JsonParser& parser, JsonValue& out) {
    if (!ExpectJsonChar(parser, '{')) return false;
    out.type = JsonType_Object;
    size_t entry = 0, size = 0;
    if (!OpenList(parser, entry, size)) return false;
    if (parser.build) out.members.Resize(size);
    SkipWhitespace(parser);
    if (parser.position < parser.end && *parser.position == '}') {
        ++parser.position;
        return true;
    }
    JsonMember dropped;
    for (size_t index = 0;; ++index) {
        SkipWhitespace(parser);
        if (parser.build && index >= size) return Fail(parser, "the text changed while it was read");
        JsonMember& member = parser.build ? out.members[index] : dropped;
        if (!ParseJsonString(parser, parser.build ? member.key : parser.scratch)) return false;
        if (!ExpectJsonChar(parser, ':')) return false;
        if (!ParseJsonValue(parser, member.value)) return false;
        if (!parser.build && !CountElement(parser, entry, sizeof(JsonMember))) return false;
        SkipWhitespace(parser);
        if (parser.position < parser.end && *parser.position == ',') {
            ++parser.position;
            continue;
        }
        return CloseJsonObject(parser, out);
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
    if (parser.position >= parser.end) return Fail(parser, "unexpected end of input");
    const char c = *parser.position;
    switch (c) {
        case '"':
            out.type = JsonType_String;
            return ParseJsonString(parser, parser.build ? out.text : parser.scratch);
        case '[':
        case '{': {
            if (parser.depth >= kJsonMaxDepth) return Fail(parser, "nesting deeper than 256 levels");
            ++parser.depth;
            const bool ok = c == '[' ? ParseJsonArray(parser, out) : ParseJsonObject(parser, out);
            --parser.depth;
            return ok;
        }
        case 't':
            if (!MatchLiteral(parser, "true")) return Fail(parser, "invalid literal");
            out.type = JsonType_Boolean;
            out.boolean = true;
            return true;
        case 'f':
            if (!MatchLiteral(parser, "false")) return Fail(parser, "invalid literal");
            out.type = JsonType_Boolean;
            out.boolean = false;
            return true;
        case 'n':
            if (!MatchLiteral(parser, "null")) return Fail(parser, "invalid literal");
            out.type = JsonType_Null;
            return true;
        default:
            out.type = JsonType_Number;
            return ParseJsonNumber(parser, out.number);
    }
}

// The counting pass: checks the text and sizes every list in `counts`; false with the error.
bool CountJson(std::string_view text, std::vector<uint32_t>& counts, std::string& error) {
    const size_t budget = kJsonTreeFloorBytes + text.size() * kJsonTreeBytesPerTextByte;
    JsonParser counting{text.data(), text.data() + text.size(), {}, 0, false, &counts, 0, 0, budget, {}, false};
    JsonValue root;  // counting reads into it only the root's own number, flag or nothing
    if (ParseJsonValue(counting, root)) return true;
    error = counting.error;
    return false;
}

}  // namespace

bool JsonTextReadable(std::string_view text, std::string& error) {
    std::vector<uint32_t> counts;
    return CountJson(text, counts, error);
}

namespace {

// Both passes; with `whole`, the text after the value may only be white space; with `distinctKeys`,
// no object may give a key twice.
bool ParseJsonText(std::string_view text, bool whole, bool distinctKeys, JsonValue& out, std::string& error) {
    std::vector<uint32_t> counts;
    if (!CountJson(text, counts, error)) return false;
    const size_t budget = kJsonTreeFloorBytes + text.size() * kJsonTreeBytesPerTextByte;
    JsonParser building{text.data(), text.data() + text.size(), {}, 0, true, &counts, 0, 0, budget, {}, distinctKeys};
    if (!ParseJsonValue(building, out)) {
        error = building.error;
        return false;
    }
    if (!whole) return true;
    SkipWhitespace(building);
    if (building.position == building.end) return true;
    error = "text after the value";
    return false;
}

}  // namespace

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
