// The assistant's step tool calls meet the one table of values (tests/mission/value_cases.h): a number
// as the model gave it (1e999 stays infinite, a text stays no number) is refused by name before the
// step can be applied; one inside is applied as given, and a scenario holding it is written and read
// back identical.
#include <gtest/gtest.h>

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
        ASSERT_TRUE(call.ok) << c.name << ": " << call.error;
        const ActionCheck check = ValidateActionRequest(call.request, context);
        EXPECT_EQ(check.code, c.accepted ? ActionCheck_Acceptable : ActionCheck_StepOutOfRange)
            << c.name << ": " << check.message << " (" << arguments << ")";
        if (!c.accepted) {
            const std::string named = tavrin::testing::NamedValue(*c.field, c.value);
            EXPECT_NE(std::string(check.message).find(named), std::string::npos) << c.name << ": " << check.message;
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

}  // namespace
}  // namespace tavrin::assist
