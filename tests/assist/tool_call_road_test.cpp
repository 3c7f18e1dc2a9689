// A tool call the whole way it travels: a provider's reply in either wire form, read by its parser,
// the call read against its tool's schema, the plan's check, and the card the engineer is shown.
// Arguments given as an object or as a text holding one are read alike; anything else, a key given
// twice, text after the arguments and a zero byte in a name or a text are refused by the tool's name,
// never flown as a step of defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assist/remote_agent.h"
#include "assist_test_support.h"
#include "files/json.h"

namespace tavrin::assist {
namespace {

using real::agent::AgentReply;
using testing::CallReply;

// The text a provider sends in place of an object: the object's JSON written as a JSON string.
std::string AsText(const std::string& json) {
    std::string text;
    files::AppendJsonString(text, std::string_view(json));
    return text;
}

// A mission of 15 steps, 12 listed and 3 left out of the context, step n starting at T+100n s.
AssistContext FifteenStepContext() {
    AssistContext context = testing::MakeTestContext();
    context.stepCount = kMaxAssistSteps;
    context.omittedSteps = 3;
    for (int32_t i = 0; i < context.stepCount + context.omittedSteps; ++i) {
        context.stepSequenceIndex[i] = i;
        context.sequenceSteps[i] = engine::core::InitSequenceStep();
        context.sequenceSteps[i].start = 100.0 * (i + 1);
    }
    return context;
}

struct RoadCase {
    std::string name;
    std::string tool;     // the call's name as JSON text
    std::string input;    // what the reply gives for the arguments, as JSON text; "" gives none
    std::string refusal;  // the sentence the answer carries, with no card; "" when a card comes
    std::string title;    // the card's step
    std::string detail;
    std::string check;    // the step's check sentence; "" for a card that may be applied
};

std::vector<RoadCase> RoadCases() {
    std::vector<RoadCase> cases;
    const auto refused = [&](std::string name, std::string tool, std::string input, std::string refusal) {
        cases.push_back({std::move(name), "\"" + tool + "\"", std::move(input), std::move(refusal), "", "", ""});
    };
    const auto carded = [&](std::string name, std::string tool, std::string input, std::string title,
                            std::string detail, std::string check = "") {
        cases.push_back(
            {std::move(name), "\"" + tool + "\"", std::move(input), "", std::move(title), std::move(detail), std::move(check)});
    };
    const std::string notAnObject = "The assistant gave add_sequence_step input that is not an object of named arguments.";

    // An object and a text holding the same object are the same call; both are flown as given.
    const std::string burn = R"({"start_time_seconds":30,"engine_on":true,"throttle":0.5,"label":"burn"})";
    for (const std::string& input : {burn, AsText(burn)})
        carded("burn as " + input.substr(0, 1), "add_sequence_step", input, "+16  burn",
               "Prograde + engine on + throttle 50% + latched, at T+30 s");
    // A value out of range, given either way, is read as given and refused by the plan by name.
    const std::string tooHigh = R"({"throttle":5})";
    for (const std::string& input : {tooHigh, AsText(tooHigh)})
        carded("throttle 5 as " + input.substr(0, 1), "add_sequence_step", input, "+16  Add step",
               "Prograde + engine off + throttle 500% + latched, starts when you apply this",
               "add_sequence_step's \"throttle\" is 5: The step's throttle must be from 0 to 100%.");

    // Anything but an object or a text holding exactly one is no call of defaults.
    for (const char* input : {"5", "true", "null", "[]", R"([{"throttle":0.5}])", R"("5")", R"("[]")"})
        refused(std::string("input ") + input, "add_sequence_step", input, notAnObject);
    refused("an empty text", "add_sequence_step", R"("")",
            "The assistant gave add_sequence_step arguments I could not read: the text holds no value.");
    refused("a text not JSON", "add_sequence_step", R"("{throttle: 0.5}")",
            "The assistant gave add_sequence_step arguments I could not read: a key in double quotes is expected at "
            "line 1, column 2, not \"throttle\".");
    const char* const kAfter[][2] = {{R"({"throttle":0.5} {"throttle":7})", "18"}, {R"({"throttle":0.5}x)", "17"},
                                     {R"({"throttle":0.5}})", "17"}};
    for (const auto& after : kAfter)
        refused(std::string("text after ") + after[0], "add_sequence_step", AsText(after[0]),
                std::string("The assistant gave add_sequence_step arguments I could not read: text follows the value "
                            "at line 1, column ") + after[1] + ".");
    carded("white space around the text's object", "set_paused", AsText(" \n{\"enabled\":true}\t "),
           "Pause or resume", "On");

    // A key given twice: neither value is taken, given either way.
    const std::string twiceThrottle = R"({"throttle":0.5,"throttle":7})";
    const std::string twiceValue = R"({"value":2,"value":9999})";
    for (const std::string& input : {twiceThrottle, AsText(twiceThrottle)})
        refused("throttle twice as " + input.substr(0, 1), "add_sequence_step", input,
                "The assistant gave add_sequence_step \"throttle\" twice, so I did not choose one.");
    for (const std::string& input : {twiceValue, AsText(twiceValue)})
        refused("value twice as " + input.substr(0, 1), "set_time_scale", input,
                "The assistant gave set_time_scale \"value\" twice, so I did not choose one.");

    // A zero byte in the tool's name or in a text: every reader of it would stop there.
    refused("zero byte in the name", "reset_run\\u0000please_not", "{}",
            "The assistant asked for \"reset_run\\u0000please_not\", which is not something this workspace does.");
    // A C1 control character (the one-byte CSI) is shown escaped as well, never raw.
    refused("CSI in the name", "reset_run\\u009b2Jx", "{}",
            "The assistant asked for \"reset_run\\u009b2Jx\", which is not something this workspace does.");
    const std::string moon = R"({"object_name":"Moon\u0000Earth"})";
    for (const std::string& input : {moon, AsText(moon)})
        refused("zero byte in an object name as " + input.substr(0, 1), "select_object", input,
                "select_object's \"object_name\" is \"Moon\\u0000Earth\"; it must be a text without a zero byte.");
    refused("zero byte in a label", "add_sequence_step", R"({"label":"burn\u0000hidden"})",
            "add_sequence_step's \"label\" is \"burn\\u0000hidden\"; it must be a text without a zero byte.");
    refused("zero byte in an attitude", "add_sequence_step", R"({"attitude":"normal\u0000x"})",
            "add_sequence_step's \"attitude\" is \"normal\\u0000x\"; it must be one of prograde, retrograde, normal, "
            "anti-normal, radial-out, radial-in, surface-prograde.");
    refused("zero byte in a key", "set_paused", R"({"enabled\u0000":true})",
            "The assistant gave set_paused \"enabled\\u0000\", which that tool does not take.");

    // The trajectory mode is 0 or 1, not a fraction rounded to one.
    carded("trajectory mode 1", "set_trajectory_mode", R"({"value":1})", "Set trajectory mode", "1");
    carded("trajectory mode 0", "set_trajectory_mode", R"({"value":0})", "Set trajectory mode", "0");
    for (const char* value : {"0.5", "0.49", "2", "-1"})
        carded(std::string("trajectory mode ") + value, "set_trajectory_mode",
               std::string("{\"value\":") + value + "}", "Set trajectory mode", value,
               std::string("set_trajectory_mode's \"value\" is ") + value + "; it must be a whole number from 0 to 1.");

    // Steps are counted as the context numbers them, the three it leaves out included. An edit that
    // gives no start keeps the replaced step's, and the card says which time that is.
    carded("edit a listed step", "edit_sequence_step", R"({"step_index":2,"engine_on":true})", "+02  Edit step",
           "Prograde + engine on + throttle 0% + latched, at T+200 s");
    carded("edit a step left out of the context", "edit_sequence_step", R"({"step_index":14})", "+14  Edit step",
           "Prograde + engine off + throttle 0% + latched, at T+1400 s");
    carded("edit with its own start", "edit_sequence_step", R"({"step_index":15,"start_time_seconds":50})",
           "+15  Edit step", "Prograde + engine off + throttle 0% + latched, at T+50 s");
    carded("remove the last step", "remove_sequence_step", R"({"step_index":15})", "+15  Remove step",
           "Removes step 15");
    for (const char* tool : {"edit_sequence_step", "remove_sequence_step"})
        refused(std::string(tool) + " past the last step", tool, R"({"step_index":16})",
                std::string(tool) + "'s \"step_index\" is 16; it must be a whole number from 1 to 15.");

    // A call that gives no arguments at all is a call without them.
    carded("no arguments given", "reset_run", "", "Reset run", "");
    return cases;
}

// The question asked on the mission of fifteen steps.
std::unique_ptr<AgentReply> Ask(int32_t provider, const std::string& callReply, size_t& requests) {
    return testing::AskOnce(provider, callReply, FifteenStepContext(), &requests);
}

TEST(ToolCallRoad, EveryCallIsReadWholeOrRefusedByName) {
    for (const int32_t provider : {AssistProvider_Anthropic, AssistProvider_Groq}) {
        for (const RoadCase& c : RoadCases()) {
            const std::string name = std::string(provider == AssistProvider_Anthropic ? "messages: " : "chat: ") + c.name;
            size_t requests = 0;
            const auto reply =
                Ask(provider, CallReply(provider, c.tool, c.input.empty() ? nullptr : c.input.c_str()), requests);
            EXPECT_EQ(requests, 2u) << name;
            if (!c.refusal.empty()) {
                EXPECT_EQ(std::string(reply->text), c.refusal + "\nDone.") << name;
                EXPECT_FALSE(reply->hasProposal) << name;
                continue;
            }
            EXPECT_STREQ(reply->text, "Done.") << name;
            ASSERT_TRUE(reply->hasProposal) << name;
            const ActionPlan& plan = reply->plan;
            ASSERT_EQ(plan.stepCount, 1) << name;
            EXPECT_EQ(std::string(plan.steps[0].title), c.title) << name;
            EXPECT_EQ(std::string(plan.steps[0].detail), c.detail) << name;
            EXPECT_EQ(std::string(plan.steps[0].checkMessage), c.check) << name;
            EXPECT_EQ(plan.valid, c.check.empty()) << name << ": " << plan.message;
        }
    }
}

// The call's own members given twice (its name, its input or arguments, its function, its id): of two, one
// would be taken unchecked, so the call is refused by name, and the model's next request still
// answers it.
TEST(ToolCallRoad, ACallGivingItsOwnMembersTwiceIsRefusedByName) {
    constexpr int32_t A = AssistProvider_Anthropic;
    constexpr int32_t G = AssistProvider_Groq;
    const auto chat = [](const std::string& call) {
        return R"({"choices":[{"message":{"content":"","tool_calls":[)" + call + "]}}]}";
    };
    const auto messages = [](const std::string& block) {
        return R"({"stop_reason":"tool_use","content":[)" + block + "]}";
    };
    struct Case {
        const char* name;
        int32_t provider;
        std::string body;
        const char* refusal;
    };
    const Case kCases[] = {
        {"input twice", A,
         messages(R"({"type":"tool_use","id":"u0","name":"set_paused","input":{"enabled":false},"input":{"enabled":true}})"),
         "The assistant's \"set_paused\" call gives \"input\" twice, so I did not choose one."},
        {"name twice", A,
         messages(R"({"type":"tool_use","id":"u0","name":"set_paused","name":"reset_run","input":{"enabled":true}})"),
         "The assistant's \"set_paused\" call gives \"name\" twice, so I did not choose one."},
        {"arguments twice", G,
         chat(R"({"id":"c0","function":{"name":"set_time_scale","arguments":"{\"value\":2}","arguments":"{\"value\":9999}"}})"),
         "The assistant's \"set_time_scale\" call gives \"arguments\" twice, so I did not choose one."},
        {"function name twice", G,
         chat(R"({"id":"c0","function":{"name":"set_paused","name":"reset_run","arguments":{"enabled":true}}})"),
         "The assistant's \"set_paused\" call gives \"name\" twice, so I did not choose one."},
        {"function twice", G,
         chat(R"({"id":"c0","function":{"name":"set_paused","arguments":"{\"enabled\":true}"},)"
              R"("function":{"name":"reset_run","arguments":"{}"}})"),
         "The assistant's \"set_paused\" call gives \"function\" twice, so I did not choose one."},
        {"id twice", A,
         messages(R"({"type":"tool_use","id":"u0","id":"u1","name":"set_paused","input":{"enabled":true}})"),
         "The assistant's \"set_paused\" call gives \"id\" twice, so I did not choose one."},
        {"call id twice", G,
         chat(R"({"id":"c0","id":"c1","function":{"name":"set_paused","arguments":"{\"enabled\":true}"}})"),
         "The assistant's \"set_paused\" call gives \"id\" twice, so I did not choose one."},
        {"a zero byte in a name given twice", A,
         messages(R"({"type":"tool_use","id":"u0","name":"set_paused\u0000x","name":"reset_run","input":{}})"),
         "The assistant's \"set_paused\\u0000x\" call gives \"name\" twice, so I did not choose one."},
    };
    for (const Case& c : kCases) {
        size_t requests = 0;
        const auto reply = Ask(c.provider, c.body, requests);
        EXPECT_EQ(requests, 2u) << c.name;
        EXPECT_EQ(std::string(reply->text), std::string(c.refusal) + "\nDone.") << c.name;
        EXPECT_FALSE(reply->hasProposal) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::assist
