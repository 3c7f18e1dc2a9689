// The workspace actions as the language model's tools, and tool calls back into requests.
#include <cstdio>
#include <cstring>

#include "assist/assist_config.h"
#include "assist/assist_prompt.h"
#include "engine/core/text_field.h"

namespace tavrin::assist {

using files::AppendJsonString;
using workspace::WorkspaceAction;

namespace {

// "name":{"type":"TYPE"  (left open for more members)
void OpenProperty(std::string& properties, const char* name, const char* type) {
    if (properties.size() > 1) properties += ',';
    AppendJsonString(properties, name);
    properties += ":{";
    AppendJsonString(properties, "type");
    properties += ':';
    AppendJsonString(properties, type);
}

void AddMember(std::string& text, const char* key, const char* stringValue) {
    text += ',';
    AppendJsonString(text, key);
    text += ':';
    AppendJsonString(text, stringValue);
}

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

void AddStepProperties(std::string& properties, std::string& required, bool withIndex) {
    OpenProperty(properties, "start_time_seconds", "number");
    AddMember(properties, "description",
              "Mission time the step begins. Leave this out for a step that should start when the engineer applies it.");
    properties += '}';
    OpenProperty(properties, "duration_seconds", "number");
    properties += '}';
    OpenProperty(properties, "attitude", "string");
    properties += ',';
    AppendJsonString(properties, "enum");
    properties += ":[";
    const char* const attitudes[] = {"prograde",  "retrograde", "normal",          "anti-normal",
                                     "radial-out", "radial-in", "surface-prograde"};
    for (size_t i = 0; i < sizeof attitudes / sizeof attitudes[0]; ++i) {
        if (i > 0) properties += ',';
        AppendJsonString(properties, attitudes[i]);
    }
    properties += "]}";
    OpenProperty(properties, "engine_on", "boolean");
    properties += '}';
    OpenProperty(properties, "throttle", "number");
    AddRawMember(properties, "minimum", "0");
    AddRawMember(properties, "maximum", "1");
    properties += '}';
    OpenProperty(properties, "label", "string");
    properties += '}';
    if (withIndex) {
        OpenProperty(properties, "step_index", "integer");
        AddMember(properties, "description", "Which existing step, counting from 1 as the mission context lists them.");
        properties += '}';
        AddRequired(required, "step_index");
    }
}

}  // namespace

std::string ToolInputSchema(const WorkspaceAction& row) {
    std::string properties = "{";
    std::string required = "[";
    if (row.needsObject) {
        OpenProperty(properties, "object_name", "string");
        AddMember(properties, "description", "Name of the object to act on, exactly as it appears in the mission context.");
        properties += '}';
        AddRequired(required, "object_name");
    }
    switch (row.argumentKind) {
    case workspace::ActionArgument_Boolean:
        OpenProperty(properties, "enabled", "boolean");
        properties += '}';
        AddRequired(required, "enabled");
        break;
    case workspace::ActionArgument_Number:
        OpenProperty(properties, "value", "number");
        AddRawMember(properties, "minimum", files::FormatJsonNumber(row.minimum));
        AddRawMember(properties, "maximum", files::FormatJsonNumber(row.maximum));
        properties += '}';
        AddRequired(required, "value");
        break;
    case workspace::ActionArgument_CameraMode:
        OpenProperty(properties, "mode", "integer");
        properties += '}';
        AddRequired(required, "mode");
        break;
    case workspace::ActionArgument_SequenceStep:
        AddStepProperties(properties, required, row.id != workspace::ActionId_AddSequenceStep);
        break;
    default: break;
    }
    properties += '}';
    required += ']';
    std::string schema = "{";
    AppendJsonString(schema, "type");
    schema += ':';
    AppendJsonString(schema, "object");
    AddRawMember(schema, "properties", properties);
    AddRawMember(schema, "required", required);
    AddRawMember(schema, "additionalProperties", "false");
    schema += '}';
    return schema;
}

std::string BuildToolDefinitions(int32_t provider, const AssistPolicy& policy) {
    std::string tools = "[";
    bool first = true;
    for (int32_t id = 0; id < workspace::kWorkspaceActionCount; ++id) {
        const WorkspaceAction* row = workspace::FindActionById(id);
        if (!row || !row->offered || !IsActionAllowed(policy, id)) continue;
        if (!first) tools += ',';
        first = false;
        const std::string schema = ToolInputSchema(*row);
        std::string fields;
        AppendJsonString(fields, "name");
        fields += ':';
        AppendJsonString(fields, row->name);
        AddMember(fields, "description", row->description);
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
