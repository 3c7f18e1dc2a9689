// The pieces both provider forms share: reply dispatch, the history, transcript messages and the
// compact JSON writer for parsed values.
#include "assist/provider_format.h"

#include "assist/tool_arguments.h"

namespace tavrin::assist {

using files::JsonValue;

bool ParseAssistReply(const AssistConfig& config, const std::string& body, ProviderReply& reply) {
    reply = ProviderReply{};
    JsonValue parsed;
    std::string error;
    if (!files::ParseJson(body, parsed, error)) {
        reply.message = "The provider's reply was not valid JSON.";
        return false;
    }
    if (config.provider == AssistProvider_Anthropic) return ParseAnthropicReply(parsed, reply);
    return ParseChatCompletionsReply(parsed, reply);
}

void WriteJsonStringMember(std::string& text, const char* key, const std::string& value) {
    files::AppendJsonString(text, key);
    text += ':';
    files::AppendJsonString(text, value.c_str());  // a string ends at its first zero byte
}

std::string BeginRequestBody(const AssistConfig& config, int maxTokens) {
    std::string body = "{";
    WriteJsonStringMember(body, "model", config.model);
    body += ',';
    files::AppendJsonString(body, "max_tokens");
    body += ':';
    files::AppendJsonInteger(body, maxTokens);
    return body;
}

void WriteRoleMessage(std::string& text, const char* role, const char* content) {
    text += '{';
    WriteJsonStringMember(text, "role", role);
    text += ',';
    WriteJsonStringMember(text, "content", content ? content : "");
    text += '}';
}

void WriteTranscriptMessage(std::string& text, const TranscriptEntry& entry) {
    std::string content;
    if (entry.role == TranscriptRole_Notice) content = "[workspace] ";
    content += entry.text;
    text += ',';
    WriteRoleMessage(text, entry.role == TranscriptRole_Assistant ? "assistant" : "user", content.c_str());
}

void WriteJsonValue(std::string& text, const JsonValue& value) {
    switch (value.type) {
    case files::JsonType_Boolean: text += value.boolean ? "true" : "false"; break;
    case files::JsonType_Number: files::AppendJsonNumber(text, value.number); break;
    case files::JsonType_String: files::AppendJsonString(text, std::string_view(value.text)); break;
    case files::JsonType_Array:
        text += '[';
        for (size_t i = 0; i < value.items.size(); ++i) {
            if (i > 0) text += ',';
            WriteJsonValue(text, value.items[i]);
        }
        text += ']';
        break;
    case files::JsonType_Object:
        text += '{';
        for (size_t i = 0; i < value.members.size(); ++i) {
            if (i > 0) text += ',';
            files::AppendJsonString(text, std::string_view(value.members[i].key));
            text += ':';
            WriteJsonValue(text, value.members[i].value);
        }
        text += '}';
        break;
    default: text += "null"; break;
    }
}

files::JsonValue EmptyToolInput() {
    JsonValue input;
    input.type = files::JsonType_Object;
    return input;
}

const char* RepeatedMember(const JsonValue& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        int32_t count = 0;
        for (const files::JsonMember& member : object.members) count += member.key == key ? 1 : 0;
        if (count > 1) return key;
    }
    return nullptr;
}

std::string RepeatedCallMember(const JsonValue& block, std::initializer_list<const char*> keys,
                               const std::string& toolName) {
    const char* key = RepeatedMember(block, keys);
    if (key == nullptr) return {};
    return "The assistant's " + QuotedGivenText(toolName) + " call gives \"" + key + "\" twice, so I did not choose one.";
}

bool RefuseRepeatedReplyMember(const JsonValue& object, std::initializer_list<const char*> keys,
                               ProviderReply& reply) {
    const char* key = RepeatedMember(object, keys);
    if (key == nullptr) return false;
    reply = ProviderReply{};
    reply.message = std::string("The assistant's reply gave \"") + key + "\" twice, so I did not choose one.";
    return true;
}

void AppendToolsMember(std::string& text, const std::string& toolsText) {
    if (toolsText.empty() || toolsText == "[]") return;
    text += ',';
    files::AppendJsonString(text, "tools");
    text += ':';
    text += toolsText;
}

namespace {

void WriteAnthropicHistory(std::string& history, const ProviderReply& reply, const std::string& result) {
    history += ",{";
    WriteJsonStringMember(history, "role", "assistant");
    history += ',';
    files::AppendJsonString(history, "content");
    history += ':';
    history += reply.rawContent.empty() ? std::string("[]") : reply.rawContent;
    history += "},{";
    WriteJsonStringMember(history, "role", "user");
    history += ',';
    files::AppendJsonString(history, "content");
    history += ":[";
    for (size_t i = 0; i < reply.toolIds.size(); ++i) {
        if (i > 0) history += ',';
        history += '{';
        WriteJsonStringMember(history, "type", "tool_result");
        history += ',';
        WriteJsonStringMember(history, "tool_use_id", reply.toolIds[i]);
        history += ',';
        WriteJsonStringMember(history, "content", result);
        history += '}';
    }
    history += "]}";
}

void WriteChatCompletionsHistory(std::string& history, const ProviderReply& reply, const std::string& result) {
    history += ",{";
    WriteJsonStringMember(history, "role", "assistant");
    history += ',';
    WriteJsonStringMember(history, "content", reply.answerText);
    history += ',';
    files::AppendJsonString(history, "tool_calls");
    history += ":[";
    for (size_t i = 0; i < reply.toolIds.size(); ++i) {
        if (i > 0) history += ',';
        history += '{';
        WriteJsonStringMember(history, "id", reply.toolIds[i]);
        history += ',';
        WriteJsonStringMember(history, "type", "function");
        history += ',';
        files::AppendJsonString(history, "function");
        history += ":{";
        // The call as the model made it, refused or not: its name whole and its arguments text as sent.
        files::AppendJsonString(history, "name");
        history += ':';
        files::AppendJsonString(history, std::string_view(reply.toolNames[i]));
        history += ',';
        std::string arguments;
        if (reply.toolInputs[i].type == files::JsonType_String)
            arguments = reply.toolInputs[i].text;
        else
            WriteJsonValue(arguments, reply.toolInputs[i]);
        files::AppendJsonString(history, "arguments");
        history += ':';
        files::AppendJsonString(history, std::string_view(arguments));
        history += "}}";
    }
    history += "]}";
    for (const std::string& id : reply.toolIds) {
        history += ",{";
        WriteJsonStringMember(history, "role", "tool");
        history += ',';
        WriteJsonStringMember(history, "tool_call_id", id);
        history += ',';
        WriteJsonStringMember(history, "content", result);
        history += '}';
    }
}

}  // namespace

void WriteAssistHistory(std::string& history, int32_t provider, const ProviderReply& reply, const std::string& result) {
    if (reply.toolNames.empty()) return;
    if (provider == AssistProvider_Anthropic)
        WriteAnthropicHistory(history, reply, result);
    else
        WriteChatCompletionsHistory(history, reply, result);
}

}  // namespace tavrin::assist
