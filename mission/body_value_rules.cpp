#include "mission/body_value_rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mission/catalog.h"

namespace tavrin::mission {

namespace {

// Wide enough for every real body and craft (the Sun, a launch vehicle fully fuelled), narrow enough
// that the placement arithmetic stays finite.
const BodyValueRule kBodyValueRules[] = {
    {"##body_mass", "massKg", "Mass must be a number above 0 and at most 1e32 kg.", 0.0, false, 1e32, 1.0},
    {"##body_radius", "radiusMeters", "Radius must be a number above 0 and at most 1e10 m.", 0.0, false, 1e10, 1.0},
    {"##body_distance", "altitudeMeters", "Distance from the parent must be a number from 0 to 1e11 km.", 0.0, true,
     1e11, 1e3},
    {"##body_phase", "phaseDegrees", "Phase must be a number from -360 to 360 degrees.", -360.0, true, 360.0, 1.0},
    {"##body_dry_mass", "dryMassKg", "Dry mass must be a number above 0 and at most 1e9 kg.", 0.0, false, 1e9, 1.0},
    {"##body_propellant", "propellantMassKg", "Propellant must be a number from 0 to 1e9 kg.", 0.0, true, 1e9, 1.0},
    {"##body_thrust", "maxThrustNewtons", "Thrust must be a number from 0 to 1e9 N.", 0.0, true, 1e9, 1.0},
    {"##body_isp", "specificImpulseSeconds", "Specific impulse must be a number above 0 and at most 100000 s.", 0.0,
     false, 1e5, 1.0},
    {"##body_turn_rate", "maxTurnRateDegPerSec", "Turn rate must be a number from 0 to 3600 degrees a second.", 0.0,
     true, 3600.0, 1.0},
    {"##body_altitude", "altitudeMeters", "Altitude must be a number from 0 to 1e9 km.", 0.0, true, 1e9, 1e3},
    {"##body_inclination", "inclinationDegrees", "Inclination must be a number from 0 to 180 degrees.", 0.0, true,
     180.0, 1.0},
    {"##body_phase_orbit", "phaseDegrees", "Phase must be a number from -360 to 360 degrees.", -360.0, true, 360.0,
     1.0},
    {"##orbit_perigee", "perigeeAltitudeMeters", "Perigee altitude must be a number from -1e6 to 1e9 km.", -1e6, true,
     1e9, 1e3},
    {"##orbit_apogee", "apogeeAltitudeMeters", "Apogee altitude must be a number from -1e6 to 1e9 km.", -1e6, true, 1e9,
     1e3},
    {"##orbit_inclination", "inclinationDegrees", "Inclination must be a number from 0 to 180 degrees.", 0.0, true,
     180.0, 1.0},
    {"##orbit_raan", "raanDegrees", "RAAN must be a number from -360 to 360 degrees.", -360.0, true, 360.0, 1.0},
    {"##orbit_argp", "argPerigeeDegrees", "Argument of perigee must be a number from -360 to 360 degrees.", -360.0,
     true, 360.0, 1.0},
    {"##orbit_nu", "trueAnomalyDegrees", "True anomaly must be a number from -360 to 360 degrees.", -360.0, true, 360.0,
     1.0},
    {"##body_lat", "latitudeDegrees", "Latitude must be a number from -90 to 90 degrees.", -90.0, true, 90.0, 1.0},
    {"##body_lon", "longitudeDegrees", "Longitude must be a number from -360 to 360 degrees.", -360.0, true, 360.0,
     1.0},
    {"##model_length", "customModelLengthMeters", "True length must be a number from 0.01 to 100000 m.", 0.01, true,
     1e5, 1.0},
};

bool HasParent(const ScenarioDescription& description, int32_t index) {
    const int32_t parent = description.bodies[static_cast<size_t>(index)].parentIndex;
    return parent >= 0 && static_cast<size_t>(parent) < description.bodies.size() && parent != index;
}

}  // namespace

const BodyValueRule* FindBodyValueRule(const char* identifier) {
    if (identifier == nullptr) return nullptr;
    for (const BodyValueRule& rule : kBodyValueRules)
        if (std::strcmp(rule.identifier, identifier) == 0) return &rule;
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
        if (KeepsBodyValueRule(rule, FieldValue(values[i]))) continue;
        char text[320];
        std::snprintf(text, sizeof text, "Body %d (\"%s\")'s \"%s\" is %g: %s", static_cast<int>(index + 1),
                      description.bodies[static_cast<size_t>(index)].name, rule.fileKey, values[i].fileValue, rule.sentence);
        sentence = text;
        return false;
    }
    return true;
}

}  // namespace tavrin::mission
