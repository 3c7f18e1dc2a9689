// The assistant of one mission: its state, the back end (the configured provider, else the
// built-in fallback) and the service whose worker thread asks it. Created at the mission's
// start; destroying it stops and joins the worker before the state goes.
#pragma once
#include <memory>
#include <string>

#include "assist/agent_service.h"
#include "assist/assist_state.h"
#include "assist/assist_config.h"
#include "platform/http_client.h"
#include "platform/read_beside_frame.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::app {

inline constexpr double kAssistTimeoutSeconds = 45.0;
inline constexpr const char* kFallbackNotice =
    "No assistant provider is configured, so the built-in fallback is answering.";
inline constexpr const char* kReadingSettingsStatus = "Reading the assistant's settings...";

struct MissionAssist {
    platform::CurlHttpClient http;                          // lent to the remote back end
    std::unique_ptr<assist::AssistState> state;
    // The settings on their way from the disk (a ".env" in the configuration folder): a home that
    // does not answer must not hold the mission's start. Left to its thread if the mission ends first.
    platform::ReadBesideFramePtr<assist::AssistConfig> settingsRead;
    std::unique_ptr<real::agent::ThreadedAgentService> service;  // null until they land; declared last: goes first
    ~MissionAssist() { platform::LeaveRead(settingsRead); }
};

// The assistant's window and automatic proposals, lent to the workspace frame, which sits below
// the assistant and so cannot call them itself.
extern const workspace::AssistOperations kAssistOperations;

// Starts reading the connection settings beside the frame; until they land the status line says so.
std::unique_ptr<MissionAssist> StartMissionAssist();
// Once the settings have landed, starts the service (at the first frame after): with the fallback
// answering, the transcript gets a notice: the settings' error sentence, else kFallbackNotice. The key
// itself is only ever handed to the remote back end. True once the service runs; never waits.
bool TendMissionAssist(MissionAssist& assistant);
// Waits for the settings, then starts the service: for tests and callers that may wait.
void WaitForMissionAssistSettings(MissionAssist& assistant);

}  // namespace tavrin::app
