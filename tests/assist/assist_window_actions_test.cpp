// What the Mission Assist window's buttons do to the assistant's state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assist/action_plan.h"
#include "assist/assist_window.h"
#include "assist_test_support.h"

namespace tavrin::assist {
namespace {

using namespace workspace;

// Drives the functions behind the window's buttons directly, with no drawing. StateWithCards
// builds proposal cards with ids counting from 1, and QueueWith fills part of an action queue, so
// each test can choose how many steps a card needs and how much room is left. The tests then
// compare the queue, the remaining cards, the status line and the transcript. The context has to
// be set before the cards are built, because BuildActionPlan is given it.
std::unique_ptr<AssistState> StateWithCards(int32_t cards, int32_t stepsEach) {
    auto state = std::make_unique<AssistState>();
    InitAssistState(*state);
    state->context = testing::MakeTestContext();
    for (int32_t i = 0; i < cards; ++i) {
        std::vector<ActionRequest> requests(stepsEach, MakeActionRequest(ActionId_StartRecording));
        state->cards[i] = BuildActionPlan(i + 1, "", requests.data(), stepsEach, state->context, AssistPolicy{});
    }
    state->cardCount = cards;
    return state;
}

// The SetPaused requests are only ballast that takes up room; the tests look at how many there
// are, not at what they do.
ActionQueue QueueWith(int32_t used) {
    ActionQueue queue;
    ResetActionQueue(queue);
    for (int32_t i = 0; i < used; ++i) PushActionRequest(queue, MakeActionRequest(ActionId_SetPaused));
    return queue;
}

// Cards are applied from the newest down, and each one whole or not at all. Card 3 takes the queue
// from 29 to 31; card 2 would need 33 places, so cards 1 and 2 stay.
TEST(AssistWindowActions, ApplyAllStopsWhenTheQueueIsFull) {
    auto state = StateWithCards(3, 2);
    ActionQueue queue = QueueWith(29);  // room for the newest card only
    EXPECT_EQ(ApplyAllProposals(*state, queue), 1);
    EXPECT_EQ(queue.count, 31);
    ASSERT_EQ(state->cardCount, 2);
    EXPECT_EQ(state->cards[0].id, 1u);
    EXPECT_EQ(state->cards[1].id, 2u);
    EXPECT_STREQ(state->transcript.entries[state->transcript.count - 1].text,
                 "Applied 1 suggestion(s) on your confirmation.");
    EXPECT_STREQ(state->status, "Applied");

    ActionQueue full = QueueWith(32);
    EXPECT_EQ(ApplyAllProposals(*state, full), 0);
    // The busy text appears when no card got through; the partial run above still ends with
    // "Applied".
    EXPECT_STREQ(state->status, "The workspace was busy this frame; apply the rest again.");
}

TEST(AssistWindowActions, ApplyAllSkipsInvalidCards) {
    auto state = StateWithCards(3, 1);
    state->cards[1].valid = false;
    EXPECT_TRUE(AnyValidProposal(*state));
    ActionQueue queue = QueueWith(0);
    EXPECT_EQ(ApplyAllProposals(*state, queue), 2);
    // The card left over is the invalid middle one, which is why no valid proposal remains.
    ASSERT_EQ(state->cardCount, 1);
    EXPECT_FALSE(AnyValidProposal(*state));
    EXPECT_STREQ(state->transcript.entries[0].text, "Applied 2 suggestion(s) on your confirmation.");
}

TEST(AssistWindowActions, ApplyAndRejectOneCard) {
    auto state = StateWithCards(3, 2);
    // -1 means that no card is to be removed; the calls below overwrite it only when a card is
    // finished with.
    int32_t remove = -1;
    RejectProposalCard(*state, 1, remove);
    EXPECT_EQ(remove, 1);
    EXPECT_EQ(state->cardCount, 3);  // the window removes it after drawing the cards
    EXPECT_STREQ(state->transcript.entries[0].text, "Suggestion dismissed.");

    struct Case {
        const char* name;
        bool valid;
        int32_t queued;
        int32_t remove;
        const char* status;
    };
    // The busy case has 31 requests queued and a card of two steps, so even its first step must
    // not be queued alone.
    const Case kCases[] = {
        {"applied", true, 0, 2, "Applied"},
        {"not valid", false, 0, -1, "This suggestion cannot be applied."},
        {"busy", true, 31, -1, "The workspace was busy this frame, so nothing was applied."},
    };
    for (const Case& c : kCases) {
        auto cards = StateWithCards(3, 2);
        cards->cards[2].valid = c.valid;
        ActionQueue queue = QueueWith(c.queued);
        int32_t index = -1;
        ApplyProposalCard(*cards, 2, queue, index);
        EXPECT_EQ(index, c.remove) << c.name;
        EXPECT_STREQ(cards->status, c.status) << c.name;
    }
    auto applied = StateWithCards(1, 2);
    ActionQueue queue = QueueWith(0);
    int32_t index = -1;
    ApplyProposalCard(*applied, 0, queue, index);
    // This message counts the card's steps, while the one from ApplyAllProposals counts cards.
    EXPECT_STREQ(applied->transcript.entries[0].text, "Applied 2 action(s) on your confirmation.");
    EXPECT_EQ(queue.count, 2);
}

TEST(AssistWindowActions, SubmitNewRequestAndClear) {
    auto state = StateWithCards(2, 1);
    std::strcpy(state->promptInput, "burn prograde");
    // The argument is the prompt box's own buffer, which the call also empties, so the text must
    // reach pendingPrompt before the box is cleared.
    SubmitAssistPrompt(*state, state->promptInput);
    EXPECT_STREQ(state->pendingPrompt, "burn prograde");
    EXPECT_TRUE(state->pendingSubmit);
    EXPECT_STREQ(state->promptInput, "");
    EXPECT_STREQ(state->status, "Thinking...");

    std::strcpy(state->promptInput, "draft");
    StartNewAssistRequest(*state);
    EXPECT_STREQ(state->promptInput, "");
    EXPECT_STREQ(state->status, "Ready");

    AppendAssistMessage(*state, TranscriptRole_User, "hello");
    ClearAssistConversation(*state);
    EXPECT_EQ(state->transcript.count, 0);
    EXPECT_EQ(state->cardCount, 0);
    EXPECT_STREQ(state->status, "Ready");
    EXPECT_TRUE(state->pendingSubmit);  // a queued prompt still goes out
}

}  // namespace
}  // namespace tavrin::assist
