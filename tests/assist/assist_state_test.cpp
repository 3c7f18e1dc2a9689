// Transcript, proposal cards, status line and the permission rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assist/assist_state.h"

namespace tavrin::assist {
namespace {

using workspace::ActionId_DeleteRun;
using workspace::ActionId_ResetRun;
using workspace::ActionId_SetPaused;
using workspace::ActionId_SetTimeScale;
using workspace::ActionId_ShowTrajectory;

// Checks the assistant's state record and its permission rules without opening a window. The state
// tests each take a fresh state from MakeState, push it past a limit such as transcript length,
// text length or card index, and read the raw arrays back. The policy tests pack two-bit codes
// into a risk setting and an override setting, decode them into a policy record and ask that
// record about one action. One test writes into the decoded record directly, so the lookup is
// checked apart from the decoder.
std::unique_ptr<AssistState> MakeState() {
    auto state = std::make_unique<AssistState>();
    InitAssistState(*state);
    return state;
}

// Slots beyond the counts are checked too: transcript slot 23 and step 7 of card 3 must already
// hold their presets. A step index of -1 cannot be mistaken for the real index 0.
TEST(AssistState, InitPresets) {
    auto state = MakeState();
    EXPECT_TRUE(state->context.paused);
    EXPECT_EQ(state->context.timeScale, 1.0);
    EXPECT_EQ(state->transcript.count, 0);
    EXPECT_EQ(state->transcript.entries[23].role, TranscriptRole_Notice);
    EXPECT_EQ(state->cards[3].steps[7].request.stepIndex, -1);
    EXPECT_EQ(state->cards[3].steps[7].request.step.direction.x, 1.0);
    EXPECT_FALSE(state->cards[0].valid);
    // A fresh policy may ask or refuse; the loop only demands that none of the ids 0 to 33 is
    // automatic.
    for (int i = 0; i < 34; ++i) EXPECT_EQ(GetActionPermission(state->policy, i) == ActionPermission_Automatic, false);
}

TEST(AssistState, TranscriptDropsOldestAndCutsLongText) {
    auto state = MakeState();
    // 25 messages go into 24 slots, so "1" is pushed out, "2" moves to slot 0 and "25" lands in
    // slot 23.
    for (int i = 1; i <= 25; ++i) AppendAssistMessage(*state, TranscriptRole_User, std::to_string(i).c_str());
    ASSERT_EQ(state->transcript.count, 24);
    EXPECT_STREQ(state->transcript.entries[0].text, "2");
    EXPECT_STREQ(state->transcript.entries[23].text, "25");

    const std::string longText(3000, 'x');
    AppendAssistMessage(*state, TranscriptRole_Assistant, longText.c_str());
    EXPECT_EQ(std::string(state->transcript.entries[23].text).size(), 2047u);
    EXPECT_EQ(state->transcript.entries[23].role, TranscriptRole_Assistant);
    // Null text still appends an entry, with empty text; the transcript is full, so it lands in
    // slot 23 again.
    AppendAssistMessage(*state, TranscriptRole_Notice, nullptr);
    EXPECT_STREQ(state->transcript.entries[23].text, "");

    // A multi-byte character straddling the limit is not split.
    std::string accented(2046, 'a');
    accented += "\xC3\xA9";  // é: bytes 2047 and 2048
    AppendAssistMessage(*state, TranscriptRole_User, accented.c_str());
    // The text is 2046 + 2 = 2048 bytes, one over the 2047 that fit. Cutting at 2047 would leave a
    // lone C3 byte, so the whole character goes.
    EXPECT_EQ(std::string(state->transcript.entries[23].text).size(), 2046u);
}

TEST(AssistState, RemoveProposalCard) {
    auto state = MakeState();
    for (int i = 0; i < 3; ++i) state->cards[i].id = 100 + i;
    state->cardCount = 3;
    // With three cards the usable indexes are 0 to 2, so 3 and -1 must both change nothing.
    RemoveProposalCard(*state, 3);
    RemoveProposalCard(*state, -1);
    EXPECT_EQ(state->cardCount, 3);
    RemoveProposalCard(*state, 0);
    ASSERT_EQ(state->cardCount, 2);
    EXPECT_EQ(state->cards[0].id, 101u);
    EXPECT_EQ(state->cards[1].id, 102u);
    // The slot freed by the shift returns to its preset instead of keeping a second copy of card
    // 102.
    EXPECT_EQ(state->cards[2].id, 0u);
    EXPECT_EQ(state->cards[2].steps[0].request.stepIndex, -1);
}

TEST(AssistState, StatusIsCut) {
    auto state = MakeState();
    SetAssistStatus(*state, std::string(300, 's').c_str());
    EXPECT_EQ(std::string(state->status).size(), 159u);
    SetAssistStatus(*state, nullptr);
    EXPECT_STREQ(state->status, "");
}

// Two-bit code of action k in the override setting.
uint64_t Override(int32_t action, uint64_t code) { return code << (2 * action); }

// The two settings use different scales. A risk code is 0 ask, 1 automatic, 2 not allowed, 3 ask;
// an override code is 0 none, 1 ask, 2 automatic, 3 not allowed. Risk 21 is binary 010101, code 1
// for classes 0, 1 and 2, yet class 2, the destructive one, still asks.
TEST(AssistPolicy, Cases) {
    struct Case {
        const char* name;
        uint64_t risk;
        uint64_t overrides;
        int32_t action;
        uint8_t permission;
    };
    const Case kCases[] = {
        {"defaults ask", 0, 0, ActionId_ShowTrajectory, ActionPermission_Ask},
        {"risk 21: read-only automatic", 21, 0, ActionId_ShowTrajectory, ActionPermission_Automatic},
        {"risk 21: changes the run automatic", 21, 0, ActionId_SetTimeScale, ActionPermission_Automatic},
        {"risk 21: destructive still asks", 21, 0, ActionId_ResetRun, ActionPermission_Ask},
        {"override automatic on a destructive action asks", 0, Override(ActionId_ResetRun, 2), ActionId_ResetRun,
         ActionPermission_Ask},
        {"override not allowed wins over risk", 21, Override(ActionId_SetPaused, 3), ActionId_SetPaused,
         ActionPermission_NotAllowed},
        {"override ask wins over automatic class", 21, Override(ActionId_SetPaused, 1), ActionId_SetPaused,
         ActionPermission_Ask},
        {"override automatic", 0, Override(ActionId_SetPaused, 2), ActionId_SetPaused, ActionPermission_Automatic},
        {"class not allowed", 2u << 2, 0, ActionId_SetPaused, ActionPermission_NotAllowed},
        {"class code 3 asks", 3u << 2, 0, ActionId_SetPaused, ActionPermission_Ask},
        {"not offered", ~0ull, ~0ull, ActionId_DeleteRun, ActionPermission_NotAllowed},
        {"no such action", 21, 0, 40, ActionPermission_NotAllowed},
        {"negative id", 21, 0, -1, ActionPermission_NotAllowed},
    };
    for (const Case& c : kCases) {
        const AssistPolicy policy = DecodeAssistPolicy(c.risk, c.overrides);
        EXPECT_EQ(GetActionPermission(policy, c.action), c.permission) << c.name;
        // An action that has to ask still counts as allowed; only NotAllowed makes this false.
        EXPECT_EQ(IsActionAllowed(policy, c.action), c.permission != ActionPermission_NotAllowed) << c.name;
    }
}

// Decoding already turns an automatic destructive action into ask; the permission itself must hold
// that line too, for a policy record that did not come through the decoder (one edited in memory).
TEST(AssistPolicy, ADestructiveActionIsNeverAutomaticWhateverTheRecordSays) {
    struct Case { const char* name; bool byClass; };
    const Case kCases[] = {{"the destructive class set automatic", true}, {"the action's override automatic", false}};
    for (const Case& c : kCases) {
        AssistPolicy policy = DecodeAssistPolicy(0, 0);
        if (c.byClass)
            policy.riskPermission[workspace::ActionRisk_Destructive] = ActionPermission_Automatic;
        else
            policy.actionOverride[ActionId_ResetRun] = 2;
        EXPECT_EQ(GetActionPermission(policy, ActionId_ResetRun), ActionPermission_Ask) << c.name;
    }
}

TEST(AssistPolicy, DecodedBytes) {
    const AssistPolicy policy = DecodeAssistPolicy(21, Override(ActionId_ResetRun, 2) | Override(31, 3));
    EXPECT_EQ(policy.riskPermission[0], ActionPermission_Automatic);
    EXPECT_EQ(policy.riskPermission[1], ActionPermission_Automatic);
    EXPECT_EQ(policy.riskPermission[2], ActionPermission_Ask);
    EXPECT_EQ(policy.actionOverride[ActionId_ResetRun], 1);  // destructive: automatic becomes ask
    EXPECT_EQ(policy.actionOverride[31], 3);
    // 64 bits hold 32 two-bit codes, for actions 0 to 31, so actions 32 and 33 have no code and
    // must read as no override.
    EXPECT_EQ(policy.actionOverride[32], 0);
    EXPECT_EQ(policy.actionOverride[33], 0);
}

}  // namespace
}  // namespace tavrin::assist
