// The assistant's tool arguments and the checks a call's values meet before they become a request.
#include "assist/tool_arguments.h"

#include <cmath>

#include "engine/core/ascii_text.h"
#include "engine/core/physics_world.h"
#include "engine/core/text_field.h"
#include "mission/sequence_step_ranges.h"

namespace tavrin::assist {

using engine::core::LowerAscii;
using files::JsonValue;
using workspace::WorkspaceAction;

namespace {

// Lists the arguments that the tool for a workspace action takes, and checks given values with a
// sentence the model or engineer can read when one does not fit. ToolArguments derives the list
// from the action's row, ArgumentHasItsType compares a value's JSON type with the argument's kind,
// and two more checks cover whole-number ranges and step numbers. The checks share one contract:
// true leaves the sentence alone, false fills it. The attitude table serves word-to-code,
// code-to-word and the choices named in a refusal.
constexpr AttitudeWord kAttitudeWords[] = {
    {"prograde", engine::core::AttitudeMode_Prograde},
    {"retrograde", engine::core::AttitudeMode_Retrograde},
    {"normal", engine::core::AttitudeMode_Normal},
    {"anti-normal", engine::core::AttitudeMode_AntiNormal},
    {"radial-out", engine::core::AttitudeMode_RadialOut},
    {"radial-in", engine::core::AttitudeMode_RadialIn},
    {"surface-prograde", engine::core::AttitudeMode_SurfacePrograde},
};

// Lists and objects are named only by kind, so their content never fills the sentence.
std::string GivenText(const JsonValue& value) {
    switch (value.type) {
    case files::JsonType_Boolean: return value.boolean ? "true" : "false";
    case files::JsonType_Number: return mission::ValueText(value.number);
    case files::JsonType_String: return QuotedGivenText(value.text);
    case files::JsonType_Array: return "a list";
    case files::JsonType_Object: return "an object";
    default: return "null";
    }
}

std::string WantedText(uint8_t kind) {
    switch (kind) {
    case ToolArgument_Number: return "a number";
    case ToolArgument_WholeNumber: return "a whole number";
    case ToolArgument_Switch: return "true or false";
    case ToolArgument_Attitude: {
        std::string words = "one of ";
        // The choices come from the table, so a row added there also shows up in the refusal.
        for (size_t i = 0; i < sizeof kAttitudeWords / sizeof kAttitudeWords[0]; ++i) {
            if (i > 0) words += ", ";
            words += kAttitudeWords[i].word;
        }
        return words;
    }
    default: return "a text";
    }
}

// The braces fill ToolArgument by position, so their order must follow the order of its fields. A
// stepField of -1 means no StepField code is attached, as with engine_on and label.
ToolArgument Argument(const char* name, uint8_t kind, bool required, std::string description = {},
                      int32_t stepField = -1) {
    return {name, kind, required, false, 0.0, 0.0, stepField, std::move(description)};
}

// Argument leaves both limits at 0.0 with bounded false. Flag and limits are set together here, as
// 0 to 0 alone could not be told from having no limits.
ToolArgument Bounded(ToolArgument argument, double minimum, double maximum) {
    argument.bounded = true;
    argument.minimum = minimum;
    argument.maximum = maximum;
    return argument;
}

// The step a call's left-out arguments leave as they are (the request's default step), said in the
// schema so the model knows what leaving one out asks for.
void AddStepArguments(std::vector<ToolArgument>& arguments, bool editsAStep) {
    // Read from the default request and not written out as words, so the descriptions follow when
    // a default changes.
    const engine::core::SequenceStep defaults = workspace::MakeDefaultActionRequest().step;
    arguments.push_back(Argument("start_time_seconds", ToolArgument_Number, false,
                                 editsAStep ? "Mission time the step begins. Leave this out to keep the start of the "
                                              "step it replaces."
                                            : "Mission time the step begins. Leave this out for a step that should "
                                              "start when the engineer applies it.",
                                 mission::StepField_Start));
    arguments.push_back(Argument("duration_seconds", ToolArgument_Number, false,
                                 "How long the step lasts. Left out, the step has no end of its own.",
                                 mission::StepField_Duration));
    // Null when the default mode has no row in the table; adding a null pointer to a string is
    // undefined, hence the empty text in its place.
    const char* attitude = AttitudeWordOf(defaults.attitude);
    arguments.push_back(Argument("attitude", ToolArgument_Attitude, false,
                                 std::string("Where the craft points. Left out: ") + (attitude ? attitude : "") + ".",
                                 mission::StepField_Attitude));
    arguments.push_back(Argument("engine_on", ToolArgument_Switch, false,
                                 std::string("Turns the engine on (true) or off (false). Left out: ") +
                                     (defaults.engineOn ? "true" : "false") + "."));
    // The limits come from the mission's own range for this field, so the schema does not keep a
    // second copy of them.
    const mission::SequenceStepRange& throttle = mission::GetSequenceStepRange(mission::StepField_Throttle);
    arguments.push_back(Bounded(Argument("throttle", ToolArgument_Number, false,
                                         "Throttle as a fraction. Left out: " +
                                             files::FormatJsonNumber(defaults.throttle) + ".",
                                         mission::StepField_Throttle),
                                throttle.minimum, throttle.maximum));
    arguments.push_back(Argument("label", ToolArgument_Text, false));
}

}  // namespace

std::string QuotedGivenText(std::string_view text) { return engine::core::QuotedForSentence(text, 40, "\xE2\x80\xA6"); }

// This action's value picks between two predictions, 0 or 1, so a fraction such as 0.5 has no
// meaning even though the action's kind is a plain number.
bool ValueIsWholeNumber(const WorkspaceAction& row) { return row.id == workspace::ActionId_SetTrajectoryMode; }

// Hands out the table itself, which lives as long as the program; the caller frees nothing and
// must stay below count.
const AttitudeWord* AttitudeWords(size_t& count) {
    count = sizeof kAttitudeWords / sizeof kAttitudeWords[0];
    return kAttitudeWords;
}

bool AttitudeFromWord(const std::string& word, int32_t& mode) {
    for (const AttitudeWord& row : kAttitudeWords) {
        const std::string_view known = row.word;
        // Equal length comes first: it keeps the loop inside both texts and demands a whole-word
        // match, so "normal" does not match "anti-normal".
        bool same = known.size() == word.size();
        // Only the incoming word is lowered, so "Retrograde" matches, while the table's own words
        // must be kept in lower case.
        for (size_t i = 0; same && i < known.size(); ++i) same = LowerAscii(word[i]) == known[i];
        if (same) {
            mode = row.mode;
            return true;
        }
    }
    return false;
}

// Null for a mode without a row, which callers must check before using it as text.
const char* AttitudeWordOf(int32_t mode) {
    for (const AttitudeWord& row : kAttitudeWords)
        if (row.mode == mode) return row.word;
    return nullptr;
}

std::vector<ToolArgument> ToolArguments(const WorkspaceAction& row) {
    std::vector<ToolArgument> arguments;
    // Independent of the argument kind below, so an action can need an object and a value, and the
    // object's name then comes first.
    if (row.needsObject)
        arguments.push_back(Argument("object_name", ToolArgument_Text, true,
                                     "Name of the object to act on, exactly as it appears in the mission context."));
    switch (row.argumentKind) {
    case workspace::ActionArgument_Boolean: arguments.push_back(Argument("enabled", ToolArgument_Switch, true)); break;
    case workspace::ActionArgument_Number:
        if (ValueIsWholeNumber(row))
            arguments.push_back(Bounded(Argument("value", ToolArgument_WholeNumber, true,
                                                 "0 predicts where the craft goes if propulsion cuts off now; 1 if "
                                                 "the current thrust continues."),
                                        row.minimum, row.maximum));
        else
            arguments.push_back(Bounded(Argument("value", ToolArgument_Number, true), row.minimum, row.maximum));
        break;
    case workspace::ActionArgument_CameraMode:
        arguments.push_back(Bounded(Argument("mode", ToolArgument_WholeNumber, true), row.minimum, row.maximum));
        break;
    case workspace::ActionArgument_SequenceStep:
        // A removal takes only the step it removes: anything else the model sent would be dropped.
        if (row.id != workspace::ActionId_RemoveSequenceStep)
            AddStepArguments(arguments, row.id != workspace::ActionId_AddSequenceStep);
        // Adding thus takes the step's fields without an index, removing takes the index alone,
        // and any other step action takes both.
        if (row.id != workspace::ActionId_AddSequenceStep)
            arguments.push_back(Argument("step_index", ToolArgument_WholeNumber, true,
                                         "Which existing step, counting from 1 as the mission context lists them."));
        break;
    // A kind without a case adds nothing; the list is then empty or holds just the object's name.
    default: break;
    }
    return arguments;
}

bool ArgumentHasItsType(const ToolArgument& argument, const JsonValue& value, const char* tool, std::string& sentence) {
    bool fits = false;
    switch (argument.kind) {
    case ToolArgument_Number:
    // Only the JSON type counts here, so 2.5 passes for a whole number too; WholeNumberInRange is
    // the check that refuses it.
    case ToolArgument_WholeNumber: fits = value.type == files::JsonType_Number; break;
    case ToolArgument_Switch: fits = value.type == files::JsonType_Boolean; break;
    case ToolArgument_Attitude: {
        int32_t mode = 0;
        // The mode is thrown away; the lookup only tells whether the word is known.
        fits = value.type == files::JsonType_String && AttitudeFromWord(value.text, mode);
        break;
    }
    default: fits = value.type == files::JsonType_String; break;
    }
    // A std::string can hold a zero byte, but a C string ends at it, so "ab", zero, "cd" would
    // later read as "ab". It is looked for only when the type fits, so a wrong type is reported as
    // such.
    const bool zeroByte = fits && value.type == files::JsonType_String && value.text.find('\0') != std::string::npos;
    if (fits && !zeroByte) return true;
    sentence = std::string(tool) + "'s \"" + argument.name + "\" is " + GivenText(value) + "; it must be " +
               (zeroByte ? "a text without a zero byte" : WantedText(argument.kind)) + ".";
    return false;
}

bool WholeNumberInRange(double value, double lowest, double highest, const char* tool, const char* name,
                        std::string& sentence) {
    // Both ends belong to the range. From 1 to 5, 3 passes, 2.5 fails because its truncation is 2,
    // and 6 is too high. NaN and the infinities fail at the first test.
    if (std::isfinite(value) && value == std::trunc(value) && value >= lowest && value <= highest) return true;
    sentence = std::string(tool) + "'s \"" + name + "\" is " + mission::ValueText(value) +
               "; it must be a whole number from " + mission::ValueText(lowest) + " to " +
               mission::ValueText(highest) + ".";
    return false;
}

bool StepNumberNamesAStep(double ordinal, int64_t stepCount, const char* tool, std::string& sentence) {
    // Steps count from 1: with three of them, 1 to 3 pass, and 0 and 4 do not. An empty sequence
    // is kept out of this call, since its refusal would ask for a number "from 1 to 0".
    if (stepCount > 0)
        return WholeNumberInRange(ordinal, 1.0, static_cast<double>(stepCount), tool, "step_index", sentence);
    sentence = std::string(tool) + "'s \"step_index\" is " + mission::ValueText(ordinal) +
               "; the mission sequence has no steps.";
    return false;
}

}  // namespace tavrin::assist
