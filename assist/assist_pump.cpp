// The per-frame pump and the context it builds.
#include "assist/assist_pump.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "assist/action_plan.h"
#include "assist/planned_sequence.h"
#include "engine/core/text_field.h"
#include "workspace/core/snapshot.h"

namespace tavrin::assist {

using engine::core::CopyTextField;
using engine::core::CopyTextFieldMarkingCut;

namespace {

// Turns the workspace snapshot into the flat context the assistant reads, trades prompts and
// replies with the agent service, and moves automatic plans into the action queue. Everything
// meets in one AssistState: a queued prompt leaves with the context, policy and transcript, and a
// reply comes back as transcript entries and possibly a new card. The context must be filled
// before a prompt is submitted and before automatic cards are checked against it. Objects and
// steps beyond their limits are left out but counted.
constexpr char kSeparator[] = " · ";

// Appends separator and part only when both and the terminator still fit.
void AppendJoined(char* field, size_t size, const char* part, bool withSeparator) {
    const size_t used = std::strlen(field);
    const size_t extra = (withSeparator ? std::strlen(kSeparator) : 0) + std::strlen(part);
    // The test includes the terminator, and a part that does not fit is dropped whole, so no name
    // is cut in the middle. A later, shorter part may still be added. The separator takes 4 bytes
    // in UTF-8, so adding "J2" to "Gravity" needs 7 + 4 + 2 + 1 = 14 bytes.
    if (used + extra + 1 > size) return;
    if (withSeparator) std::strcat(field, kSeparator);
    std::strcat(field, part);
}

}  // namespace

void BuildAssistContext(const workspace::WorkspaceSnapshot& snapshot, AssistContext& context) {
    // Starts from zeros so that nothing from the previous frame remains; the object and step loops
    // below count up from these zeros.
    std::memset(&context, 0, sizeof context);
    CopyTextField(context.missionName, snapshot.missionName);
    CopyTextField(context.headerMission, snapshot.missionName);
    CopyTextField(context.clockText, snapshot.clockText);
    context.paused = snapshot.paused;
    context.timeScale = snapshot.timeWarp;
    context.flownTimeScale = snapshot.flownWarp;
    CopyTextField(context.modelFidelity, snapshot.modelLabel);
    CopyTextField(context.evidenceBadge, snapshot.evidenceBadge);
    CopyTextField(context.realismNote, snapshot.realismNote);
    context.trajectoryShown = snapshot.trajectoryShown;
    CopyTextField(context.trajectoryMode, snapshot.trajectoryModeName);
    CopyTextField(context.trajectoryEnd, snapshot.trajectoryStatusName);
    context.trajectorySeconds = snapshot.predictionSpan;
    context.approachAssessed = snapshot.closestApproachHasResult;
    CopyTextField(context.approachTarget, snapshot.otherVehicleName);
    context.approachDistance = snapshot.missDistance;
    context.approachTime = snapshot.closestApproachTime;
    context.approachClosingSpeed = snapshot.relativeSpeed;
    context.engineLatched = snapshot.engineLatched;
    context.throttlePercent = snapshot.throttlePercent;
    context.propellantPercent = snapshot.propellantPercent;
    context.propellantRemaining = snapshot.propellantRemaining;
    context.propellantCapacity = snapshot.propellantCapacity;
    context.dryMass = snapshot.dryMass;
    context.specificImpulse = snapshot.specificImpulse;
    context.maxThrust = snapshot.maxThrust;

    const int32_t rowCount = snapshot.objectCount < workspace::kMaxObjectRows ? snapshot.objectCount : workspace::kMaxObjectRows;
    for (int32_t i = 0; i < rowCount; ++i) {
        const workspace::WorkspaceObjectRow& row = snapshot.objects[i];
        // Such rows are neither listed nor counted as omitted. With 20 rows of which 2 carry the
        // bit, 16 are listed and omittedObjects ends at 2.
        if (row.id & workspace::kWorkspaceObjectIdBit) continue;
        if (context.objectCount == kMaxAssistObjects) {
            context.omittedObjects += 1;
            continue;
        }
        AssistObject& object = context.objects[context.objectCount++];
        object.id = row.id;
        object.category = row.category;
        object.selected = row.selected;
        object.propulsion = row.propulsion;
        CopyTextField(object.name, row.name);
        CopyTextField(object.parentName, row.parentName);
        CopyTextField(object.situation, row.description);
        object.mass = row.mass;
        object.parentSpeed = row.relativeSpeed;
    }
    // The two sequence arrays are indexed by snapshot entry, so they need a place for every entry
    // the snapshot can hold.
    static_assert(kMaxAssistKnownSteps == workspace::kMaxTimelineSteps);
    // Place 0 is a real position in the sequence, so the zeros left by the clearing would point
    // unused entries at its first step.
    for (int32_t& place : context.stepSequenceIndex) place = -1;
    const int32_t stepCount = snapshot.stepCount < workspace::kMaxTimelineSteps ? snapshot.stepCount : workspace::kMaxTimelineSteps;
    for (int32_t i = 0; i < stepCount; ++i) {
        const workspace::TimelineEntry& entry = snapshot.steps[i];
        const std::vector<engine::core::SequenceStep>* sequence = snapshot.missionSequence;
        // The sign is tested before the cast, because a negative index would become a huge size_t.
        const bool placed = sequence != nullptr && entry.sequenceIndex >= 0 &&
                            static_cast<size_t>(entry.sequenceIndex) < sequence->size();
        context.stepSequenceIndex[i] = placed ? entry.sequenceIndex : -1;
        // The step is copied before the limit on listed steps is tested, so omitted entries keep
        // their place too. With 15 placed entries, 12 are listed, omittedSteps is 3 and 15
        // sequence steps are filled in.
        if (placed) context.sequenceSteps[i] = (*sequence)[static_cast<size_t>(entry.sequenceIndex)];
        if (context.stepCount == kMaxAssistSteps) {
            context.omittedSteps += 1;
            continue;
        }
        AssistStep& step = context.steps[context.stepCount++];
        step.state = entry.state;
        CopyTextFieldMarkingCut(step.label, entry.title);
        CopyTextField(step.description, entry.detail);
        CopyTextField(step.timeText, entry.clockText);
    }

    // The first listed object with propulsion names the craft. Until one is found, the first
    // spacecraft with a name stands in. For an unpowered A followed by a powered B, the name goes
    // from A to B and then stays.
    bool craftHasPropulsion = false;
    for (int32_t i = 0; i < context.objectCount; ++i) {
        const AssistObject& object = context.objects[i];
        if (object.selected) CopyTextField(context.selectedName, object.name);
        if (!craftHasPropulsion && object.propulsion) {
            CopyTextField(context.craftName, object.name);
            craftHasPropulsion = true;
        } else if (!craftHasPropulsion && context.craftName[0] == '\0' &&
                   object.category == workspace::ObjectCategory_Spacecraft) {
            CopyTextField(context.craftName, object.name);
        }
        if (object.category == workspace::ObjectCategory_CelestialBody && object.name[0] != '\0')
            AppendJoined(context.bodyList, sizeof context.bodyList, object.name, context.bodyList[0] != '\0');
    }
    CopyTextField(context.forceModels, "Gravity");
    if (snapshot.j2Enabled) AppendJoined(context.forceModels, sizeof context.forceModels, "J2", true);
    if (snapshot.dragEnabled) AppendJoined(context.forceModels, sizeof context.forceModels, "Drag", true);
    if (snapshot.engineOn) AppendJoined(context.forceModels, sizeof context.forceModels, "Thrust", true);
}

void PumpAssistService(AssistState& state, real::agent::AgentService& service) {
    if (state.pendingSubmit) {
        // The back end gets the prompt separately: the transcript goes over before the prompt joins it.
        service.Submit(state.context, state.policy, state.transcript, state.pendingPrompt);
        // The prompt has to reach the transcript before its buffer is zeroed, and the flag is
        // dropped so the next frame does not send it again.
        AppendAssistMessage(state, TranscriptRole_User, state.pendingPrompt);
        std::memset(state.pendingPrompt, 0, sizeof state.pendingPrompt);
        state.pendingSubmit = false;
        SetAssistStatus(state, "Thinking...");
    }
    real::agent::AgentReply reply;
    real::agent::InitAgentReply(reply);
    if (service.Poll(reply)) {
        if (reply.failed) {
            AppendAssistMessage(state, TranscriptRole_Notice, reply.text);
        } else if (reply.text[0] != '\0') {
            AppendAssistMessage(state, TranscriptRole_Assistant, reply.text);
        } else if (reply.hasProposal) {
            char description[kTranscriptTextBytes];
            DescribeActionPlan(reply.plan, description, sizeof description);
            AppendAssistMessage(state, TranscriptRole_Assistant, description);
        }
        // Tested apart from the text: a reply holding both adds its text to the transcript and its
        // plan to the cards.
        if (reply.hasProposal) {
            if (state.cardCount < kMaxProposalCards) {
                state.cards[state.cardCount++] = reply.plan;
            } else {
                AppendAssistMessage(state, TranscriptRole_Notice,
                                    "There is no room for another suggestion. Dismiss one to see it.");
            }
        }
        const char* name = service.BackendName();
        // A null name gives an empty status, which DrawAssistWindow replaces with "Ready".
        SetAssistStatus(state, name ? name : "");
        return;
    }
    const double elapsed = service.ElapsedSeconds();
    // During the first second the plain "Thinking..." set at submission stays. The format rounds,
    // so 2.6 seconds shows as 3 s.
    if (service.IsBusy() && elapsed >= 1.0) {
        char status[64];
        std::snprintf(status, sizeof status, "Thinking... %.0f s", elapsed);
        SetAssistStatus(state, status);
    }
}

void AutoApplyProposals(AssistState& state, workspace::ActionQueue& queue) {
    for (int32_t i = 0; i < state.cardCount;) {
        // A reference to the slot, so the tests below see any change WithdrawOutdatedCard makes to
        // it.
        const ActionPlan& card = state.cards[i];
        if (card.permission == ActionPermission_Automatic && WithdrawOutdatedCard(state.cards[i], state.context))
            AppendAssistMessage(state, TranscriptRole_Notice, card.message);
        // Queuing comes last in the condition, so it is tried only for a valid, automatic card. A
        // card that is not applied stays in its place and is considered again on the next call.
        if (card.permission == ActionPermission_Automatic && card.valid &&
            EnqueueActionPlan(card, queue) == EnqueuePlan_Applied) {
            char notice[160];
            std::snprintf(notice, sizeof notice, "Applied %d action(s) automatically, as your settings allow.",
                          card.stepCount);
            AppendAssistMessage(state, TranscriptRole_Notice, notice);
            SetAssistStatus(state, "Applied automatically");
            // Must follow the notice: after the removal, card refers to the next card or to an
            // emptied slot.
            RemoveProposalCard(state, i);
            continue;  // the next card moved into this place
        }
        ++i;
    }
}

}  // namespace tavrin::assist
