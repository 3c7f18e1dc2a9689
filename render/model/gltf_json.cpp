/*
 * Parses JSON text by recursive descent into a tree of GltfJsonValue, then offers lookups that
 * tolerate missing or mistyped values. One cursor is shared by the whole parse and carries the
 * position, the nesting depth and the count of values, so the limits hold for the document as a
 * whole. ParseGltfJson picks a parser from the first byte, and arrays and objects call back into
 * it for their contents. A false return abandons the parse, with the cursor and the value left
 * wherever they had got to.
 */
#include "render/model/gltf_json.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavrin::render {

// Vertical tab and form feed count as space too, which is wider than JSON's own four characters;
// the set does not depend on the locale.
bool IsGltfJsonSpace(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

void SkipGltfJsonSpace(GltfJsonCursor& cursor) {
    while (cursor.position < cursor.text.size() && IsGltfJsonSpace(static_cast<unsigned char>(cursor.text[cursor.position])))
        ++cursor.position;
}

// Leading space is consumed even when the character does not match, but the mismatched character
// itself is not.
bool ExpectGltfJsonChar(GltfJsonCursor& cursor, char expected) {
    SkipGltfJsonSpace(cursor);
    if (cursor.position >= cursor.text.size() || cursor.text[cursor.position] != expected) return false;
    ++cursor.position;
    return true;
}

// What follows the literal is not looked at: `truex` matches `true`, and the leftover `x` is
// refused by the enclosing array or object, or by the caller's end-of-text check.
static bool MatchLiteral(GltfJsonCursor& cursor, const char* literal) {
    const size_t length = std::strlen(literal);
    if (cursor.text.size() - cursor.position < length) return false;
    if (cursor.text.compare(cursor.position, length, literal) != 0) return false;
    cursor.position += length;
    return true;
}

bool ParseGltfJson(GltfJsonCursor& cursor, GltfJsonValue& value) {
    SkipGltfJsonSpace(cursor);
    if (cursor.position >= cursor.text.size()) return false;
    // Counted across the whole document, which bounds the memory a file of tiny values can claim.
    // Object keys are parsed directly as strings and are not counted.
    if (++cursor.values > kGltfJsonMaxValues) return false;
    const char c = cursor.text[cursor.position];
    if (c == '"') return ParseGltfJsonString(cursor, value);
    if (c == '-' || (c >= '0' && c <= '9')) return ParseGltfJsonNumber(cursor, value);
    if (c == '[' || c == '{') {
        // Each level of nesting is a level of recursion, so this limit protects the stack.
        if (cursor.depth >= kGltfJsonMaxDepth) return false;
        ++cursor.depth;
        const bool ok = c == '[' ? ParseGltfJsonArray(cursor, value) : ParseGltfJsonObject(cursor, value);
        // Given back on success and failure alike, so depth counts open containers only:
        // `[[1],[2]]` reaches 2, not 3.
        --cursor.depth;
        return ok;
    }
    value = GltfJsonValue{};
    if (MatchLiteral(cursor, "true")) { value.kind = GltfJsonKind_Boolean; value.boolean = true; return true; }
    if (MatchLiteral(cursor, "false")) { value.kind = GltfJsonKind_Boolean; value.boolean = false; return true; }
    if (MatchLiteral(cursor, "null")) { value.kind = GltfJsonKind_Null; return true; }
    return false;
}

bool ParseGltfJsonNumber(GltfJsonCursor& cursor, GltfJsonValue& value) {
    // strtod needs a terminator: copy at most a bounded run of number-like bytes.
    char buffer[512];
    size_t length = 0;
    // One byte is kept free for the terminator, so at most 511 bytes are copied.
    while (cursor.position + length < cursor.text.size() && length + 1 < sizeof buffer) {
        const char c = cursor.text[cursor.position + length];
        if (c == '\0' || c == '"' || c == ',' || c == ']' || c == '}' || c == ':' || IsGltfJsonSpace(static_cast<unsigned char>(c))) break;
        buffer[length++] = c;
    }
    buffer[length] = '\0';
    char* end = nullptr;
    const double number = std::strtod(buffer, &end);
    if (end == buffer) return false;
    value = GltfJsonValue{};
    value.kind = GltfJsonKind_Number;
    value.number = number;
    // Only what strtod used is consumed: `12abc` yields 12 and leaves `abc`, which the enclosing
    // parser then refuses as neither a comma nor a closing bracket.
    cursor.position += static_cast<size_t>(end - buffer);
    return true;
}

// Also called directly for object keys, so it checks the opening quote itself. Unescaped bytes are
// copied unchanged, which carries UTF-8 through; text that ends before the closing quote fails.
bool ParseGltfJsonString(GltfJsonCursor& cursor, GltfJsonValue& value) {
    SkipGltfJsonSpace(cursor);
    if (cursor.position >= cursor.text.size() || cursor.text[cursor.position] != '"') return false;
    ++cursor.position;
    value = GltfJsonValue{};
    value.kind = GltfJsonKind_String;
    while (cursor.position < cursor.text.size()) {
        const char c = cursor.text[cursor.position++];
        if (c == '"') return true;
        if (c != '\\') { value.text.push_back(c); continue; }
        if (cursor.position >= cursor.text.size()) return false;
        const char escape = cursor.text[cursor.position++];
        switch (escape) {
            case '"': case '/': case '\\': value.text.push_back(escape); break;
            case 'b': value.text.push_back('\b'); break;
            case 'f': value.text.push_back('\f'); break;
            case 'n': value.text.push_back('\n'); break;
            case 'r': value.text.push_back('\r'); break;
            case 't': value.text.push_back('\t'); break;
            case 'u':
                // Model names and URIs never need the code point: the four digits are skipped.
                if (cursor.text.size() - cursor.position < 4) return false;
                cursor.position += 4;
                value.text.push_back('?');
                break;
            default: return false;
        }
    }
    return false;
}

// The empty array is handled before the loop, because each turn of the loop demands an item. That
// also refuses a trailing comma: in `[1,]` the item parse meets `]` and fails.
bool ParseGltfJsonArray(GltfJsonCursor& cursor, GltfJsonValue& value) {
    if (!ExpectGltfJsonChar(cursor, '[')) return false;
    value = GltfJsonValue{};
    value.kind = GltfJsonKind_Array;
    SkipGltfJsonSpace(cursor);
    if (cursor.position >= cursor.text.size()) return false;
    if (cursor.text[cursor.position] == ']') { ++cursor.position; return true; }
    for (;;) {
        GltfJsonValue item;
        if (!ParseGltfJson(cursor, item)) return false;
        value.items.push_back(std::move(item));
        SkipGltfJsonSpace(cursor);
        if (cursor.position >= cursor.text.size()) return false;
        const char c = cursor.text[cursor.position];
        if (c == ']') { ++cursor.position; return true; }
        if (c != ',') return false;
        ++cursor.position;
        SkipGltfJsonSpace(cursor);
        if (cursor.position >= cursor.text.size()) return false;
    }
}

// Follows the array's pattern, with a quoted key and a colon before each value. `{"a":1,}` fails
// because the key parse meets `}` instead of a quote.
bool ParseGltfJsonObject(GltfJsonCursor& cursor, GltfJsonValue& value) {
    if (!ExpectGltfJsonChar(cursor, '{')) return false;
    value = GltfJsonValue{};
    value.kind = GltfJsonKind_Object;
    SkipGltfJsonSpace(cursor);
    if (cursor.position >= cursor.text.size()) return false;
    if (cursor.text[cursor.position] == '}') { ++cursor.position; return true; }
    for (;;) {
        GltfJsonValue key;
        if (!ParseGltfJsonString(cursor, key)) return false;
        if (!ExpectGltfJsonChar(cursor, ':')) return false;
        GltfJsonValue member;
        if (!ParseGltfJson(cursor, member)) return false;
        value.members.try_emplace(std::move(key.text), std::move(member));  // the first of a repeated key stays
        SkipGltfJsonSpace(cursor);
        if (cursor.position >= cursor.text.size()) return false;
        const char c = cursor.text[cursor.position];
        if (c == '}') { ++cursor.position; return true; }
        if (c != ',') return false;
        ++cursor.position;
        SkipGltfJsonSpace(cursor);
        if (cursor.position >= cursor.text.size()) return false;
    }
}

// Null is accepted and passed on as null, so lookups can be nested without a check at each step.
// The result points into the tree and lasts only as long as that member does.
const GltfJsonValue* FindGltfMember(const GltfJsonValue* value, const char* key) {
    if (value == nullptr || value->kind != GltfJsonKind_Object) return nullptr;
    const auto found = value->members.find(key);
    return found == value->members.end() ? nullptr : &found->second;
}

// A missing or non-numeric value gives the fallback, while a number outside the int32 range gives
// INT32_MIN, so callers can tell absent from unusable.
int32_t GltfJsonInt(const GltfJsonValue* value, int32_t fallback) {
    if (value == nullptr || value->kind != GltfJsonKind_Number) return fallback;
    // Truncated towards zero before the range check: 2.9 gives 2, and 2147483647.5 still fits as
    // 2147483647.
    const double number = std::trunc(value->number);
    if (!std::isfinite(number) || number < static_cast<double>(INT32_MIN) || number > static_cast<double>(INT32_MAX))
        return INT32_MIN;
    return static_cast<int32_t>(number);
}

// A missing value, a value of another kind and an empty string all come back as empty text.
std::string GltfJsonText(const GltfJsonValue* value) {
    if (value == nullptr || value->kind != GltfJsonKind_String) return std::string();
    return value->text;
}

const GltfJsonValue* GltfJsonItem(const GltfJsonValue* value, int32_t index) {
    // Negative indices are refused before the cast to size_t, so the INT32_MIN that GltfJsonInt
    // gives for an unusable number finds no item.
    if (value == nullptr || value->kind != GltfJsonKind_Array || index < 0) return nullptr;
    if (static_cast<size_t>(index) >= value->items.size()) return nullptr;
    return &value->items[static_cast<size_t>(index)];
}

}  // namespace tavrin::render
