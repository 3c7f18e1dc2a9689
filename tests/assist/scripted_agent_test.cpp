// The built-in fallback's phrases and its plans.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assist/scripted_agent.h"
#include "assist_test_support.h"

namespace tavrin::assist {
namespace {

using namespace workspace;

TEST(FallbackPhrases, Cases) {
    struct Case {
        const char* prompt;  // already lower case
        bool matched;
        int32_t action;
        bool flag;
        double value;
        const char* textStart;
    };
    // Order of matching matters, since phrases overlap: "reset and pause" is a reset, and
    // "unpause" must not be caught by the "pause" inside it. A throttle of 0.5 is taken as a
    // fraction and 40 as a percentage, 0.4. 150 becomes 1.5 and is not clamped, so the plan's own
    // check can refuse it. "throttle to, 40" is asked about again, not guessed at.
    const Case kCases[] = {
        {"reset and pause", true, ActionId_ResetRun, false, 0, "Resetting restarts the run"},
        {"unpause", true, ActionId_SetPaused, false, 0, "Resuming the simulation clock."},
        {"please resume", true, ActionId_SetPaused, false, 0, "Resuming"},
        {"pause", true, ActionId_SetPaused, true, 0, "Pausing the simulation clock."},
        {"hold everything", true, ActionId_SetPaused, true, 0, "Pausing"},
        {"hide the trajectory", true, ActionId_ShowTrajectory, false, 0,
         "Hiding the predicted trajectory. It is drawn from a forked copy and does not touch the run."},
        {"show prediction", true, ActionId_ShowTrajectory, true, 0, "Showing the predicted trajectory."},
        {"trajectory off", true, ActionId_ShowTrajectory, false, 0, "Hiding"},
        {"set throttle 0.5", true, ActionId_SetThrottle, false, 0.5, "Setting engine throttle."},
        {"set throttle 40", true, ActionId_SetThrottle, false, 0.4, "Setting engine throttle."},
        {"set throttle 150", true, ActionId_SetThrottle, false, 1.5, "Setting engine throttle."},
        {"throttle to, 40", false, ActionId_None, false, 0, "Say what throttle you want"},
        {"throttle up", false, ActionId_None, false, 0, "Say what throttle you want, for example \"set throttle 40\"."},
        {"hello", false, ActionId_None, false, 0, ""},
    };
    for (const Case& c : kCases) {
        const FallbackIntent intent = InterpretFallbackPhrase(c.prompt);
        EXPECT_EQ(intent.matched, c.matched) << c.prompt;
        EXPECT_EQ(intent.request.action, c.action) << c.prompt;
        EXPECT_EQ(intent.request.flag, c.flag) << c.prompt;
        EXPECT_DOUBLE_EQ(intent.request.value, c.value) << c.prompt;
        // rfind with position 0 can match only at the start, so this is a prefix test and rows
        // need not repeat the full sentence.
        EXPECT_EQ(std::string(intent.text).rfind(c.textStart, 0), 0u) << c.prompt << " -> " << intent.text;
        // Holds for unmatched phrases too: -1 says that the request points at no existing step.
        EXPECT_EQ(intent.request.stepIndex, -1) << c.prompt;
    }
}

TEST(FallbackPhrases, BurnSteps) {
    struct Case {
        const char* prompt;
        int32_t attitude;
        double throttle;
        bool afterLast;
        double start;
        bool hasDuration;
        double duration;
    };
    // Trace of the first row: "t+60" gives start 60, "for 30" gives duration 30, and with no
    // throttle named it is full, 1.0. With no time given, start stays 0 and the step begins after
    // the last one. Longer names win over those they contain: "anti-normal" is 3 though "normal"
    // is 2, and "surface prograde" is 7 though "prograde" is 0. The hyphen counts in "radial-in",
    // which is 5, while "radial in" is 6.
    const Case kCases[] = {
        {"burn prograde at t+60 for 30", 0, 1.0, false, 60, true, 30},
        {"burn retrograde", 1, 1.0, true, 0, false, 0},
        {"burn radial-in for 5", 5, 1.0, true, 0, true, 5},
        {"burn radial in", 6, 1.0, true, 0, false, 0},
        {"burn normal throttle 40 t+120", 2, 0.4, false, 120, false, 0},
        {"burn anti-normal at 15.5", 3, 1.0, false, 15.5, false, 0},
        {"burn surface prograde", 7, 1.0, true, 0, false, 0},
    };
    for (const Case& c : kCases) {
        const FallbackIntent intent = InterpretFallbackPhrase(c.prompt);
        ASSERT_TRUE(intent.matched) << c.prompt;
        const ActionRequest& request = intent.request;
        EXPECT_EQ(request.action, ActionId_AddSequenceStep) << c.prompt;
        // A burn needs all of these set together: a direction, the engine switched on and a
        // throttle.
        EXPECT_TRUE(request.step.setAttitude && request.step.setEngine && request.step.engineOn &&
                    request.step.setThrottle)
            << c.prompt;
        EXPECT_EQ(request.step.attitude, c.attitude) << c.prompt;
        EXPECT_DOUBLE_EQ(request.step.throttle, c.throttle) << c.prompt;
        EXPECT_EQ(request.startAfterLastStep, c.afterLast) << c.prompt;
        EXPECT_DOUBLE_EQ(request.step.start, c.start) << c.prompt;
        EXPECT_EQ(request.step.hasDuration, c.hasDuration) << c.prompt;
        EXPECT_DOUBLE_EQ(request.step.duration, c.duration) << c.prompt;
        // The sentence follows the timing. A step without a stated time starts as soon as it is
        // applied, so the user is warned of that; a timed one asks for a look at the timing.
        EXPECT_STREQ(intent.text, c.afterLast ? "A burn step starting the moment you apply it. Check the throttle and "
                                                "duration first."
                                              : "A burn step for the mission sequence. Check the timing and throttle "
                                                "before applying it.")
            << c.prompt;
    }
    // A null direction is accepted and gives 0, the same value as "prograde" in the table above.
    EXPECT_EQ(FallbackBurnDirection(nullptr), 0);
    EXPECT_EQ(FallbackBurnDirection(""), 0);
    EXPECT_EQ(FallbackBurnDirection("antinormal"), 3);
}

TEST(ScriptedAgentService, RepliesAndNumbersPlans) {
    real::agent::ScriptedAgentService fallback;
    EXPECT_STREQ(fallback.Name(), "Built-in fallback");
    const AssistContext context = testing::MakeTestContext();
    auto transcript = std::make_unique<Transcript>();
    InitTranscript(*transcript);
    auto reply = std::make_unique<real::agent::AgentReply>();

    // Capitals are used on purpose: InterpretFallbackPhrase expects lower case, so the service has
    // to convert the prompt before passing it on.
    ASSERT_TRUE(fallback.Respond(context, AssistPolicy{}, *transcript, "Burn Prograde at T+60 for 30", *reply));
    EXPECT_TRUE(reply->hasProposal);
    EXPECT_EQ(reply->plan.id, 1u);
    EXPECT_EQ(reply->plan.stepCount, 1);
    EXPECT_TRUE(reply->plan.valid);
    EXPECT_STREQ(reply->plan.summary, reply->text);

    // The same reply object is used again, so this also shows that the proposal flag of the
    // previous answer is cleared.
    ASSERT_TRUE(fallback.Respond(context, AssistPolicy{}, *transcript, "hello", *reply));
    EXPECT_FALSE(reply->hasProposal);
    EXPECT_EQ(std::string(reply->text).rfind("I am the built-in fallback, not a language model", 0), 0u);

    ASSERT_TRUE(fallback.Respond(context, AssistPolicy{}, *transcript, "THROTTLE UP", *reply));
    EXPECT_FALSE(reply->hasProposal);
    EXPECT_EQ(std::string(reply->text).rfind("Say what throttle", 0), 0u);

    // 150 is read as 1.5, which is out of range. The plan is still offered and takes a number, but
    // is marked invalid, so the user can see why it cannot be applied.
    ASSERT_TRUE(fallback.Respond(context, AssistPolicy{}, *transcript, "set throttle 150", *reply));
    EXPECT_TRUE(reply->hasProposal);
    EXPECT_EQ(reply->plan.id, 2u);  // prompts without a proposal used no number
    EXPECT_FALSE(reply->plan.valid);

    // A null prompt is answered like one that matches nothing. Two of the five prompts made plans,
    // so the next number is 3.
    ASSERT_TRUE(fallback.Respond(context, AssistPolicy{}, *transcript, nullptr, *reply));
    EXPECT_FALSE(reply->hasProposal);
    EXPECT_EQ(fallback.nextPlanNumber, 3u);
}

}  // namespace
}  // namespace tavrin::assist
