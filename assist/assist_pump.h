// Mission Assist's main-thread work in every workspace frame: rebuild the context from the snapshot,
// exchange the state with the agent service (submit a queued prompt, take in an arrived reply), and
// queue the proposals the engineer's settings let apply themselves.
#pragma once
#include "assist/agent_service.h"
#include "assist/assist_state.h"

namespace tavrin::workspace {
struct WorkspaceSnapshot;
}

namespace tavrin::assist {

// Clears the context to zeros and fills it from the snapshot (workspace objects left out).
void BuildAssistContext(const workspace::WorkspaceSnapshot& snapshot, AssistContext& context);
// One exchange per frame.
void PumpAssistService(AssistState& state, real::agent::AgentService& service);
// Queues every valid card whose permission is automatic, while the queue has room for it.
void AutoApplyProposals(AssistState& state, workspace::ActionQueue& queue);

}  // namespace tavrin::assist
