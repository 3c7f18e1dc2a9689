#include "mission/body_value_rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"
#include "mission/catalog.h"

namespace tavrin::mission {

namespace {

bool HasParent(const ScenarioDescription& description, int32_t index) {
    const int32_t parent = description.bodies[static_cast<size_t>(index)].parentIndex;
    return parent >= 0 && static_cast<size_t>(parent) < description.bodies.size() && parent != index;
}

}  // namespace

const BodyValueRule* FindBodyValueRule(const char* identifier) {
    if (identifier == nullptr) return nullptr;
    size_t count = 0;
    const BodyValueRule* rules = BodyValueRules(count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(rules[i].identifier, identifier) == 0) return &rules[i];
    return nullptr;
}

double FieldValue(const UsedBodyValue& value) { return value.fileValue / value.rule->fileUnitsPerFieldUnit; }

bool KeepsBodyValueRule(const BodyValueRule& rule, double fieldValue) {
    if (!std::isfinite(fieldValue) || fieldValue > rule.high) return false;
    return rule.lowIncluded ? fieldValue >= rule.low : fieldValue > rule.low;
}

int32_t UsedBodyValues(const ScenarioDescription& description, int32_t index,
                       UsedBodyValue (&out)[kMostUsedBodyValues]) {
    if (index < 0 || static_cast<size_t>(index) >= description.bodies.size()) return 0;
    const ScenarioBody& body = description.bodies[static_cast<size_t>(index)];
    if (body.catalog == nullptr) return 0;
    int32_t count = 0;
    auto add = [&](const char* identifier, double fileValue) {
        const BodyValueRule* rule = FindBodyValueRule(identifier);
        out[count++] = {rule, fileValue};
    };
    const bool hasParent = HasParent(description, index);
    if (body.catalog->kind == CatalogKind_Celestial) {
        add("##body_mass", body.massKg);
        add("##body_radius", body.radiusMeters);
        if (hasParent) {
            add("##body_distance", body.altitudeMeters);
            add("##body_phase", body.phaseDegrees);
        }
        return count;
    }
    if (body.catalog->kind != CatalogKind_Craft) return count;
    add("##body_dry_mass", body.dryMassKg);
    add("##body_propellant", body.propellantMassKg);
    add("##body_thrust", body.maxThrustNewtons);
    add("##body_isp", body.specificImpulseSeconds);
    add("##body_turn_rate", body.maxTurnRateDegPerSec);
    if (body.customModelPath[0] != '\0') add("##model_length", body.customModelLengthMeters);
    if (!hasParent) return count;
    if (!body.useOrbitPlacement) {
        add("##body_lat", body.latitudeDegrees);
        add("##body_lon", body.longitudeDegrees);
    } else if (body.orbitEntry == OrbitEntry_Circular) {
        add("##body_altitude", body.altitudeMeters);
        add("##body_inclination", body.inclinationDegrees);
        add("##body_phase_orbit", body.phaseDegrees);
    } else if (body.orbitEntry == OrbitEntry_Elements) {
        add("##orbit_perigee", body.perigeeAltitudeMeters);
        add("##orbit_apogee", body.apogeeAltitudeMeters);
        add("##orbit_inclination", body.inclinationDegrees);
        add("##orbit_raan", body.raanDegrees);
        add("##orbit_argp", body.argPerigeeDegrees);
        add("##orbit_nu", body.trueAnomalyDegrees);
    }
    return count;
}

bool BodyValuesKeepRules(const ScenarioDescription& description, int32_t index, std::string& sentence) {
    UsedBodyValue values[kMostUsedBodyValues];
    const int32_t count = UsedBodyValues(description, index, values);
    for (int32_t i = 0; i < count; ++i) {
        const BodyValueRule& rule = *values[i].rule;
        // Held in the file's unit: the field's would turn -1e-320 m into -0 km, which passes.
        const double fileValue = values[i].fileValue, units = rule.fileUnitsPerFieldUnit;
        const bool aboveLow = rule.lowIncluded ? fileValue >= rule.low * units : fileValue > rule.low * units;
        if (std::isfinite(fileValue) && aboveLow && fileValue <= rule.high * units) continue;
        sentence = "Body " + std::to_string(index + 1) + " (" +
                   engine::core::QuotedForSentence(description.bodies[static_cast<size_t>(index)].name) + ")'s \"" +
                   rule.fileKey + "\" is " + ValueText(values[i].fileValue) + ": " + rule.sentence;
        return false;
    }
    return true;
}

}  // namespace tavrin::mission
