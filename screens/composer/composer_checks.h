// What the Composer accepts in its number fields, and which bodies of a draft cannot be built. Every
// number the body editor and the placement forms take has a finite range (mission/body_value_rules.h,
// the table the scenario readers keep to as well): a value outside it (a typed "nan", a negative
// radius) stays in the field so the engineer can see and mend it, is shown in red under the field,
// and makes the Review step refuse to create the mission. A draft whose parents
// run in a circle (only a file can hold one: the parent list never offers it) is refused the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mission/scenario_description.h"
#include "mission/scenario_gate.h"
#include "mission/scenario_limits.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

using mission::ScenarioDescription;

// The rule's sentence when the value breaks it, else null (and null for a field without a rule): a
// body field's rule, or a setting field's (the propagator's numbers, mission/scenario_limits.h).
const char* NumberFieldProblem(const char* identifier, double value);

// Whether `candidate` is `root` or lies below it (root is among its parents). Such a body cannot
// become root's parent: the parents would run in a circle. The walk stops after as many steps as the
// draft has bodies, so a circle already in the draft ends it too.
bool IsBodyOrBelow(const ScenarioDescription& draft, int32_t candidate, int32_t root);
// Whether following the body's parents never reaches a body without one (a circle on the way).
using mission::ParentChainIsEndless;

// Every value of body `index` that breaks its rule (only the fields its kind and placement use), or
// else its endless parent chain, appended as sentences that start with the body's name; returns how
// many were appended.
int32_t BodyValueProblems(const ScenarioDescription& draft, int32_t index, std::vector<std::string>& sentences);
// The first of those; false when the body has no problem.
bool BodyValueProblem(const ScenarioDescription& draft, int32_t index, std::string& sentence);
// How many bodies have a problem, and the first one's sentence.
int32_t CountBodyProblems(const ScenarioDescription& draft, std::string& firstSentence);

using mission::kNeedsRootSentence;

// Everything that stops the mission being created, each as one sentence: the missing root body first,
// then every problem of every body in draft order. Empty when it can be created.
std::vector<std::string> DraftCreateProblems(const ScenarioDescription& draft);
// Why the mission cannot be created yet, for a tooltip: those sentences one a line; empty when it can.
std::string DraftCreateRefusal(const ScenarioDescription& draft);
// The Review card's title: "READY TO CREATE" only when the draft can be created, else
// "FIX BEFORE CREATING".
const char* ReviewCardTitle(const ScenarioDescription& draft);
// The Review card's status line, in the order of DraftCreateRefusal: "ADD A REFERENCE BODY FIRST",
// "1 BODY NEEDS A FIX" / "%d BODIES NEED A FIX", "THE SCENARIO NEEDS A FIX" (what the mission gate
// refuses besides), or "CONFIGURATION VALID".
std::string ReviewStatusText(const ScenarioDescription& draft);

// The sentence of a field holding an entry the draft could not take (step attempts typed as no
// number: the whole number keeps the one before), else null. While a field holds one, the draft is
// not what the fields show: the Review refuses it and the save does not write it.
const char* RefusedEntryProblem(const ComposerScreenState& state);
// The same questions as above, asked of the draft the Composer shows: the draft's own problems, then
// the sentence of a field whose entry it could not take. What the Review, CREATE MISSION and the
// footer's create answer to.
std::vector<std::string> DraftCreateProblems(const ComposerScreenState& state, const ScenarioDescription& draft);
std::string DraftCreateRefusal(const ComposerScreenState& state, const ScenarioDescription& draft);
const char* ReviewCardTitle(const ComposerScreenState& state, const ScenarioDescription& draft);
// "THE SCENARIO NEEDS A FIX" for a refused entry when the draft itself would be valid.
std::string ReviewStatusText(const ComposerScreenState& state, const ScenarioDescription& draft);
// The tooltip's lines and the card's title for problems already found (DraftCreateProblems), so a
// frame that shows the list asks the gate once.
std::string DraftCreateRefusal(const std::vector<std::string>& problems);
const char* ReviewCardTitle(const std::vector<std::string>& problems);

}  // namespace tavrin::screens::composer
