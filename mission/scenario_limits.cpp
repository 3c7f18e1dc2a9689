/*
 * Checks a scenario description against shared tables of ranges and stops at the first thing out
 * of bounds, leaving one sentence that names it. ScenarioWithinLimits runs the whole pass:
 * settings, whole numbers, each body's numbers, the two body counts, then the parent chains. The
 * table rows hold member pointers, so one loop reads many different fields, and a row added to a
 * table is checked here without new code. The lookups let other callers test a single setting or
 * body value against the same rows. Nothing here changes the description or keeps state between
 * calls.
 */
#include "mission/scenario_limits.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"
#include "mission/catalog.h"
#include "mission/composition.h"

namespace tavrin::mission {

namespace {

// A row points at its value through `field` or, when that is null, through `wholeField`, so a row
// must set one of the two.
double SettingValue(const ScenarioDescription& description, const SettingRange& range) {
    return range.field ? description.*range.field : static_cast<double>(description.*range.wholeField);
}

bool SettingsInRange(const ScenarioDescription& description, std::string& sentence) {
    size_t count = 0;
    const SettingRange* ranges = SettingRanges(count);
    for (size_t i = 0; i < count; ++i) {
        // The check goes one row at a time, so the sentence names the first bad setting in table
        // order.
        const ValueRange value{ranges[i].name, SettingValue(description, ranges[i]), ranges[i].lowest,
                               ranges[i].highest};
        if (!ValuesInRange(&value, 1, "The scenario", sentence)) return false;
    }
    return true;
}

// The whole numbers besides the settings': a body index names one of this scenario's bodies or none,
// so no file is written with an index its reader refuses (1000 in a five-body file).
bool WholeNumbersInRange(const ScenarioDescription& description, std::string& sentence) {
    const size_t bodies = description.bodies.size();
    // Widening to double is exact for every int32_t and uint32_t, so even a full 32-bit mask is
    // compared unrounded.
    const struct { int32_t number; double value; } kWhole[] = {
        {ScenarioWhole_PrimaryBodyIndex, static_cast<double>(description.primaryBodyIndex)},
        {ScenarioWhole_ReferenceBodyIndex, static_cast<double>(description.referenceBodyIndex)},
        {ScenarioWhole_PointMassMask, static_cast<double>(description.pointMassMask)},
    };
    for (const auto& whole : kWhole)
        if (!NumberRowHolds(ScenarioWholeRange(whole.number, bodies), whole.value, "The scenario", sentence))
            return false;
    return true;
}

bool BodyNumbersInRange(const ScenarioBody& body, size_t index, std::string& sentence) {
    size_t count = 0;
    const BodyValueRange* ranges = BodyValueRanges(count);
    // Sentences count bodies from 1: index 0 reads as "Body 1".
    const std::string where = "Body " + std::to_string(index + 1) + " (" + engine::core::QuotedForSentence(body.name) + ")";
    for (size_t i = 0; i < count; ++i) {
        const ValueRange value{ranges[i].name, body.*ranges[i].field, ranges[i].lowest, ranges[i].highest};
        if (!ValuesInRange(&value, 1, where, sentence)) return false;
    }
    // The axis is a number of the file only beside a model's path.
    if (body.customModelPath[0] == '\0') return true;
    return NumberRowHolds(ScenarioWholeRange(ScenarioWhole_ModelAxis, 0), static_cast<double>(body.customModelAxis),
                          where, sentence);
}

}  // namespace

const SettingRange* FindSettingRange(const char* name) {
    size_t count = 0;
    const SettingRange* ranges = SettingRanges(count);
    // The match is exact, case included; a null name matches no row and gives null.
    for (size_t i = 0; i < count; ++i)
        if (name != nullptr && std::strcmp(ranges[i].name, name) == 0) return &ranges[i];
    return nullptr;
}

bool BodyValueInRange(const ScenarioBody& body, double ScenarioBody::*field, const std::string& where,
                      std::string& sentence) {
    size_t count = 0;
    const BodyValueRange* ranges = BodyValueRanges(count);
    for (size_t i = 0; i < count; ++i) {
        // The row is found by member pointer, not by its name, so the caller needs no file key.
        if (ranges[i].field != field) continue;
        const ValueRange value{ranges[i].name, body.*field, ranges[i].lowest, ranges[i].highest};
        return ValuesInRange(&value, 1, where, sentence);
    }
    return true;
}

const SettingFieldRule* FindSettingFieldRule(const char* identifier) {
    size_t count = 0;
    const SettingFieldRule* rules = SettingFieldRules(count);
    for (size_t i = 0; i < count; ++i)
        if (identifier != nullptr && std::strcmp(rules[i].identifier, identifier) == 0) return &rules[i];
    return nullptr;
}

bool SettingFieldKeepsRange(const SettingFieldRule& rule, double value) {
    const SettingRange* range = FindSettingRange(rule.fileKey);
    // A rule whose key has no settings row accepts no value at all; the null test must come before
    // the row is read.
    return range != nullptr && ValueWithin({rule.fileKey, value, range->lowest, range->highest});
}

// Any parent outside the list ends the chain just as -1 does. A body that merely leads into a
// circle counts as endless too, not just those on it.
bool ParentChainIsEndless(const ScenarioDescription& description, int32_t index) {
    const auto isIndex = [&](int32_t at) { return at >= 0 && static_cast<size_t>(at) < description.bodies.size(); };
    if (!isIndex(index)) return false;
    int32_t at = index;
    // A walk longer than the number of bodies must have met one twice. With two bodies that are
    // each other's parent, the walk from 0 goes 1, 0, 1 and is still in the list after three
    // steps, so the answer is true.
    for (size_t steps = 0; steps <= description.bodies.size(); ++steps) {
        at = description.bodies[static_cast<size_t>(at)].parentIndex;
        if (!isIndex(at)) return false;
    }
    return true;
}

bool ScenarioWithinLimits(const ScenarioDescription& description, std::string& sentence) {
    if (!SettingsInRange(description, sentence) || !WholeNumbersInRange(description, sentence)) return false;
    for (size_t i = 0; i < description.bodies.size(); ++i)
        if (!BodyNumbersInRange(description.bodies[i], i, sentence)) return false;
    const int32_t craft = CountSpacecraft(description);
    if (craft > kMaxSpacecraft) {
        sentence = "The scenario holds " + std::to_string(craft) + " spacecraft; a mission holds up to " +
                   std::to_string(kMaxSpacecraft) + ".";
        return false;
    }
    int32_t celestial = 0;
    // A body without a catalog row is not counted as celestial.
    for (const ScenarioBody& body : description.bodies)
        celestial += body.catalog != nullptr && body.catalog->kind == CatalogKind_Celestial ? 1 : 0;
    // The limit itself is allowed: 250 pass, 251 are refused.
    if (celestial > kMaxCelestialBodies) {
        sentence = "The scenario holds " + std::to_string(celestial) + " celestial bodies; a mission holds up to " +
                   std::to_string(kMaxCelestialBodies) + ".";
        return false;
    }
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        if (!ParentChainIsEndless(description, static_cast<int32_t>(i))) continue;
        // The body named is the first in the list whose chain never ends, which may hang from the
        // circle rather than be on it: if body 0's parent is 1, and 1 and 2 are each other's
        // parent, the sentence names "Body 1".
        sentence = "Body " + std::to_string(i + 1) + " (" + engine::core::QuotedForSentence(description.bodies[i].name) +
                   ") cannot be flown: its parents run in a circle.";
        return false;
    }
    return true;
}

}  // namespace tavrin::mission
