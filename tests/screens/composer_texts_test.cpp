// The words the Composer shows for a draft: review rows, the create dialog, the summary cards, the
// catalog lines and the labels of the Models step; and the developer start text.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>

#include "mission/craft_drag.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_texts.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;

// True when part occurs anywhere in text. The summary cards are long blocks, so the tests use it
// to pin a heading together with the line under it and leave the rest of the card open.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The index of each row is fixed here, and later tests rely on it: 0 mission, 1 bodies, 2
// spacecraft, 3 world, 4 start date, 5 forces, 6 propulsion. Moving a row means changing those
// numbers too.
TEST(ComposerTexts, ReviewOfAnEmptyDraft) {
    const mission::ScenarioDescription draft = EmptyDraft();
    ReviewRow rows[kReviewRowCount];
    BuildReviewRows(draft, rows);
    struct Expected { const char* key; const char* value; const char* note; };
    // The array takes its size from kReviewRowCount. Too many entries here would not compile,
    // while too few would leave null pointers in the last ones, so a new review row needs its
    // entry here.
    const Expected kRows[kReviewRowCount] = {
        {"MISSION", "Custom Scenario", "(no identifier)"},
        {"BODIES", "(none)", "0 catalog defaults"},
        {"SPACECRAFT", "(none)", "No craft added"},
        {"WORLD", "SI units · UTC", "Drag ON · Collisions ON"},
        {"START DATE", "No start date", "Mission clock shows elapsed time only"},
        {"FORCES", "Point-mass", "No zonal harmonics"},
        {"PROPULSION", "(none)", "No propulsion body"},
    };
    // Keys are C strings and need a comparison by content; value and note are std::string, so
    // EXPECT_EQ already compares their text.
    for (int32_t i = 0; i < kReviewRowCount; ++i) {
        EXPECT_STREQ(rows[i].key, kRows[i].key);
        EXPECT_EQ(rows[i].value, kRows[i].value) << kRows[i].key;
        EXPECT_EQ(rows[i].note, kRows[i].note) << kRows[i].key;
    }
    // With no bodies there is no root celestial body for the mission to be built around, so
    // creation must be refused.
    EXPECT_FALSE(DraftCanBeCreated(draft));
    ReviewRow dialog[kCreateDialogRowCount];
    BuildCreateDialogRows(draft, dialog);
    EXPECT_EQ(dialog[0].value, "(none)");
    EXPECT_EQ(dialog[0].note, "0 catalog instances");
    EXPECT_EQ(dialog[1].note, "No craft added");
}

// One celestial body and one craft are enough to create a mission. Every row is checked away from
// its empty form, including the singular "1 catalog default" and the switched-off collisions.
TEST(ComposerTexts, ReviewOfAComposedDraft) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "vq1-launch-vehicle");
    std::strcpy(draft.scenarioName, "Lunar Relay 2");
    draft.worldEnableCollisions = false;
    draft.epochEnabled = true;
    std::strcpy(draft.epochUtc, "2026-05-04 03:02:01");
    ReviewRow rows[kReviewRowCount];
    BuildReviewRows(draft, rows);
    EXPECT_EQ(rows[0].value, "Lunar Relay 2");
    EXPECT_EQ(rows[1].value, "Earth");
    EXPECT_EQ(rows[1].note, "1 catalog default");
    EXPECT_EQ(rows[2].value, "VQ-1 Launch Vehicle");
    EXPECT_EQ(rows[2].note, "VQ-1 Launch Vehicle");
    EXPECT_EQ(rows[3].note, "Drag ON · Collisions OFF");
    EXPECT_EQ(rows[4].value, "UTC 2026-05-04 03:02:01");
    EXPECT_EQ(rows[4].note, "Mission clock shows UTC");
    EXPECT_EQ(rows[5].value, "Point-mass · J2/J3/J4");
    EXPECT_EQ(rows[6].value, "Catalog defaults");
    // rfind with position 0 can match only at the very start, so this asks whether the note begins
    // with the thrust and Isp. What follows the second separator is left open.
    EXPECT_EQ(rows[6].note.rfind("7,600,000 N · Isp 311 s · ", 0), 0u) << rows[6].note;
    ReviewRow dialog[kCreateDialogRowCount];
    BuildCreateDialogRows(draft, dialog);
    EXPECT_EQ(dialog[0].note, "1 catalog instance");
    EXPECT_EQ(dialog[1].note, "VQ-1 Launch Vehicle defaults");
    EXPECT_EQ(dialog[2].note, "Atmospheric drag enabled");
    EXPECT_TRUE(DraftCanBeCreated(draft));

    // The epoch stays enabled while its text is emptied. The value is then the same as for a draft
    // with no epoch, but the note must say the date is invalid instead of speaking of elapsed
    // time.
    std::strcpy(draft.epochUtc, "");
    BuildReviewRows(draft, rows);
    EXPECT_EQ(rows[4].value, "No start date");
    EXPECT_EQ(rows[4].note, "The date entered is not valid");

    // A craft alone, or a celestial body with a parent, is no root.
    mission::ScenarioDescription vehicles = EmptyDraft();
    // A new draft with only a craft in it: a body is present, yet none that can serve as the root.
    AddRow(state, vehicles, "generic-craft");
    EXPECT_FALSE(DraftCanBeCreated(vehicles));
    AddRow(state, vehicles, "sun");
    AddRow(state, vehicles, "earth");
    // Bodies keep the order in which they were added: 0 is the craft, 1 the Sun, 2 the Earth. This
    // hangs the Sun under the Earth, so the Sun no longer counts as a root.
    vehicles.bodies[1].parentIndex = 2;
    EXPECT_FALSE(DraftCanBeCreated(vehicles));
    (void)craft;
}

// Review and the create dialog name each engine value the engineer changed from the catalog row, with
// the catalog's value and the draft's; an engine left alone reads as the catalog's defaults, and a
// value that breaks its rule is flagged as a problem.
TEST(ComposerTexts, EditedPropulsionNamesEachEditWithItsValues) {
    // Each edit is a plain function pointer, which works only while the lambdas in the table
    // capture nothing.
    struct Case {
        const char* name;
        void (*edit)(mission::ScenarioBody&);
        const char* value;
        const char* note;        // the review's PROPULSION note; the dialog's VEHICLE note is "Edited: " + it
        bool problem;
    };
    // The notes also fix the catalog values of the small satellite: dry mass 150 kg, propellant 10
    // kg, thrust 1 N and Isp 220 s. Changing that catalog row means changing these texts.
    const Case kCases[] = {
        {"untouched", [](mission::ScenarioBody&) {}, "Catalog defaults", "1 N · Isp 220 s · 10 kg propellant", false},
        {"only the dry mass edited", [](mission::ScenarioBody& b) { b.dryMassKg = 180.0; }, "Edited",
         "Dry mass 150 → 180 kg", false},
        {"thrust and propellant edited",
         [](mission::ScenarioBody& b) {
             // Thrust is set before propellant, yet the note names propellant first: the order
             // belongs to the text and does not follow the order of the edits.
             b.maxThrustNewtons = 50.0;
             b.propellantMassKg = 120.0;
         },
         "Edited", "Propellant 10 → 120 kg · Thrust 1 → 50 N", false},
        {"Isp edited to a fraction", [](mission::ScenarioBody& b) { b.specificImpulseSeconds = 230.5; }, "Edited",
         "Isp 220 → 230.5 s", false},
        {"thrust made negative", [](mission::ScenarioBody& b) { b.maxThrustNewtons = -5.0; }, "Edited",
         "Thrust 1 → -5 N", true},
        {"set back to the catalog's value",
         [](mission::ScenarioBody& b) {
             // The catalog value is kept and written back exactly, so the body ends equal to its
             // row after passing through 50 N. An edit is therefore judged by the present value,
             // not by whether the field was ever touched.
             const double thrust = b.maxThrustNewtons;
             b.maxThrustNewtons = 50.0;
             b.maxThrustNewtons = thrust;
         },
         "Catalog defaults", "1 N · Isp 220 s · 10 kg propellant", false},
    };
    for (const Case& c : kCases) {
        // State and draft are made anew for each case, so no edit carries over into the next one.
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        const int32_t craft = AddRow(state, draft, "small-satellite");
        // Taken after the last AddRow on purpose: adding another body could move the elements and
        // leave the reference dangling.
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
        c.edit(body);
        ReviewRow rows[kReviewRowCount];
        BuildReviewRows(draft, rows);
        EXPECT_EQ(rows[6].value, c.value) << c.name;
        EXPECT_EQ(rows[6].note, c.note) << c.name;
        EXPECT_EQ(rows[6].problem, c.problem) << c.name;
        ReviewRow dialog[kCreateDialogRowCount];
        BuildCreateDialogRows(draft, dialog);
        // The dialog repeats the review's note only for an edited craft. With a dry mass of 180 it
        // reads "Edited: Dry mass 150 → 180 kg"; an untouched craft reads "Small Satellite
        // defaults", without the engine figures.
        const std::string dialogNote =
            std::string(c.value) == "Edited" ? std::string("Edited: ") + c.note : std::string("Small Satellite defaults");
        EXPECT_EQ(dialog[1].note, dialogNote) << c.name;
        EXPECT_EQ(dialog[1].problem, c.problem) << c.name;
    }
    // The turn rate is named too.
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    const int32_t craft = AddRow(state, draft, "small-satellite");
    // The two checks below pin the beginning "Turn rate " and the new value "→ 33 deg/s", so the
    // catalog's own turn rate can change without breaking them. The first also shows that no other
    // edit is listed before it.
    draft.bodies[static_cast<size_t>(craft)].maxTurnRateDegPerSec = 33.0;
    EXPECT_TRUE(Contains(CraftEditsText(draft.bodies[static_cast<size_t>(craft)]), "→ 33 deg/s"));
    EXPECT_EQ(CraftEditsText(draft.bodies[static_cast<size_t>(craft)]).rfind("Turn rate ", 0), 0u);
}

// The BODIES row counts catalog defaults only among bodies left as the catalog has them: an edited body
// is named with its edit, and a body with a value to mend makes the row a problem that names it.
// The create dialog says whether drag acts, not only how the switch stands: a mission about a body
// without air flies without drag whatever the switch says.
TEST(ComposerTexts, CreateDialogSaysWhetherDragActs) {
    struct Case { const char* name; const char* central; bool dragSwitch; const char* note; };
    const Case kCases[] = {
        {"Earth, switch on", "earth", true, "Atmospheric drag enabled"},
        {"Earth, switch off", "earth", false, "Atmospheric drag disabled"},
        {"Moon, switch on", "moon", true,
         "Atmospheric drag on, but the body this mission flies about has no atmosphere: none acts"},
        {"Moon, switch off", "moon", false, "Atmospheric drag disabled"},
    };
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        // The central body goes in first, so that it is already there when the satellite is added
        // and placed.
        AddRow(state, draft, c.central);
        AddRow(state, draft, "small-satellite");
        draft.worldEnableAtmosphericDrag = c.dragSwitch;
        ReviewRow dialog[kCreateDialogRowCount];
        BuildCreateDialogRows(draft, dialog);
        EXPECT_EQ(dialog[2].note, c.note) << c.name;
        // Ties the wording to the mission model's own answer. Only the Earth with the switch on
        // expects true; for the Moon with the switch on, the switch and the answer differ, and the
        // note has to explain why.
        EXPECT_EQ(mission::MissionFliesWithDrag(draft), std::string(c.note) == "Atmospheric drag enabled") << c.name;
    }
}

TEST(ComposerTexts, BodiesRowNeverCallsAnEditedOrBrokenBodyACatalogDefault) {
    // The edit receives the whole draft, not one body, because a case may break the Earth at index
    // 0 and the Moon at index 1 together.
    struct Case {
        const char* name;
        void (*edit)(mission::ScenarioDescription&);
        const char* note;
        const char* dialogNote;
        bool problem;
    };
    // A broken value takes over the whole note: with the Earth's radius at -1, the untouched Moon
    // is no longer counted as a default. After a valid edit it still is, which gives "1 catalog
    // default" in the review and "1 catalog instance" in the dialog.
    const Case kCases[] = {
        {"untouched", [](mission::ScenarioDescription&) {}, "2 catalog defaults", "2 catalog instances", false},
        {"Earth's radius -1",
         [](mission::ScenarioDescription& d) { d.bodies[0].radiusMeters = -1.0; },
         "1 body needs a fix · Earth: radius -1", "1 body needs a fix · Earth: radius -1", true},
        {"Earth's mass and radius broken",
         [](mission::ScenarioDescription& d) {
             d.bodies[0].radiusMeters = -5.0;
             // A NaN makes ordinary comparisons false, so a test such as "less than zero" alone
             // would let it through. The note lists mass before radius although the radius is set
             // first here.
             d.bodies[0].massKg = std::nan("");
         },
         "1 body needs a fix · Earth: mass nan, radius -5", "1 body needs a fix · Earth: mass nan, radius -5",
         true},
        {"both broken",
         [](mission::ScenarioDescription& d) {
             // Both bodies count towards "2 bodies need a fix", but only the first is spelled out;
             // the Moon's mass does not appear in the note.
             d.bodies[0].radiusMeters = -1.0;
             d.bodies[1].massKg = std::nan("");
         },
         "2 bodies need a fix · Earth: radius -1", "2 bodies need a fix · Earth: radius -1", true},
        {"Earth's radius edited",
         [](mission::ScenarioDescription& d) { d.bodies[0].radiusMeters = 7000000.0; },
         "Edited: Earth radius 6,371,000 → 7,000,000 m · 1 catalog default",
         "Edited: Earth radius 6,371,000 → 7,000,000 m · 1 catalog instance", false},
        {"Earth's J2 off",
         [](mission::ScenarioDescription& d) { d.bodies[0].j2Enabled = false; },
         "Edited: Earth J2 off · 1 catalog default", "Edited: Earth J2 off · 1 catalog instance", false},
    };
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        AddRow(state, draft, "moon");
        c.edit(draft);
        ReviewRow rows[kReviewRowCount];
        BuildReviewRows(draft, rows);
        // The review row and the dialog row are checked from the same draft, so the two cannot
        // come to disagree about whether a body is a problem.
        EXPECT_EQ(rows[1].note, c.note) << c.name;
        EXPECT_EQ(rows[1].problem, c.problem) << c.name;
        ReviewRow dialog[kCreateDialogRowCount];
        BuildCreateDialogRows(draft, dialog);
        EXPECT_EQ(dialog[0].note, c.dialogNote) << c.name;
        EXPECT_EQ(dialog[0].problem, c.problem) << c.name;
    }
}

// The list must stop at a whole name when the next one would not fit, instead of cutting a name in
// the middle.
TEST(ComposerTexts, JoinedBodyNamesStayUnder191Bytes) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    // Eight names of 30 bytes, a letter and 29 times x, make 240 bytes even before separators, so
    // they cannot all fit under 191. The differing first letters tell the names apart.
    for (int i = 0; i < 8; ++i) {
        const int32_t index = AddRow(state, draft, "moon");
        std::snprintf(draft.bodies[static_cast<size_t>(index)].name, 64, "%c%s", 'A' + i, std::string(29, 'x').c_str());
    }
    const std::string joined = JoinedCelestialNames(draft);
    EXPECT_LT(joined.size(), 191u);
    // The first 30 bytes are the whole first name, and byte 31 is the space that opens the
    // separator.
    EXPECT_EQ(joined.substr(0, 31), "A" + std::string(29, 'x') + " ");
    EXPECT_EQ(joined.back(), 'x');  // whole names only
}

TEST(ComposerTexts, SummaryCards) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    // A fresh draft is already named "Custom Scenario", so the name has to be emptied to reach the
    // "(unnamed)" text.
    draft.scenarioName[0] = '\0';
    EXPECT_TRUE(Contains(MissionPreviewText(draft), "MISSION\n(unnamed)\n\nIDENTIFIER\n(unset)"));
    EXPECT_EQ(ContextSummarySubtitle(draft), "0 BODIES ACTIVE");
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "CELESTIAL BODIES\n(none added yet)"));
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "START\nNo start date"));
    // An index of -1 means there is no vehicle to show, and the subtitle and text functions must
    // accept it, as the next two checks do.
    EXPECT_EQ(VehicleCardBody(draft), -1);
    EXPECT_EQ(VehicleCardSubtitle(draft, -1), "NO VEHICLE SELECTED");
    EXPECT_EQ(VehicleCardText(draft, -1, ""), "No vehicle yet.\nAdd one from the catalog.");

    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "vq1-launch-vehicle");
    const int32_t astronaut = AddRow(state, draft, "astronaut");
    draft.epochEnabled = true;
    // The date is well formed, but February has no day 30. It must be treated as no start date
    // even though the epoch is enabled.
    std::strcpy(draft.epochUtc, "2026-02-30 10:00:00");
    // Three bodies are in the draft, but only the Earth is counted: the launch vehicle and the
    // astronaut are not celestial.
    EXPECT_EQ(ContextSummarySubtitle(draft), "1 BODY ACTIVE");
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "PRIMARY BODY\nEarth\n\nREFERENCE BODY\nEarth"));
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "START\nNo start date"));
    std::strcpy(draft.epochUtc, "2026-01-02 03:04:05");
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "START\n2026-01-02 03:04:05 UTC"));

    // The selected body is a celestial body: the card shows the first craft.
    draft.selectedBody = 0;
    EXPECT_EQ(VehicleCardBody(draft), craft);
    const std::string text = VehicleCardText(draft, craft, "Catalog model");
    EXPECT_TRUE(Contains(text, "MASS\n502,000 kg")) << text;
    EXPECT_TRUE(Contains(text, "PROPULSION\n7,600,000 N  ·  Isp 311 s")) << text;
    EXPECT_TRUE(Contains(text, "ORBIT\nCircular")) << text;
    EXPECT_EQ(VehicleCardSubtitle(draft, craft), "VQ-1 Launch Vehicle  ·  CATALOG MODEL");
    // A selected vehicle wins over the first craft in the list. The astronaut has no physics body,
    // so mass, thrust and Isp all read n/a instead of zero.
    draft.selectedBody = astronaut;
    EXPECT_EQ(VehicleCardBody(draft), astronaut);
    EXPECT_TRUE(Contains(VehicleCardText(draft, astronaut, "x"), "MASS\nn/a\n\nPROPULSION\nn/a  ·  n/a"));
    // A path in the body is enough to turn the subtitle from catalog model to own model, and the
    // name shown is the part after the last slash.
    std::strcpy(draft.bodies[static_cast<size_t>(craft)].customModelPath, "/home/me/models/probe.glb");
    EXPECT_EQ(VehicleModelName(draft.bodies[static_cast<size_t>(craft)]), "probe.glb");
    EXPECT_EQ(VehicleCardSubtitle(draft, craft), "VQ-1 Launch Vehicle  ·  OWN MODEL");
    // A named model without measures is one that could not be read; measured, or not named, it is not.
    mission::ScenarioBody& own = draft.bodies[static_cast<size_t>(craft)];
    EXPECT_TRUE(CustomModelUnread(own));
    // One extent above zero is enough for the model to count as measured.
    own.customModelExtent[2] = 4.0f;
    EXPECT_FALSE(CustomModelUnread(own));
    // The extents go back to zero as well, so that only the missing path can make the answer
    // false: with no model named, there is nothing that failed to be read.
    own.customModelPath[0] = '\0';
    own.customModelExtent[2] = 0.0f;
    EXPECT_FALSE(CustomModelUnread(own));
}

TEST(ComposerTexts, ModelsStepLabels) {
    struct Gravity { int32_t degree; const char* label; };
    // Degrees 0 and 1 both fall back to the J2 to J4 terms; from the cases here, 4 and 70 name the
    // EGM96 field with its degree and order.
    const Gravity kGravity[] = {{0, "J2 to J4 terms"}, {1, "J2 to J4 terms"}, {4, "EGM96 4 × 4"}, {70, "EGM96 70 × 70"}};
    for (const Gravity& g : kGravity) EXPECT_EQ(GravityModelLabel(g.degree, g.degree), g.label);
    struct Masses { uint32_t bits; const char* label; };
    // Each bit stands for one body: 0 the Sun, 4 the Moon, 6 Jupiter, 9 Neptune. Bits 0, 4 and 6
    // together make 81 and list the names in bit order. Bit 12 belongs to no body, so a mask with
    // only that bit reads "None".
    const Masses kMasses[] = {{0u, "None"}, {1u, "Sun"}, {(1u << 0) | (1u << 4) | (1u << 6), "Sun, Moon, Jupiter"},
                              {1u << 9, "Neptune"}, {1u << 12, "None"}};
    for (const Masses& m : kMasses) EXPECT_EQ(PointMassSetLabel(m.bits), m.label) << m.bits;
    EXPECT_STREQ(IntegratorName(0), "Semi-implicit Euler");
    EXPECT_STREQ(IntegratorName(3), "Fehlberg 7(8)");
    EXPECT_STREQ(IntegratorName(9), "Dormand-Prince 5(4)");

    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    EXPECT_EQ(FidelityGravityText(draft), "Point-mass");
    AddRow(state, draft, "earth");
    // The zonal terms come from the Earth that was just added, since the same text for the empty
    // draft was only "Point-mass".
    EXPECT_EQ(FidelityGravityText(draft), "Point-mass + J2/J3/J4");
    // Once degree and order are set, the EGM96 label replaces J2/J3/J4 instead of standing beside
    // it.
    draft.gravityFieldDegree = draft.gravityFieldOrder = 70;
    EXPECT_EQ(FidelityGravityText(draft), "Point-mass + EGM96 70 × 70");
    draft.propagatorIntegrator = 1;
    draft.worldEnableAtmosphericDrag = false;
    draft.relativisticCorrection = true;
    const std::string card = FidelityProfileText(draft, "None");
    // The card is compared whole, so headings, blank lines and separators are fixed along with the
    // values. The point-mass line is simply the "None" passed in by the caller.
    EXPECT_EQ(card, "INTEGRATOR\nRK4\n\nGRAVITY\nPoint-mass + EGM96 70 × 70\n\nPOINT MASSES\nNone\n\nATMOSPHERE\n"
                    "Drag off\n\nSUNLIGHT  ·  RELATIVITY\nOff  ·  On");
}

TEST(ComposerTexts, CatalogLinesAndTags) {
    struct Row { const char* id; const char* capability; const char* tag; };
    const Row kRows[] = {
        {"earth", "Gravity · atmosphere · J2", "CELESTIAL"},
        {"moon", "Gravity · light source", "CELESTIAL"},
        {"sun", "Gravity · light source", "CELESTIAL"},
        {"generic-craft", "Physics · propulsion · aerodynamics", "CRAFT"},
        {"vq-crew-capsule", "Physics · propulsion · model asset", "CRAFT"},
        {"astronaut", "Render proxy · no physics body", "VEHICLE"},
    };
    for (const Row& r : kRows) {
        const mission::CatalogEntry& entry = *mission::FindCatalogEntry(r.id);
        EXPECT_STREQ(CatalogCapabilityText(entry), r.capability) << r.id;
        EXPECT_STREQ(CatalogKindTag(entry.kind), r.tag) << r.id;
    }
    // A copy of the catalog row, so that switching off the atmosphere does not touch the catalog
    // the other tests read.
    mission::CatalogEntry rotating = *mission::FindCatalogEntry("earth");
    rotating.body.atmosphereEnabled = false;
    // Atmosphere takes precedence over rotation in the middle place: the Earth reads "atmosphere"
    // with it on, and "rotation" only once it is off.
    EXPECT_STREQ(CatalogCapabilityText(rotating), "Gravity · rotation · J2");
    // Kind 7 matches none of the named tags and still gets a readable one. The step row for index
    // 9 below likewise gives a usable name.
    EXPECT_STREQ(CatalogKindTag(7), "OTHER");
    EXPECT_STREQ(ComposerStepRow(9).name, "Mission");
    EXPECT_STREQ(ComposerStepRow(4).footerHint,
                 "Review the scenario configuration, then create the mission workspace.");
}

TEST(ComposerTexts, TopBarTag) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  UNSAVED");  // never saved
    draft.lastSaveSucceeded = true;  // a save of some earlier draft says nothing about this one
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  UNSAVED");
    // Only this call makes the draft count as saved; the success flag set above was not enough.
    MarkDraftClean(state, draft);
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  SAVED");
    // The edit goes straight into the draft and nothing is told about it, so the tag has to notice
    // that the draft differs from what MarkDraftClean recorded.
    draft.bodies[0].radiusMeters = 7.0e6;
    EXPECT_EQ(ComposerTopBarTag(state, draft), "DRAFT  ·  UNSAVED");
}

TEST(ComposerDevStart, ReadsTheDeveloperScreenText) {
    // The text counts steps from 1 and the result from 0, so "composer:4" gives step 3. A step of
    // -1 means none was chosen.
    struct Case { bool capture; const char* text; bool active; int32_t step; bool model; };
    // The colon is required: "composer:" is active without a step, while "composer" alone is not
    // active. An unreadable or too large step leaves -1 but does not stop the reading, so
    // "composer:x:model" still asks for the model. With capture false, nothing is active.
    const Case kCases[] = {
        {true, "composer:4:model", true, 3, true}, {true, "composer:1", true, 0, false},
        {true, "composer:", true, -1, false},      {true, "composer:9", true, -1, false},
        {true, "composer", false, -1, false},      {true, "launcher", false, -1, false},
        {false, "composer:3", false, -1, false},   {true, "composer:x:model", true, -1, true},
    };
    for (const Case& c : kCases) {
        const ComposerDevStart start = DecideComposerDevStart(c.capture, c.text);
        EXPECT_EQ(start.active, c.active) << c.text;
        EXPECT_EQ(start.step, c.step) << c.text;
        EXPECT_EQ(start.model, c.model) << c.text;
    }
    // An orbitEntry of -1 means the text named no way of entering the orbit.
    struct PictureCase { const char* text; int32_t orbitEntry; bool end, discard; };
    const PictureCase kPictures[] = {
        {"composer:3:elements:end", mission::OrbitEntry_Elements, true, false},
        {"composer:3:circular", mission::OrbitEntry_Circular, false, false},
        {"composer:5:discard", -1, false, true},
    };
    for (const PictureCase& c : kPictures) {
        const ComposerDevStart start = DecideComposerDevStart(true, c.text);
        EXPECT_EQ(start.orbitEntry, c.orbitEntry) << c.text;
        EXPECT_EQ(start.scrollToEnd, c.end) << c.text;
        EXPECT_EQ(start.discard, c.discard) << c.text;
    }
    // The word "fields" scrolls the editor to its end, separately from "end" in the cases above,
    // which sets scrollToEnd.
    const ComposerDevStart bad = DecideComposerDevStart(true, "composer:2:celestial:badvalues:fields");
    EXPECT_TRUE(bad.celestial && bad.badValues && bad.scrollEditorToEnd);
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    ApplyComposerDevStart(state, draft, bad);
    // An assertion that stops the test, because a selection of -1 turned into size_t would index
    // far outside the bodies below.
    ASSERT_GE(draft.selectedBody, 0);
    // NaN is not equal even to itself, so isnan is the only way to check for it here.
    EXPECT_TRUE(std::isnan(draft.bodies[static_cast<size_t>(draft.selectedBody)].massKg));
    EXPECT_EQ(state.editorTab, EditorTab_Body);
    EXPECT_TRUE(state.scrollEditorToEnd);
}

// Starting from an empty draft, the developer text must also supply the bodies it needs: the
// station ends at index 1, selected, with the editor open on its model tab.
TEST(ComposerDevStart, FillsAnEmptyDraftWithTheStationAndTheCapsuleModel) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    ApplyComposerDevStart(state, draft, DecideComposerDevStart(true, "composer:4:model"));
    EXPECT_EQ(state.step, ComposerStep_Models);
    // The count is asserted before bodies[1] is read, so a draft that was not filled fails cleanly
    // instead of reading past the end.
    ASSERT_EQ(draft.bodies.size(), 2u);
    EXPECT_STREQ(draft.bodies[1].name, "ISS (ZARYA)");
    EXPECT_EQ(draft.selectedBody, 1);
    EXPECT_EQ(state.editorTab, EditorTab_Model);
    // Only the file name is looked for, since the folder in front of it can differ from one
    // machine to another.
    EXPECT_NE(std::strstr(draft.bodies[1].customModelPath, "vq_crew_capsule.glb"), nullptr);
}

}  // namespace
}  // namespace tavrin::screens::composer
