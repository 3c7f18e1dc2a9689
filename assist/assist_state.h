// Everything the assistant remembers about one open mission: what it is told about the mission
// (AssistContext), what it may do (AssistPolicy), the conversation (Transcript), up to four proposal
// cards (ActionPlan) and the prompt and status line of the Mission Assist window.
//
// The shell allocates one AssistState per mission, presets it with InitAssistState and frees it after
// the agent service is destroyed. Only the main thread touches it; the worker thread gets copies of
// the context, policy and transcript.
//
// Index
// - [SECTION] Permissions
// - [SECTION] Mission context
// - [SECTION] Plans
// - [SECTION] State
// - [SECTION] Functions
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "assist/transcript.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::assist {

// [SECTION] Permissions
enum ActionPermission : uint8_t {
    ActionPermission_Ask = 0,         // the proposal waits for the engineer's confirmation
    ActionPermission_Automatic = 1,   // applied at the start of the next workspace frame
    ActionPermission_NotAllowed = 2,  // not offered as a tool; a plan holding it cannot be applied
};

constexpr int32_t kRiskClassCount = 3;

// The engineer's permissions, decoded every frame from two layout settings.
struct AssistPolicy {
    uint8_t riskPermission[kRiskClassCount];                      // ActionPermission per ActionRisk
    uint8_t actionOverride[workspace::kWorkspaceActionCount];     // 0 none, 1 ask, 2 automatic, 3 not allowed
};
static_assert(sizeof(AssistPolicy) == 37);

// [SECTION] Mission context
constexpr int32_t kMaxAssistObjects = 16;
constexpr int32_t kMaxAssistSteps = 12;
constexpr int32_t kMaxAssistKnownSteps = 24;  // the snapshot's step entries, listed or omitted

struct AssistObject {
    uint64_t id;              // the id workspace actions name
    int32_t category;         // ObjectCategory: 1 mission .. 8 validation
    bool selected;
    bool propulsion;          // has an engine
    char name[64];
    char parentName[64];      // the body it is described against; empty when none
    char situation[160];      // where it is, as the Inspector says it ("... on the surface of Earth.")
    double mass;              // kg
    double parentSpeed;       // speed relative to its parent, m/s
};

struct AssistStep {
    int32_t state;            // TimelineEntryState: 1 running, 2 done, 3 warning, 4 blocked, else planned
    char label[48];
    char description[112];    // what the step commands
    char timeText[32];        // its start time
};

// The picture of the mission handed to the back end with every request; rebuilt every frame.
struct AssistContext {
    char missionName[96];
    char clockText[32];
    bool paused;
    double timeScale;
    double flownTimeScale;        // the time scale flown while the frames fly less; else 0
    char modelFidelity[32];
    char evidenceBadge[32];
    char realismNote[160];
    bool trajectoryShown;
    char trajectoryMode[48];
    char trajectoryEnd[48];
    double trajectorySeconds;
    bool approachAssessed;
    char approachTarget[64];
    double approachDistance;      // m
    double approachTime;          // mission s
    double approachClosingSpeed;  // m/s
    bool engineLatched;
    double throttlePercent;       // 0..100
    double propellantPercent;     // 0..100
    double propellantRemaining;   // kg
    double propellantCapacity;    // kg; 0 without propulsion
    double dryMass;               // kg
    double specificImpulse;       // s
    double maxThrust;             // N
    AssistObject objects[kMaxAssistObjects];
    int32_t objectCount;
    int32_t omittedObjects;       // objects of the mission that did not fit
    AssistStep steps[kMaxAssistSteps];
    int32_t stepCount;
    int32_t omittedSteps;
    // For each step entry, the listed ones first and then the omitted ones, in the order the context
    // numbers them: its place in the mission sequence (the Mission Sequence window's own mapping; -1
    // when the sequence holds it nowhere) and the step held there. The numbers follow the start
    // times and the sequence its order of adding, so an edit or a removal is pointed at the place
    // and checked, when it runs, against the step.
    int32_t stepSequenceIndex[kMaxAssistKnownSteps];
    engine::core::SequenceStep sequenceSteps[kMaxAssistKnownSteps];
    char headerMission[96];
    char selectedName[96];
    char craftName[64];           // the craft the assistant treats as controlled
    char bodyList[128];           // celestial bodies joined by " · "
    char forceModels[96];         // active force models joined by " · "
};

// [SECTION] Plans
constexpr int32_t kMaxPlanSteps = 8;
constexpr size_t kPlanSummaryBytes = 2048;

struct PlanStep {
    workspace::ActionRequest request;  // as proposed; an edit or a removal points at its place in the sequence
    int32_t stepNumber;                // the step an edit or a removal names, from 1 as the context numbers it
    uint8_t risk;                      // ActionRisk of its row; 0 when the id is no action
    uint8_t check;                     // ActionCheck code; 0 acceptable
    char title[64];
    char detail[112];
    char checkMessage[160];
};

struct ActionPlan {
    uint64_t id;                       // plan number from the back end, from 1
    char summary[kPlanSummaryBytes];
    PlanStep steps[kMaxPlanSteps];
    int32_t stepCount;
    int32_t omittedSteps;              // requests beyond the eighth: neither checked nor kept
    uint8_t highestRisk;               // ActionRisk
    uint8_t permission;                // ActionPermission of the whole plan
    bool valid;                        // the plan may be applied
    char message[112];                 // why not; empty when valid
};

// [SECTION] State
constexpr int32_t kMaxProposalCards = 4;
constexpr size_t kPromptBytes = 512;
constexpr size_t kAssistStatusBytes = 160;
constexpr size_t kAssistSourceBytes = 320;

struct AssistState {
    AssistContext context;
    AssistPolicy policy;
    Transcript transcript;
    ActionPlan cards[kMaxProposalCards];  // oldest first
    int32_t cardCount;
    char promptInput[kPromptBytes];       // the window's prompt box
    char pendingPrompt[kPromptBytes];     // waiting to be submitted
    bool pendingSubmit;
    char status[kAssistStatusBytes];
    char settingsSource[kAssistSourceBytes];  // "settings from ~/.config/Tavrin OVL/.env": where the key came from
};

static_assert(std::is_trivially_copyable_v<AssistState>);

// [SECTION] Functions
// Everything zero or empty, but paused true, time scale 1 and no step placed in the sequence (-1).
void InitAssistContext(AssistContext& context);
// The context preset, every permission "ask", an empty transcript, empty cards, prompts and status.
void InitAssistState(AssistState& state);
// n steps, each with the default request and zero or empty texts.
void InitPlanSteps(PlanStep* steps, int32_t n);
void InitActionPlan(ActionPlan& plan);
// One entry at the end of the transcript; the oldest goes when 24 are held.
void AppendAssistMessage(AssistState& state, uint8_t role, const char* text);
// Removes card `index` (out of range: nothing); later cards move down, the freed slot is emptied.
void RemoveProposalCard(AssistState& state, int32_t index);
// Copies the text (null: empty) into the status, at most 159 bytes.
void SetAssistStatus(AssistState& state, const char* text);

// Decodes the layout's "AssistRiskPolicy" and "AssistActionOverrides" values (2-bit codes).
AssistPolicy DecodeAssistPolicy(uint64_t riskSetting, uint64_t overrideSetting);
// Ask, automatic or not allowed; unknown and not-offered actions are not allowed, and a destructive
// action is never automatic.
uint8_t GetActionPermission(const AssistPolicy& policy, int32_t actionId);
bool IsActionAllowed(const AssistPolicy& policy, int32_t actionId);

}  // namespace tavrin::assist
