// The fallback's phrase table and its one-step plans.
#include "assist/scripted_agent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assist/action_plan.h"
#include "engine/core/c_locale.h"
#include "engine/core/text_field.h"

namespace tavrin::assist {

namespace {

// Answers a prompt by plain substring search, with a fixed sentence and at most one action.
// Respond makes a lower-case copy, InterpretFallbackPhrase tries keywords in a set order and fills
// an intent, with burns left to InterpretBurn, and Respond wraps a matched intent in a plan. The
// order carries meaning because words are found inside other words: "unpause" must be tried before
// "pause". A null text contains nothing.
bool Contains(const char* text, const char* word) { return text && std::strstr(text, word) != nullptr; }

// The number after the first occurrence of `keyword`: skip to the first digit, full stop, comma or
// semicolon; only a digit there starts a number.
bool ReadNumberAfter(const char* text, const char* keyword, double& out) {
    const char* at = text ? std::strstr(text, keyword) : nullptr;
    if (!at) return false;
    const char* cursor = at + std::strlen(keyword);
    // "throttle to 40" skips to the 4 and reads 40. "throttle, then wait 30" stops at the comma
    // and finds no number, so the 30 is not taken for a throttle.
    while (*cursor != '\0' && !(*cursor >= '0' && *cursor <= '9') && *cursor != '.' && *cursor != ',' && *cursor != ';')
        ++cursor;
    // On failure `out` keeps its old value, so a caller must look at the result before using it.
    if (!(*cursor >= '0' && *cursor <= '9')) return false;
    engine::core::ScopedCLocale cLocale;  // "2.5" reads as two and a half in every process locale
    out = std::strtod(cursor, nullptr);
    return true;
}

// A number above 1 is a percentage.
double ThrottleFraction(double value) { return value > 1.0 ? value / 100.0 : value; }

void SetText(FallbackIntent& intent, const char* text) {
    engine::core::CopyTextField(intent.text, sizeof intent.text, text);
}

void InterpretBurn(const char* prompt, FallbackIntent& intent) {
    intent.matched = true;
    intent.request = workspace::MakeActionRequest(workspace::ActionId_AddSequenceStep);
    engine::core::SequenceStep& step = intent.request.step;
    // Attitude, engine and throttle are set even when the prompt names none of them: a bare "burn"
    // is prograde, engine on, full throttle.
    step.setAttitude = true;
    step.attitude = FallbackBurnDirection(prompt);
    step.setEngine = true;
    step.engineOn = true;
    step.setThrottle = true;
    step.throttle = 1.0;
    double number = 0.0;
    // "throttle 40" becomes 0.4, "throttle 0.4" stays as it is, and 1 means full throttle, not one
    // percent.
    if (ReadNumberAfter(prompt, "throttle", number)) step.throttle = ThrottleFraction(number);
    // "burn prograde at t+60 for 30" finds "t+" and starts at 60. The second search runs only when
    // the first gives no number, so it cannot overwrite a time already read.
    bool timed = ReadNumberAfter(prompt, "t+", number) || ReadNumberAfter(prompt, " at ", number);
    if (timed)
        step.start = number;
    else
        intent.request.startAfterLastStep = true;
    // The blank after "for" keeps words such as "before" and "forward" from matching.
    if (ReadNumberAfter(prompt, "for ", number)) {
        step.hasDuration = true;
        step.duration = number;
    }
    SetText(intent, timed ? "A burn step for the mission sequence. Check the timing and throttle before applying it."
                          : "A burn step starting the moment you apply it. Check the throttle and duration first.");
}

}  // namespace

int32_t FallbackBurnDirection(const char* text) {
    if (!text) return 0;
    // The longer names come before the shorter ones they contain: with "normal" tested first,
    // "anti-normal" would give 2 instead of 3, and likewise "radial" would hide "radial in".
    if (Contains(text, "surface prograde") || Contains(text, "surface-prograde")) return 7;
    if (Contains(text, "retrograde")) return 1;
    if (Contains(text, "anti-normal") || Contains(text, "antinormal")) return 3;
    if (Contains(text, "normal")) return 2;
    if (Contains(text, "radial in")) return 6;
    if (Contains(text, "radial")) return 5;
    // A plain "prograde" is not searched for; it ends here together with texts that name no
    // direction.
    return 0;
}

FallbackIntent InterpretFallbackPhrase(const char* prompt) {
    // Zeroed, so the text starts empty and unmatched. Respond takes that state as "nothing
    // recognised" and lists the phrases it knows.
    FallbackIntent intent{};
    intent.request = workspace::MakeDefaultActionRequest();
    if (!prompt) return intent;
    double number = 0.0;
    // Being first, it wins over the rest: "reset and pause" only resets.
    if (Contains(prompt, "reset")) {
        intent.matched = true;
        intent.request = workspace::MakeActionRequest(workspace::ActionId_ResetRun);
        SetText(intent, "Resetting restarts the run from its initial state, so everything flown so far is lost. "
                        "Applying is up to you.");
    } else if (Contains(prompt, "unpause") || Contains(prompt, "resume")) {
        intent.matched = true;
        intent.request = workspace::MakeActionRequest(workspace::ActionId_SetPaused);
        intent.request.flag = false;
        SetText(intent, "Resuming the simulation clock.");
    } else if (Contains(prompt, "pause") || Contains(prompt, "hold")) {
        intent.matched = true;
        intent.request = workspace::MakeActionRequest(workspace::ActionId_SetPaused);
        intent.request.flag = true;
        SetText(intent, "Pausing the simulation clock.");
    } else if (Contains(prompt, "burn")) {
        // Tested before "throttle", so "burn throttle 40" makes a burn step at 0.4 and does not
        // set the engine throttle directly.
        InterpretBurn(prompt, intent);
    } else if (Contains(prompt, "trajectory") || Contains(prompt, "prediction")) {
        // Showing is the default; one of these words is needed to hide it.
        const bool hide = Contains(prompt, "hide") || Contains(prompt, "off") || Contains(prompt, "disable");
        intent.matched = true;
        intent.request = workspace::MakeActionRequest(workspace::ActionId_ShowTrajectory);
        intent.request.flag = !hide;
        std::snprintf(intent.text, sizeof intent.text,
                      "%s the predicted trajectory. It is drawn from a forked copy and does not touch the run.",
                      hide ? "Hiding" : "Showing");
    } else if (Contains(prompt, "throttle")) {
        if (ReadNumberAfter(prompt, "throttle", number)) {
            intent.matched = true;
            intent.request = workspace::MakeActionRequest(workspace::ActionId_SetThrottle);
            intent.request.value = ThrottleFraction(number);
            SetText(intent, "Setting engine throttle.");
        } else {
            // A text without a match: Respond says it but makes no plan and uses no plan number.
            SetText(intent, "Say what throttle you want, for example \"set throttle 40\".");
        }
    }
    return intent;
}

}  // namespace tavrin::assist

namespace tavrin::real::agent {

bool ScriptedAgentService::Respond(const AssistContext& context, const AssistPolicy& policy, const Transcript&,
                                   const char* prompt, AgentReply& reply) {
    InitAgentReply(reply);
    char lower[assist::kPromptBytes];
    engine::core::CopyTextField(lower, sizeof lower, prompt ? prompt : "");
    // Only ASCII letters change. Bytes of other characters pass through as they are, and no locale
    // is involved.
    for (char* c = lower; *c != '\0'; ++c)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    const assist::FallbackIntent intent = assist::InterpretFallbackPhrase(lower);
    if (intent.matched) {
        engine::core::CopyTextField(reply.text, sizeof reply.text, intent.text);
        reply.plan = assist::BuildActionPlan(nextPlanNumber, intent.text, &intent.request, 1, context, policy);
        nextPlanNumber += 1;
        reply.hasProposal = true;
    } else if (intent.text[0] != '\0') {
        engine::core::CopyTextField(reply.text, sizeof reply.text, intent.text);
    } else {
        engine::core::CopyTextField(
            reply.text, sizeof reply.text,
            "I am the built-in fallback, not a language model, so I only recognise a few phrases: pause, resume, "
            "\"set throttle 40\", \"show trajectory\", reset, and \"burn prograde at T+60 for 30\". Connect a "
            "backend for anything more.");
    }
    // True even when nothing was recognised, since the worker would replace the text with a
    // failure sentence on false.
    return true;
}

}  // namespace tavrin::real::agent
