/*
 * Turns the state of a draft into sentences and titles for the Review. Checks build up from one
 * value to one body to the whole draft, and the mission gate is asked only after the body checks
 * find nothing. The overloads that take the screen state add the one thing the draft cannot show,
 * a typed entry it did not take. Nothing is cached: each call reads the draft again, and the
 * overloads taking a list of problems let a caller reuse one result.
 */
#include "screens/composer/composer_checks.h"

#include <cstdio>

#include "mission/body_value_rules.h"
#include "screens/composer/composer_draft.h"

namespace tavrin::screens::composer {

// Body rules are looked up first and their answer is final; the setting rules are consulted only
// for an identifier without a body rule.
const char* NumberFieldProblem(const char* identifier, double value) {
    if (const mission::BodyValueRule* rule = mission::FindBodyValueRule(identifier))
        return mission::KeepsBodyValueRule(*rule, value) ? nullptr : rule->sentence;
    const mission::SettingFieldRule* setting = mission::FindSettingFieldRule(identifier);
    return setting != nullptr && !mission::SettingFieldKeepsRange(*setting, value) ? setting->sentence : nullptr;
}

bool IsBodyOrBelow(const ScenarioDescription& draft, int32_t candidate, int32_t root) {
    if (!IsDraftIndex(draft, candidate) || !IsDraftIndex(draft, root)) return false;
    int32_t at = candidate;
    // A parent index outside the draft ends the walk as a root does. The limit allows one pass
    // more than there are bodies: with three bodies where 0 and 1 are each other's parent and root
    // is 2, the walk visits 0, 1, 0, 1 and returns false.
    for (size_t steps = 0; steps <= draft.bodies.size() && IsDraftIndex(draft, at); ++steps) {
        if (at == root) return true;
        at = draft.bodies[static_cast<size_t>(at)].parentIndex;
    }
    return false;
}

int32_t BodyValueProblems(const ScenarioDescription& draft, int32_t index, std::vector<std::string>& sentences) {
    if (!IsDraftIndex(draft, index)) return 0;
    const ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const std::string name = body.name[0] ? body.name : "A body";
    // A circle is reported alone: the return skips the value checks, so such a body adds exactly
    // one sentence.
    if (ParentChainIsEndless(draft, index)) {
        sentences.push_back(name + ": its parents run in a circle. Choose a parent that is not below it.");
        return 1;
    }
    // UsedBodyValues gets no array size, so kMostUsedBodyValues must stay at least as large as the
    // longest set it can write. Only the first count entries are read.
    mission::UsedBodyValue values[mission::kMostUsedBodyValues];
    const int32_t count = mission::UsedBodyValues(draft, index, values);
    int32_t problems = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!mission::KeepsBodyValueRule(*values[i].rule, mission::FieldValue(values[i]))) {
            sentences.push_back(name + ": " + values[i].rule->sentence);
            problems += 1;
        }
    return problems;
}

bool BodyValueProblem(const ScenarioDescription& draft, int32_t index, std::string& sentence) {
    std::vector<std::string> sentences;
    // An empty sentence can stand for "no problem" because each sentence appended above starts
    // with a name and a colon. The output is overwritten in both cases, so no text from an earlier
    // body survives.
    sentence = BodyValueProblems(draft, index, sentences) > 0 ? sentences.front() : std::string();
    return !sentence.empty();
}

// Counts bodies, not broken values: a body with three values out of range adds one.
int32_t CountBodyProblems(const ScenarioDescription& draft, std::string& firstSentence) {
    firstSentence.clear();
    int32_t count = 0;
    std::string sentence;
    for (int32_t i = 0; i < static_cast<int32_t>(draft.bodies.size()); ++i)
        if (BodyValueProblem(draft, i, sentence)) {
            if (count == 0) firstSentence = sentence;
            count += 1;
        }
    return count;
}

std::vector<std::string> DraftCreateProblems(const ScenarioDescription& draft) {
    std::vector<std::string> problems;
    if (FirstRootBodyIndex(draft) < 0) problems.push_back(kNeedsRootSentence);
    for (int32_t i = 0; i < static_cast<int32_t>(draft.bodies.size()); ++i) BodyValueProblems(draft, i, problems);
    // What the gate would refuse besides: the limits, the step settings, the start date, the
    // placements; the same sentence it gives.
    std::string refusal;
    // Asked only when the list is still empty, so the gate cannot repeat in its own words a
    // problem already listed.
    if (problems.empty()) refusal = mission::ScenarioRefusal(draft);
    if (!refusal.empty()) problems.push_back(refusal);
    return problems;
}

std::string DraftCreateRefusal(const std::vector<std::string>& problems) {
    std::string text;
    // The line break goes before every sentence but the first, so two problems give two lines and
    // no trailing break.
    for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
    return text;
}

std::string DraftCreateRefusal(const ScenarioDescription& draft) {
    return DraftCreateRefusal(DraftCreateProblems(draft));
}

const char* ReviewCardTitle(const std::vector<std::string>& problems) {
    return problems.empty() ? "READY TO CREATE" : "FIX BEFORE CREATING";
}

const char* ReviewCardTitle(const ScenarioDescription& draft) { return ReviewCardTitle(DraftCreateProblems(draft)); }

// `entryRefused`: a field holds an entry the draft could not take; it counts as the scenario's fix.
static std::string StatusText(const ScenarioDescription& draft, bool entryRefused) {
    // The returns are in order of priority: a draft without a root body shows this line even when
    // some of its bodies also have values out of range.
    if (FirstRootBodyIndex(draft) < 0) return "ADD A REFERENCE BODY FIRST";
    std::string first;
    const int32_t problems = CountBodyProblems(draft, first);
    if (problems > 0) {
        char text[64];
        std::snprintf(text, sizeof text, problems == 1 ? "%d BODY NEEDS A FIX" : "%d BODIES NEED A FIX",
                      static_cast<int>(problems));
        return text;
    }
    // Every body keeps its ranges, but the scenario as a whole is refused (its start date, a step,
    // a placement): the card's list says what.
    if (entryRefused || !mission::ScenarioRefusal(draft).empty()) return "THE SCENARIO NEEDS A FIX";
    return "CONFIGURATION VALID";
}

std::string ReviewStatusText(const ScenarioDescription& draft) { return StatusText(draft, false); }

const char* RefusedEntryProblem(const ComposerScreenState& state) {
    // The typed value counts only while the flag is set. It goes through the same rule as the
    // field, so both give the same sentence.
    return state.stepAttemptsRefused ? NumberFieldProblem("##prop_attempts", state.stepAttemptsTyped) : nullptr;
}

std::vector<std::string> DraftCreateProblems(const ComposerScreenState& state, const ScenarioDescription& draft) {
    std::vector<std::string> problems = DraftCreateProblems(draft);
    // Appended after the draft's own check, so a refused entry does not keep the gate from being
    // asked.
    if (const char* entry = RefusedEntryProblem(state)) problems.push_back(entry);
    return problems;
}

std::string DraftCreateRefusal(const ComposerScreenState& state, const ScenarioDescription& draft) {
    return DraftCreateRefusal(DraftCreateProblems(state, draft));
}

const char* ReviewCardTitle(const ComposerScreenState& state, const ScenarioDescription& draft) {
    return ReviewCardTitle(DraftCreateProblems(state, draft));
}

std::string ReviewStatusText(const ComposerScreenState& state, const ScenarioDescription& draft) {
    return StatusText(draft, RefusedEntryProblem(state) != nullptr);
}

}  // namespace tavrin::screens::composer
