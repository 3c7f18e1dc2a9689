// The model loader's own small JSON reader for the JSON chunk of a ".glb" file.
// It serves the glTF loader alone: members live in a hash map (first of a repeated key wins), string
// escapes of \u form become one "?", and failure is reported as false with no message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin::render {

enum GltfJsonKind : int32_t {
    GltfJsonKind_Null = 0,
    GltfJsonKind_Boolean = 1,
    GltfJsonKind_Number = 2,
    GltfJsonKind_String = 3,
    GltfJsonKind_Array = 4,
    GltfJsonKind_Object = 5,
};

// Arrays and objects nested deeper than this fail like any other parse error, so hostile input
// cannot exhaust the stack.
constexpr int kGltfJsonMaxDepth = 128;
// A document of more values than this fails too: each value takes about a hundred bytes in memory
// however short its text ("0," is two bytes), so the file's size alone does not bound the tree.
constexpr int64_t kGltfJsonMaxValues = 2'000'000;

struct GltfJsonValue {
    int32_t kind = GltfJsonKind_Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<GltfJsonValue> items;
    std::unordered_map<std::string, GltfJsonValue> members;
};

struct GltfJsonCursor {
    std::string_view text;
    size_t position = 0;
    int depth = 0;       // arrays and objects open at the cursor
    int64_t values = 0;  // values parsed so far
};

bool IsGltfJsonSpace(unsigned char byte);  // space, tab, LF, VT, FF, CR
void SkipGltfJsonSpace(GltfJsonCursor& cursor);

// Parses one value at the cursor and moves past it.
bool ParseGltfJson(GltfJsonCursor& cursor, GltfJsonValue& value);
bool ParseGltfJsonString(GltfJsonCursor& cursor, GltfJsonValue& value);
bool ParseGltfJsonNumber(GltfJsonCursor& cursor, GltfJsonValue& value);
bool ParseGltfJsonArray(GltfJsonCursor& cursor, GltfJsonValue& value);
bool ParseGltfJsonObject(GltfJsonCursor& cursor, GltfJsonValue& value);
bool ExpectGltfJsonChar(GltfJsonCursor& cursor, char expected);

// Member `key` of an object, or null when `value` is not an object or has no such member.
const GltfJsonValue* FindGltfMember(const GltfJsonValue* value, const char* key);
// A number truncated toward zero; INT32_MIN for a number outside 32 bits; `fallback` when the value
// is missing or not a number.
int32_t GltfJsonInt(const GltfJsonValue* value, int32_t fallback);
// The text of a string; empty for anything else.
std::string GltfJsonText(const GltfJsonValue* value);
// Element `index` of an array, or null when `value` is not an array or the index is outside it.
const GltfJsonValue* GltfJsonItem(const GltfJsonValue* value, int32_t index);

}  // namespace tavrin::render
