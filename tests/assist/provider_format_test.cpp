// The two wire formats against hand-written provider replies, and the request bodies read back as JSON.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assist/provider_format.h"
#include "assist_test_support.h"

namespace tavrin::assist {
namespace {

using files::JsonFindMember;
using files::JsonValue;
using testing::Parse;

AssistConfig Config(int32_t provider, const char* model) {
    AssistConfig config;
    config.provider = provider;
    config.model = model;
    config.apiKey = "sk-test-secret-0123456789";
    return config;
}

std::unique_ptr<Transcript> MakeTranscript(std::initializer_list<std::pair<uint8_t, const char*>> entries) {
    auto transcript = std::make_unique<Transcript>();
    InitTranscript(*transcript);
    for (const auto& entry : entries) AppendTranscriptEntry(*transcript, entry.first, entry.second);
    return transcript;
}

// "role:content" for each message of a request body.
std::vector<std::string> Messages(const JsonValue& body) {
    std::vector<std::string> out;
    const JsonValue* messages = JsonFindMember(body, "messages");
    EXPECT_NE(messages, nullptr);
    if (!messages) return out;
    for (const JsonValue& message : messages->items)
        out.push_back(files::JsonStringMember(message, "role") + ":" + files::JsonStringMember(message, "content"));
    return out;
}

std::vector<std::string> Keys(const JsonValue& object) {
    std::vector<std::string> keys;
    for (const auto& member : object.members) keys.push_back(member.key);
    return keys;
}

TEST(AnthropicRequest, MessagesFromTranscript) {
    const AssistConfig config = Config(AssistProvider_Anthropic, "claude-opus-5");
    auto empty = MakeTranscript({});
    JsonValue body = Parse(BuildAnthropicRequest(config, "SYSTEM", *empty, "the prompt", "[]", ""));
    EXPECT_EQ(Keys(body), (std::vector<std::string>{"model", "max_tokens", "fallbacks", "system", "messages"}));
    EXPECT_EQ(JsonFindMember(body, "max_tokens")->number, 16000);
    EXPECT_EQ(files::JsonStringMember(body, "system"), "SYSTEM");
    EXPECT_EQ(Messages(body), (std::vector<std::string>{"user:the prompt"}));

    auto three = MakeTranscript({{TranscriptRole_User, "q1"},
                                 {TranscriptRole_Assistant, "a1"},
                                 {TranscriptRole_Notice, ""},
                                 {TranscriptRole_Notice, "Applied"}});
    body = Parse(BuildAnthropicRequest(config, "S", *three, "p", "", ""));
    EXPECT_EQ(Messages(body),
              (std::vector<std::string>{"user:q1", "assistant:a1", "user:[workspace] Applied", "user:p"}));

    // The oldest kept entry goes first in the role user, without the notice prefix.
    auto assistantFirst = MakeTranscript({{TranscriptRole_Assistant, "earlier answer"}, {TranscriptRole_User, "u"}});
    body = Parse(BuildAnthropicRequest(config, "S", *assistantFirst, "p", "", ""));
    EXPECT_EQ(Messages(body), (std::vector<std::string>{"user:earlier answer", "user:u", "user:p"}));
}

TEST(AnthropicRequest, FallbackHeaderAndToolsOnlyWhenDue) {
    struct Case {
        const char* model;
        bool fallback;
    };
    const Case kCases[] = {{"claude-opus-5", true}, {"claude-opus-5-20260101", true}, {"claude-fable-5", true},
                           {"claude-opus-4", false}, {"x-claude-opus-5", false}};
    auto transcript = MakeTranscript({});
    for (const Case& c : kCases) {
        const AssistConfig config = Config(AssistProvider_Anthropic, c.model);
        EXPECT_EQ(HasServerFallback(config), c.fallback) << c.model;
        const std::vector<std::string> headers = AnthropicHeaderLines(config);
        ASSERT_EQ(headers.size(), c.fallback ? 3u : 2u) << c.model;
        EXPECT_EQ(headers[0], "x-api-key: sk-test-secret-0123456789");
        EXPECT_EQ(headers[1], "anthropic-version: 2023-06-01");
        if (c.fallback) {
            EXPECT_EQ(headers[2], "anthropic-beta: server-side-fallback-2026-07-01");
        }
        const JsonValue body = Parse(BuildAnthropicRequest(config, "S", *transcript, "p", "[{\"name\":\"t\"}]", ""));
        EXPECT_EQ(JsonFindMember(body, "fallbacks") != nullptr, c.fallback) << c.model;
        ASSERT_NE(JsonFindMember(body, "tools"), nullptr);
        EXPECT_EQ(JsonFindMember(body, "tools")->items.size(), 1u);
    }
    const AssistConfig config = Config(AssistProvider_Anthropic, "claude-opus-4");
    EXPECT_EQ(BuildAnthropicRequest(config, "S", *transcript, "p", "[]", "").find("tools"), std::string::npos);
    // The key never reaches a body.
    EXPECT_EQ(BuildAnthropicRequest(config, "S", *transcript, "p", "", "").find("sk-test"), std::string::npos);
}

TEST(ChatCompletionsRequest, Shape) {
    const AssistConfig config = Config(AssistProvider_Groq, "llama-x");
    EXPECT_EQ(ChatCompletionsHeaderLines(config), (std::vector<std::string>{"Authorization: Bearer sk-test-secret-0123456789"}));
    auto transcript = MakeTranscript({{TranscriptRole_Assistant, "a0"}, {TranscriptRole_Notice, "n1"}});
    const std::string text = BuildChatCompletionsRequest(config, "SYS\nline", *transcript, "p\t\"q\"", "[]", "");
    EXPECT_EQ(text.rfind("{\"model\":\"llama-x\",\"max_tokens\":4096,\"messages\":[{\"role\":\"system\",\"content\":"
                         "\"SYS\\nline\"},",
                         0),
              0u)
        << text;
    const JsonValue body = Parse(text);
    EXPECT_EQ(Keys(body), (std::vector<std::string>{"model", "max_tokens", "messages"}));
    EXPECT_EQ(Messages(body), (std::vector<std::string>{"system:SYS\nline", "assistant:a0", "user:[workspace] n1",
                                                        "user:p\t\"q\""}));
    const JsonValue withTools = Parse(BuildChatCompletionsRequest(config, "S", *transcript, "p", "[1]", ",{\"role\":\"tool\"}"));
    EXPECT_EQ(Keys(withTools).back(), "tools");
    EXPECT_EQ(JsonFindMember(withTools, "messages")->items.size(), 5u);
}

struct ReplyCase {
    const char* name;
    int32_t provider;
    const char* body;
    bool ok;
    const char* answer;
    std::vector<std::string> names;
    std::vector<std::string> ids;
    const char* message;
    bool thoughtOnly;
    bool truncated;
};

TEST(ProviderReplies, Cases) {
    constexpr int32_t A = AssistProvider_Anthropic;
    constexpr int32_t G = AssistProvider_Groq;
    const ReplyCase kCases[] = {
        {"anthropic text", A, R"({"content":[{"type":"text","text":"Hi"}],"stop_reason":"end_turn"})", true, "Hi", {}, {},
         "", false, false},
        {"anthropic two text blocks", A, R"({"content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})", true,
         "a\nb", {}, {}, "", false, false},
        {"anthropic refusal wins over text", A, R"({"stop_reason":"refusal","content":[{"type":"text","text":"x"}]})",
         false, "", {}, {}, "The model declined to answer that.", false, false},
        {"anthropic max tokens", A, R"({"stop_reason":"max_tokens","content":[{"type":"text","text":"part"}]})", true,
         "part", {}, {}, "", false, true},
        {"anthropic no content", A, R"({"stop_reason":"end_turn"})", false, "", {}, {},
         "The provider replied without any content.", false, false},
        {"anthropic content string", A, R"({"content":"odd"})", true, "", {}, {}, "", false, false},
        {"anthropic tool calls without ids", A,
         R"({"content":[{"type":"tool_use","name":"set_paused","input":{"enabled":true}},{"type":"tool_use","input":{}},)"
         R"({"type":"tool_use","name":"reset_run"}]})",
         true, "", {"set_paused", "reset_run"}, {"toolu_0", "toolu_1"}, "", false, false},
        {"anthropic tool call with id", A, R"({"content":[{"type":"tool_use","id":"toolu_X","name":"reset_run","input":{}}]})",
         true, "", {"reset_run"}, {"toolu_X"}, "", false, false},
        {"anthropic thinking only", A, R"({"content":[{"type":"thinking","thinking":"hmm"}]})", true, "", {}, {}, "",
         true, false},
        {"anthropic thinking with text", A, R"({"content":[{"type":"redacted_thinking"},{"type":"text","text":"t"}]})",
         true, "t", {}, {}, "", false, false},
        {"not json", A, "<html>Bad gateway</html>", false, "", {}, {}, "The provider's reply was not valid JSON.", false,
         false},
        {"empty body", G, "", false, "", {}, {}, "The provider's reply was not valid JSON.", false, false},
        {"chat text", G, R"({"choices":[{"message":{"content":"Hello"},"finish_reason":"stop"}]})", true, "Hello", {}, {},
         "", false, false},
        {"chat length", G, R"({"choices":[{"message":{"content":"cut"},"finish_reason":"length"}]})", true, "cut", {}, {},
         "", false, true},
        {"chat no choices", G, R"({"choices":[]})", false, "", {}, {},
         "The provider replied in a shape I did not recognise.", false, false},
        {"chat missing choices", G, R"({"error":{"message":"x"}})", false, "", {}, {},
         "The provider replied in a shape I did not recognise.", false, false},
        {"chat choice without message", G, R"({"choices":[{"text":"x"}]})", false, "", {}, {},
         "The provider replied in a shape I did not recognise.", false, false},
        {"chat null content two calls", G,
         R"({"choices":[{"message":{"content":null,"tool_calls":[)"
         R"({"id":"c1","type":"function","function":{"name":"set_paused","arguments":"{\"enabled\":true}"}},)"
         R"({"function":{"name":"reset_run"}}]}}]})",
         true, "", {"set_paused", "reset_run"}, {"c1", "call_1"}, "", false, false},
        // A member the reader takes, given twice at any level, refuses the reply whole by its name.
        {"anthropic content twice", A, R"({"content":[{"type":"text","text":"a"}],"content":[]})", false, "", {}, {},
         "The assistant's reply gave \"content\" twice, so I did not choose one.", false, false},
        {"anthropic text twice after a call", A,
         R"({"content":[{"type":"tool_use","name":"reset_run","input":{}},{"type":"text","text":"a","text":"b"}]})",
         false, "", {}, {}, "The assistant's reply gave \"text\" twice, so I did not choose one.", false, false},
        {"chat message twice", G, R"({"choices":[{"message":{"content":"a"},"message":{"content":"b"}}]})", false, "",
         {}, {}, "The assistant's reply gave \"message\" twice, so I did not choose one.", false, false},
        {"chat tool calls twice", G, R"({"choices":[{"message":{"tool_calls":[],"tool_calls":[]}}]})", false, "", {},
         {}, "The assistant's reply gave \"tool_calls\" twice, so I did not choose one.", false, false},
        {"chat a second choice may repeat", G,
         R"({"choices":[{"message":{"content":"a"}},{"message":{"content":"b","content":"c"}}]})", true, "a", {}, {},
         "", false, false},
        {"chat reasoning only", G, R"({"choices":[{"message":{"content":"","reasoning":"thinking..."}}]})", true, "", {},
         {}, "", true, false},
        // Arguments are kept as given, readable or not, for the call's reader to read or refuse by the
        // tool's name (tool_call_road_test.cpp); only a call without a name is passed over.
        {"chat arguments kept as given", G,
         R"({"choices":[{"message":{"tool_calls":[{"function":{"name":"a","arguments":"{oops"}},)"
         R"({"function":{"name":"b","arguments":{"x":1}}},{"function":{}}]}}]})",
         true, "", {"a", "b"}, {"call_0", "call_1"}, "", false, false},
    };
    for (const ReplyCase& c : kCases) {
        AssistConfig config = Config(c.provider, "m");
        ProviderReply reply;
        reply.answerText = "stale";
        EXPECT_EQ(ParseAssistReply(config, c.body, reply), c.ok) << c.name;
        EXPECT_EQ(reply.answerText, c.answer) << c.name;
        EXPECT_EQ(reply.toolNames, c.names) << c.name;
        EXPECT_EQ(reply.toolIds, c.ids) << c.name;
        EXPECT_EQ(reply.toolInputs.size(), reply.toolNames.size()) << c.name;
        EXPECT_EQ(reply.message, c.message) << c.name;
        EXPECT_EQ(reply.thoughtOnly, c.thoughtOnly) << c.name;
        EXPECT_EQ(reply.truncated, c.truncated) << c.name;
    }
}

// What a call gave is what reaches its reader: a text stays the text, an object keeps its members,
// a number stays a number; a call that gave nothing has an empty object, in both forms.
TEST(ProviderReplies, ToolInputsKeptAsGiven) {
    AssistConfig config = Config(AssistProvider_Groq, "m");
    ProviderReply reply;
    ASSERT_TRUE(ParseAssistReply(
        config,
        R"({"choices":[{"message":{"tool_calls":[{"function":{"name":"a","arguments":"{\"v\":2.5} x"}},)"
        R"({"function":{"name":"b","arguments":{"x":1}}},{"function":{"name":"c","arguments":5}},)"
        R"({"function":{"name":"d"}}]}}]})",
        reply));
    ASSERT_EQ(reply.toolInputs.size(), 4u);
    EXPECT_EQ(reply.toolInputs[0].type, files::JsonType_String);
    EXPECT_EQ(reply.toolInputs[0].text, "{\"v\":2.5} x");
    EXPECT_EQ(reply.toolInputs[1].type, files::JsonType_Object);
    EXPECT_EQ(files::JsonAsNumber(JsonFindMember(reply.toolInputs[1], "x"), -1), 1);
    EXPECT_EQ(reply.toolInputs[2].type, files::JsonType_Number);
    EXPECT_EQ(reply.toolInputs[3].type, files::JsonType_Object);
    EXPECT_TRUE(reply.toolInputs[3].members.empty());

    config.provider = AssistProvider_Anthropic;
    ASSERT_TRUE(ParseAssistReply(
        config, R"({"content":[{"type":"tool_use","name":"n"},{"type":"tool_use","name":"m","input":"{}"}]})", reply));
    EXPECT_EQ(reply.toolInputs[0].type, files::JsonType_Object);
    EXPECT_TRUE(reply.toolInputs[0].members.empty());
    EXPECT_EQ(reply.toolInputs[1].type, files::JsonType_String);
}

TEST(ProviderHistory, AnthropicSendsContentBackAndResultsInOrder) {
    const AssistConfig config = Config(AssistProvider_Anthropic, "m");
    ProviderReply reply;
    ASSERT_TRUE(ParseAssistReply(config,
                                 R"({"content":[{"type":"text","text":"Two steps."},)"
                                 R"({"type":"tool_use","id":"u1","name":"set_paused","input":{"enabled":true}},)"
                                 R"({"type":"tool_use","id":"u2","name":"reset_run","input":{}}]})",
                                 reply));
    std::string history;
    WriteAssistHistory(history, AssistProvider_Anthropic, reply, "Queued.");
    EXPECT_EQ(history,
              R"(,{"role":"assistant","content":[{"type":"text","text":"Two steps."},)"
              R"({"type":"tool_use","id":"u1","name":"set_paused","input":{"enabled":true}},)"
              R"({"type":"tool_use","id":"u2","name":"reset_run","input":{}}]})"
              R"(,{"role":"user","content":[{"type":"tool_result","tool_use_id":"u1","content":"Queued."},)"
              R"({"type":"tool_result","tool_use_id":"u2","content":"Queued."}]})");
    // The history slots into the next request's messages as valid JSON.
    auto transcript = std::make_unique<Transcript>();
    InitTranscript(*transcript);
    const JsonValue body = Parse(BuildAnthropicRequest(config, "S", *transcript, "p", "", history));
    EXPECT_EQ(JsonFindMember(body, "messages")->items.size(), 3u);

    ProviderReply none;
    std::string unchanged = "x";
    WriteAssistHistory(unchanged, AssistProvider_Anthropic, none, "Queued.");
    EXPECT_EQ(unchanged, "x");
}

TEST(ProviderHistory, ChatCompletionsAssistantMessageThenToolMessages) {
    const AssistConfig config = Config(AssistProvider_Groq, "m");
    ProviderReply reply;
    ASSERT_TRUE(ParseAssistReply(
        config,
        R"({"choices":[{"message":{"content":null,"tool_calls":[)"
        R"({"id":"c1","function":{"name":"set_time_scale","arguments":"{ \"value\" : 10 }"}},)"
        R"({"id":"c2","function":{"name":"reset_run","arguments":"{}"}},)"
        R"({"id":"c3","function":{"name":"set_paused\u0000x","arguments":{"enabled":true}}}]}}]})",
        reply));
    std::string history;
    WriteAssistHistory(history, AssistProvider_Groq, reply, "Queued.");
    // Each call as the model made it: its arguments text as sent (an object as compact JSON), its
    // name whole.
    EXPECT_EQ(history,
              R"(,{"role":"assistant","content":"","tool_calls":[)"
              R"({"id":"c1","type":"function","function":{"name":"set_time_scale","arguments":"{ \"value\" : 10 }"}},)"
              R"({"id":"c2","type":"function","function":{"name":"reset_run","arguments":"{}"}},)"
              R"({"id":"c3","type":"function","function":{"name":"set_paused\u0000x","arguments":"{\"enabled\":true}"}}]})"
              R"(,{"role":"tool","tool_call_id":"c1","content":"Queued."})"
              R"(,{"role":"tool","tool_call_id":"c2","content":"Queued."})"
              R"(,{"role":"tool","tool_call_id":"c3","content":"Queued."})");
}

TEST(ProviderJson, WriteJsonValueRoundTrips) {
    const char* text = R"({"a":[1,2.5,-3e-07,true,false,null],"b":{"c":"line\nbreak \"q\" \u0001"},"a":0})";
    const JsonValue value = Parse(text);
    std::string written;
    WriteJsonValue(written, value);
    EXPECT_EQ(written, R"({"a":[1,2.5,-2.9999999999999999e-07,true,false,null],"b":{"c":"line\nbreak \"q\" \u0001"},"a":0})");
    std::string again;
    WriteJsonValue(again, Parse(written));
    EXPECT_EQ(again, written);
}

}  // namespace
}  // namespace tavrin::assist
