#include "mission/scenario_limits.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mission/catalog.h"
#include "mission/composition.h"

namespace tavrin::mission {

namespace {

// The attempts are an integer: their row has no double field and is read apart.
const SettingRange kSettingRanges[] = {
    {"worldUniformGravityX", &ScenarioDescription::worldUniformGravityX, -1e6, 1e6},
    {"worldUniformGravityY", &ScenarioDescription::worldUniformGravityY, -1e6, 1e6},
    {"worldUniformGravityZ", &ScenarioDescription::worldUniformGravityZ, -1e6, 1e6},
    {"propagatorInitialStepSeconds", &ScenarioDescription::propagatorInitialStepSeconds, kShortestStepSeconds,
     kLongestStepSeconds},
    {"propagatorAccuracy", &ScenarioDescription::propagatorAccuracy, kFinestPropagatorAccuracy,
     kLeastPropagatorAccuracy},
    {"propagatorMinStepSeconds", &ScenarioDescription::propagatorMinStepSeconds, kShortestStepSeconds,
     kLongestStepSeconds},
    {"propagatorMaxStepSeconds", &ScenarioDescription::propagatorMaxStepSeconds, kShortestStepSeconds,
     kLongestStepSeconds},
    {"propagatorMaxStepAttempts", nullptr, 1.0, kMaxStepAttempts},
    {"srpReflectivity", &ScenarioDescription::srpReflectivity, 1.0, 2.0},
};

double SettingValue(const ScenarioDescription& description, const SettingRange& range) {
    return range.field ? description.*range.field : static_cast<double>(description.propagatorMaxStepAttempts);
}

}  // namespace

bool ValuesInRange(const ValueRange* ranges, size_t count, const std::string& where, std::string& sentence) {
    for (size_t i = 0; i < count; ++i) {
        const ValueRange& range = ranges[i];
        if (std::isfinite(range.value) && range.value >= range.lowest && range.value <= range.highest) continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s's \"%s\" is %g, outside %g to %g.", where.c_str(), range.name, range.value,
                      range.lowest, range.highest);
        sentence = text;
        return false;
    }
    return true;
}

const SettingRange* SettingRanges(size_t& count) {
    count = sizeof kSettingRanges / sizeof kSettingRanges[0];
    return kSettingRanges;
}

const SettingRange* FindSettingRange(const char* name) {
    for (const SettingRange& range : kSettingRanges)
        if (name != nullptr && std::strcmp(range.name, name) == 0) return &range;
    return nullptr;
}

bool ParentChainIsEndless(const ScenarioDescription& description, int32_t index) {
    const auto isIndex = [&](int32_t at) { return at >= 0 && static_cast<size_t>(at) < description.bodies.size(); };
    if (!isIndex(index)) return false;
    int32_t at = index;
    for (size_t steps = 0; steps <= description.bodies.size(); ++steps) {
        at = description.bodies[static_cast<size_t>(at)].parentIndex;
        if (!isIndex(at)) return false;
    }
    return true;
}

bool ScenarioWithinLimits(const ScenarioDescription& description, std::string& sentence) {
    for (const SettingRange& range : kSettingRanges) {
        const ValueRange value{range.name, SettingValue(description, range), range.lowest, range.highest};
        if (!ValuesInRange(&value, 1, "The scenario", sentence)) return false;
    }
    const int32_t craft = CountSpacecraft(description);
    if (craft > kMaxSpacecraft) {
        sentence = "The scenario holds " + std::to_string(craft) + " spacecraft; a mission holds up to " +
                   std::to_string(kMaxSpacecraft) + ".";
        return false;
    }
    int32_t celestial = 0;
    for (const ScenarioBody& body : description.bodies)
        celestial += body.catalog != nullptr && body.catalog->kind == CatalogKind_Celestial ? 1 : 0;
    if (celestial > kMaxCelestialBodies) {
        sentence = "The scenario holds " + std::to_string(celestial) + " celestial bodies; a mission holds up to " +
                   std::to_string(kMaxCelestialBodies) + ".";
        return false;
    }
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        if (!ParentChainIsEndless(description, static_cast<int32_t>(i))) continue;
        sentence = "Body " + std::to_string(i + 1) + " (\"" + description.bodies[i].name +
                   "\") cannot be flown: its parents run in a circle.";
        return false;
    }
    return true;
}

}  // namespace tavrin::mission
