// The two providers' wire formats: request bodies, header lines, the reading of a reply into a
// ProviderReply, and the history that carries one pass's tool calls and results into the next.
//   Anthropic Messages form  (provider Anthropic)
//   chat-completions form     (provider Groq, or any endpoint of that form)
// All JSON is written compactly by appending; keys and string values through AppendJsonString.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "assist/assist_config.h"
#include "assist/transcript.h"
#include "files/json.h"

namespace tavrin::assist {

inline constexpr int kAnthropicMaxTokens = 16000;
inline constexpr int kChatCompletionsMaxTokens = 4096;

// One provider reply. The four tool lists always have the same length; position i is one call.
struct ProviderReply {
    std::string answerText;
    std::vector<std::string> toolNames;        // whole, zero bytes included
    std::vector<files::JsonValue> toolInputs;  // as the reply gave them (ParseToolCall reads or refuses
                                               // each); an empty object for a call that gave none
    std::vector<std::string> toolIds;
    // "" for a call to read; else why it is refused as it stands (its name or input given twice). The
    // call stays in the lists so the history still answers it.
    std::vector<std::string> toolRefusals;
    std::string message;       // why the reply was unreadable, or a remark on a readable one
    bool thoughtOnly = false;  // reasoned, but neither answered nor called a tool
    bool truncated = false;    // the answer hit the provider's length limit
    std::string rawContent;    // Messages form: the reply's "content" written back as JSON
};

// [SECTION] Shared pieces
// Clears the reply, parses the body and reads it in the configured provider's form.
// False with a sentence in reply.message.
bool ParseAssistReply(const AssistConfig& config, const std::string& body, ProviderReply& reply);
// Appends the reply's tool calls and one result each, in the provider's form; nothing without calls.
void WriteAssistHistory(std::string& history, int32_t provider, const ProviderReply& reply, const std::string& result);
// Appends ",{"role":...,"content":...}" for one entry; a notice goes as the user with "[workspace] ".
void WriteTranscriptMessage(std::string& text, const TranscriptEntry& entry);
// Starts a request body: {"model":MODEL,"max_tokens":N  (left open for the other members).
std::string BeginRequestBody(const AssistConfig& config, int maxTokens);
// Appends {"role":ROLE,"content":CONTENT} (a null content is empty).
void WriteRoleMessage(std::string& text, const char* role, const char* content);
void WriteJsonStringMember(std::string& text, const char* key, const std::string& value);
// Compact JSON of a parsed value; numbers "%.17g", texts whole (a zero byte as \u0000).
void WriteJsonValue(std::string& text, const files::JsonValue& value);
// The input of a call that gave none: an empty object, a call without arguments.
files::JsonValue EmptyToolInput();
// The first key of `keys` that `object` gives more than once, or null. The one check of repeated
// members a reply's readers make: of two values one would be taken unchecked.
const char* RepeatedMember(const files::JsonValue& object, std::initializer_list<const char*> keys);
// "" when no key of `keys` is given twice in the call's `block`; else the refusal naming the tool and
// that key. The call alone is refused: it stays in the lists so the history still answers it.
std::string RepeatedCallMember(const files::JsonValue& block, std::initializer_list<const char*> keys,
                               const std::string& toolName);
// True when `object` gives a key of `keys` (a member the reader takes) more than once: the reply is
// then cleared and refused whole, `reply.message` naming the key.
bool RefuseRepeatedReplyMember(const files::JsonValue& object, std::initializer_list<const char*> keys,
                               ProviderReply& reply);
// Appends ,"tools":TOOLS unless the tools text is empty or exactly "[]".
void AppendToolsMember(std::string& text, const std::string& toolsText);

// [SECTION] Anthropic Messages form
// True when the model begins with "claude-opus-5" or "claude-fable-5".
bool HasServerFallback(const AssistConfig& config);
// "x-api-key: KEY", "anthropic-version: 2023-06-01" and, with the server fallback, the beta line.
std::vector<std::string> AnthropicHeaderLines(const AssistConfig& config);
std::string BuildAnthropicRequest(const AssistConfig& config, const std::string& systemText,
                                  const Transcript& transcript, const char* prompt, const std::string& toolsText,
                                  const std::string& historyText);
bool ParseAnthropicReply(const files::JsonValue& body, ProviderReply& reply);

// [SECTION] Chat-completions form
// "Authorization: Bearer KEY".
std::vector<std::string> ChatCompletionsHeaderLines(const AssistConfig& config);
std::string BuildChatCompletionsRequest(const AssistConfig& config, const std::string& systemText,
                                        const Transcript& transcript, const char* prompt,
                                        const std::string& toolsText, const std::string& historyText);
bool ParseChatCompletionsReply(const files::JsonValue& body, ProviderReply& reply);

}  // namespace tavrin::assist
