// The built-in fallback back end: answers without a language model by recognising a handful of
// English phrases, each turned into at most one workspace action proposed as a one-step plan that
// goes through the same checks, permissions and cards as a provider's proposals.
#pragma once
#include <cstdint>

#include "assist/agent_service.h"

namespace tavrin::assist {

// What the phrase interpreter makes of a prompt.
struct FallbackIntent {
    bool matched;                        // an action was recognised
    char text[512];                      // what to say
    workspace::ActionRequest request;    // from the default request
};

// The intent of a lower-case prompt; the first phrase that applies decides.
FallbackIntent InterpretFallbackPhrase(const char* lowerCasePrompt);
// Attitude code named in the text: 7 surface prograde, 1 retrograde, 3 anti-normal, 2 normal,
// 6 radial in, 5 radial (out), else 0 prograde.
int32_t FallbackBurnDirection(const char* text);

}  // namespace tavrin::assist

namespace tavrin::real::agent {

class ScriptedAgentService final : public AgentBackend {
public:
    ScriptedAgentService() = default;
    const char* Name() const override { return "Built-in fallback"; }
    // Always writes a reply and returns true.
    bool Respond(const AssistContext& context, const AssistPolicy& policy, const Transcript& transcript,
                 const char* prompt, AgentReply& reply) override;

    uint64_t nextPlanNumber = 1;  // the number of the next plan; only proposals use one
};

}  // namespace tavrin::real::agent
