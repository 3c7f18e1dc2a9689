#include "files/json_member.h"

#include <utility>

#include "engine/core/text_field.h"
#include "mission/value_table.h"

namespace tavrin::files {

MemberReader MakeMemberReader(const JsonValue& object, std::string where) {
    MemberReader reader;
    reader.object = &object;
    reader.where = std::move(where);
    return reader;
}

std::string JsonValueShown(const JsonValue& value) {
    switch (value.type) {
        case JsonType_Null: return "null";
        case JsonType_Boolean: return value.boolean ? "true" : "false";
        case JsonType_Number: return mission::ValueText(value.number);
        case JsonType_String: return "the text " + engine::core::QuotedForSentence(value.text, 40, "\xE2\x80\xA6");
        case JsonType_Array: return "a list";
        default: return "an object";
    }
}

namespace {

const char* TypeNoun(JsonType type) {
    switch (type) {
        case JsonType_Boolean: return "true or false";
        case JsonType_Number: return "a number";
        case JsonType_String: return "a text";
        case JsonType_Array: return "a list";
        case JsonType_Object: return "an object";
        default: return "null";
    }
}

}  // namespace

void RefuseReader(MemberReader& reader, std::string sentence) {
    if (reader.refused) return;
    reader.refused = true;
    reader.sentence = std::move(sentence);
}

void RefuseMemberValue(MemberReader& reader, const char* key, const JsonValue& value, const std::string& what) {
    RefuseReader(reader, reader.where + "'s \"" + key + "\" is " + JsonValueShown(value) + ", which is not " + what + ".");
}

const JsonValue* TypedMember(MemberReader& reader, const char* key, JsonType type, bool nullAllowed) {
    const JsonValue* member = reader.object != nullptr ? JsonFindMember(*reader.object, key) : nullptr;
    if (member == nullptr || member->type == type) return member;
    if (nullAllowed && member->type == JsonType_Null) return nullptr;
    RefuseMemberValue(reader, key, *member, TypeNoun(type));
    return nullptr;
}

double NumberMember(MemberReader& reader, const char* key, double fallback) {
    const JsonValue* member = TypedMember(reader, key, JsonType_Number);
    return member != nullptr ? member->number : fallback;
}

bool FlagMember(MemberReader& reader, const char* key, bool fallback) {
    const JsonValue* member = TypedMember(reader, key, JsonType_Boolean);
    return member != nullptr ? member->boolean : fallback;
}

std::string TextMember(MemberReader& reader, const char* key, const char* fallback, bool nullAllowed) {
    const JsonValue* member = TypedMember(reader, key, JsonType_String, nullAllowed);
    return member != nullptr ? member->text : std::string(fallback != nullptr ? fallback : "");
}

}  // namespace tavrin::files
