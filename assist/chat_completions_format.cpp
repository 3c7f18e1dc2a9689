// The chat-completions form (Groq's OpenAI-compatible API): header line, request body and the
// reading of a reply.
#include "assist/provider_format.h"

namespace tavrin::assist {

using files::JsonFindMember;
using files::JsonValue;

std::vector<std::string> ChatCompletionsHeaderLines(const AssistConfig& config) {
    return {"Authorization: Bearer " + config.apiKey};
}

std::string BuildChatCompletionsRequest(const AssistConfig& config, const std::string& systemText,
                                        const Transcript& transcript, const char* prompt,
                                        const std::string& toolsText, const std::string& historyText) {
    const int32_t count = TranscriptEntryCount(transcript);
    std::string body = BeginRequestBody(config, kChatCompletionsMaxTokens);
    body += ',';
    files::AppendJsonString(body, "messages");
    body += ":[";
    WriteRoleMessage(body, "system", systemText.c_str());
    for (int32_t i = 0; i < count; ++i)
        if (transcript.entries[i].text[0] != '\0') WriteTranscriptMessage(body, transcript.entries[i]);
    body += ',';
    WriteRoleMessage(body, "user", prompt);
    body += historyText;
    body += ']';
    AppendToolsMember(body, toolsText);
    body += '}';
    return body;
}

bool ParseChatCompletionsReply(const JsonValue& body, ProviderReply& reply) {
    // Every member read is read once, at each level: of two, the one taken would be a guess.
    if (RefuseRepeatedReplyMember(body, {"choices"}, reply)) return false;
    const JsonValue* choices = JsonFindMember(body, "choices");
    const JsonValue* choice =
        choices && choices->type == files::JsonType_Array && !choices->items.empty() ? &choices->items[0] : nullptr;
    if (choice && RefuseRepeatedReplyMember(*choice, {"message", "finish_reason"}, reply)) return false;
    const JsonValue* message = choice ? JsonFindMember(*choice, "message") : nullptr;
    if (!message) {
        reply.message = "The provider replied in a shape I did not recognise.";
        return false;
    }
    if (RefuseRepeatedReplyMember(*message, {"content", "reasoning", "tool_calls"}, reply)) return false;
    if (const JsonValue* content = JsonFindMember(*message, "content")) reply.answerText = files::JsonAsString(content, "");
    if (const JsonValue* finish = JsonFindMember(*choice, "finish_reason"))
        reply.truncated = files::JsonAsString(finish, "") == "length";
    if (reply.answerText.empty() && !files::JsonStringMember(*message, "reasoning").empty()) reply.thoughtOnly = true;
    const JsonValue* calls = JsonFindMember(*message, "tool_calls");
    if (!calls || calls->type != files::JsonType_Array) return true;
    for (const JsonValue& call : calls->items) {
        const JsonValue* function = JsonFindMember(call, "function");
        const JsonValue* name = function ? JsonFindMember(*function, "name") : nullptr;
        if (!name) continue;
        std::string id = files::JsonStringMember(call, "id");
        if (id.empty()) id = "call_" + std::to_string(reply.toolNames.size());
        // The arguments as given (a text holding them, or an object some servers send): ParseToolCall
        // reads both, and refuses anything else by the tool's name. None at all is a call without them.
        const JsonValue* arguments = JsonFindMember(*function, "arguments");
        reply.toolNames.push_back(files::JsonAsString(name, ""));
        reply.toolInputs.push_back(arguments ? *arguments : EmptyToolInput());
        reply.toolIds.push_back(std::move(id));
        std::string refusal = RepeatedCallMember(call, {"function", "id"}, reply.toolNames.back());
        if (refusal.empty()) refusal = RepeatedCallMember(*function, {"name", "arguments"}, reply.toolNames.back());
        reply.toolRefusals.push_back(std::move(refusal));
    }
    return true;
}

}  // namespace tavrin::assist
