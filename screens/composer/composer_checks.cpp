#include "screens/composer/composer_checks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mission/catalog.h"
#include "screens/composer/composer_draft.h"

namespace tavrin::screens::composer {

namespace {

// Wide enough for every real body and craft (the Sun, a launch vehicle fully fuelled), narrow enough
// that the placement arithmetic stays finite.
const NumberRule kNumberRules[] = {
    {"##body_mass", "Mass must be a number above 0 and at most 1e32 kg.", 0.0, false, 1e32},
    {"##body_radius", "Radius must be a number above 0 and at most 1e10 m.", 0.0, false, 1e10},
    {"##body_distance", "Distance from the parent must be a number from 0 to 1e11 km.", 0.0, true, 1e11},
    {"##body_phase", "Phase must be a number from -360 to 360 degrees.", -360.0, true, 360.0},
    {"##body_dry_mass", "Dry mass must be a number above 0 and at most 1e9 kg.", 0.0, false, 1e9},
    {"##body_propellant", "Propellant must be a number from 0 to 1e9 kg.", 0.0, true, 1e9},
    {"##body_thrust", "Thrust must be a number from 0 to 1e9 N.", 0.0, true, 1e9},
    {"##body_isp", "Specific impulse must be a number above 0 and at most 100000 s.", 0.0, false, 1e5},
    {"##body_turn_rate", "Turn rate must be a number from 0 to 3600 degrees a second.", 0.0, true, 3600.0},
    {"##body_altitude", "Altitude must be a number from 0 to 1e9 km.", 0.0, true, 1e9},
    {"##body_inclination", "Inclination must be a number from 0 to 180 degrees.", 0.0, true, 180.0},
    {"##body_phase_orbit", "Phase must be a number from -360 to 360 degrees.", -360.0, true, 360.0},
    {"##orbit_perigee", "Perigee altitude must be a number from -1e6 to 1e9 km.", -1e6, true, 1e9},
    {"##orbit_apogee", "Apogee altitude must be a number from -1e6 to 1e9 km.", -1e6, true, 1e9},
    {"##orbit_inclination", "Inclination must be a number from 0 to 180 degrees.", 0.0, true, 180.0},
    {"##orbit_raan", "RAAN must be a number from -360 to 360 degrees.", -360.0, true, 360.0},
    {"##orbit_argp", "Argument of perigee must be a number from -360 to 360 degrees.", -360.0, true, 360.0},
    {"##orbit_nu", "True anomaly must be a number from -360 to 360 degrees.", -360.0, true, 360.0},
    {"##body_lat", "Latitude must be a number from -90 to 90 degrees.", -90.0, true, 90.0},
    {"##body_lon", "Longitude must be a number from -360 to 360 degrees.", -360.0, true, 360.0},
    {"##model_length", "True length must be a number from 0.01 to 100000 m.", 0.01, true, 1e5},
};

struct CheckedValue { const char* identifier; double value; };

// The values a body's kind and placement use, in the unit their fields show.
int32_t CheckedValues(const ScenarioDescription& draft, int32_t index, CheckedValue (&out)[16]) {
    const ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    int32_t count = 0;
    auto add = [&](const char* identifier, double value) { out[count++] = {identifier, value}; };
    const bool hasParent = ValidParentIndex(draft, index) >= 0;
    if (IsCelestialBody(body)) {
        add("##body_mass", body.massKg);
        add("##body_radius", body.radiusMeters);
        if (hasParent) {
            add("##body_distance", body.altitudeMeters / 1000.0);
            add("##body_phase", body.phaseDegrees);
        }
        return count;
    }
    if (!IsCraftBody(body)) return count;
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
    } else if (body.orbitEntry == mission::OrbitEntry_Circular) {
        add("##body_altitude", body.altitudeMeters / 1000.0);
        add("##body_inclination", body.inclinationDegrees);
        add("##body_phase_orbit", body.phaseDegrees);
    } else if (body.orbitEntry == mission::OrbitEntry_Elements) {
        add("##orbit_perigee", body.perigeeAltitudeMeters / 1000.0);
        add("##orbit_apogee", body.apogeeAltitudeMeters / 1000.0);
        add("##orbit_inclination", body.inclinationDegrees);
        add("##orbit_raan", body.raanDegrees);
        add("##orbit_argp", body.argPerigeeDegrees);
        add("##orbit_nu", body.trueAnomalyDegrees);
    }
    return count;
}

}  // namespace

const NumberRule* FindNumberRule(const char* identifier) {
    if (identifier == nullptr) return nullptr;
    for (const NumberRule& rule : kNumberRules)
        if (std::strcmp(rule.identifier, identifier) == 0) return &rule;
    return nullptr;
}

bool KeepsNumberRule(const NumberRule& rule, double value) {
    if (!std::isfinite(value) || value > rule.high) return false;
    return rule.lowIncluded ? value >= rule.low : value > rule.low;
}

const char* NumberFieldProblem(const char* identifier, double value) {
    const NumberRule* rule = FindNumberRule(identifier);
    return rule != nullptr && !KeepsNumberRule(*rule, value) ? rule->sentence : nullptr;
}

bool IsBodyOrBelow(const ScenarioDescription& draft, int32_t candidate, int32_t root) {
    if (!IsDraftIndex(draft, candidate) || !IsDraftIndex(draft, root)) return false;
    int32_t at = candidate;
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
    if (ParentChainIsEndless(draft, index)) {
        sentences.push_back(name + ": its parents run in a circle. Choose a parent that is not below it.");
        return 1;
    }
    if (body.catalog == nullptr) return 0;
    CheckedValue values[16];
    const int32_t count = CheckedValues(draft, index, values);
    int32_t problems = 0;
    for (int32_t i = 0; i < count; ++i)
        if (const char* problem = NumberFieldProblem(values[i].identifier, values[i].value)) {
            sentences.push_back(name + ": " + problem);
            problems += 1;
        }
    return problems;
}

bool BodyValueProblem(const ScenarioDescription& draft, int32_t index, std::string& sentence) {
    std::vector<std::string> sentences;
    sentence = BodyValueProblems(draft, index, sentences) > 0 ? sentences.front() : std::string();
    return !sentence.empty();
}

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
    // What committing would refuse besides: the spacecraft count, the propagator settings.
    std::string limit;
    if (problems.empty() && !mission::ScenarioWithinLimits(draft, limit)) problems.push_back(limit);
    return problems;
}

std::string DraftCreateRefusal(const ScenarioDescription& draft) {
    std::string text;
    for (const std::string& problem : DraftCreateProblems(draft)) text += (text.empty() ? "" : "\n") + problem;
    return text;
}

const char* ReviewCardTitle(const ScenarioDescription& draft) {
    return DraftCreateProblems(draft).empty() ? "READY TO CREATE" : "FIX BEFORE CREATING";
}

std::string ReviewStatusText(const ScenarioDescription& draft) {
    if (FirstRootBodyIndex(draft) < 0) return "ADD A REFERENCE BODY FIRST";
    std::string first;
    const int32_t problems = CountBodyProblems(draft, first);
    if (problems > 0) {
        char text[64];
        std::snprintf(text, sizeof text, problems == 1 ? "%d BODY NEEDS A FIX" : "%d BODIES NEED A FIX",
                      static_cast<int>(problems));
        return text;
    }
    return "CONFIGURATION VALID";
}

}  // namespace tavrin::screens::composer
