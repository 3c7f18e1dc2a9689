// The assistant's tool calls meet the schema they were offered and the one table of values
// (tests/mission/value_cases.h): a number as the model gave it (1e999 stays infinite) is refused by
// the argument's name before the step can be applied, a text in a number's place is refused as the
// call is read; one inside is applied as given, and a scenario holding it is written and read back
// identical. Words, switches, step numbers and arguments the schema does not hold, case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>
#include <string>

#include "assist/action_plan.h"
#include "assist/assist_prompt.h"
#include "assist_test_support.h"
#include "files/json.h"
#include "files/scenario_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "tests/mission/value_cases.h"

namespace tavrin::assist {
namespace {

using tavrin::testing::ValueCase;

// The tool call's argument name of a step field.
std::string ArgumentName(const char* key) {
    const std::string k = key;
    return k == "startTimeSeconds" ? "start_time_seconds" : k == "durationSeconds" ? "duration_seconds" : "throttle";
}

std::string ArgumentText(double value) {
    if (std::isnan(value)) return "\"a lot\"";
    if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
    return files::FormatJsonNumber(value);
}

TEST(ToolCallValues, EveryStepValueIsRefusedByNameOrAppliedAndReadBackAsGiven) {
    const AssistContext context = testing::MakeTestContext();
    int32_t cases = 0;
    for (const ValueCase& c : tavrin::testing::ValueCases()) {
        if (!c.field->toolCall) continue;
        cases += 1;
        // Every other step field well inside its range.
        std::string arguments = "{\"start_time_seconds\":60,\"duration_seconds\":30,\"throttle\":0.5,";
        const std::string name = "\"" + ArgumentName(c.field->key) + "\":";
        arguments.replace(arguments.find(name), arguments.find(',', arguments.find(name)) - arguments.find(name),
                          name + ArgumentText(c.value));
        arguments += "\"attitude\":\"normal\",\"engine_on\":true}";
        files::JsonValue parsed;
        std::string error;
        ASSERT_TRUE(files::ParseJson(arguments, parsed, error)) << arguments;
        const ToolCallResult call = ParseToolCall("add_sequence_step", parsed, context);
        const std::string argument = ArgumentName(c.field->key);
        if (std::isnan(c.value)) {
            // No JSON number is no number: a text in its place is refused by its argument's name.
            EXPECT_FALSE(call.ok) << c.name;
            EXPECT_EQ(call.error, "add_sequence_step's \"" + argument + "\" is \"a lot\"; it must be a number.")
                << c.name;
            continue;
        }
        ASSERT_TRUE(call.ok) << c.name << ": " << call.error;
        const ActionCheck check = ValidateActionRequest(call.request, context);
        EXPECT_EQ(check.code, c.accepted ? ActionCheck_Acceptable : ActionCheck_StepOutOfRange)
            << c.name << ": " << check.message << " (" << arguments << ")";
        if (!c.accepted) {
            // Named as the assistant spelt it, with the value as given.
            std::string named = tavrin::testing::NamedValue(*c.field, c.value);
            named.replace(0, std::strlen(c.field->key) + 2, "\"" + argument + "\"");
            EXPECT_EQ(std::string(check.message).rfind("add_sequence_step's " + named, 0), 0u)
                << c.name << ": " << check.message;
            continue;
        }
        engine::core::SequenceStep step = call.request.step;
        EXPECT_EQ(tavrin::testing::StepValue(step, *c.field), c.value) << c.name;
        // What the assistant applies is what a saved scenario holds when it is opened again.
        mission::ScenarioDescription d;
        mission::InitScenarioDescription(d);
        char message[256] = {};
        ASSERT_GE(mission::AddCraft(d, *mission::FindCatalogEntry("earth"), message, sizeof message), 0) << message;
        d.missionSequence.push_back(step);
        mission::ScenarioDescription read;
        mission::InitScenarioDescription(read);
        ASSERT_TRUE(files::ReadScenarioText(files::WriteScenarioJson(d), ".", read, message, sizeof message))
            << c.name << ": " << message;
        ASSERT_EQ(read.missionSequence.size(), 1u);
        EXPECT_EQ(tavrin::testing::StepValue(read.missionSequence[0], *c.field), c.value) << c.name;
    }
    EXPECT_EQ(cases, 24);  // start, duration and throttle, eight values each
}


// What a tool call asks for, as the plan applies it: -1 (or -2 for the step index) where not asked.
struct Applied {
    int32_t attitude = -1;
    int32_t engineOn = -1;
    int32_t stepIndex = -2;
    int32_t choice = -1;
    int32_t flag = -1;
};

struct CallCase {
    std::string tool;
    std::string arguments;  // the call's JSON input
    std::string refusal;    // "" when it is applied
    Applied applied;
};

const char* const kWords = "one of prograde, retrograde, normal, anti-normal, radial-out, radial-in, surface-prograde";

std::string Capitalised(std::string word) {
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

std::string Upper(std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

std::vector<CallCase> CallCases() {
    std::vector<CallCase> cases;
    const auto refused = [&](std::string tool, std::string arguments, std::string refusal) {
        cases.push_back({std::move(tool), std::move(arguments), std::move(refusal), {}});
    };
    const auto applied = [&](std::string tool, std::string arguments, Applied what) {
        cases.push_back({std::move(tool), std::move(arguments), "", what});
    };
    // Every attitude word, whatever its letters' case, names its mode, for a new step and an edit.
    const std::pair<const char*, int32_t> words[] = {
        {"prograde", 0}, {"retrograde", 1}, {"normal", 2}, {"anti-normal", 3},
        {"radial-out", 5}, {"radial-in", 6}, {"surface-prograde", 7}};
    for (const auto& [word, mode] : words) {
        for (const std::string& spelt : {std::string(word), Capitalised(word), Upper(word)}) {
            applied("add_sequence_step", "{\"attitude\":\"" + spelt + "\"}", {.attitude = mode});
            applied("edit_sequence_step", "{\"step_index\":2,\"attitude\":\"" + spelt + "\"}",
                    {.attitude = mode, .stepIndex = 1});
        }
    }
    // Any other word, or a number, a switch or null where a word belongs, is no direction to fly.
    for (const char* word : {"sideways", "radial in", "Radial_In", "retro", " retrograde", "prograde.", "custom", ""})
        refused("add_sequence_step", std::string("{\"attitude\":\"") + word + "\"}",
                std::string("add_sequence_step's \"attitude\" is \"") + word + "\"; it must be " + kWords + ".");
    for (const char* given : {"1", "0", "7", "true", "null"})
        refused("edit_sequence_step", std::string("{\"step_index\":1,\"attitude\":") + given + "}",
                std::string("edit_sequence_step's \"attitude\" is ") + given + "; it must be " + kWords + ".");
    refused("add_sequence_step", "{\"attitude\":[\"retrograde\"]}",
            std::string("add_sequence_step's \"attitude\" is a list; it must be ") + kWords + ".");
    // The same argument twice: the second is held to the schema too.
    refused("add_sequence_step", "{\"attitude\":\"retrograde\",\"attitude\":\"sideways\"}",
            std::string("add_sequence_step's \"attitude\" is \"sideways\"; it must be ") + kWords + ".");

    // A switch is true or false: a text, a number or null is neither, and never "off".
    applied("add_sequence_step", "{\"engine_on\":true}", {.engineOn = 1});
    applied("add_sequence_step", "{\"engine_on\":false}", {.engineOn = 0});
    for (const char* given : {"\"true\"", "\"false\"", "\"on\"", "1", "0", "null"})
        refused("add_sequence_step", std::string("{\"engine_on\":") + given + "}",
                std::string("add_sequence_step's \"engine_on\" is ") + given + "; it must be true or false.");
    applied("set_paused", "{\"enabled\":true}", {.flag = 1});
    refused("set_paused", "{\"enabled\":\"true\"}", "set_paused's \"enabled\" is \"true\"; it must be true or false.");
    refused("set_drag_enabled", "{\"enabled\":1}", "set_drag_enabled's \"enabled\" is 1; it must be true or false.");
    refused("set_presentation_mode", "{}", "set_presentation_mode needs \"enabled\", and the assistant left it out.");

    // A text where a number belongs, in every tool that takes one.
    for (const char* name : {"start_time_seconds", "duration_seconds", "throttle"})
        refused("add_sequence_step", std::string("{\"") + name + "\":\"0.5\"}",
                std::string("add_sequence_step's \"") + name + "\" is \"0.5\"; it must be a number.");
    refused("set_time_scale", "{\"value\":\"64\"}", "set_time_scale's \"value\" is \"64\"; it must be a number.");
    refused("set_cross_sectional_area", "{\"object_name\":\"ISS\",\"value\":true}",
            "set_cross_sectional_area's \"value\" is true; it must be a number.");
    refused("set_cross_sectional_area", "{\"object_name\":21,\"value\":2}",
            "set_cross_sectional_area's \"object_name\" is 21; it must be a text.");
    refused("add_sequence_step", "{\"label\":42}", "add_sequence_step's \"label\" is 42; it must be a text.");
    // A number of the right type outside its range is the plan's to refuse, by the same name.
    refused("add_sequence_step", "{\"throttle\":1.5}",
            "add_sequence_step's \"throttle\" is 1.5: The step's throttle must be from 0 to 100%.");
    refused("set_time_scale", "{\"value\":1e999}", "set_time_scale's \"value\" is infinite, outside 0.125 to 32768.");

    // A step number is a whole number from 1 to the count (two steps here), for an edit and a removal.
    for (const char* tool : {"edit_sequence_step", "remove_sequence_step"}) {
        applied(tool, "{\"step_index\":1}", {.stepIndex = 0});
        applied(tool, "{\"step_index\":2}", {.stepIndex = 1});
        applied(tool, "{\"step_index\":2.0}", {.stepIndex = 1});
        for (const auto& [given, named] : std::vector<std::pair<std::string, std::string>>{
                 {"2.5", "2.5"}, {"1.0000001", "1.0000001"}, {"0", "0"}, {"3", "3"}, {"-1", "-1"},
                 {"1e999", "infinite"}, {"-1e999", "minus infinite"}, {"4294967297", "4294967297"}})
            refused(tool, "{\"step_index\":" + given + "}",
                    std::string(tool) + "'s \"step_index\" is " + named + "; it must be a whole number from 1 to 2.");
        refused(tool, "{\"step_index\":\"2\"}",
                std::string(tool) + "'s \"step_index\" is \"2\"; it must be a whole number.");
    }
    // Input that is no object of named arguments is outside every schema, never a call of defaults
    // (a provider that gave none has its reader pass an empty object, tool_call_road_test.cpp).
    for (const char* given : {"[{\"attitude\":\"retrograde\"}]", "[1]", "5", "true", "null", "[]", "\"5\""})
        refused("add_sequence_step", given,
                "The assistant gave add_sequence_step input that is not an object of named arguments.");
    refused("add_sequence_step", "\"retrograde\"",
            "The assistant gave add_sequence_step arguments I could not read: a value is expected at line 1, "
            "column 1, not \"retrograde\".");
    applied("add_sequence_step", "{}", {});
    // A camera mode the same way.
    applied("set_camera_mode", "{\"mode\":1}", {.choice = 1});
    refused("set_camera_mode", "{\"mode\":2.5}", "set_camera_mode's \"mode\" is 2.5; it must be a whole number from 0 to 8.");
    refused("set_camera_mode", "{\"mode\":9}", "set_camera_mode's \"mode\" is 9; it must be a whole number from 0 to 8.");
    refused("set_camera_mode", "{\"mode\":\"chase\"}", "set_camera_mode's \"mode\" is \"chase\"; it must be a whole number.");

    // An argument the schema does not hold would be dropped and its default flown.
    refused("add_sequence_step", "{\"attitud\":\"retrograde\"}",
            "The assistant gave add_sequence_step \"attitud\", which that tool does not take.");
    refused("remove_sequence_step", "{\"step_index\":1,\"attitude\":\"normal\"}",
            "The assistant gave remove_sequence_step \"attitude\", which that tool does not take.");
    refused("set_paused", "{\"enabled\":true,\"seconds\":5}",
            "The assistant gave set_paused \"seconds\", which that tool does not take.");
    return cases;
}

// Every case through the call's reading and the plan's check: either it is refused, by one of them,
// with the sentence naming the argument and nothing queued, or the plan queues what the call asked.
TEST(ToolCallValues, EveryArgumentIsHeldToTheSchemaItWasOffered) {
    const AssistContext context = testing::MakeTestContext();
    ASSERT_EQ(context.stepCount, 2);
    for (const CallCase& c : CallCases()) {
        const std::string name = c.tool + " " + c.arguments;
        files::JsonValue parsed;
        std::string error;
        ASSERT_TRUE(files::ParseJson(c.arguments, parsed, error)) << name;
        const ToolCallResult call = ParseToolCall(c.tool.c_str(), parsed, context);
        std::string sentence = call.error;
        workspace::ActionQueue queue;
        workspace::ResetActionQueue(queue);
        bool queued = false;
        if (call.ok) {
            const ActionPlan plan = BuildActionPlan(1, "", &call.request, 1, context, AssistPolicy{});
            sentence = plan.steps[0].checkMessage;
            queued = EnqueueActionPlan(plan, queue) == EnqueuePlan_Applied;
            EXPECT_EQ(plan.valid, queued) << name;
        }
        if (!c.refusal.empty()) {
            EXPECT_FALSE(queued) << name;
            EXPECT_EQ(sentence, c.refusal) << name;
            continue;
        }
        ASSERT_TRUE(queued) << name << ": " << sentence;
        ASSERT_EQ(queue.count, 1) << name;
        const workspace::ActionRequest& request = queue.requests[0];
        EXPECT_EQ(request.action, workspace::FindActionByName(c.tool.c_str())->id) << name;
        if (c.applied.attitude >= 0) {
            EXPECT_TRUE(request.step.setAttitude) << name;
            EXPECT_EQ(request.step.attitude, c.applied.attitude) << name;
        }
        if (c.applied.engineOn >= 0) {
            EXPECT_TRUE(request.step.setEngine) << name;
            EXPECT_EQ(request.step.engineOn, c.applied.engineOn == 1) << name;
        }
        if (c.applied.stepIndex >= -1) {
            EXPECT_EQ(request.stepIndex, c.applied.stepIndex) << name;
        }
        if (c.applied.choice >= 0) {
            EXPECT_EQ(request.choice, c.applied.choice) << name;
        }
        if (c.applied.flag >= 0) {
            EXPECT_EQ(request.flag, c.applied.flag == 1) << name;
        }
    }
}

// The trajectory mode is a choice of two, and its schema says so: a whole number from 0 to 1, which
// is what the call's reading and the plan hold it to (tool_call_road_test.cpp).
TEST(ToolCallValues, TheTrajectoryModeSchemaAsksForAWholeNumber) {
    const workspace::WorkspaceAction& row = *workspace::FindActionByName("set_trajectory_mode");
    files::JsonValue schema;
    std::string error;
    ASSERT_TRUE(files::ParseJson(ToolInputSchema(row), schema, error)) << error;
    const files::JsonValue* value = files::JsonFindMember(*files::JsonFindMember(schema, "properties"), "value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(files::JsonStringMember(*value, "type"), "integer");
    EXPECT_EQ(files::JsonAsNumber(files::JsonFindMember(*value, "minimum"), -1), 0);
    EXPECT_EQ(files::JsonAsNumber(files::JsonFindMember(*value, "maximum"), -1), 1);
    // The time scale beside it stays a number of any fraction.
    files::JsonValue scale;
    ASSERT_TRUE(files::ParseJson(ToolInputSchema(*workspace::FindActionByName("set_time_scale")), scale, error));
    EXPECT_EQ(files::JsonStringMember(
                  *files::JsonFindMember(*files::JsonFindMember(scale, "properties"), "value"), "type"),
              "number");
}

// The words the schema offers are the words a call may use: every one of its "enum" reads back as a
// different mode, and the schema says what each optional step argument left out becomes, which is
// what a call that leaves it out gets.
TEST(ToolCallValues, TheSchemaNamesTheWordsAndDefaultsTheCallReads) {
    const AssistContext context = testing::MakeTestContext();
    for (int32_t id : {workspace::ActionId_AddSequenceStep, workspace::ActionId_EditSequenceStep}) {
        const workspace::WorkspaceAction& row = *workspace::FindActionById(id);
        files::JsonValue schema;
        std::string error;
        ASSERT_TRUE(files::ParseJson(ToolInputSchema(row), schema, error)) << error;
        const files::JsonValue& properties = *files::JsonFindMember(schema, "properties");
        const files::JsonValue* words = files::JsonFindMember(*files::JsonFindMember(properties, "attitude"), "enum");
        ASSERT_NE(words, nullptr);
        ASSERT_EQ(words->items.size(), 7u);
        const std::string index = id == workspace::ActionId_AddSequenceStep ? "" : "\"step_index\":1,";
        std::vector<int32_t> modes;
        for (const files::JsonValue& word : words->items) {
            const std::string call = "{" + index + "\"attitude\":\"" + word.text + "\"}";
            files::JsonValue arguments;
            ASSERT_TRUE(files::ParseJson(call, arguments, error));
            const ToolCallResult result = ParseToolCall(row.name, arguments, context);
            ASSERT_TRUE(result.ok) << word.text << ": " << result.error;
            EXPECT_EQ(std::count(modes.begin(), modes.end(), result.request.step.attitude), 0) << word.text;
            modes.push_back(result.request.step.attitude);
        }
        // "Left out: X." in each description; a call giving X asks for the same step as one leaving it out.
        for (const char* name : {"attitude", "engine_on", "throttle"}) {
            const std::string description =
                files::JsonStringMember(*files::JsonFindMember(properties, name), "description");
            const size_t at = description.find("Left out: ");
            ASSERT_NE(at, std::string::npos) << name << ": " << description;
            std::string stated = description.substr(at + 10);
            stated.pop_back();  // the full stop
            if (std::string(name) == "attitude") stated = "\"" + stated + "\"";
            files::JsonValue leftOut, given;
            ASSERT_TRUE(files::ParseJson("{" + index.substr(0, index.empty() ? 0 : index.size() - 1) + "}", leftOut, error));
            ASSERT_TRUE(files::ParseJson("{" + index + "\"" + name + "\":" + stated + "}", given, error))
                << stated;
            const ToolCallResult a = ParseToolCall(row.name, leftOut, context);
            const ToolCallResult b = ParseToolCall(row.name, given, context);
            ASSERT_TRUE(a.ok && b.ok) << name << ": " << a.error << b.error;
            EXPECT_TRUE(engine::core::SequenceStepsEqual(a.request.step, b.request.step)) << row.name << " " << name;
        }
    }
}

}  // namespace
}  // namespace tavrin::assist
