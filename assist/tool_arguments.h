// The arguments of the assistant's tools: one list per action row, which both writes the schema the
// model is offered and holds a tool call to it, so a word the schema names is a word the call may use
// and nothing else is. Also the checks the plan makes of the same arguments (action_plan.h), so a
// call read here and a request checked there are refused with the same sentence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/json.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::assist {

enum ToolArgumentKind : uint8_t {
    ToolArgument_Number = 0,       // "number": as given, 1e999 infinite; its range is the plan's to hold
    ToolArgument_WholeNumber = 1,  // "integer": without a fraction, within the range the check is given
    ToolArgument_Switch = 2,       // "boolean"
    ToolArgument_Text = 3,         // "string"
    ToolArgument_Attitude = 4,     // "string" with the attitude words as its "enum", case ignored
};

struct ToolArgument {
    const char* name;
    uint8_t kind;             // ToolArgumentKind
    bool required;
    bool bounded;             // the schema states minimum and maximum
    double minimum;
    double maximum;
    int32_t stepField;        // the step field it fills (mission::StepField_*), else -1
    std::string description;  // "" for none; states the default an optional argument left out takes
};

// The arguments of the row's tool, in the schema's order.
std::vector<ToolArgument> ToolArguments(const workspace::WorkspaceAction& row);
// True when the row's number argument names a choice rather than a quantity (the trajectory mode:
// 0 predicts a coast, 1 the burn continued): a whole number of its range, never a fraction to round.
bool ValueIsWholeNumber(const workspace::WorkspaceAction& row);

// A text the assistant gave, as a refusal shows it: quoted, its control characters escaped (a zero byte
// written \u0000, so the sentence is not cut there), cut at 40 bytes on a whole character with "…".
std::string QuotedGivenText(std::string_view text);

// The attitude words the schema offers, in its order, with the mode each names.
struct AttitudeWord {
    const char* word;
    int32_t mode;  // engine::core::AttitudeMode_*
};
const AttitudeWord* AttitudeWords(size_t& count);
// The mode the word names, letters compared without regard to case; false for any other text.
bool AttitudeFromWord(const std::string& word, int32_t& mode);
// The word of a mode; null for one the tools do not offer (the custom direction).
const char* AttitudeWordOf(int32_t mode);

// True when the member's JSON type is the argument's (and an attitude is one of the words). Otherwise
// false with "<tool>'s "<name>" is <what was given>; it must be <what the schema says>." A text
// holding a zero byte is refused ("...; it must be a text without a zero byte."): every reader of the
// field would stop there and take the start for the whole.
bool ArgumentHasItsType(const ToolArgument& argument, const files::JsonValue& value, const char* tool,
                        std::string& sentence);

// True when `value` is a whole number from `lowest` to `highest`; otherwise false with
// "<tool>'s "<name>" is <value>; it must be a whole number from <lowest> to <highest>."
bool WholeNumberInRange(double value, double lowest, double highest, const char* tool, const char* name,
                        std::string& sentence);
// The step number an edit or a removal names (counting from 1) held to the `stepCount` steps known:
// WholeNumberInRange over 1..stepCount, or "...; the mission sequence has no steps." when there are none.
bool StepNumberNamesAStep(double ordinal, int64_t stepCount, const char* tool, std::string& sentence);

}  // namespace tavrin::assist
