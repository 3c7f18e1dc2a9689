// Accessors over a parsed JsonValue: each takes the caller's default for a missing or mistyped member.
#include "files/json.h"

#include <cmath>
#include <cstring>

namespace tavrin::files {

const JsonValue* JsonFindMember(const JsonValue& value, const char* key) {
    if (value.type != JsonType_Object || key == nullptr) return nullptr;
    const size_t length = std::strlen(key);
    for (const JsonMember& member : value.members) {
        if (member.key.size() == length && std::memcmp(member.key.data(), key, length) == 0) return &member.value;
    }
    return nullptr;
}

bool JsonAsBool(const JsonValue* value, bool defaultValue) {
    return value && value->type == JsonType_Boolean ? value->boolean : defaultValue;
}

double JsonAsNumber(const JsonValue* value, double defaultValue) {
    if (!value || value->type != JsonType_Number || !std::isfinite(value->number)) return defaultValue;
    return value->number;
}

double JsonAsReadNumber(const JsonValue* value, double defaultValue) {
    return value && value->type == JsonType_Number ? value->number : defaultValue;
}

int32_t JsonAsInt32(const JsonValue* value, int32_t defaultValue) {
    if (!value || value->type != JsonType_Number || !std::isfinite(value->number)) return defaultValue;
    const double truncated = std::trunc(value->number);
    if (truncated <= -2147483648.0) return INT32_MIN;
    if (truncated >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(truncated);
}

int64_t JsonAsInt64(const JsonValue* value, int64_t defaultValue) {
    if (!value || value->type != JsonType_Number || !std::isfinite(value->number)) return defaultValue;
    const double truncated = std::trunc(value->number);
    if (truncated <= -9223372036854775808.0) return INT64_MIN;
    if (truncated >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(truncated);
}

std::string JsonAsString(const JsonValue* value, const char* defaultText) {
    if (value && value->type == JsonType_String) return value->text;
    return defaultText ? std::string(defaultText) : std::string();
}

std::string JsonStringMember(const JsonValue& object, const char* key) {
    return JsonAsString(JsonFindMember(object, key), "");
}

}  // namespace tavrin::files
