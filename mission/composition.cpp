/*
 * Changes a mission's list of bodies by adding, copying or placing one craft at a time, and
 * computes the starting state of craft on element or TLE orbits. PlaceCraftFromTle writes the set
 * and, where needed, the mission date into a draft, then hands the draft to ApplyOrbitElements.
 * That method picks ApplyElementsEntry or ApplyTleEntry, and both end in SetRelativeState. The two
 * entry helpers may fill part of a body before they refuse, so they are given a copy that is
 * written back only on success.
 */
#include "mission/composition.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/text_field.h"
#include "engine/ephemeris/orbital_elements.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/refusal.h"
#include "mission/scenario_limits.h"
#include "mission/scenario_queries.h"

namespace tavrin::mission {
namespace {

using engine::core::CopyTextField;
using engine::core::TextFieldLength;
using engine::core::Vec3;

// Shared by AddCraft and CopyCraft, so both refuse in the same words and the number follows
// kMaxSpacecraft.
std::string SpacecraftLimitSentence() {
    return "A mission holds up to " + std::to_string(kMaxSpacecraft) + " spacecraft. Remove one to add another.";
}

// A body may have no catalog row, or a row without an id; both count as no match, and strcmp never
// sees a null pointer.
bool HasCatalogId(const ScenarioBody& body, const char* id) {
    return body.catalog != nullptr && body.catalog->id != nullptr && std::strcmp(body.catalog->id, id) == 0;
}

// The entry kind alone is not enough: a body switched to TLE entry with an empty first line has no
// set to be placed by, and so must not hold the mission's date.
bool IsPlacedByTle(const ScenarioBody& body) {
    return body.useOrbitPlacement && body.orbitEntry == OrbitEntry_Tle && body.tleLine1[0] != '\0';
}

// Every index, parentIndex included, passes through here before it is cast to size_t and used on
// the vector.
bool InRange(const ScenarioDescription& description, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < description.bodies.size();
}

// A body with an orbital state can no longer be fixed to the ground, so the attachment is cleared
// together with the new state.
void SetRelativeState(ScenarioBody& body, Vec3 position, Vec3 velocity) {
    SetBodyRelativeState(body, position, velocity);
    body.surfaceAttached = false;
}

bool ApplyElementsEntry(ScenarioBody& body, const ScenarioBody& parent, char* message, size_t messageSize) {
    // Non-finite values are out of range too: NaN would slip through every "below" test and place the
    // craft nowhere.
    if (!std::isfinite(parent.massKg) || !std::isfinite(parent.radiusMeters) || parent.massKg <= 0.0 ||
        parent.radiusMeters <= 0.0) {
        SetRefusal(message, messageSize, "The parent body needs a mass and a radius.");
        return false;
    }
    if (!std::isfinite(body.perigeeAltitudeMeters) || !std::isfinite(body.apogeeAltitudeMeters) ||
        body.perigeeAltitudeMeters < 0.0 || body.apogeeAltitudeMeters < 0.0) {
        SetRefusal(message, messageSize, "Perigee and apogee altitude cannot be below the surface.");
        return false;
    }
    // Both ends are allowed: 0 is an equatorial orbit and 180 an equatorial one flown backwards.
    if (!std::isfinite(body.inclinationDegrees) || body.inclinationDegrees < 0.0 ||
        body.inclinationDegrees > 180.0) {
        SetRefusal(message, messageSize, "Inclination is between 0 and 180 degrees.");
        return false;
    }
    // These angles need only be finite, not within one turn. CopyCraft relies on that: a true
    // anomaly of 359.5 degrees becomes 360.5 in the copy.
    if (!std::isfinite(body.raanDegrees) || !std::isfinite(body.argPerigeeDegrees) ||
        !std::isfinite(body.trueAnomalyDegrees)) {
        SetRefusal(message, messageSize, "The node, argument of perigee and true anomaly must be numbers.");
        return false;
    }
    // The body stores degrees and altitudes above the surface, while the conversion takes radians
    // and needs the parent's radius. An inclination of 51.6 degrees goes in as about 0.9006.
    const engine::ephemeris::OrbitalElements elements = engine::ephemeris::ElementsFromApsides(
        body.perigeeAltitudeMeters, body.apogeeAltitudeMeters, parent.radiusMeters,
        body.inclinationDegrees * kDegreesToRadians, body.raanDegrees * kDegreesToRadians,
        body.argPerigeeDegrees * kDegreesToRadians, body.trueAnomalyDegrees * kDegreesToRadians);
    const engine::ephemeris::StateVector state =
        engine::ephemeris::ElementsToState(elements, kCompositionGravitationalConstant * parent.massKg);
    SetRelativeState(body, state.position, state.velocity);
    return true;
}

// The set as a sentence names it: its name, else its catalogue number.
std::string TleSetName(const ScenarioBody& body, const engine::tle::TleRecord& record) {
    const size_t length = TextFieldLength(body.tleName, sizeof body.tleName);
    if (length > 0) return "the TLE " + engine::core::QuotedForSentence(std::string_view(body.tleName, length));
    return "the TLE of satellite " + std::to_string(record.catalogNumber);
}

// The phrase with its first letter upper-cased, to open a sentence.
std::string SentenceStart(std::string phrase) {
    if (!phrase.empty() && phrase[0] >= 'a' && phrase[0] <= 'z') phrase[0] = static_cast<char>(phrase[0] - 'a' + 'A');
    return phrase;
}

// "12.5 days after", or before; days with one decimal.
std::string GapText(double seconds) {
    // The sign is carried by the word, not the number: -1080000 seconds gives "12.5 days before",
    // and an exact zero reads "0.0 days after".
    char text[64];
    std::snprintf(text, sizeof text, "%.1f days %s", std::fabs(seconds) / 86400.0,
                  seconds < 0.0 ? "before" : "after");
    return text;
}

// The checks run from cheap to costly: parent, text, drag term, time gap, then SGP4 itself. The
// drag term is already stored in `body` when a later check refuses, so the caller must pass a copy
// it can throw away.
bool ApplyTleEntry(const ScenarioDescription& description, ScenarioBody& body, const ScenarioBody& parent,
                   char* message, size_t messageSize) {
    // The test is on the catalog id, so an Earth that the engineer has renamed still serves as the
    // parent.
    if (!HasCatalogId(parent, "earth")) {
        SetRefusal(message, messageSize, "A TLE describes an orbit around Earth. Set the parent body to Earth.");
        return false;
    }
    engine::tle::TleRecord record{};
    char reason[256];
    if (!engine::tle::ParseTle(body.tleLine1, body.tleLine2, record, reason, static_cast<int32_t>(sizeof reason))) {
        SetRefusal(message, messageSize, std::string("The stored TLE could not be read: ") + reason + ".");
        return false;
    }
    char epoch[24];
    FormatCalendarTime(record.epoch, epoch, sizeof epoch);
    // The drag term is held to the table before SGP4 runs: an extreme one is refused by the table's
    // sentence here, at import, rather than at Create (or by SGP4's decay some days out). The set is
    // named with its epoch, as the sets of a history file differ by nothing else.
    body.tleDragAreaOverMassM2PerKg = engine::tle::BallisticCoefficientFromBstar(record.bstar);
    // The term is stored before it is tested because the range check reads it from the body
    // through the member pointer.
    std::string sentence;
    if (!BodyValueInRange(body, &ScenarioBody::tleDragAreaOverMassM2PerKg,
                          SentenceStart(TleSetName(body, record)) + " (" + epoch + ")", sentence)) {
        SetRefusal(message, messageSize, sentence);
        return false;
    }
    // Seconds from the set's epoch to the mission's start, negative when the start comes first.
    // Zero stands when the mission has no date or its text does not parse, which places the craft
    // at the set's own epoch. A start 1.5 days after the epoch gives 129600. The comparison below
    // is negated so that a NaN gap is refused as well.
    double seconds = 0.0;
    CalendarTime start{};
    if (description.epochEnabled && ParseCalendarTime(description.epochUtc, start))
        seconds = (engine::ephemeris::CalendarToJulianDate(start) - record.epochJd) * 86400.0;
    // SGP4 answers for any time, but far from the epoch its answer is no orbit at all.
    if (!(std::fabs(seconds) <= kMaxTleStartGapDays * 86400.0)) {
        // %g writes the limit as "30", where std::to_string would give "30.000000".
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", kMaxTleStartGapDays);
        SetRefusal(message, messageSize,
                   "The mission starts " + GapText(seconds) + " the epoch of " + TleSetName(body, record) + " (" +
                       epoch + "); a TLE places its craft only within " + limit + " days of its epoch.");
        return false;
    }
    engine::tle::TleState state{};
    if (!engine::tle::TleToState(record, seconds, state, reason, static_cast<int32_t>(sizeof reason))) {
        SetRefusal(message, messageSize,
                   std::string("SGP4 could not place this satellite at the mission start date: ") + reason +
                       "; the start is " + GapText(seconds) + " the epoch of " + TleSetName(body, record) + ".");
        return false;
    }
    SetRelativeState(body, state.position, state.velocity);
    return true;
}

}  // namespace

int32_t CountSpacecraft(const ScenarioDescription& description) {
    int32_t count = 0;
    for (const ScenarioBody& body : description.bodies) count += IsCraftBody(body) ? 1 : 0;
    return count;
}

// The limit holds for craft rows only, so celestial bodies can still be added to a mission that
// already has eight spacecraft.
int32_t AddCraft(ScenarioDescription& description, const CatalogEntry& entry, char* message, size_t messageSize) {
    if (entry.kind == CatalogKind_Craft && CountSpacecraft(description) >= kMaxSpacecraft) {
        SetRefusal(message, messageSize, SpacecraftLimitSentence());
        return -1;
    }
    ScenarioBody body = MakeScenarioBody(entry, description);
    // The unique name is made in a buffer of its own, since body.name is the input, and before
    // push_back, while the list holds only the other bodies.
    char unique[64];
    UniqueBodyName(description, body.name, -1, unique, sizeof unique);
    CopyTextField(body.name, sizeof body.name, unique);
    description.bodies.push_back(body);
    return static_cast<int32_t>(description.bodies.size()) - 1;
}

int32_t CopyCraft(ScenarioDescription& description, int32_t index, char* message, size_t messageSize) {
    if (!InRange(description, index)) {
        SetRefusal(message, messageSize, "Select the spacecraft to copy first.");
        return -1;
    }
    // `source` refers into the vector that push_back may reallocate. The copy is therefore made by
    // value first, and `source` must not be used after the push.
    const ScenarioBody& source = description.bodies[static_cast<size_t>(index)];
    if (source.catalog == nullptr || source.catalog->kind == CatalogKind_Celestial) {
        SetRefusal(message, messageSize, "Only spacecraft and vehicles can be copied.");
        return -1;
    }
    if (IsCraftBody(source) && CountSpacecraft(description) >= kMaxSpacecraft) {
        SetRefusal(message, messageSize, SpacecraftLimitSentence());
        return -1;
    }
    ScenarioBody copy = source;
    char unique[64];
    UniqueBodyName(description, source.name, -1, unique, sizeof unique);
    CopyTextField(copy.name, sizeof copy.name, unique);
    // Nudge the copy off its source so the two never start in one place.
    if (copy.useOrbitPlacement) {
        // Only the entry field moves here. For an elements orbit, the position and velocity that
        // follow from it are computed by ApplyOrbitElements.
        if (copy.orbitEntry == OrbitEntry_Circular) copy.phaseDegrees += 1.0;
        else if (copy.orbitEntry == OrbitEntry_Elements) copy.trueAnomalyDegrees += 1.0;
    } else {
        // A hundredth of a degree is about 1.1 km along Earth's equator.
        copy.longitudeDegrees += 0.01;
    }
    description.bodies.push_back(copy);
    return static_cast<int32_t>(description.bodies.size()) - 1;
}

bool PlaceCraftFromTle(ScenarioDescription& description, int32_t index, const engine::tle::NamedTle& tle,
                       char* message, size_t messageSize) {
    if (!InRange(description, index)) {
        SetRefusal(message, messageSize, "Select the spacecraft to place first.");
        return false;
    }
    // The loop stops at the first body with Earth's id, so with two Earths the earlier one becomes
    // the parent.
    int32_t earthIndex = -1;
    for (size_t i = 0; i < description.bodies.size() && earthIndex < 0; ++i) {
        if (HasCatalogId(description.bodies[i], "earth")) earthIndex = static_cast<int32_t>(i);
    }
    if (earthIndex < 0) {
        SetRefusal(message, messageSize, "A TLE describes an orbit around Earth. Add Earth to the mission first.");
        return false;
    }
    // The craft being placed is left out of the search. Giving the only TLE-placed craft a newer
    // set therefore dates the mission anew, while a set on another craft keeps the date where it
    // is.
    bool otherPlacedByTle = false;
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        if (static_cast<int32_t>(i) != index && IsPlacedByTle(description.bodies[i])) otherPlacedByTle = true;
    }

    // Work on a copy: a refusal half-way leaves the engineer's scenario as it was.
    ScenarioDescription draft = description;
    ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    body.parentIndex = earthIndex;
    body.useOrbitPlacement = true;
    body.orbitEntry = OrbitEntry_Tle;
    const size_t nameLength = TextFieldLength(tle.name, sizeof tle.name);
    CopyTextField(body.tleName, sizeof body.tleName, std::string_view(tle.name, nameLength));
    CopyTextField(body.tleLine1, sizeof body.tleLine1, tle.tle.line1);
    CopyTextField(body.tleLine2, sizeof body.tleLine2, tle.tle.line2);
    // A set without a name leaves the craft the name it had, although tleName is emptied above.
    if (nameLength > 0) CopyTextField(body.name, sizeof body.name, std::string_view(tle.name, nameLength));

    // The date must be written before ApplyOrbitElements, which reads it back to find the gap to
    // the epoch. An epoch 0.3 s past a whole second is raised to the next one, so SGP4 then
    // carries the craft 0.7 s forward.
    if (!otherPlacedByTle) {
        draft.epochEnabled = true;
        FormatCalendarTime(RaiseToWholeSecond(tle.tle.epoch), draft.epochUtc, sizeof draft.epochUtc);
    }
    if (!ApplyOrbitElements(draft, index, message, messageSize)) return false;

    // These fields show the set's orbit as elements and do not move the craft: orbitEntry stays
    // OrbitEntry_Tle, so the state keeps coming from the stored lines. Altitudes change from
    // kilometres to metres, 418.5 becoming 418500.
    ScenarioBody& placed = draft.bodies[static_cast<size_t>(index)];
    const TleSummary summary = SummarizeTle(tle, tle.tle.epoch);
    placed.inclinationDegrees = tle.tle.inclinationDeg;
    placed.perigeeAltitudeMeters = summary.perigeeAltitudeKm * 1000.0;
    placed.apogeeAltitudeMeters = summary.apogeeAltitudeKm * 1000.0;
    placed.raanDegrees = tle.tle.raanDeg;
    placed.argPerigeeDegrees = tle.tle.argPerigeeDeg;
    // The caller's description is written here and nowhere earlier, once nothing can refuse any
    // more.
    description = std::move(draft);
    return true;
}

bool ApplyOrbitElements(ScenarioDescription& description, int32_t index, char* message, size_t messageSize) {
    if (!InRange(description, index)) {
        SetRefusal(message, messageSize, "No such body.");
        return false;
    }
    ScenarioBody& body = description.bodies[static_cast<size_t>(index)];
    if (!body.useOrbitPlacement || body.orbitEntry == OrbitEntry_Circular) return true;
    // A parent outside the list would be read past the vector's end, and a body cannot orbit
    // itself.
    if (!InRange(description, body.parentIndex) || body.parentIndex == index) {
        SetRefusal(message, messageSize, "Choose the body this spacecraft orbits first.");
        return false;
    }
    const ScenarioBody& parent = description.bodies[static_cast<size_t>(body.parentIndex)];
    // Work on a copy of the body so that a refusal changes nothing.
    ScenarioBody placed = body;
    const bool ok = placed.orbitEntry == OrbitEntry_Elements
                        ? ApplyElementsEntry(placed, parent, message, messageSize)
                        : ApplyTleEntry(description, placed, parent, message, messageSize);
    // The whole body is written back, so the drag term that ApplyTleEntry derives arrives together
    // with the state.
    if (ok) body = placed;
    return ok;
}

}  // namespace tavrin::mission
