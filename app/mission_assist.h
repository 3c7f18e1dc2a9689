// The assistant of one mission: its state, the back end (the configured provider, else the
// built-in fallback) and the service whose worker thread asks it. Created at the mission's
// start; destroying it stops and joins the worker before the state goes.
#pragma once
#include <memory>
#include <string>

#include "assist/agent_service.h"
#include "assist/assist_state.h"
#include "platform/http_client.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::app {

inline constexpr double kAssistTimeoutSeconds = 45.0;
inline constexpr const char* kFallbackNotice =
    "No assistant provider is configured, so the built-in fallback is answering.";

struct MissionAssist {
    platform::CurlHttpClient http;                          // lent to the remote back end
    std::unique_ptr<assist::AssistState> state;
    std::unique_ptr<real::agent::ThreadedAgentService> service;  // declared last: goes first
};

// The assistant's window and automatic proposals, lent to the workspace frame, which sits below
// the assistant and so cannot call them itself.
extern const workspace::AssistOperations kAssistOperations;

// Resolves the connection settings and starts the service. With the fallback answering, the
// transcript gets a notice: the settings' error sentence, else kFallbackNotice. The key itself
// is only ever handed to the remote back end.
std::unique_ptr<MissionAssist> StartMissionAssist();

}  // namespace tavrin::app
