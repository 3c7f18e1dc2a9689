// The assistant's permissions: two 64-bit layout settings of 2-bit codes decoded into one byte per
// risk class and one override byte per action.
#include "assist/assist_state.h"

namespace tavrin::assist {

using workspace::ActionRisk_Destructive;

AssistPolicy DecodeAssistPolicy(uint64_t riskSetting, uint64_t overrideSetting) {
    AssistPolicy policy{};
    for (int32_t risk = 0; risk < kRiskClassCount; ++risk) {
        const uint64_t code = (riskSetting >> (2 * risk)) & 3u;
        if (code == 1)
            policy.riskPermission[risk] = risk == ActionRisk_Destructive ? ActionPermission_Ask : ActionPermission_Automatic;
        else if (code == 2)
            policy.riskPermission[risk] = ActionPermission_NotAllowed;
    }
    // 32 two-bit codes fill the setting; actions 32 and 33 have no room and are not offered anyway.
    for (int32_t id = 0; id < 32; ++id) {
        const uint64_t code = (overrideSetting >> (2 * id)) & 3u;
        const workspace::WorkspaceAction* row = workspace::FindActionById(id);
        if (code == 2 && row && row->risk == ActionRisk_Destructive)
            policy.actionOverride[id] = 1;
        else
            policy.actionOverride[id] = static_cast<uint8_t>(code);
    }
    return policy;
}

uint8_t GetActionPermission(const AssistPolicy& policy, int32_t actionId) {
    const workspace::WorkspaceAction* row = workspace::FindActionById(actionId);
    if (!row || !row->offered) return ActionPermission_NotAllowed;
    uint8_t permission = row->risk < kRiskClassCount ? policy.riskPermission[row->risk] : uint8_t{ActionPermission_Ask};
    switch (policy.actionOverride[actionId]) {
    case 1: permission = ActionPermission_Ask; break;
    case 2: permission = ActionPermission_Automatic; break;
    case 3: permission = ActionPermission_NotAllowed; break;
    default: break;
    }
    if (permission > ActionPermission_NotAllowed) permission = ActionPermission_Ask;
    if (row->risk == ActionRisk_Destructive && permission == ActionPermission_Automatic) permission = ActionPermission_Ask;
    return permission;
}

bool IsActionAllowed(const AssistPolicy& policy, int32_t actionId) {
    return GetActionPermission(policy, actionId) != ActionPermission_NotAllowed;
}

}  // namespace tavrin::assist
