/*
 * Puts the scenario draft into words: the top bar's tag, the summary cards, the Review's rows and
 * the create dialog's rows. The functions read the draft without changing it and keep nothing
 * between calls, so a text describes the draft as it stood when asked for and no order of calls is
 * needed. The edit texts compare a body with the catalog row it was made from; an empty one means
 * nothing to report, and both row builders branch on that. Values that break a rule are found
 * through mission::UsedBodyValues and KeepsBodyValueRule, and reach the rows as a problem flag
 * beside the note.
 */
#include "screens/composer/composer_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "mission/body_value_rules.h"
#include "mission/calendar_text.h"
#include "mission/craft_drag.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/format_text.h"
#include "ui/unit_format.h"

namespace tavrin::screens::composer {

namespace {

// ComposerStepRow indexes this table by step number, so the rows must stay in the order of
// ComposerStepIndex. A missing row would still compile and leave the last step without its texts.
const ComposerStepInfo kStepRows[kComposerStepCount] = {
    {"01", "Mission", "Name and mission intent", "SCENARIO SETUP  /  MISSION", "Define your mission context",
     "Start with the mission identity and the reference environment. You can refine vehicles, models, and events "
     "in the following steps.",
     "Complete the mission details, then continue to Environment."},
    {"02", "Environment", "Bodies and reference frame", "SCENARIO SETUP  /  ENVIRONMENT",
     "Build the mission environment",
     "Select the simulation context, then add the supported celestial bodies and vehicles you need. New bodies "
     "begin from catalog physical defaults.",
     "Select context and bodies, then continue to Spacecraft."},
    {"03", "Vehicles", "Vehicle and initial state", "SCENARIO SETUP  /  VEHICLES", "Configure mission vehicles",
     "Add one or more catalog vehicles. Each new vehicle starts with its engine-defined mass, propulsion, "
     "aerodynamic, and render defaults.",
     "Select a vehicle and configure its initial state, then continue to Models."},
    {"04", "Models", "Physics and propagation", "SCENARIO SETUP  /  MODELS", "Set the simulation fidelity",
     "Choose world-level behavior and body-level force models. Every enabled assumption remains visible in the "
     "mission workspace.",
     "Review the enabled assumptions, then continue to Review."},
    {"05", "Review", "Confirm and create", "SCENARIO SETUP  /  REVIEW", "Review and create the mission",
     "Confirm the scenario inputs and engine assumptions before creating the workspace. Nothing runs until you "
     "start the mission.",
     "Review the scenario configuration, then create the mission workspace."},
};

// A null name and an empty one both give the fallback. The result is one of the two pointers
// passed in, not a copy, so it lives only as long as they do.
const char* NameOr(const char* name, const char* fallback) { return (name && name[0]) ? name : fallback; }

// The J2 switch counts on celestial bodies alone; one set on a craft does not make the summaries
// speak of harmonics.
bool AnyCelestialWithJ2(const ScenarioDescription& draft) {
    for (const mission::ScenarioBody& body : draft.bodies)
        if (IsCelestialBody(body) && body.j2Enabled) return true;
    return false;
}

const char* OnOff(bool on, const char* yes, const char* no) { return on ? yes : no; }

// Relative tolerance with a floor: for 6,371,000 a difference up to about 0.0064 is no edit, and
// for values below 1 the limit is a flat 1e-9. A nan compares false even with another nan, so a
// typed nan counts as a change and gets named.
bool SameValue(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({std::fabs(a), std::fabs(b), 1.0});
}

// A value as the review names it: whole numbers grouped in threes ("7,600,000"), others with four
// significant digits, so an edit like 150 -> 180 or 6,371,000 -> -1 reads at a glance.
std::string ReviewNumber(double value) {
    // The bound keeps very large values out of the grouped form: a mass of 5.972e24 reads
    // "5.972e+24" instead of 25 digits. A nan or an infinity takes the second form too.
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value)) return GroupedRounded(value);
    return FormatText("%.4g", value);
}

// "Dry mass 150 → 180 kg": the field's label, the catalog's value, the draft's value and the unit.
void AddEdit(std::string& text, const char* label, double catalogValue, double draftValue, const char* unit) {
    // An unchanged value adds nothing, separator included, so a text still empty after the last
    // call means no edits. With Thrust going from 50 to 60 N the piece added is "Thrust 50 → 60
    // N"; an empty unit leaves no trailing space.
    if (SameValue(catalogValue, draftValue)) return;
    if (!text.empty()) text += " · ";
    text += FormatText("%s %s → %s%s%s", label, ReviewNumber(catalogValue).c_str(), ReviewNumber(draftValue).c_str(),
                       unit[0] ? " " : "", unit);
}

void AddSwitchEdit(std::string& text, const char* label, bool catalogValue, bool draftValue) {
    // Joins its piece as AddEdit does, so the two can be mixed in one text in any order.
    if (catalogValue == draftValue) return;
    if (!text.empty()) text += " · ";
    text += FormatText("%s %s", label, draftValue ? "on" : "off");
}

// The engine values the draft holds: "50 N · Isp 220 s · 120 kg propellant".
std::string EngineValuesText(const mission::ScenarioBody& craft) {
    return FormatText("%s N · Isp %.4g s · %s kg propellant", GroupedRounded(craft.maxThrustNewtons).c_str(),
                      craft.specificImpulseSeconds, GroupedRounded(craft.propellantMassKg).c_str());
}

// The values of body `index` that break their rule, named as their field is and with the value held:
// "mass nan, radius -1". Empty for parents in a circle, which have no value to name.
std::string BrokenValuesText(const ScenarioDescription& draft, int32_t index) {
    mission::UsedBodyValue values[mission::kMostUsedBodyValues];
    // Only the values UsedBodyValues hands out are judged. The array has room for the most it can
    // return, and only the first `count` entries may be read.
    const int32_t count = mission::UsedBodyValues(draft, index, values);
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        const double value = mission::FieldValue(values[i]);
        if (mission::KeepsBodyValueRule(*values[i].rule, value)) continue;
        // The field's name is the rule's sentence up to " must": "Mass", "Distance from the parent".
        std::string name = values[i].rule->sentence;
        // When the sentence has no " must", find returns npos and substr keeps the whole sentence,
        // so the name is then long but not lost.
        name = name.substr(0, name.find(" must"));
        // The name follows a colon or a comma, so its capital is lowered: "Mass" becomes "mass".
        // RAAN is an acronym and would read "rAAN".
        if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z' && name != "RAAN") name[0] = static_cast<char>(name[0] - 'A' + 'a');
        if (!text.empty()) text += ", ";
        text += name + " " + ReviewNumber(value);
    }
    return text;
}

// The BODIES note: the bodies that need a fix first (with the first one's sentence), else each edited
// body with its edits, then how many are left as the catalog has them.
std::string BodiesNote(const ScenarioDescription& draft, const char* defaultWord, bool& problem) {
    // A body adds to one of three tallies: problems, edits or untouched. The problem check comes
    // first, so a body with a broken value is not also listed as edited.
    int32_t problems = 0, untouched = 0;
    std::string firstProblem, edits;  // firstProblem: "Earth: radius -1"
    for (int32_t i = 0; i < static_cast<int32_t>(draft.bodies.size()); ++i) {
        const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(i)];
        if (!IsCelestialBody(body)) continue;
        std::string sentence;
        if (BodyValueProblem(draft, i, sentence)) {
            const std::string values = BrokenValuesText(draft, i);
            // Every problem is counted but only the first is spelled out, which keeps the note
            // short. The rule's own sentence stands in when no single value can be named, as for
            // parents in a circle.
            if (problems++ == 0) firstProblem = values.empty() ? sentence : std::string(body.name) + ": " + values;
            continue;
        }
        const std::string edited = CelestialEditsText(body);
        if (edited.empty()) {
            untouched += 1;
            continue;
        }
        if (!edits.empty()) edits += " · ";
        edits += std::string(body.name) + " " + edited;
    }
    // Written on every call, whatever the caller's flag held before, and ahead of all the returns
    // below.
    problem = problems > 0;
    // Problems replace the edits entirely: with two broken bodies the note reads "2 bodies need a
    // fix · Earth: radius -1", and edits elsewhere show once those are put right.
    if (problem)
        return FormatText("%d %s a fix · ", problems, problems == 1 ? "body needs" : "bodies need") + firstProblem;
    // Three unchanged bodies give "3 catalog defaults" when the word passed is "catalog default".
    // The plural is a plain s, so the word must be one that takes it.
    if (edits.empty()) return FormatText("%d %s%s", untouched, defaultWord, untouched == 1 ? "" : "s");
    // Without this case, a draft whose bodies are all edited would end in a needless "0 catalog
    // defaults".
    if (untouched == 0) return "Edited: " + edits;
    return FormatText("Edited: %s · %d %s%s", edits.c_str(), untouched, defaultWord, untouched == 1 ? "" : "s");
}

}  // namespace

// Compares the draft's engine values with the catalog row the craft was made from. The row
// builders read an empty result as "catalog defaults", so a field left out here could be edited
// without the Review or the create dialog saying so. A craft with no catalog row has nothing to
// compare with and gives empty text.
std::string CraftEditsText(const mission::ScenarioBody& craft) {
    if (craft.catalog == nullptr) return {};
    const mission::BodyDescription& row = craft.catalog->body;
    std::string text;
    AddEdit(text, "Dry mass", row.dryMassKg, craft.dryMassKg, "kg");
    AddEdit(text, "Propellant", row.propellantMassKg, craft.propellantMassKg, "kg");
    AddEdit(text, "Thrust", row.maxThrustNewtons, craft.maxThrustNewtons, "N");
    AddEdit(text, "Isp", row.specificImpulseSeconds, craft.specificImpulseSeconds, "s");
    AddEdit(text, "Turn rate", row.maxTurnRateDegPerSec, craft.maxTurnRateDegPerSec, "deg/s");
    return text;
}

// Labels are in lower case because BodiesNote puts the body's name in front: "Earth radius
// 6,371,000 → 6,400,000 m".
std::string CelestialEditsText(const mission::ScenarioBody& body) {
    if (body.catalog == nullptr) return {};
    const mission::BodyDescription& row = body.catalog->body;
    std::string text;
    AddEdit(text, "mass", row.massKg, body.massKg, "kg");
    AddEdit(text, "radius", row.radiusMeters, body.radiusMeters, "m");
    // A switch is compared only where the catalog has it on, so this can add "J2 off" but never
    // "J2 on"; the atmosphere below follows the same rule.
    if (row.j2Enabled) AddSwitchEdit(text, "J2", row.j2Enabled, body.j2Enabled);
    if (row.atmosphereEnabled) AddSwitchEdit(text, "atmosphere", row.atmosphereEnabled, body.atmosphereEnabled);
    return text;
}

namespace {

// Whether a craft's engine fields break a rule (a typed nan, a negative thrust).
bool EngineHasProblem(const ScenarioDescription& draft, int32_t craft) {
    // These are matched letter for letter against the rules' identifiers. A field renamed on one
    // side only would drop out of the check without an error, and the row would lose its problem
    // flag.
    static const char* const kEngineFields[] = {"##body_dry_mass", "##body_propellant", "##body_thrust", "##body_isp",
                                                "##body_turn_rate"};
    mission::UsedBodyValue values[mission::kMostUsedBodyValues];
    // The index must be that of a body in the draft; both callers ask only after finding a first
    // craft.
    const int32_t count = mission::UsedBodyValues(draft, craft, values);
    for (int32_t i = 0; i < count; ++i)
        for (const char* field : kEngineFields)
            if (std::strcmp(values[i].rule->identifier, field) == 0 &&
                !mission::KeepsBodyValueRule(*values[i].rule, mission::FieldValue(values[i])))
                return true;
    return false;
}

}  // namespace

// The position is the bit number in a point-mass set, as PointMassSetLabel reads it: bit 0 is the
// Sun, bit 9 Neptune. Reordering the names would relabel sets already stored.
const char* const kPointMassNames[kPointMassBodyCount] = {"Sun",  "Mercury", "Venus",  "Earth",  "Moon",
                                                          "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};

const ComposerStepInfo& ComposerStepRow(int32_t step) {
    // A step outside 0..4 gets the Mission row, so callers may pass any number and still hold a
    // valid reference.
    return kStepRows[(step >= 0 && step < kComposerStepCount) ? step : 0];
}

const char* CatalogCapabilityText(const CatalogEntry& entry) {
    if (entry.kind == mission::CatalogKind_Celestial) {
        // The case with both flags comes first because the J2 test below would match it as well
        // and drop the atmosphere from the text.
        if (entry.body.atmosphereEnabled && entry.body.j2Enabled) return "Gravity · atmosphere · J2";
        if (entry.body.j2Enabled) return "Gravity · rotation · J2";
        return "Gravity · light source";
    }
    if (entry.kind == mission::CatalogKind_Proxy) return "Render proxy · no physics body";
    // A render proxy has already returned, so this choice is between physical entries: one with a
    // model file names the model, the others their aerodynamics.
    return entry.body.modelPath ? "Physics · propulsion · model asset" : "Physics · propulsion · aerodynamics";
}

const char* CatalogKindTag(int32_t kind) {
    switch (kind) {
        case 0: return "CELESTIAL";
        case 1: return "CRAFT";
        case 2: return "VEHICLE";
        default: return "OTHER";
    }
}

// Degree 0 or 1 means no field model beyond the zonal terms; degree 8 and order 8 give "EGM96 8 ×
// 8". The order is shown as given, not checked against the degree.
std::string GravityModelLabel(int32_t degree, int32_t order) {
    return degree > 1 ? FormatText("EGM96 %d × %d", degree, order) : std::string("J2 to J4 terms");
}

std::string PointMassSetLabel(uint32_t bits) {
    std::string text;
    // Bits past the last name are ignored. A set of 17 has bits 0 and 4 and reads "Sun, Moon"; a
    // set with none of the known bits reads "None".
    for (int32_t bit = 0; bit < kPointMassBodyCount; ++bit) {
        if ((bits & (1u << bit)) == 0) continue;
        if (!text.empty()) text += ", ";
        text += kPointMassNames[bit];
    }
    return text.empty() ? std::string("None") : text;
}

const char* IntegratorName(int32_t integrator) {
    switch (integrator) {
        case 0: return "Semi-implicit Euler";
        case 1: return "RK4";
        case 3: return "Fehlberg 7(8)";
        // Integrator 2 arrives here, along with any number that has no case above, so a new
        // integrator needs its own case or it is shown under this name.
        default: return "Dormand-Prince 5(4)";
    }
}

// The two embedded pairs, 5(4) and 7(8), compare results of two orders to estimate a step's error.
// Semi-implicit Euler and RK4 carry no such estimate.
bool IsErrorControlled(int32_t integrator) { return integrator == 2 || integrator == 3; }

std::string GroupedRounded(double value) {
    // 9.2e18 stays inside the 64-bit range after rounding.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return FormatText("%.4g", value);
    // llround takes halves away from zero, so 149.5 shows as "150". Outside the 64-bit range its
    // result is unspecified, hence the test before it.
    return ui::FormatGroupedInteger(static_cast<int64_t>(std::llround(value)));
}

// Empty both when the start date is switched off and when the text entered does not parse; a
// caller that must tell the two apart looks at epochEnabled, as BuildReviewRows does. A date that
// parses is written out again from its parts, so the display has one form whatever was typed.
std::string UsableStartDate(const ScenarioDescription& draft) {
    mission::CalendarTime start{};
    if (!draft.epochEnabled || !mission::ParseCalendarTime(draft.epochUtc, start)) return {};
    char text[32];
    mission::FormatCalendarTime(start, text, sizeof text);
    return text;
}

// The draft's text is built for the comparison only once a clean one is known; until then the
// draft counts as unsaved without that work.
std::string ComposerTopBarTag(const ComposerScreenState& state, const ScenarioDescription& draft) {
    // Saved means "as last saved or opened": a file opened and not changed is no unsaved draft, and a
    // saved draft edited since is one again.
    const bool kept = state.cleanDraftKnown && DraftInputsText(draft) == state.cleanDraftText;
    // A save on its way outranks the comparison: the tag says SAVING until `saving` is let go,
    // even if the draft already equals the last clean text.
    return FormatText("DRAFT  %s  %s", "·", state.saving ? "SAVING" : kept ? "SAVED" : "UNSAVED");
}

// [SECTION] Summary cards

std::string MissionPreviewText(const ScenarioDescription& draft) {
    return FormatText("MISSION\n%s\n\nIDENTIFIER\n%s\n\nREFERENCE FRAME\n%s\n\nTIME SYSTEM\nUTC\n\nNEXT\n%s",
                  NameOr(draft.scenarioName, "(unnamed)"), NameOr(draft.scenarioIdentifier, "(unset)"), "J2000",
                  "Configure environment and spacecraft.");
}

std::string ContextSummarySubtitle(const ScenarioDescription& draft) {
    const int32_t count = CountCelestialBodies(draft);
    return FormatText("%d %s ACTIVE", count, count == 1 ? "BODY" : "BODIES");
}

std::string ContextSummaryText(const ScenarioDescription& draft) {
    // Either index is negative when the draft has no such body, and the card then says "(none)";
    // both must be tested before they index the list.
    const int32_t primary = PrimaryBodyIndex(draft), reference = ReferenceBodyIndex(draft);
    std::string names;
    for (const mission::ScenarioBody& body : draft.bodies) {
        if (!IsCelestialBody(body)) continue;
        if (!names.empty()) names += "\n";
        names += body.name;
    }
    const std::string date = UsableStartDate(draft);
    // The string made by joining the date and " UTC" is a temporary that lives to the end of this
    // statement, so its c_str() is good for the call. Moving that pointer into a variable first
    // would leave it dangling.
    return FormatText("PRIMARY BODY\n%s\n\nREFERENCE BODY\n%s\n\nCELESTIAL BODIES\n%s\n\nUNIT SCALE\nSI  ·  m / kg / s"
                  "\n\nSTART\n%s",
                  primary >= 0 ? draft.bodies[static_cast<size_t>(primary)].name : "(none)",
                  reference >= 0 ? draft.bodies[static_cast<size_t>(reference)].name : "(none)",
                  names.empty() ? "(none added yet)" : names.c_str(),
                  date.empty() ? "No start date" : (date + " UTC").c_str());
}

std::string FidelityGravityText(const ScenarioDescription& draft) {
    // A gravity field of degree 2 or more takes precedence over the bodies' J2 switches, which are
    // consulted only when no such field is chosen.
    if (draft.gravityFieldDegree >= 2)
        return "Point-mass + " + GravityModelLabel(draft.gravityFieldDegree, draft.gravityFieldOrder);
    return AnyCelestialWithJ2(draft) ? "Point-mass + J2/J3/J4" : "Point-mass";
}

// The point-mass text comes ready made from the caller; everything else on the card is read from
// the draft.
std::string FidelityProfileText(const ScenarioDescription& draft, const std::string& pointMasses) {
    return FormatText("INTEGRATOR\n%s\n\nGRAVITY\n%s\n\nPOINT MASSES\n%s\n\nATMOSPHERE\n%s\n\nSUNLIGHT  ·  RELATIVITY\n%s  ·  %s",
                  IntegratorName(draft.propagatorIntegrator), FidelityGravityText(draft).c_str(), pointMasses.c_str(),
                  OnOff(draft.worldEnableAtmosphericDrag, "Drag on", "Drag off"),
                  OnOff(draft.solarRadiationPressure, "On", "Off"), OnOff(draft.relativisticCorrection, "On", "Off"));
}

// The selection wins only if it is a vehicle; with a planet selected, the card falls back to the
// first craft. The result can be no valid index at all, which VehicleCardSubtitle and
// VehicleCardText accept and turn into their "no vehicle" texts.
int32_t VehicleCardBody(const ScenarioDescription& draft) {
    const int32_t selected = draft.selectedBody;
    if (IsDraftIndex(draft, selected) && IsVehicleBody(draft.bodies[static_cast<size_t>(selected)])) return selected;
    return FirstCraftIndex(draft);
}

std::string VehicleModelName(const mission::ScenarioBody& body) {
    // An empty path is how a body says it uses the catalog's model. Otherwise only the last part
    // is shown: "models/probe.glb" gives "probe.glb".
    if (body.customModelPath[0] == '\0') return "Catalog model";
    return std::filesystem::path(body.customModelPath).filename().string();
}

bool CustomModelUnread(const mission::ScenarioBody& body) {
    // One positive extent is enough for the model to count as read, so a flat one passes. The
    // tests are written as "not greater than zero" so that a nan extent counts as missing, which
    // "<= 0" would not do.
    return body.customModelPath[0] != '\0' && !(body.customModelExtent[0] > 0.0f) &&
           !(body.customModelExtent[1] > 0.0f) && !(body.customModelExtent[2] > 0.0f);
}

std::string VehicleCardSubtitle(const ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return "NO VEHICLE SELECTED";
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    // The catalog row and its display name may each be absent; the subtitle then starts with an
    // empty name rather than reading through a null pointer.
    const char* display = (body.catalog && body.catalog->displayName) ? body.catalog->displayName : "";
    return FormatText("%s  %s  %s", display, "·", body.customModelPath[0] ? "OWN MODEL" : "CATALOG MODEL");
}

std::string VehicleCardText(const ScenarioDescription& draft, int32_t index, const std::string& modelText) {
    if (!IsDraftIndex(draft, index)) return "No vehicle yet.\nAdd one from the catalog.";
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    // These stay "n/a" for a vehicle that is not a craft.
    std::string mass = "n/a", thrust = "n/a", isp = "n/a", propellant = "n/a";
    if (IsCraftBody(body)) {
        // This is the total mass: 150 kg dry and 120 kg of propellant show as "270 kg". The sum is
        // rounded once, so it can differ by a kilogram from the rounded parts added up.
        mass = GroupedRounded(body.dryMassKg + body.propellantMassKg) + " kg";
        thrust = GroupedRounded(body.maxThrustNewtons) + " N";
        propellant = GroupedRounded(body.propellantMassKg) + " kg";
        char text[32];
        std::snprintf(text, sizeof text, "Isp %.4g s", body.specificImpulseSeconds);
        isp = text;
    }
    const char* orbit = "On the surface";
    // orbitEntry matters only under orbit placement, so a surface vehicle reads "On the surface"
    // whatever entry it holds.
    if (body.useOrbitPlacement) {
        orbit = body.orbitEntry == mission::OrbitEntry_Tle        ? "From a TLE"
                : body.orbitEntry == mission::OrbitEntry_Elements ? "Orbital elements"
                                                                  : "Circular";
    }
    return FormatText("INSTANCE\n%s\n\nMASS\n%s\n\nPROPULSION\n%s  ·  %s\n\nPROPELLANT\n%s\n\nORBIT\n%s\n\n3D MODEL\n%s",
                  NameOr(body.name, "(unnamed)"), mass.c_str(), thrust.c_str(), isp.c_str(), propellant.c_str(), orbit,
                  modelText.c_str());
}

// [SECTION] Review and create dialog

bool DraftCanBeCreated(const ScenarioDescription& draft) { return FirstRootBodyIndex(draft) >= 0; }

std::string JoinedCelestialNames(const ScenarioDescription& draft) {
    std::string text;
    for (const mission::ScenarioBody& body : draft.bodies) {
        if (!IsCelestialBody(body)) continue;
        // The separator belongs to the piece, so its 4 bytes in UTF-8 count toward the limit along
        // with the name.
        const std::string piece = (text.empty() ? std::string() : std::string(" · ")) + body.name;
        // At 180 bytes, " · Neptune" would add 11 and reach 191, so it is left out and the text
        // ends there. Stopping rather than skipping means no later, shorter name slips in after a
        // gap.
        if (text.size() + piece.size() >= 191) break;  // whole names only, under 191 bytes
        text += piece;
    }
    return text;
}

// Fills every row in display order; the array's size is part of the parameter type, so an array of
// another size does not compile. A row is a title, a value, a note and, for BODIES and PROPULSION,
// whether it holds a problem.
void BuildReviewRows(const ScenarioDescription& draft, ReviewRow (&rows)[kReviewRowCount]) {
    const int32_t bodies = CountCelestialBodies(draft);
    const int32_t craft = FirstCraftIndex(draft);
    // Points into the draft's own list, which stays valid because the draft is const here and no
    // body is added or removed meanwhile.
    const mission::ScenarioBody* first = craft >= 0 ? &draft.bodies[static_cast<size_t>(craft)] : nullptr;
    const std::string names = JoinedCelestialNames(draft);
    const std::string date = UsableStartDate(draft);
    const bool j2 = AnyCelestialWithJ2(draft);

    rows[0] = {"MISSION", NameOr(draft.scenarioName, "(unnamed)"), NameOr(draft.scenarioIdentifier, "(no identifier)")};
    bool bodyProblem = false;
    // This call also sets bodyProblem, so it has to run before the row that takes the flag.
    const std::string bodiesNote = BodiesNote(draft, "catalog default", bodyProblem);
    rows[1] = {"BODIES", bodies > 0 && !names.empty() ? names : std::string("(none)"), bodiesNote, bodyProblem};
    rows[2] = {"SPACECRAFT", first ? std::string(first->name) : std::string("(none)"),
               first ? std::string(NameOr(first->catalog->displayName, "Catalog craft")) : std::string("No craft added")};
    rows[3] = {"WORLD", "SI units · UTC",
               FormatText("Drag %s · Collisions %s", OnOff(draft.worldEnableAtmosphericDrag, "ON", "OFF"),
                      OnOff(draft.worldEnableCollisions, "ON", "OFF"))};
    // An empty date has two causes, told apart in the note: with the date switched on, what was
    // entered did not parse; with it off, the mission has no start date and counts elapsed time.
    rows[4] = {"START DATE", date.empty() ? std::string("No start date") : "UTC " + date,
               !date.empty()        ? std::string("Mission clock shows UTC")
               : draft.epochEnabled ? std::string("The date entered is not valid")
                                    : std::string("Mission clock shows elapsed time only")};
    rows[5] = {"FORCES", j2 ? "Point-mass · J2/J3/J4" : "Point-mass", j2 ? "Earth harmonics enabled" : "No zonal harmonics"};
    // Once the engineer has changed the engine, the row names each change with its values rather than
    // claiming catalog values.
    const std::string edits = first ? CraftEditsText(*first) : std::string();
    // Value and note go together: unchanged values are listed in full, changed ones as edits. The
    // flag is judged separately by the rules, so a thrust typed as nan is both named as an edit,
    // since nan equals nothing, and marked as a problem.
    rows[6] = {"PROPULSION", !first ? "(none)" : edits.empty() ? "Catalog defaults" : "Edited",
               !first ? std::string("No propulsion body") : edits.empty() ? EngineValuesText(*first) : edits,
               first != nullptr && EngineHasProblem(draft, craft)};
}

// The shorter list for the create dialog draws on the same helpers as BuildReviewRows, so the two
// agree on edits and problems; a change to what counts as either belongs in those helpers.
void BuildCreateDialogRows(const ScenarioDescription& draft, ReviewRow (&rows)[kCreateDialogRowCount]) {
    const int32_t craft = FirstCraftIndex(draft);
    const mission::ScenarioBody* first = craft >= 0 ? &draft.bodies[static_cast<size_t>(craft)] : nullptr;
    const std::string names = JoinedCelestialNames(draft);
    const bool j2 = AnyCelestialWithJ2(draft);
    bool bodyProblem = false;
    // Same note as in the Review, with "catalog instance" as the word for an unchanged body.
    const std::string bodiesNote = BodiesNote(draft, "catalog instance", bodyProblem);
    rows[0] = {"BODIES", names.empty() ? std::string("(none)") : names, bodiesNote, bodyProblem};
    std::string vehicle = "No craft added";
    if (first != nullptr) {
        const std::string edits = CraftEditsText(*first);
        // The catalog's display name heads the unchanged case, as in "Orbiter defaults"; a row
        // without one gives "Catalog defaults".
        vehicle = edits.empty() ? FormatText("%s defaults", NameOr(first->catalog->displayName, "Catalog"))
                                : "Edited: " + edits;
    }
    rows[1] = {"VEHICLE", first ? std::string(first->name) : std::string("(none)"), vehicle,
               first != nullptr && EngineHasProblem(draft, craft)};
    // A craft the mission flies without drag while it flies with it is named, with why.
    // The switch alone is not what flies: without air on the body the mission flies about, none acts.
    const std::string without = mission::CraftsWithoutDrag(draft);
    // Starts as the case where some craft fly without drag, and the tests below replace it in
    // order: switch off, no air to act, no craft to name. The order matters, since an empty
    // `without` says nothing about drag while the switch is off or the body has no atmosphere.
    std::string drag = "Drag on · " + without;
    if (!draft.worldEnableAtmosphericDrag) {
        drag = "Atmospheric drag disabled";
    } else if (!mission::MissionFliesWithDrag(draft)) {
        drag = "Atmospheric drag on, but the body this mission flies about has no atmosphere: none acts";
    } else if (without.empty()) {
        drag = "Atmospheric drag enabled";
    }
    rows[2] = {"MODELS", j2 ? "Point-mass · J2/J3/J4" : "Point-mass", drag};
    rows[3] = {"OUTPUT", "Mission workspace", "3D view · inspector · timeline"};
}

}  // namespace tavrin::screens::composer
