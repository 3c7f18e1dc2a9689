// The Anthropic Messages form: header lines, request body and the reading of a reply.
#include <cstring>

#include "assist/provider_format.h"

namespace tavrin::assist {

using files::JsonFindMember;
using files::JsonValue;

// A match at position 0 is a prefix test, so a longer model name with the same beginning counts
// too. The header lines and the request body both ask here, which keeps the beta header and the
// "fallbacks" member together; one without the other would be a mismatched request.
bool HasServerFallback(const AssistConfig& config) {
    return config.model.rfind("claude-opus-5", 0) == 0 || config.model.rfind("claude-fable-5", 0) == 0;
}

std::vector<std::string> AnthropicHeaderLines(const AssistConfig& config) {
    std::vector<std::string> lines;
    lines.push_back("x-api-key: " + config.apiKey);
    lines.push_back("anthropic-version: 2023-06-01");
    if (HasServerFallback(config)) lines.push_back("anthropic-beta: server-side-fallback-2026-07-01");
    return lines;
}

// The body is built by appending, so each member added here writes its own comma first and the
// closing brace comes last. For entries A and B and prompt P the messages are A as user, B in its
// own role, then P as user; with no entries P is the only message.
std::string BuildAnthropicRequest(const AssistConfig& config, const std::string& systemText,
                                  const Transcript& transcript, const char* prompt, const std::string& toolsText,
                                  const std::string& historyText) {
    const int32_t count = TranscriptEntryCount(transcript);
    std::string body = BeginRequestBody(config, kAnthropicMaxTokens);
    if (HasServerFallback(config)) {
        body += ',';
        WriteJsonStringMember(body, "fallbacks", "default");
    }
    body += ',';
    WriteJsonStringMember(body, "system", systemText);
    body += ',';
    files::AppendJsonString(body, "messages");
    body += ":[";
    // The API wants the conversation to open with the user: the oldest entry goes first in that role.
    WriteRoleMessage(body, "user", count == 0 ? prompt : transcript.entries[0].text);
    // Starts at 1 because entry 0 is already written. Empty entries are passed over, since the API
    // refuses messages without text.
    for (int32_t i = 1; i < count; ++i)
        if (transcript.entries[i].text[0] != '\0') WriteTranscriptMessage(body, transcript.entries[i]);
    if (count > 0) {
        body += ',';
        WriteRoleMessage(body, "user", prompt);
    }
    // No comma is written before this, so `historyText` has to bring its own when it is not empty.
    body += historyText;
    body += ']';
    AppendToolsMember(body, toolsText);
    body += '}';
    return body;
}

// On false, `reply` holds the reason. Answer text and tool calls are added to what `reply` already
// contains, so it should arrive fresh.
bool ParseAnthropicReply(const JsonValue& body, ProviderReply& reply) {
    // Every member read is read once: of two, the one taken would be a guess (a refusal passed over,
    // half an answer shown as the whole).
    if (RefuseRepeatedReplyMember(body, {"stop_reason", "content"}, reply)) return false;
    const std::string stopReason = files::JsonAsString(JsonFindMember(body, "stop_reason"), "");
    if (stopReason == "refusal") {
        reply.message = "The model declined to answer that.";
        return false;
    }
    // A cut answer is still an answer: it is flagged and read on, not refused.
    reply.truncated = stopReason == "max_tokens";
    const JsonValue* content = JsonFindMember(body, "content");
    if (!content) {
        reply.message = "The provider replied without any content.";
        return false;
    }
    // Keeps the whole content, including the reasoning blocks that the loop below only notes.
    reply.rawContent.clear();
    WriteJsonValue(reply.rawContent, *content);
    bool reasoned = false;
    if (content->type == files::JsonType_Array) {
        for (const JsonValue& block : content->items) {
            if (RefuseRepeatedReplyMember(block, {"type"}, reply)) return false;
            const std::string type = files::JsonStringMember(block, "type");
            if (type == "text") {
                if (RefuseRepeatedReplyMember(block, {"text"}, reply)) return false;
                const JsonValue* text = JsonFindMember(block, "text");
                if (!text) continue;
                if (!reply.answerText.empty()) reply.answerText += '\n';
                reply.answerText += files::JsonAsString(text, "");
            } else if (type == "tool_use") {
                const JsonValue* name = JsonFindMember(block, "name");
                if (!name) continue;
                std::string id = files::JsonStringMember(block, "id");
                // Made before the name is pushed, so the number is the call's own index: the first
                // call without an id becomes toolu_0.
                if (id.empty()) id = "toolu_" + std::to_string(reply.toolNames.size());
                // As given, for ParseToolCall to read or refuse; none at all is a call without arguments.
                const JsonValue* input = JsonFindMember(block, "input");
                // The four lists run in parallel and grow together; an entry missing from one
                // would pair later calls with the wrong input or id.
                reply.toolNames.push_back(files::JsonAsString(name, ""));
                reply.toolInputs.push_back(input ? *input : EmptyToolInput());
                reply.toolIds.push_back(std::move(id));
                // A repeated member marks this one call and leaves the rest of the reply usable.
                // It reads toolNames.back(), so the name must be pushed first.
                reply.toolRefusals.push_back(RepeatedCallMember(block, {"name", "input", "id"}, reply.toolNames.back()));
            } else if (type == "thinking" || type == "redacted_thinking") {
                reasoned = true;
            }
        }
    }
    // Tells a reply that holds nothing but reasoning from one that is simply empty.
    reply.thoughtOnly = reply.answerText.empty() && reply.toolNames.empty() && reasoned;
    return true;
}

}  // namespace tavrin::assist
