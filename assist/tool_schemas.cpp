// The workspace actions as the language model's tools, and tool calls back into requests.
#include <cstdio>
#include <cstring>

#include "assist/assist_config.h"
#include "assist/assist_prompt.h"
#include "assist/tool_arguments.h"
#include "engine/core/text_field.h"

namespace tavrin::assist {

using files::AppendJsonString;
using workspace::WorkspaceAction;

namespace {

// "name":{"type":"TYPE"  (left open for more members)
void OpenProperty(std::string& properties, const char* name, const char* type) {
    // The text starts as "{", so a length above 1 means a property already stands there and a
    // comma must come first.
    if (properties.size() > 1) properties += ',';
    AppendJsonString(properties, name);
    properties += ":{";
    AppendJsonString(properties, "type");
    properties += ':';
    AppendJsonString(properties, type);
}

// Writes its comma first, so it can only follow a member already in the text. Key and value both
// go through AppendJsonString, which quotes them.
void AddMember(std::string& text, const char* key, const char* stringValue) {
    text += ',';
    AppendJsonString(text, key);
    text += ':';
    AppendJsonString(text, stringValue);
}

// The value goes in as it stands, without quoting, so `raw` must already be JSON: a number, a
// list, an object, true or false.
void AddRawMember(std::string& text, const char* key, const std::string& raw) {
    text += ',';
    AppendJsonString(text, key);
    text += ':';
    text += raw;
}

void AddRequired(std::string& required, const char* name) {
    if (required.size() > 1) required += ',';
    AppendJsonString(required, name);
}

// An attitude shares "string" with plain text; ToolInputSchema narrows it afterwards with its
// "enum".
const char* SchemaType(uint8_t kind) {
    switch (kind) {
    case ToolArgument_Number: return "number";
    case ToolArgument_WholeNumber: return "integer";
    case ToolArgument_Switch: return "boolean";
    default: return "string";
    }
}

}  // namespace

// One pass over ToolArguments fills "properties" and "required" side by side. ParseToolCall checks
// a call against that same list, so an argument added there is both offered and accepted without a
// change here.
std::string ToolInputSchema(const WorkspaceAction& row) {
    std::string properties = "{";
    std::string required = "[";
    for (const ToolArgument& argument : ToolArguments(row)) {
        OpenProperty(properties, argument.name, SchemaType(argument.kind));
        if (argument.bounded) {
            AddRawMember(properties, "minimum", files::FormatJsonNumber(argument.minimum));
            AddRawMember(properties, "maximum", files::FormatJsonNumber(argument.maximum));
        }
        // The words come from AttitudeWords, in its order, so the schema holds no second list to
        // keep in step.
        if (argument.kind == ToolArgument_Attitude) {
            size_t count = 0;
            const AttitudeWord* words = AttitudeWords(count);
            std::string list = "[";
            for (size_t i = 0; i < count; ++i) {
                if (i > 0) list += ',';
                AppendJsonString(list, words[i].word);
            }
            AddRawMember(properties, "enum", list + "]");
        }
        if (!argument.description.empty()) AddMember(properties, "description", argument.description.c_str());
        properties += '}';
        if (argument.required) AddRequired(required, argument.name);
    }
    properties += '}';
    required += ']';
    std::string schema = "{";
    AppendJsonString(schema, "type");
    schema += ':';
    AppendJsonString(schema, "object");
    AddRawMember(schema, "properties", properties);
    AddRawMember(schema, "required", required);
    // Tells the model what MembersFitTheSchema enforces: a name outside "properties" refuses the
    // call.
    AddRawMember(schema, "additionalProperties", "false");
    schema += '}';
    return schema;
}

// Builds a JSON list of tools in the order of the action ids, or "[]" when the policy leaves none.
// The schema is the same for every provider; only the wrapping around it differs.
std::string BuildToolDefinitions(int32_t provider, const AssistPolicy& policy) {
    std::string tools = "[";
    bool first = true;
    for (int32_t id = 0; id < workspace::kWorkspaceActionCount; ++id) {
        const WorkspaceAction* row = workspace::FindActionById(id);
        // An id without a row, a row not offered and an action the policy forbids are passed over
        // before `first` changes, so a skipped one leaves no stray comma.
        if (!row || !row->offered || !IsActionAllowed(policy, id)) continue;
        if (!first) tools += ',';
        first = false;
        const std::string schema = ToolInputSchema(*row);
        std::string fields;
        AppendJsonString(fields, "name");
        fields += ':';
        AppendJsonString(fields, row->name);
        AddMember(fields, "description", row->description);
        // Anthropic takes name, description and "input_schema" side by side; any other provider
        // gets the chat-completions form, with the same fields nested under "function" and the
        // schema named "parameters".
        if (provider == AssistProvider_Anthropic) {
            tools += '{';
            tools += fields;
            AddRawMember(tools, "input_schema", schema);
            AddRawMember(tools, "strict", "true");
            tools += '}';
        } else {
            tools += '{';
            AppendJsonString(tools, "type");
            tools += ':';
            AppendJsonString(tools, "function");
            tools += ',';
            AppendJsonString(tools, "function");
            tools += ":{";
            tools += fields;
            AddRawMember(tools, "parameters", schema);
            tools += "}}";
        }
    }
    tools += ']';
    return tools;
}

}  // namespace tavrin::assist
