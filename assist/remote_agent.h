// The back end that asks a language-model provider over HTTPS: one Respond is one conversation turn
// with tools, at most four requests (each repeated once after HTTP 429), whose accepted tool calls
// become one action plan. Nothing is carried out here.
//
// The API key goes into one request header line and nowhere else: every text this back end hands
// back (answer, notes, step labels, object names) has the key masked should a reply echo it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "assist/agent_service.h"
#include "assist/assist_config.h"
#include "platform/http_client.h"

namespace tavrin::assist {

constexpr int32_t kRemoteMaxPasses = 4;
constexpr int32_t kRemoteRequestTimeoutSeconds = 45;
// One request, from sending to the last byte of the reply, however the server trickles.
constexpr int32_t kRemoteRequestDeadlineSeconds = 90;
constexpr double kRateLimitDefaultWaitSeconds = 5.0;
constexpr double kRateLimitMaxWaitSeconds = 30.0;
inline constexpr const char kHiddenSecretText[] = "[hidden]";
// What each tool call is answered with: queued for the engineer, or, when the engineer's settings
// apply the plan so far without asking, applied once the reply is complete.
inline constexpr const char kQueuedForReviewResult[] =
    "Queued as a suggestion for the engineer to review. Nothing has been applied yet, and they may accept or reject it.";
inline constexpr const char kAppliedAutomaticallyResult[] =
    "Accepted. The engineer's settings apply this plan without asking, so it takes effect as soon as your reply is "
    "complete; describe it as done, not as waiting for review. A later call that needs review would hold the whole "
    "plan for the engineer instead.";

// Seconds to wait after HTTP 429: the number after "try again in " when above 0 (at most 30), else 5.
double RateLimitWaitSeconds(const std::string& body);
// Replaces every occurrence of the secret (8 bytes or longer) in the text with "[hidden]".
void MaskSecret(std::string& text, const std::string& secret);

}  // namespace tavrin::assist

namespace tavrin::real::agent {

class RemoteAgentService final : public AgentBackend {
public:
    // Takes the settings by move (the source is left with empty texts); the client is lent and may be null.
    RemoteAgentService(assist::AssistConfig&& config, platform::HttpClient* httpClient);
    ~RemoteAgentService() override;
    const char* Name() const override { return displayName_.c_str(); }
    // Always writes a reply and returns true. Runs on the worker thread.
    bool Respond(const AssistContext& context, const AssistPolicy& policy, const Transcript& transcript,
                 const char* prompt, AgentReply& reply) override;

    uint64_t nextPlanNumber = 1;
    // How the worker waits after HTTP 429 (seconds, steady clock). Tests replace it to keep time;
    // when empty, the wait is on the cancel signal (so it ends at once when the answer is abandoned).
    std::function<void(double)> waitSeconds;

private:
    assist::AssistConfig config_;
    platform::HttpClient* httpClient_ = nullptr;
    std::string displayName_;
};

}  // namespace tavrin::real::agent
