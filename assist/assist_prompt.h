// What the remote back end tells the language model: the fixed instructions, the mission context
// written from the AssistContext, the workspace actions as tools with JSON schemas, and the reading
// of a tool call back into a workspace request. All pure functions of their arguments.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "assist/assist_state.h"
#include "files/json.h"

namespace tavrin::assist {

constexpr size_t kContextLineBytes = 512;

struct ToolCallResult {
    bool ok = false;
    workspace::ActionRequest request = workspace::MakeDefaultActionRequest();
    std::string error;  // the sentence for the engineer when not ok
};

// The fixed instructions; one more sentence when routine changes apply automatically.
std::string AssistSystemPrompt(const AssistPolicy& policy);
// "MISSION CONTEXT (what the engineer is looking at right now)" and its lines.
std::string BuildMissionContext(const AssistContext& context);
// Formats one line (cut at 511 bytes on a whole character) and appends it and a line feed.
void AppendContextLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Compact JSON schema of one action's input.
std::string ToolInputSchema(const workspace::WorkspaceAction& row);
// Every offered, allowed action as a tool: Anthropic form for provider 2, else chat-completions form.
std::string BuildToolDefinitions(int32_t provider, const AssistPolicy& policy);
// A listed object by exact name, else by a unique name containing it (ASCII case ignored).
bool ResolveObjectName(const AssistContext& context, const char* name, uint64_t& id, std::string& error);
// A tool call's name and JSON input as a workspace request. The name is taken whole (one holding a
// zero byte names no tool). The input is the call's object of arguments, or a text holding exactly
// one JSON object and nothing after it; anything else refuses the call by the tool's name. Every
// member is held to the tool's schema (tool_arguments.h): a name it does not hold or gives twice, a
// value of another type, a text holding a zero byte, an attitude word it does not list (case aside)
// or a whole number (camera mode, step number) outside its range refuses the call with a sentence
// naming the argument. The ranges of other numbers are the plan's checks. An edit's or a removal's
// stepIndex is the step as the context numbers it, from 0; BuildActionPlan points it into the sequence.
ToolCallResult ParseToolCall(std::string_view toolName, const files::JsonValue& input, const AssistContext& context);
// The same, a null name read as "".
ToolCallResult ParseToolCall(const char* toolName, const files::JsonValue& input, const AssistContext& context);

}  // namespace tavrin::assist
