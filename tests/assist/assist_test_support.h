// Shared fixtures of the assistant's tests: a context with a few objects and steps, a scripted
// HTTP client that records what it was sent, the replies a provider sends in either form, and one
// question asked of a provider through them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "assist/assist_config.h"
#include "assist/assist_state.h"
#include "assist/remote_agent.h"
#include "engine/core/text_field.h"
#include "files/json.h"
#include "platform/http_client.h"

namespace tavrin::assist::testing {

// A text the test expects to be JSON, parsed; a failure says why and shows the text.
inline files::JsonValue Parse(const std::string& text) {
    files::JsonValue value;
    std::string error;
    EXPECT_TRUE(files::ParseJson(text, value, error)) << error << "\n" << text;
    return value;
}

inline AssistObject MakeObject(uint64_t id, int32_t category, const char* name, bool propulsion = false) {
    AssistObject object{};
    object.id = id;
    object.category = category;
    object.propulsion = propulsion;
    engine::core::CopyTextField(object.name, sizeof object.name, name);
    return object;
}

// Earth (2), Moon (2), "ISS" spacecraft with an engine, "Station A", "Station B"; two steps, each at its
// own place of the sequence.
inline AssistContext MakeTestContext() {
    AssistContext context;
    InitAssistContext(context);
    context.objects[0] = MakeObject(11, 2, "Earth");
    context.objects[1] = MakeObject(12, 2, "Moon");
    context.objects[2] = MakeObject(21, 3, "ISS", true);
    context.objects[3] = MakeObject(22, 3, "Station A");
    context.objects[4] = MakeObject(23, 3, "Station B");
    context.objectCount = 5;
    context.stepCount = 2;
    engine::core::CopyTextField(context.steps[0].label, sizeof context.steps[0].label, "Climb");
    engine::core::CopyTextField(context.steps[1].label, sizeof context.steps[1].label, "Circularise");
    for (int32_t i = 0; i < context.stepCount; ++i) {
        context.stepSequenceIndex[i] = i;
        context.sequenceSteps[i] = engine::core::InitSequenceStep();
        engine::core::CopyTextField(context.sequenceSteps[i].label, sizeof context.sequenceSteps[i].label,
                                    context.steps[i].label);
    }
    return context;
}

// A provider's reply calling tools, in the Messages form (Anthropic) or the chat-completions form.
// Each call's name and input are JSON texts put in place as they stand; a null input leaves the
// member out.
struct ToolCallText {
    std::string name;
    const char* input;
};

inline std::string CallsReply(int32_t provider, const std::vector<ToolCallText>& calls) {
    std::string list;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string id = std::to_string(i);
        if (i > 0) list += ",";
        if (provider == AssistProvider_Anthropic) {
            list += R"({"type":"tool_use","id":"u)" + id + R"(","name":)" + calls[i].name;
            if (calls[i].input) list += std::string(R"(,"input":)") + calls[i].input;
        } else {
            list += R"({"id":"c)" + id + R"(","type":"function","function":{"name":)" + calls[i].name;
            if (calls[i].input) list += std::string(R"(,"arguments":)") + calls[i].input;
            list += "}";
        }
        list += "}";
    }
    if (provider == AssistProvider_Anthropic) return R"({"stop_reason":"tool_use","content":[)" + list + "]}";
    return R"({"choices":[{"message":{"content":"","tool_calls":[)" + list + "]}}]}";
}

inline std::string CallReply(int32_t provider, const std::string& name, const char* input) {
    return CallsReply(provider, {{name, input}});
}

// A reply of text only.
inline std::string TextReply(int32_t provider, const char* text) {
    if (provider == AssistProvider_Anthropic)
        return std::string(R"({"stop_reason":"end_turn","content":[{"type":"text","text":")") + text + "\"}]}";
    return std::string(R"({"choices":[{"message":{"content":")") + text + R"("},"finish_reason":"stop"}]})";
}

// Replies from a script, in order; records every request. With the script used up it answers 500.
class ScriptedHttpClient final : public platform::HttpClient {
public:
    struct Sent {
        std::string url;
        std::vector<std::string> headers;
        std::string body;
        int32_t timeoutSeconds;
    };
    void Add(int32_t status, std::string body, std::string error = {}) {
        platform::HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        response.error = std::move(error);
        replies.push_back(std::move(response));
    }
    using platform::HttpClient::Post;
    platform::HttpResponse Post(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                                const platform::HttpPostLimits& limits) override {
        sent.push_back({url, headers, body, limits.timeoutSeconds});
        if (replies.empty()) {
            platform::HttpResponse response;
            response.status = 500;
            return response;
        }
        platform::HttpResponse response = std::move(replies.front());
        replies.pop_front();
        return response;
    }
    std::deque<platform::HttpResponse> replies;
    std::vector<Sent> sent;
};

// The question "do it" asked of a provider whose first reply is `callReply` and whose second says
// "Done."; `requests` takes how many requests were sent.
inline std::unique_ptr<real::agent::AgentReply> AskOnce(int32_t provider, const std::string& callReply,
                                                       const AssistContext& context, size_t* requests = nullptr) {
    ScriptedHttpClient client;
    AssistConfig config;
    config.provider = provider;
    config.apiKey = "sk-road-test-0123456789abcdef";
    config.model = "road-model";
    config.endpoint = "https://provider.example/v1";
    real::agent::RemoteAgentService service(std::move(config), &client);
    client.Add(200, callReply);
    client.Add(200, TextReply(provider, "Done."));
    auto transcript = std::make_unique<Transcript>();
    InitTranscript(*transcript);
    auto reply = std::make_unique<real::agent::AgentReply>();
    EXPECT_TRUE(service.Respond(context, AssistPolicy{}, *transcript, "do it", *reply));
    if (requests) *requests = client.sent.size();
    return reply;
}

}  // namespace tavrin::assist::testing
