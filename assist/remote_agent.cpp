// One question to the provider: request, read, collect, answer tool calls as queued, ask again.
#include "assist/remote_agent.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "assist/action_plan.h"
#include "assist/assist_prompt.h"
#include "assist/provider_format.h"
#include "engine/core/c_locale.h"
#include "engine/core/text_field.h"

namespace tavrin::assist {

// Carries one question through a bounded series of exchanges with the provider and ends with one
// reply. Respond posts a request, parses what comes back, gathers text in one string and accepted
// tool calls in a fixed array, and records the answered calls in a history that the next request
// carries. The loop stops on a failure, a reply without tool calls, a full plan or the pass limit,
// and the plan for the reply is built only after that. A raised cancel signal ends it early with
// no plan.
constexpr size_t kMinimumMaskedSecretBytes = 8;

// A body with "try again in 7.5s" gives 7.5, one with "try again in 90s" is capped to 30, and one
// with "try again in 0s" or no such phrase gives the default of 5.
double RateLimitWaitSeconds(const std::string& body) {
    static const char kPhrase[] = "try again in ";
    if (body.size() < sizeof kPhrase - 1) return kRateLimitDefaultWaitSeconds;
    const size_t at = body.find(kPhrase);
    if (at == std::string::npos) return kRateLimitDefaultWaitSeconds;
    const char* start = body.c_str() + at + (sizeof kPhrase - 1);
    char* end = nullptr;
    double seconds = 0.0;
    {
        // strtod follows the process locale, and under a decimal comma it would stop at the point
        // and read "7.5" as 7. The inner block keeps the change of locale to this one call.
        engine::core::ScopedCLocale cLocale;
        seconds = std::strtod(start, &end);
    }
    // Written as a negated comparison so that NaN, which strtod accepts as a word, also falls back
    // to the default. An infinity passes here and is then cut to the maximum.
    if (end == start || !(seconds > 0.0)) return kRateLimitDefaultWaitSeconds;
    return seconds > kRateLimitMaxWaitSeconds ? kRateLimitMaxWaitSeconds : seconds;
}

void MaskSecret(std::string& text, const std::string& secret) {
    // A key too short to be a real one would mangle ordinary words; real keys are far longer.
    if (secret.size() < kMinimumMaskedSecretBytes) return;
    // The search resumes after the inserted mask, 8 bytes on. Starting again at the same place
    // would never end for a secret that occurs in the mask itself.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + sizeof kHiddenSecretText - 1))
        text.replace(at, secret.size(), kHiddenSecretText);
}

namespace {

// Walks the whole value, member keys included, since a key is the provider's text just as much as
// a value is.
void MaskJsonStrings(files::JsonValue& value, const std::string& secret) {
    MaskSecret(value.text, secret);
    for (files::JsonValue& item : value.items) MaskJsonStrings(item, secret);
    for (files::JsonMember& member : value.members) {
        MaskSecret(member.key, secret);
        MaskJsonStrings(member.value, secret);
    }
}

// The line break goes only between two non-empty pieces, so "a", "" and "b" give two lines.
// Respond relies on this: an empty result means that nothing at all was said.
void AppendPiece(std::string& collected, const std::string& piece) {
    if (piece.empty()) return;
    if (!collected.empty()) collected += '\n';
    collected += piece;
}

// The sentence for a failed exchange, or empty when the reply is a 2xx with no client error.
std::string FailureSentence(const platform::HttpResponse& response) {
    if (response.tooLarge) return response.error;  // the size sentence stands on its own
    if (!response.error.empty()) return "I could not reach the assistant provider: " + response.error;
    if (response.status >= 200 && response.status <= 299) return {};
    // A long of its own, because the %ld in the formats below needs exactly that type.
    const long status = response.status;
    char sentence[192];
    if (status == 401 || status == 403)
        std::snprintf(sentence, sizeof sentence,
                      "The provider rejected the API key (HTTP %ld). Check TAVRIN_ASSIST_API_KEY.", status);
    else if (status == 404)
        std::snprintf(sentence, sizeof sentence,
                      "The provider does not know that model or endpoint (HTTP %ld). Check TAVRIN_ASSIST_MODEL.", status);
    else if (status == 429)
        std::snprintf(sentence, sizeof sentence, "The provider is rate limiting this key (HTTP %ld). Try again shortly.",
                      status);
    else
        std::snprintf(sentence, sizeof sentence, "The provider returned HTTP %ld.", status);
    return sentence;
}

void SleepSteady(double seconds) {
    // This sleep cannot be interrupted, so Respond falls back to it only when there is neither a
    // replacement wait nor a cancel signal.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::this_thread::sleep_until(until);
}

// True when the plan made of the requests accepted so far would be applied without asking.
bool PlanAppliesAutomatically(const workspace::ActionRequest* accepted, int32_t count, const AssistContext& context,
                              const AssistPolicy& policy) {
    // With nothing accepted yet there is nothing to apply, so the model gets the review wording.
    if (count <= 0) return false;
    // A trial plan built only to read its permission and then dropped. It carries number 0, so
    // nextPlanNumber is not used up.
    auto plan = std::make_unique<ActionPlan>(BuildActionPlan(0, "", accepted, count, context, policy));
    return plan->valid && plan->permission == ActionPermission_Automatic;
}

// Said when the answer was abandoned mid-way; the service drops it, so nobody reads it.
constexpr const char* kWithdrawnText = "The question was withdrawn before an answer came.";

}  // namespace

}  // namespace tavrin::assist

namespace tavrin::real::agent {

using assist::AppendPiece;
using assist::MaskSecret;

RemoteAgentService::RemoteAgentService(assist::AssistConfig&& config, platform::HttpClient* httpClient)
    : config_(std::move(config)), httpClient_(httpClient) {
    // A moved-from string is valid but its content is unspecified, so the source is assigned
    // afresh. From here on only config_ holds the settings.
    config = assist::AssistConfig{};
    // The host beside the provider: the engineer sees where questions (and the key) go.
    displayName_ = assist::AssistProviderName(config_.provider);
    // The finished name reads "provider (host) / model", and an empty host or model drops out with
    // its punctuation. It must not change after construction, because Name() hands out a pointer
    // into it.
    const std::string host = platform::EndpointHost(config_.endpoint);
    if (!host.empty()) displayName_ += " (" + host + ")";
    if (!config_.model.empty()) displayName_ += " / " + config_.model;
}

RemoteAgentService::~RemoteAgentService() = default;

bool RemoteAgentService::Respond(const AssistContext& context, const AssistPolicy& policy, const Transcript& transcript,
                                 const char* prompt, AgentReply& reply) {
    InitAgentReply(reply);
    const std::string& secret = config_.apiKey;
    // Every exit goes through here. Masking comes before the copy into the fixed-size field: a key
    // cut off at the field's end would no longer match as a whole and would stay readable in part.
    auto finishWith = [&](std::string text) {
        MaskSecret(text, secret);
        engine::core::CopyTextField(reply.text, sizeof reply.text, text);
        return true;
    };
    if (config_.provider == assist::AssistProvider_None || config_.apiKey.empty() || config_.model.empty())
        return finishWith(config_.errorText.empty() ? "The assistant provider is not configured." : config_.errorText);
    // Even with provider, key and model all present, a configuration that carries an error text
    // sends no request.
    if (!config_.errorText.empty()) return finishWith(config_.errorText);

    const bool anthropic = config_.provider == assist::AssistProvider_Anthropic;
    // The system text and the tool definitions are built once and used for all passes, so only the
    // history differs from one request to the next.
    const std::string systemText = assist::AssistSystemPrompt(policy) + "\n" + assist::BuildMissionContext(context);
    const std::string toolsText = assist::BuildToolDefinitions(config_.provider, policy);
    std::vector<std::string> headers = {"Content-Type: application/json"};
    for (std::string& line : anthropic ? assist::AnthropicHeaderLines(config_) : assist::ChatCompletionsHeaderLines(config_))
        headers.push_back(std::move(line));
    const char* promptText = prompt ? prompt : "";
    const platform::HttpPostLimits limits{assist::kRemoteRequestTimeoutSeconds, assist::kRemoteRequestDeadlineSeconds,
                                          platform::kMaxHttpReplyBytes, cancel};
    const auto abandoned = [&] { return cancel && cancel->IsRaised(); };
    const auto pause = [&](double seconds) {
        if (waitSeconds) waitSeconds(seconds);
        else if (cancel) cancel->WaitFor(seconds);
        else assist::SleepSteady(seconds);
    };

    std::string history;
    std::string collected;
    std::string note;
    // Accepted calls add up over all passes. acceptedCount is checked against the array's size
    // before each write.
    workspace::ActionRequest accepted[assist::kMaxPlanSteps];
    int32_t acceptedCount = 0;
    bool thoughtOnly = false;
    for (int32_t pass = 0;;) {
        const std::string body =
            anthropic ? assist::BuildAnthropicRequest(config_, systemText, transcript, promptText, toolsText, history)
                      : assist::BuildChatCompletionsRequest(config_, systemText, transcript, promptText, toolsText, history);
        platform::HttpResponse response;
        if (httpClient_) response = httpClient_->Post(config_.endpoint, headers, body, limits);
        // One repeat per pass: a second 429 is not waited for again but becomes a failure sentence
        // below.
        if (response.status == 429 && !abandoned()) {
            pause(assist::RateLimitWaitSeconds(response.body));
            // The wait may have ended because the question was withdrawn, and then nothing more
            // should be sent.
            if (!abandoned()) response = httpClient_->Post(config_.endpoint, headers, body, limits);
        }
        // Comes before the failure check, or a request that was stopped on purpose would be
        // reported as trouble with the provider.
        if (abandoned() || response.cancelled) return finishWith(assist::kWithdrawnText);
        std::string failure = assist::FailureSentence(response);
        assist::ProviderReply parsed;
        if (failure.empty() && !assist::ParseAssistReply(config_, response.body, parsed)) failure = parsed.message;
        if (!failure.empty()) {
            // A failure on the first pass is the whole answer. On a later pass it becomes a
            // closing note, and the steps and text gathered so far are kept.
            if (pass == 0) return finishWith(failure);
            note = failure;
            break;
        }
        // Masked before the tool inputs become requests: their texts end up in the plan, which
        // finishWith does not touch.
        MaskSecret(parsed.answerText, secret);
        MaskSecret(parsed.message, secret);
        for (files::JsonValue& input : parsed.toolInputs) assist::MaskJsonStrings(input, secret);

        AppendPiece(collected, parsed.answerText);
        AppendPiece(collected, parsed.message);
        if (parsed.truncated) AppendPiece(collected, "(cut off: that answer hit its length limit before finishing.)");
        thoughtOnly = parsed.thoughtOnly;

        bool tooMany = false;
        for (size_t i = 0; i < parsed.toolNames.size(); ++i) {
            // Tested before the call is looked at, so with a full plan any further call, even a
            // refused one, ends the loop. The steps already accepted stay in the plan.
            if (acceptedCount == assist::kMaxPlanSteps) {
                tooMany = true;
                break;
            }
            // Names, inputs and refusals are parallel lists under one index. A non-empty refusal
            // takes the place of parsing the call.
            if (!parsed.toolRefusals[i].empty()) {
                AppendPiece(collected, parsed.toolRefusals[i]);
                continue;
            }
            const assist::ToolCallResult call =
                assist::ParseToolCall(parsed.toolNames[i], parsed.toolInputs[i], context);
            if (call.ok)
                accepted[acceptedCount++] = call.request;
            else
                AppendPiece(collected, call.error);
        }
        if (parsed.toolNames.empty()) break;
        if (tooMany) {
            note = "This plan has more steps than one suggestion can hold.";
            break;
        }
        // Counts answered replies only, so requests go out with pass at 0, 1, 2 and 3, and the
        // fourth reply with tool calls stops here.
        pass += 1;
        if (pass == assist::kRemoteMaxPasses) {
            note = "The assistant was still adding to this plan when I stopped it.";
            break;
        }
        // What the model is told must match what will happen: a plan the engineer's settings apply on
        // its own is not "waiting for review", or the transcript would say so right above "Applied
        // automatically".
        const bool automatic = assist::PlanAppliesAutomatically(accepted, acceptedCount, context, policy);
        assist::WriteAssistHistory(history, config_.provider, parsed,
                                   automatic ? assist::kAppliedAutomaticallyResult : assist::kQueuedForReviewResult);
    }

    AppendPiece(collected, note);
    // Refusals, tool-call errors and the failure note were appended unmasked, and the plan is
    // given this text before finishWith runs.
    MaskSecret(collected, secret);
    if (acceptedCount > 0) {
        reply.plan = assist::BuildActionPlan(nextPlanNumber, collected.empty() ? "Suggested by the assistant." : collected.c_str(),
                                             accepted, acceptedCount, context, policy);
        nextPlanNumber += 1;
        reply.hasProposal = true;
    }
    // The worker treats an empty text without a proposal as a failed reply, so something must be
    // said. With a proposal the text may stay empty.
    if (collected.empty() && !reply.hasProposal)
        collected = thoughtOnly ? "I worked on that but did not produce an answer. Try asking again, or more specifically."
                                : "I do not have anything to add to that.";
    return finishWith(collected);
}

}  // namespace tavrin::real::agent
