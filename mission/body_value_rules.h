// The ranges of the numbers a body uses (their rows are in mission/value_table.h), shown in the
// Composer's fields and kept by every scenario file read: one table, so a file never holds a body
// value the Composer's field would refuse (such a file used to be read without a word and only
// refused when the mission was created).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"
#include "mission/value_table.h"

namespace tavrin::mission {

// The rule of a field by its identifier; null for a field without one.
const BodyValueRule* FindBodyValueRule(const char* identifier);
// Whether a value (in the field's unit) keeps to its rule; not-a-number and infinities never do.
bool KeepsBodyValueRule(const BodyValueRule& rule, double fieldValue);

// One value a body uses, as the description (and the file) holds it.
struct UsedBodyValue {
    const BodyValueRule* rule;
    double fileValue;
};
// The value in its field's unit.
double FieldValue(const UsedBodyValue& value);
constexpr size_t kMostUsedBodyValues = 16;

// The values body `index` uses (only the fields its kind and placement use: a celestial body's
// distance and phase only below a parent, a craft's placement by the way it is placed); their count.
int32_t UsedBodyValues(const ScenarioDescription& description, int32_t index,
                       UsedBodyValue (&out)[kMostUsedBodyValues]);

// True when every value body `index` uses keeps to its rule. Otherwise false with `sentence` set to
// "Body <n> ("<name>")'s "<file key>" is <value>: <rule's sentence>" for the first that does not.
bool BodyValuesKeepRules(const ScenarioDescription& description, int32_t index, std::string& sentence);

}  // namespace tavrin::mission
