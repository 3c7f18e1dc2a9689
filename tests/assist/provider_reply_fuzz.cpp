// libFuzzer entry: a provider's reply body in either wire form (the first byte picks which). A read
// reply keeps its four tool lists in step, a refused one says why, each call is read or refused with
// a sentence, and the history written from it is JSON that the next request can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assist/assist_prompt.h"
#include "assist/provider_format.h"

using namespace tavrin::assist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    AssistConfig config;
    config.provider = (data[0] & 1) ? AssistProvider_Anthropic : AssistProvider_Groq;
    config.model = "fuzz-model";
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    ProviderReply reply;
    if (!ParseAssistReply(config, body, reply)) {
        if (reply.message.empty()) std::abort();
        return 0;
    }
    if (reply.toolNames.size() != reply.toolInputs.size() || reply.toolNames.size() != reply.toolIds.size() ||
        reply.toolNames.size() != reply.toolRefusals.size())
        std::abort();
    AssistContext context;
    InitAssistContext(context);
    context.stepCount = 2;
    for (size_t i = 0; i < reply.toolNames.size(); ++i) {
        const ToolCallResult call = ParseToolCall(reply.toolNames[i], reply.toolInputs[i], context);
        if (call.ok == !call.error.empty()) std::abort();
    }
    std::string history;
    WriteAssistHistory(history, config.provider, reply, "Done.");
    if (history.empty()) return 0;
    tavrin::files::JsonValue parsed;
    std::string error;
    if (history[0] != ',' || !tavrin::files::ParseJson("[" + history.substr(1) + "]", parsed, error)) std::abort();
    return 0;
}
