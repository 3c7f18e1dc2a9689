// The system prompt, the mission context text, the tool schemas and tool calls read back.
#include <gtest/gtest.h>

#include <string>

#include "assist/assist_config.h"
#include "assist/assist_prompt.h"
#include "assist_test_support.h"

namespace tavrin::assist {
namespace {

using namespace workspace;
using files::JsonFindMember;
using files::JsonValue;
using testing::Parse;

// Resumes the search one byte after each hit, not after the whole match, so overlapping matches
// count separately: "aa" is found twice in "aaa". The callers pass patterns that cannot overlap
// themselves, such as "\n- ", so there the result is a plain count of lines.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The first argument of DecodeAssistPolicy packs settings in two-bit fields. 1u << 2 puts 1 in the
// second field and adds the routine sentence; 1u puts 1 in the lowest field alone, and the prompt
// must then stay byte for byte the default one.
TEST(AssistSystemPrompt, RoutineSentenceOnlyWhenChangesApplyThemselves) {
    const std::string plain = AssistSystemPrompt(AssistPolicy{});
    const std::string automatic = AssistSystemPrompt(DecodeAssistPolicy(1u << 2, 0));
    const std::string readOnlyAutomatic = AssistSystemPrompt(DecodeAssistPolicy(1u, 0));
    const char kRoutine[] = "- The engineer has allowed routine changes to be applied without being asked each time";
    EXPECT_EQ(plain.find(kRoutine), std::string::npos);
    EXPECT_EQ(readOnlyAutomatic, plain);
    // Together these two lines prove that the automatic prompt is the plain prompt with the
    // sentence appended: the first part must match in full, and the first place the sentence
    // occurs must be exactly where the plain text ends.
    EXPECT_EQ(automatic.substr(0, plain.size()), plain);
    EXPECT_EQ(automatic.find(kRoutine), plain.size());
    // rfind with position 0 can match at offset 0 alone, so this is a starts-with test that does
    // not scan the rest of the prompt.
    EXPECT_EQ(plain.rfind("You are Mission Assist, built into Tavrin OVL", 0), 0u);
    const std::string ending = "why you should do it rather than only describing.\n";
    EXPECT_EQ(plain.substr(plain.size() - ending.size()), ending);
    // Twenty-one bulleted instructions under four headings.
    EXPECT_EQ(CountOf(plain, "\n- "), 21u);
    // The pattern needs a line feed before the dash. The appended bullet is counted because the
    // plain prompt ends in a line feed, which is why the ending checked above matters: without it
    // the new bullet would run on from the last sentence and the count would stay 21.
    EXPECT_EQ(CountOf(automatic, "\n- "), 22u);
    EXPECT_NE(plain.find("Proposing changes:\n- You have tools"), std::string::npos);
    EXPECT_NE(plain.find("\n\nWhat the simulator can and cannot do:\n"), std::string::npos);
}

// Compares the whole text at once, so a change of wording, spacing, line order or rounding in
// BuildMissionContext fails here. The objects come from MakeTestContext in the order Earth, Moon,
// ISS, Station A, Station B. The fields set below move lines away from their defaults, while
// Earth, Moon and Station B keep the short form.
TEST(BuildMissionContext, FullText) {
    AssistContext context = testing::MakeTestContext();
    engine::core::CopyTextField(context.missionName, sizeof context.missionName, "LEO Demo");
    engine::core::CopyTextField(context.clockText, sizeof context.clockText, "0:00:01:05");
    context.paused = false;
    context.timeScale = 10;
    engine::core::CopyTextField(context.objects[2].parentName, sizeof context.objects[2].parentName, "Earth");
    // The mass is written with four significant digits, so 419725 becomes 4.197e+05, and the speed
    // with one decimal, so 7660.44 becomes 7660.4.
    context.objects[2].mass = 419725;
    context.objects[2].parentSpeed = 7660.44;
    // An object with a situation gets that sentence after a colon, followed by "Mass" as a new
    // sentence. One without it, like Station B, gets ", mass" straight after its kind, and with no
    // parent named it has no speed part either.
    engine::core::CopyTextField(context.objects[2].situation, sizeof context.objects[2].situation,
                                "Powered spacecraft in low orbit around Earth, about 408.00 km altitude.");
    engine::core::CopyTextField(context.objects[3].parentName, sizeof context.objects[3].parentName, "Earth");
    engine::core::CopyTextField(context.objects[3].situation, sizeof context.objects[3].situation,
                                "Powered spacecraft on the surface of Earth.");
    context.objects[3].parentSpeed = 408.3;
    context.propellantCapacity = 1000;
    context.propellantRemaining = 500;
    context.dryMass = 2000;
    context.specificImpulse = 311;
    context.maxThrust = 4000;
    context.throttlePercent = 40;
    context.propellantPercent = 50;
    context.approachAssessed = true;
    // Held in metres and printed in kilometres with one decimal: 12345 becomes 12.3 km. The
    // closing speed is rounded to a whole number, so 3.4 prints as 3.
    context.approachDistance = 12345;
    context.approachTime = 600;
    context.approachClosingSpeed = 3.4;
    // State 2 is printed as [done]. The second step keeps the state from MakeTestContext and
    // prints as [planned], so both words are covered.
    context.steps[0].state = 2;
    engine::core::CopyTextField(context.steps[0].description, sizeof context.steps[0].description, "Prograde + hold 20 s");
    engine::core::CopyTextField(context.steps[0].timeText, sizeof context.steps[0].timeText, "T+00:10");
    // This is a bare count that needs no step data behind it. It yields the closing line of the
    // sequence, which tells the reader of the prompt that the list is not complete.
    context.omittedSteps = 3;
    const std::string text = BuildMissionContext(context);
    EXPECT_EQ(text,
              "MISSION CONTEXT (what the engineer is looking at right now)\n"
              "Mission: LEO Demo\n"
              "Clock: 0:00:01:05 (running, time scale 10x)\n"
              "Model fidelity: unknown\n"
              "Evidence badge: Unvalidated\n"
              "Force models active: gravity\n"
              "Controlled craft: none\n"
              "Selected: nothing\n"
              "\nObjects:\n"
              "- Earth (celestial body), mass 0 kg\n"
              "- Moon (celestial body), mass 0 kg\n"
              "- ISS (spacecraft): Powered spacecraft in low orbit around Earth, about 408.00 km altitude. Mass "
              "4.197e+05 kg, speed relative to Earth 7660.4 m/s\n"
              "- Station A (spacecraft): Powered spacecraft on the surface of Earth. Mass 0 kg, speed relative to "
              "Earth 408.3 m/s\n"
              "- Station B (spacecraft), mass 0 kg\n"
              "\nPropulsion: throttle 40%, propellant 50%, engine not latched\n"
              "Propellant remaining: 500 kg of 1000 kg capacity. Dry mass: 2000 kg. Specific impulse: 311 s. Max "
              "thrust: 4000 N.\n"
              "Predicted trajectory: not shown\n"
              "Closest approach to the other craft: 12.3 km at T+600 s, closing at 3 m/s\n"
              "\nMission sequence:\n"
              "- step 1 at T+00:10: Prograde + hold 20 s [done]\n"
              "- step 2 at T+0: Circularise [planned]\n"
              "- (3 further steps are not listed)\n");
}

// Fractions must not be rounded to whole numbers, or 0.125 and 0.25 would both read as 0x. The
// closing parenthesis belongs to each expected text because a flown rate is written before it; a
// stray flown part would therefore fail the match.
TEST(BuildMissionContext, TimeScalesBelowOneKeepTheirDigits) {
    const struct {
        double scale;
        const char* text;
    } kCases[] = {{0.125, "time scale 0.125x)"}, {0.25, "time scale 0.25x)"}, {0.5, "time scale 0.5x)"},
                  {1, "time scale 1x)"},         {10, "time scale 10x)"},      {32768, "time scale 32768x)"}};
    for (const auto& c : kCases) {
        AssistContext context;
        InitAssistContext(context);
        context.timeScale = c.scale;
        EXPECT_NE(BuildMissionContext(context).find(c.text), std::string::npos) << c.scale;
    }
    // Frames that fly less than the time scale: the assistant is told what the clock flies.
    AssistContext context;
    // With 600 asked for and 320 flown, both rates appear, parted by a middle dot. The dot is
    // given as its two UTF-8 bytes, and the space after \xB7 also ends the hex escape before the
    // digits of 320.
    InitAssistContext(context);
    context.timeScale = 600;
    context.flownTimeScale = 320;
    EXPECT_NE(BuildMissionContext(context).find("time scale 600x \xC2\xB7 320x flown)"), std::string::npos);
}

// Uses one context twice: first as InitAssistContext leaves it, where the realism line is absent
// and the other parts say outright that there is nothing to report, then with those fields filled
// in.
TEST(BuildMissionContext, OptionalLines) {
    AssistContext context;
    InitAssistContext(context);
    std::string text = BuildMissionContext(context);
    EXPECT_EQ(text.find("Realism note"), std::string::npos);
    EXPECT_NE(text.find("Mission: unnamed\nClock: T+0 (paused, time scale 1x)\n"), std::string::npos);
    EXPECT_NE(text.find("No propulsion properties on the controlled craft.\n"), std::string::npos);
    EXPECT_NE(text.find("Closest approach: not assessed\n"), std::string::npos);
    EXPECT_NE(text.find("\nMission sequence:\n- no steps scripted yet\n"), std::string::npos);

    engine::core::CopyTextField(context.realismNote, sizeof context.realismNote, "Atmosphere is approximate.");
    context.trajectoryShown = true;
    context.trajectorySeconds = 5400;
    // Fills 16 entries under one name, so that CountOf can show below that each listed object gets
    // a line of its own. The four omitted objects exist as a number alone and must not add lines
    // to that count.
    for (int i = 0; i < 16; ++i) context.objects[i] = testing::MakeObject(100 + i, 3, "Sat");
    context.objectCount = 16;
    context.omittedObjects = 4;
    text = BuildMissionContext(context);
    EXPECT_NE(text.find("Realism note: Atmosphere is approximate.\n"), std::string::npos);
    EXPECT_NE(text.find("Predicted trajectory: coast, no termination after 5400 s\n"), std::string::npos);
    EXPECT_EQ(CountOf(text, "- Sat (spacecraft)"), 16u);
    EXPECT_NE(text.find("- (4 further objects are not listed here, so do not describe this as the whole scenario)\n"),
              std::string::npos);

    std::string line;
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // for the call. 600 bytes are more than one line holds: the text is cut, and the line feed
    // must still be there, or the next line would run on from this one.
    AppendContextLine(line, "%s", std::string(600, 'z').c_str());
    EXPECT_EQ(line.size(), 512u);  // 511 bytes and the line feed
}

TEST(ToolInputSchema, Shapes) {
    struct Case {
        int32_t action;
        const char* schema;
    };
    // These are exact strings, so the order of the JSON members matters as well as their content.
    // "object_name" appears only for the action here that works on an object, and the number
    // limits differ by action: a time scale runs from 0.125 to 32768, an area from 0 to 10000.
    const Case kCases[] = {
        {ActionId_ResetRun, R"({"type":"object","properties":{},"required":[],"additionalProperties":false})"},
        {ActionId_SetTimeScale,
         R"({"type":"object","properties":{"value":{"type":"number","minimum":0.125,"maximum":32768}},"required":["value"],"additionalProperties":false})"},
        {ActionId_SetCrossSectionalArea,
         R"({"type":"object","properties":{"object_name":{"type":"string","description":"Name of the object to act on, exactly as it appears in the mission context."},"value":{"type":"number","minimum":0,"maximum":10000}},"required":["object_name","value"],"additionalProperties":false})"},
        {ActionId_SetCameraMode,
         R"({"type":"object","properties":{"mode":{"type":"integer","minimum":0,"maximum":8}},"required":["mode"],"additionalProperties":false})"},
        {ActionId_RemoveSequenceStep,
         R"({"type":"object","properties":{"step_index":{"type":"integer","description":"Which existing step, counting from 1 as the mission context lists them."}},"required":["step_index"],"additionalProperties":false})"},
        {ActionId_SetPaused,
         R"({"type":"object","properties":{"enabled":{"type":"boolean"}},"required":["enabled"],"additionalProperties":false})"},
    };
    for (const Case& c : kCases) EXPECT_EQ(ToolInputSchema(*FindActionById(c.action)), c.schema) << c.action;

    // The two step schemas are parsed and compared by their differences. Adding has no
    // "step_index" and requires nothing, so a call with no arguments fits its schema; editing
    // requires exactly "step_index".
    const JsonValue add = Parse(ToolInputSchema(*FindActionById(ActionId_AddSequenceStep)));
    const JsonValue edit = Parse(ToolInputSchema(*FindActionById(ActionId_EditSequenceStep)));
    EXPECT_EQ(JsonFindMember(*JsonFindMember(add, "properties"), "step_index"), nullptr);
    EXPECT_TRUE(JsonFindMember(add, "required")->items.empty());
    // Reads the second member of the attitude schema by position, so reordering those members
    // breaks this check. Its seven entries match the seven attitude names that the ParseToolCall
    // test walks through.
    EXPECT_EQ(JsonFindMember(*JsonFindMember(add, "properties"), "attitude")->members[1].value.items.size(), 7u);
    ASSERT_EQ(JsonFindMember(edit, "required")->items.size(), 1u);
    EXPECT_EQ(JsonFindMember(edit, "required")->items[0].text, "step_index");
    // Two members, as in the schema for removing a step: a type and a description, with no minimum
    // or maximum. The range depends on how many steps the mission has, so ParseToolCall checks it
    // against the context.
    EXPECT_EQ(JsonFindMember(*JsonFindMember(edit, "properties"), "step_index")->members.size(), 2u);
}

// The same tools are written in two layouts. One has the name, "input_schema" and "strict"
// directly in each entry; the other wraps the name and "parameters" in a "function" object and has
// no "strict" beside it. The entry counts must agree, since the policy and not the layout decides
// what is offered.
TEST(BuildToolDefinitions, BothFormsFollowThePolicy) {
    const AssistPolicy defaults{};
    const JsonValue anthropic = Parse(BuildToolDefinitions(AssistProvider_Anthropic, defaults));
    const JsonValue chat = Parse(BuildToolDefinitions(AssistProvider_Groq, defaults));
    ASSERT_EQ(anthropic.items.size(), 28u);  // 34 rows less the six not offered
    ASSERT_EQ(chat.items.size(), 28u);
    EXPECT_EQ(files::JsonStringMember(anthropic.items[0], "name"), "select_object");
    EXPECT_EQ(anthropic.items[0].members[2].key, "input_schema");
    EXPECT_TRUE(JsonFindMember(anthropic.items[0], "strict")->boolean);
    EXPECT_EQ(files::JsonStringMember(chat.items[0], "type"), "function");
    const JsonValue* function = JsonFindMember(chat.items[0], "function");
    EXPECT_EQ(files::JsonStringMember(*function, "name"), "select_object");
    EXPECT_NE(JsonFindMember(*function, "parameters"), nullptr);
    EXPECT_EQ(JsonFindMember(chat.items[0], "strict"), nullptr);

    // The second argument holds two bits per action, at bit 2 * id. Setting both withholds that
    // one tool, so the count drops from 28 to 27 in either layout.
    const AssistPolicy noPause = DecodeAssistPolicy(0, 3ull << (2 * ActionId_SetPaused));
    for (int32_t provider : {1, 2}) {
        const std::string tools = BuildToolDefinitions(provider, noPause);
        EXPECT_EQ(tools.find("\"set_paused\""), std::string::npos);
        EXPECT_EQ(Parse(tools).items.size(), 27u);
    }
    // Puts 2 in each of the three two-bit fields (2 + 8 + 32 = 42), which withholds every tool.
    // The result must still be an empty JSON array, not an empty string, so that it can be placed
    // in a request as it is.
    const AssistPolicy nothing = DecodeAssistPolicy(2 | (2 << 2) | (2 << 4), 0);
    EXPECT_EQ(BuildToolDefinitions(AssistProvider_Anthropic, nothing), "[]");
}

TEST(ResolveObjectName, Cases) {
    const AssistContext context = testing::MakeTestContext();
    struct Case {
        const char* name;
        bool ok;
        uint64_t id;
        const char* error;
    };
    // Case is ignored, and a partial name is enough when it fits one object: "moo" gives the Moon,
    // while "station" fits two and is refused with both named. A control character is shown
    // escaped in the message. Its literal is split in two because the 2 that follows would
    // otherwise be read as part of the hex escape.
    const Case kCases[] = {
        {"iss", true, 21, ""},
        {"station a", true, 22, ""},
        {"moo", true, 12, ""},
        {"station", false, 0, "\"station\" could mean Station A or Station B, so I did not choose one."},
        {"Mars", false, 0, "There is no object called \"Mars\" here."},
        {"Mars\xC2\x9B" "2J", false, 0, "There is no object called \"Mars\\u009b2J\" here."},
        {"", false, 0, "No object was named."},
        {nullptr, false, 0, "No object was named."},
    };
    for (const Case& c : kCases) {
        uint64_t id = 0;
        std::string error;
        EXPECT_EQ(ResolveObjectName(context, c.name, id, error), c.ok) << (c.name ? c.name : "null");
        // The id is compared on success alone, so nothing is promised about it after a failure.
        // The error is compared both ways, which means a successful lookup has to leave it empty.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.name;
        }
        EXPECT_EQ(error, c.error) << (c.name ? c.name : "null");
    }
    uint64_t id = 0;
    std::string error;
    // The message quotes the name it could not find, so a name of 400 bytes has to be shortened to
    // keep the whole message within 159 bytes.
    EXPECT_FALSE(ResolveObjectName(context, std::string(400, 'q').c_str(), id, error));
    EXPECT_LE(error.size(), 159u);
}

TEST(ParseToolCall, Cases) {
    const AssistContext context = testing::MakeTestContext();
    struct Case {
        const char* tool;
        const char* arguments;
        bool ok;
        const char* error;
    };
    // Covers a tool name that is not known, a needed argument that is missing, and input that is
    // not an object. An unnamed object is reported in the same words as ResolveObjectName uses.
    // Where the call succeeds, the error must be empty.
    const Case kCases[] = {
        {"warp", "{}", false, "The assistant asked for \"warp\", which is not something this workspace does."},
        {"delete_run", "{\"value\":0}", false,
         "The assistant asked for \"delete_run\", which is not something this workspace does."},
        {"set_time_scale", "{}", false, "The assistant did not say what value to use."},
        {"edit_sequence_step", "{\"label\":\"x\"}", false, "The assistant did not say which step it meant."},
        {"set_pressure_drag_coefficient", "{\"value\":2}", false, "No object was named."},
        {"set_pressure_drag_coefficient", "{\"object_name\":\"ISS\",\"value\":2}", true, ""},
        {"reset_run", "{}", true, ""},
        {"reset_run", "[]", false, "The assistant gave reset_run input that is not an object of named arguments."},
    };
    for (const Case& c : kCases) {
        const ToolCallResult result = ParseToolCall(c.tool, Parse(c.arguments), context);
        EXPECT_EQ(result.ok, c.ok) << c.tool;
        EXPECT_EQ(result.error, c.error) << c.tool;
    }
    EXPECT_EQ(ParseToolCall(nullptr, Parse("{}"), context).error,
              "The assistant asked for \"\", which is not something this workspace does.");

    // A whole number stands for itself: a fraction or one past the range is no camera mode to round.
    ToolCallResult camera = ParseToolCall("set_camera_mode", Parse("{\"mode\":2}"), context);
    EXPECT_TRUE(camera.ok);
    EXPECT_EQ(camera.request.choice, 2);
    ToolCallResult fraction = ParseToolCall("set_camera_mode", Parse("{\"mode\":2.9}"), context);
    EXPECT_FALSE(fraction.ok);
    EXPECT_EQ(fraction.error, "set_camera_mode's \"mode\" is 2.9; it must be a whole number from 0 to 8.");
    // The range has to be checked while the value is still a double: converting 1e300 to an
    // integer type is undefined in C++, so a check made after the conversion could not be relied
    // on.
    ToolCallResult huge = ParseToolCall("set_camera_mode", Parse("{\"mode\":1e300}"), context);
    EXPECT_FALSE(huge.ok);
    EXPECT_EQ(huge.error, "set_camera_mode's \"mode\" is 1e+300; it must be a whole number from 0 to 8.");
    // A required switch left out is not "off".
    ToolCallResult paused = ParseToolCall("set_paused", Parse("{}"), context);
    EXPECT_FALSE(paused.ok);
    EXPECT_EQ(paused.error, "set_paused needs \"enabled\", and the assistant left it out.");

    // Steps are counted from 1 in the mission context and from 0 in the request, so 1 becomes 0.
    // No start was given, which sets startAfterLastStep; for an edit, BuildActionPlan then keeps
    // the start the step already has.
    ToolCallResult edit = ParseToolCall("edit_sequence_step", Parse("{\"step_index\":1}"), context);
    ASSERT_TRUE(edit.ok);
    EXPECT_EQ(edit.request.stepIndex, 0);
    EXPECT_TRUE(edit.request.startAfterLastStep);
    // Members left out keep the default step: prograde, engine set off, throttle 0.
    EXPECT_TRUE(edit.request.step.setAttitude);
    EXPECT_EQ(edit.request.step.attitude, 0);
    EXPECT_TRUE(edit.request.step.setEngine);
    EXPECT_FALSE(edit.request.step.engineOn);
    // The upper limit in the message is the number of steps in the test context, which is 2. The
    // call below uses exactly that limit and gets index 1.
    ToolCallResult lowest = ParseToolCall("remove_sequence_step", Parse("{\"step_index\":-1e300}"), context);
    EXPECT_FALSE(lowest.ok);
    EXPECT_EQ(lowest.error, "remove_sequence_step's \"step_index\" is -1e+300; it must be a whole number from 1 to 2.");
    ToolCallResult remove = ParseToolCall("remove_sequence_step", Parse("{\"step_index\":2}"), context);
    EXPECT_TRUE(remove.ok);
    EXPECT_EQ(remove.request.stepIndex, 1);

    ToolCallResult add = ParseToolCall(
        "add_sequence_step",
        Parse(R"({"start_time_seconds":20,"duration_seconds":30,"attitude":"radial-in","engine_on":true,"throttle":0.7,)"
              R"("label":"A label that is well beyond forty-seven bytes long, really"})"),
        context);
    ASSERT_TRUE(add.ok);
    EXPECT_EQ(add.request.action, ActionId_AddSequenceStep);
    // A new step addresses no existing one, so the index is -1 and not 0, which would mean the
    // first step. The start given in the call also clears startAfterLastStep.
    EXPECT_EQ(add.request.stepIndex, -1);
    EXPECT_FALSE(add.request.startAfterLastStep);
    EXPECT_EQ(add.request.step.start, 20);
    EXPECT_TRUE(add.request.step.hasDuration);
    EXPECT_EQ(add.request.step.duration, 30);
    EXPECT_TRUE(add.request.step.setAttitude);
    EXPECT_EQ(add.request.step.attitude, 6);
    EXPECT_TRUE(add.request.step.setEngine && add.request.step.engineOn);
    EXPECT_TRUE(add.request.step.setThrottle);
    EXPECT_EQ(add.request.step.throttle, 0.7);
    // The label is cut to 47 bytes including its mark: 44 bytes of text and the 3-byte UTF-8
    // ellipsis.
    EXPECT_STREQ(add.request.step.label, "A label that is well beyond forty-seven byte\xE2\x80\xA6");

    const char* const attitudes[] = {"prograde",  "retrograde", "normal",          "anti-normal",
                                     "radial-out", "radial-in", "surface-prograde"};
    // The codes are not the positions in the list: 4 is skipped, so "radial-out" is 5 though it
    // stands at index 4. Adding a name means adding its code at the same place here.
    const int32_t codes[] = {0, 1, 2, 3, 5, 6, 7};
    for (int i = 0; i < 7; ++i) {
        const std::string arguments = std::string("{\"attitude\":\"") + attitudes[i] + "\"}";
        EXPECT_EQ(ParseToolCall("add_sequence_step", Parse(arguments), context).request.step.attitude, codes[i])
            << attitudes[i];
    }
    // add_sequence_step takes no step number: one given is refused, not passed over.
    EXPECT_EQ(ParseToolCall("add_sequence_step", Parse("{\"step_index\":5}"), context).error,
              "The assistant gave add_sequence_step \"step_index\", which that tool does not take.");
}

}  // namespace
}  // namespace tavrin::assist
