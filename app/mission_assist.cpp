#include "app/mission_assist.h"

#include <utility>

#include "assist/assist_config.h"
#include "engine/core/text_field.h"
#include "assist/assist_pump.h"
#include "assist/assist_window.h"
#include "assist/remote_agent.h"
#include "assist/scripted_agent.h"

namespace tavrin::app {

const workspace::AssistOperations kAssistOperations{assist::DrawAssistWindow, assist::AutoApplyProposals};

std::unique_ptr<MissionAssist> StartMissionAssist() {
    auto assistant = std::make_unique<MissionAssist>();
    assistant->state = std::make_unique<assist::AssistState>();
    assist::InitAssistState(*assistant->state);
    assist::SetAssistStatus(*assistant->state, kReadingSettingsStatus);
    // Named here, where the start folder is the engineer's; read on the thread.
    const std::vector<std::string> folders = assist::DotEnvFolders();
    assistant->settingsRead = platform::StartReadBesideFrame<assist::AssistConfig>(
        folders.back(), [folders](const std::string&) { return assist::ResolveAssistConfig(folders); });
    return assistant;
}

bool TendMissionAssist(MissionAssist& assistant) {
    if (assistant.service) return true;
    assist::AssistConfig config;
    if (!assistant.settingsRead || !platform::TakeFinishedRead(*assistant.settingsRead, config)) return false;
    assistant.settingsRead.reset();
    assist::SetAssistStatus(*assistant.state, "");
    engine::core::CopyTextField(assistant.state->settingsSource, assist::AssistSettingsSourceText(config).c_str());
    const bool remote = assist::AssistConfigIsComplete(config);
    const std::string notice = config.errorText.empty() ? kFallbackNotice : config.errorText;
    real::agent::AgentBackend* backend = nullptr;
    if (remote)
        backend = new real::agent::RemoteAgentService(std::move(config), &assistant.http);
    else
        backend = new real::agent::ScriptedAgentService();
    // The service owns the back end from here on, also when its thread cannot start.
    assistant.service = std::make_unique<real::agent::ThreadedAgentService>(backend, kAssistTimeoutSeconds);
    if (!remote) assist::AppendAssistMessage(*assistant.state, assist::TranscriptRole_Notice, notice.c_str());
    // From then on the status line names the provider and the host the questions go to.
    if (remote) assist::SetAssistStatus(*assistant.state, assistant.service->BackendName());
    return true;
}

void WaitForMissionAssistSettings(MissionAssist& assistant) {
    if (assistant.settingsRead) platform::JoinRead(*assistant.settingsRead);
    TendMissionAssist(assistant);
}

}  // namespace tavrin::app
