#include "mission/scenario_gate.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"
#include "engine/ephemeris/ephemeris.h"
#include "mission/body_placement.h"
#include "mission/body_value_rules.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/scenario_limits.h"
#include "mission/scenario_queries.h"
#include "mission/sequence_step_ranges.h"

namespace tavrin::mission {
namespace {

std::string BodyWhere(const ScenarioDescription& description, size_t index) {
    return "Body " + std::to_string(index + 1) + " (" + engine::core::QuotedForSentence(description.bodies[index].name) + ")";
}

// The editors never let the minimum step pass the maximum: the Composer raises the maximum to it.
bool StepLimitsInOrder(const ScenarioDescription& description, std::string& sentence) {
    if (description.propagatorMinStepSeconds <= description.propagatorMaxStepSeconds) return true;
    sentence = "The scenario's \"propagatorMinStepSeconds\" is " + ValueText(description.propagatorMinStepSeconds) +
               ", above its \"propagatorMaxStepSeconds\" of " + ValueText(description.propagatorMaxStepSeconds) + ".";
    return false;
}

// The Composer sets the gravity field's order with its degree; no field has an order above its degree.
bool FieldOrderWithinDegree(const ScenarioDescription& description, std::string& sentence) {
    if (description.gravityFieldOrder <= description.gravityFieldDegree) return true;
    sentence = "The scenario's \"gravityFieldOrder\" is " + std::to_string(description.gravityFieldOrder) +
               ", above its \"gravityFieldDegree\" of " + std::to_string(description.gravityFieldDegree) + ".";
    return false;
}

bool StepsInRange(const ScenarioDescription& description, std::string& sentence) {
    for (size_t i = 0; i < description.missionSequence.size(); ++i)
        if (!StepInRange(description.missionSequence[i], true, "Step " + std::to_string(i + 1), sentence))
            return false;
    return true;
}

// A start date that is switched on is flown: it must be one the ephemeris places the Sun and the Moon for.
bool StartDateFlies(const ScenarioDescription& description, std::string& sentence) {
    CalendarTime start{};
    if (!description.epochEnabled || ParseCalendarTime(description.epochUtc, start)) return true;
    sentence = std::string("The scenario's start date \"") + description.epochUtc +
               "\" is not a date and time from 1900 to 2200 (\"YYYY-MM-DD hh:mm:ss\").";
    return false;
}

// A body whose catalog row is a body of the ephemeris flies on it in a dated mission; a second one
// would sit on the first with its whole mass, so the file is refused.
bool OneBodyPerEphemerisBody(const ScenarioDescription& description, std::string& sentence) {
    if (!description.epochEnabled) return true;
    constexpr int32_t kEphemerisIds = 32;  // more than the ephemeris has bodies
    int32_t first[kEphemerisIds];
    for (int32_t& index : first) index = -1;
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        const CatalogEntry* row = description.bodies[i].catalog;
        int32_t id = -1;
        if (row == nullptr || row->id == nullptr || !engine::ephemeris::FindEphemerisBody(row->id, id) || id < 0 ||
            id >= kEphemerisIds)
            continue;
        if (first[id] < 0) {
            first[id] = static_cast<int32_t>(i);
            continue;
        }
        const char* shown = row->displayName ? row->displayName : row->id;
        sentence = BodyWhere(description, i) + " is a second " + shown + ": a dated mission flies one body on the " +
                   shown + "'s ephemeris, and " + BodyWhere(description, static_cast<size_t>(first[id])) +
                   " is already on it.";
        return false;
    }
    return true;
}

// Placement's sentence says what is wrong with a body's elements; this names the value, as the
// file spells it, or nothing when the fault lies elsewhere (its parent, its TLE).
std::string ElementNamed(const ScenarioBody& body) {
    if (!body.useOrbitPlacement || body.orbitEntry != OrbitEntry_Elements) return {};
    const auto named = [](const char* key, double value) {
        return std::string(" Its \"") + key + "\" is " + ValueText(value) + ".";
    };
    if (!(body.perigeeAltitudeMeters >= 0.0)) return named("perigeeAltitudeMeters", body.perigeeAltitudeMeters);
    if (!(body.apogeeAltitudeMeters >= 0.0)) return named("apogeeAltitudeMeters", body.apogeeAltitudeMeters);
    if (!(body.inclinationDegrees >= 0.0 && body.inclinationDegrees <= 180.0))
        return named("inclinationDegrees", body.inclinationDegrees);
    return {};
}

// Every body placed from its fields (body_placement.h), in index order, with placement's own sentence
// for the first that cannot be: what the Composer shows and what a file opens as is what flies.
// A craft on elements or a TLE whose fields cannot place it (no parent) is still tried, for
// placement's sentence saying what it lacks.
bool ApplyPlacements(ScenarioDescription& description, std::string& sentence) {
    char message[256];
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        message[0] = '\0';
        const int32_t index = static_cast<int32_t>(i);
        const ScenarioBody& body = description.bodies[i];
        const bool placed =
            BodyPlacedByItsFields(description, index)
                ? PlaceScenarioBody(description, index, message, sizeof message)
                : !(body.useOrbitPlacement && body.orbitEntry != OrbitEntry_Circular) ||
                      ApplyOrbitElements(description, index, message, sizeof message);
        if (placed) continue;
        sentence = BodyWhere(description, i) + " cannot be placed: " + message;
        sentence += ElementNamed(description.bodies[i]);
        return false;
    }
    return true;
}

// A craft whose state puts it at its parent's centre has no way out of the centre's pull: it is
// flung away at once, faster than anything the engine can follow.
bool CraftOffTheirParentsCentre(const ScenarioDescription& description, std::string& sentence) {
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        const ScenarioBody& body = description.bodies[i];
        const int32_t parent = ValidParentIndex(description, static_cast<int32_t>(i));
        if (!IsCraftBody(body) || parent < 0) continue;
        const double distance =
            engine::core::Length(engine::core::Vec3{body.positionXMeters, body.positionYMeters, body.positionZMeters});
        if (distance > 1e-9) continue;
        sentence = BodyWhere(description, i) + " cannot be placed: its stored position is the centre of its parent " +
                   engine::core::QuotedForSentence(description.bodies[static_cast<size_t>(parent)].name) + ".";
        return false;
    }
    return true;
}

// The placements as committing applies them, tried on a copy, and every craft's state then looked at.
bool EveryBodyPlaced(const ScenarioDescription& description, std::string& sentence) {
    ScenarioDescription placed;
    CopyScenarioDescription(placed, description);
    return ApplyPlacements(placed, sentence) && CraftOffTheirParentsCentre(placed, sentence);
}

// Every check of ScenarioCanFly but the scenario limits, for a description already found within them.
bool FliesWithinItsLimits(const ScenarioDescription& description, std::string& sentence) {
    if (!StepLimitsInOrder(description, sentence)) return false;
    if (!FieldOrderWithinDegree(description, sentence)) return false;
    if (!StepsInRange(description, sentence)) return false;
    if (!StartDateFlies(description, sentence)) return false;
    if (!OneBodyPerEphemerisBody(description, sentence)) return false;
    return EveryBodyPlaced(description, sentence);
}

}  // namespace

bool ScenarioCanFly(const ScenarioDescription& description, std::string& sentence) {
    return ScenarioWithinLimits(description, sentence) && FliesWithinItsLimits(description, sentence);
}

bool SavedStartCanFly(const CalendarTime& start, std::string& sentence) {
    // The date as a scenario spells it (whole seconds): a day a month does not have, a year the
    // ephemeris does not cover or a second of 60 reads back as no date.
    ScenarioDescription dated;
    InitScenarioDescription(dated);
    dated.epochEnabled = true;
    FormatCalendarTime(start, dated.epochUtc, sizeof dated.epochUtc);
    return ScenarioCanFly(dated, sentence);
}

std::string ScenarioRefusal(const ScenarioDescription& description) {
    std::string sentence;
    // A value the Composer's field shows is refused with that field's own sentence first.
    for (size_t i = 0; i < description.bodies.size(); ++i)
        if (!BodyValuesKeepRules(description, static_cast<int32_t>(i), sentence)) return sentence;
    if (!ScenarioWithinLimits(description, sentence)) return sentence;
    if (FirstRootBodyIndex(description) < 0) return kNeedsRootSentence;
    if (!FliesWithinItsLimits(description, sentence)) return sentence;
    return {};
}

MissionSetup CommitScenario(ScenarioDescription& description) {
    const std::string refusal = ScenarioRefusal(description);
    if (!refusal.empty()) {
        MissionSetup refused = MakeEmptyMissionSetup();
        refused.refusal = refusal;
        return refused;
    }
    MakeBodyNamesUnique(description);
    std::string unused;
    ApplyPlacements(description, unused);  // every one passed on the copy above
    return BuildMissionSetup(description);
}

}  // namespace tavrin::mission
