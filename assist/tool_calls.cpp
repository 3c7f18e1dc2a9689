// A language model's tool call back into a workspace request.
#include <cmath>
#include <cstring>

#include "assist/assist_prompt.h"
#include "assist/tool_arguments.h"
#include "engine/core/ascii_text.h"
#include "engine/core/text_compare.h"
#include "engine/core/text_field.h"

namespace tavrin::assist {

using engine::core::ContainsIgnoringCase;
using engine::core::LowerAscii;
using files::JsonFindMember;
using files::JsonValue;

namespace {

bool EqualsIgnoringCase(const char* a, const char* b) {
    while (*a != '\0' && *b != '\0' && LowerAscii(*a) == LowerAscii(*b)) ++a, ++b;
    return *a == '\0' && *b == '\0';
}

// A number the assistant gave, as it gave it: 1e999 stays infinite, so the step's check refuses it by
// name instead of flying a default in its place. Its type is checked before it is read.
double GivenNumber(const JsonValue* value) { return files::JsonAsReadNumber(value, std::nan("")); }

std::string LeftOut(const char* tool, const char* name) {
    return std::string(tool) + " needs \"" + name + "\", and the assistant left it out.";
}

// The call's input as its object of arguments. Providers send it as an object (the Messages form's
// "input", and some chat-completions servers) or as a text holding one (chat-completions
// "arguments"); both come here. A text is read whole: what follows its value could only be a second
// set of arguments nobody would check. Anything else (a number, a list, null, a text of another
// value) is outside every tool's schema, never a call of defaults.
bool ReadToolArguments(const JsonValue& given, const workspace::WorkspaceAction& row, JsonValue& parsed,
                       const JsonValue*& arguments, std::string& error) {
    arguments = &given;
    if (given.type == files::JsonType_String) {
        std::string reason;
        if (!files::ParseJsonWhole(given.text, parsed, reason)) {
            error = std::string("The assistant gave ") + row.name + " arguments I could not read: " + reason;
            return false;
        }
        arguments = &parsed;
    }
    if (arguments->type == files::JsonType_Object) return true;
    error = std::string("The assistant gave ") + row.name + " input that is not an object of named arguments.";
    return false;
}

// Every member the call gave, against the schema offered: a name it does not hold, a value of
// another type, or a name given twice refuses the call (a left-out argument would otherwise stand in
// for what was asked, and of two values one would be flown unchecked).
bool MembersFitTheSchema(const JsonValue& arguments, const workspace::WorkspaceAction& row,
                         const std::vector<ToolArgument>& expected, std::string& error) {
    std::vector<char> given(expected.size(), 0);
    for (const files::JsonMember& member : arguments.members) {
        size_t index = expected.size();
        for (size_t i = 0; i < expected.size(); ++i)
            if (member.key == expected[i].name) index = i;
        if (index == expected.size()) {
            error = std::string("The assistant gave ") + row.name + " " + QuotedGivenText(member.key) +
                    ", which that tool does not take.";
            return false;
        }
        if (!ArgumentHasItsType(expected[index], member.value, row.name, error)) return false;
        if (given[index]) {
            error = std::string("The assistant gave ") + row.name + " \"" + expected[index].name +
                    "\" twice, so I did not choose one.";
            return false;
        }
        given[index] = 1;
    }
    return true;
}

bool ReadStepArguments(const JsonValue& arguments, const workspace::WorkspaceAction& row,
                       const AssistContext& context, workspace::ActionRequest& request, std::string& error) {
    engine::core::SequenceStep& step = request.step;
    request.stepIndex = -1;
    if (const JsonValue* start = JsonFindMember(arguments, "start_time_seconds"))
        step.start = GivenNumber(start);
    else
        request.startAfterLastStep = true;
    if (const JsonValue* duration = JsonFindMember(arguments, "duration_seconds")) {
        step.hasDuration = true;
        step.duration = GivenNumber(duration);
    }
    if (const JsonValue* attitude = JsonFindMember(arguments, "attitude")) {
        step.setAttitude = true;
        AttitudeFromWord(attitude->text, step.attitude);
    }
    if (const JsonValue* engineOn = JsonFindMember(arguments, "engine_on")) {
        step.setEngine = true;
        step.engineOn = engineOn->boolean;
    }
    if (const JsonValue* throttle = JsonFindMember(arguments, "throttle")) {
        step.setThrottle = true;
        step.throttle = GivenNumber(throttle);
    }
    if (const JsonValue* label = JsonFindMember(arguments, "label"))
        engine::core::CopyTextFieldMarkingCut(step.label, sizeof step.label, label->text);
    if (row.id != workspace::ActionId_AddSequenceStep) {
        const JsonValue* index = JsonFindMember(arguments, "step_index");
        if (!index) {
            error = "The assistant did not say which step it meant.";
            return false;
        }
        const int64_t known = static_cast<int64_t>(context.stepCount) + context.omittedSteps;
        if (!StepNumberNamesAStep(index->number, known, row.name, error)) return false;
        request.stepIndex = static_cast<int32_t>(index->number) - 1;
    }
    return true;
}

}  // namespace

bool ResolveObjectName(const AssistContext& context, const char* name, uint64_t& id, std::string& error) {
    if (!name || name[0] == '\0') {
        error = "No object was named.";
        return false;
    }
    const int32_t count = context.objectCount < kMaxAssistObjects ? context.objectCount : kMaxAssistObjects;
    for (int pass = 0; pass < 2; ++pass) {
        const AssistObject* matches[2] = {nullptr, nullptr};
        int32_t matchCount = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* candidate = context.objects[i].name;
            const bool match = pass == 0 ? EqualsIgnoringCase(candidate, name) : ContainsIgnoringCase(candidate, name);
            if (!match) continue;
            if (matchCount < 2) matches[matchCount] = &context.objects[i];
            matchCount += 1;
        }
        if (matchCount == 1) {
            id = matches[0]->id;
            return true;
        }
        if (matchCount >= 2) {
            error = QuotedGivenText(name) + " could mean " + matches[0]->name + " or " + matches[1]->name +
                    ", so I did not choose one.";
            return false;
        }
    }
    error = "There is no object called " + QuotedGivenText(name) + " here.";
    return false;
}

ToolCallResult ParseToolCall(const char* toolName, const JsonValue& input, const AssistContext& context) {
    return ParseToolCall(std::string_view(toolName ? toolName : ""), input, context);
}

ToolCallResult ParseToolCall(std::string_view toolName, const JsonValue& input, const AssistContext& context) {
    ToolCallResult result;
    // The name whole: a zero byte would end it early, and "reset_run\0..." would name reset_run.
    const std::string name(toolName);
    const workspace::WorkspaceAction* row =
        name.find('\0') == std::string::npos ? workspace::FindActionByName(name.c_str()) : nullptr;
    if (!row) {
        result.error = "The assistant asked for " + QuotedGivenText(name) + ", which is not something this workspace does.";
        return result;
    }
    workspace::ActionRequest& request = result.request;
    request.action = row->id;
    const std::vector<ToolArgument> expected = ToolArguments(*row);
    JsonValue parsed;
    const JsonValue* given = nullptr;
    if (!ReadToolArguments(input, *row, parsed, given, result.error)) return result;
    const JsonValue& arguments = *given;
    if (!MembersFitTheSchema(arguments, *row, expected, result.error)) return result;
    if (row->needsObject) {
        const std::string objectName = files::JsonAsString(JsonFindMember(arguments, "object_name"), "");
        uint64_t id = 0;
        if (!ResolveObjectName(context, objectName.c_str(), id, result.error)) return result;
        request.object = id;
    }
    switch (row->argumentKind) {
    case workspace::ActionArgument_Boolean: {
        const JsonValue* enabled = JsonFindMember(arguments, "enabled");
        if (!enabled) {
            result.error = LeftOut(row->name, "enabled");
            return result;
        }
        request.flag = enabled->boolean;
        break;
    }
    case workspace::ActionArgument_Number: {
        const JsonValue* value = JsonFindMember(arguments, "value");
        if (!value) {
            result.error = "The assistant did not say what value to use.";
            return result;
        }
        request.value = GivenNumber(value);
        break;
    }
    case workspace::ActionArgument_CameraMode: {
        const JsonValue* mode = JsonFindMember(arguments, "mode");
        if (!mode) {
            result.error = LeftOut(row->name, "mode");
            return result;
        }
        if (!WholeNumberInRange(mode->number, row->minimum, row->maximum, row->name, "mode", result.error))
            return result;
        request.choice = static_cast<int32_t>(mode->number);
        break;
    }
    case workspace::ActionArgument_SequenceStep:
        if (!ReadStepArguments(arguments, *row, context, request, result.error)) return result;
        break;
    default: break;
    }
    result.ok = true;
    result.error.clear();
    return result;
}

}  // namespace tavrin::assist
