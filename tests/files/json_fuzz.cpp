// libFuzzer entry: the JSON reader on arbitrary bytes, then a write and re-read of what it accepted.
#include "files/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tavrin::files;

namespace {
// Writes a parsed value back as JSON text with the application's own helpers.
void WriteValue(std::string& out, const JsonValue& value) {
    switch (value.type) {
        case JsonType_Null: out += "null"; break;
        case JsonType_Boolean: out += value.boolean ? "true" : "false"; break;
        case JsonType_Number: AppendJsonNumber(out, value.number); break;
        case JsonType_String: AppendJsonString(out, std::string_view(value.text)); break;
        case JsonType_Array:
            out += '[';
            for (size_t i = 0; i < value.items.size(); ++i) {
                if (i) out += ',';
                WriteValue(out, value.items[i]);
            }
            out += ']';
            break;
        case JsonType_Object:
            out += '{';
            for (size_t i = 0; i < value.members.size(); ++i) {
                if (i) out += ',';
                AppendJsonString(out, std::string_view(value.members[i].key));
                out += ':';
                WriteValue(out, value.members[i].value);
            }
            out += '}';
            break;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JsonValue value;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonValue whole;
    std::string wholeError;
    const bool readWhole = ParseJsonWhole(text, whole, wholeError);
    JsonValue strict;
    std::string strictError;
    // The strict read refuses only more than the whole read, and says why in a sentence.
    if (ParseJsonStrict(text, strict, strictError) ? !readWhole : strictError.empty() || strictError.back() != '.')
        std::abort();
    // The whole read refuses only more than ParseJson: never takes a text the other refuses.
    if (!ParseJson(text, value, error)) {
        if (readWhole) std::abort();
        return 0;
    }
    std::string written;
    WriteValue(written, value);
    JsonValue again;
    // What the writer produced must always read back.
    if (!ParseJson(written, again, error)) std::abort();
    // And every number it writes is one the strict reader takes (a key given twice aside).
    if (!JsonTextReadable(written, error)) std::abort();
    return 0;
}
