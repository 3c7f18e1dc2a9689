// The words the Composer shows for a draft: review rows, the create dialog, the summary cards, the
// catalog lines and the labels of the Models step; and the developer start text.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>

#include "screens/composer/composer_run.h"
#include "screens/composer/composer_texts.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(ComposerTexts, ReviewOfAnEmptyDraft) {
    const mission::ScenarioDescription draft = EmptyDraft();
    ReviewRow rows[kReviewRowCount];
    BuildReviewRows(draft, rows);
    struct Expected { const char* key; const char* value; const char* note; };
    const Expected kRows[kReviewRowCount] = {
        {"MISSION", "Custom Scenario", "(no identifier)"},
        {"BODIES", "(none)", "0 catalog defaults"},
        {"SPACECRAFT", "(none)", "No craft added"},
        {"WORLD", "SI units · UTC", "Drag ON · Collisions ON"},
        {"START DATE", "No start date", "Mission clock shows elapsed time only"},
        {"FORCES", "Point-mass", "No zonal harmonics"},
        {"PROPULSION", "(none)", "No propulsion body"},
    };
    for (int32_t i = 0; i < kReviewRowCount; ++i) {
        EXPECT_STREQ(rows[i].key, kRows[i].key);
        EXPECT_EQ(rows[i].value, kRows[i].value) << kRows[i].key;
        EXPECT_EQ(rows[i].note, kRows[i].note) << kRows[i].key;
    }
    EXPECT_FALSE(DraftCanBeCreated(draft));
    ReviewRow dialog[kCreateDialogRowCount];
    BuildCreateDialogRows(draft, dialog);
    EXPECT_EQ(dialog[0].value, "(none)");
    EXPECT_EQ(dialog[0].note, "0 catalog instances");
    EXPECT_EQ(dialog[1].note, "No craft added");
}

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
    EXPECT_EQ(rows[6].note.rfind("7,600,000 N · Isp 311 s · ", 0), 0u) << rows[6].note;
    ReviewRow dialog[kCreateDialogRowCount];
    BuildCreateDialogRows(draft, dialog);
    EXPECT_EQ(dialog[0].note, "1 catalog instance");
    EXPECT_EQ(dialog[1].note, "VQ-1 Launch Vehicle defaults");
    EXPECT_EQ(dialog[2].note, "Atmospheric drag enabled");
    EXPECT_TRUE(DraftCanBeCreated(draft));

    std::strcpy(draft.epochUtc, "");
    BuildReviewRows(draft, rows);
    EXPECT_EQ(rows[4].value, "No start date");
    EXPECT_EQ(rows[4].note, "The date entered is not valid");

    // A craft alone, or a celestial body with a parent, is no root.
    mission::ScenarioDescription vehicles = EmptyDraft();
    AddRow(state, vehicles, "generic-craft");
    EXPECT_FALSE(DraftCanBeCreated(vehicles));
    AddRow(state, vehicles, "sun");
    AddRow(state, vehicles, "earth");
    vehicles.bodies[1].parentIndex = 2;
    EXPECT_FALSE(DraftCanBeCreated(vehicles));
    (void)craft;
}

// Review and the create dialog describe the engine the draft holds: once thrust, Isp, propellant, dry
// mass or turn rate differ from the catalog row, neither calls it the catalog's defaults.
TEST(ComposerTexts, EditedPropulsionIsShownAsEdited) {
    struct Case {
        const char* name;
        void (*edit)(mission::ScenarioBody&);
        const char* value;
        const char* note;
        const char* dialogNote;
    };
    const Case kCases[] = {
        {"untouched", [](mission::ScenarioBody&) {}, "Catalog defaults", "1 N · Isp 220 s · 10 kg propellant",
         "Small Satellite defaults"},
        {"thrust and propellant edited",
         [](mission::ScenarioBody& b) {
             b.maxThrustNewtons = 50.0;
             b.propellantMassKg = 120.0;
         },
         "Edited", "50 N · Isp 220 s · 120 kg propellant", "edited: 50 N · Isp 220 s · 120 kg propellant"},
        {"Isp edited", [](mission::ScenarioBody& b) { b.specificImpulseSeconds = 230.0; }, "Edited", "1 N · Isp 230 s · 10 kg propellant",
         "edited: 1 N · Isp 230 s · 10 kg propellant"},
        {"dry mass edited", [](mission::ScenarioBody& b) { b.dryMassKg += 1.0; }, "Edited", nullptr, nullptr},
        {"turn rate edited", [](mission::ScenarioBody& b) { b.maxTurnRateDegPerSec += 0.5; }, "Edited", nullptr, nullptr},
        {"set back to the catalog's value",
         [](mission::ScenarioBody& b) {
             const double thrust = b.maxThrustNewtons;
             b.maxThrustNewtons = 50.0;
             b.maxThrustNewtons = thrust;
         },
         "Catalog defaults", nullptr, "Small Satellite defaults"},
    };
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        const int32_t craft = AddRow(state, draft, "small-satellite");
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
        c.edit(body);
        ReviewRow rows[kReviewRowCount];
        BuildReviewRows(draft, rows);
        EXPECT_EQ(rows[6].value, c.value) << c.name;
        if (c.note != nullptr) {
            EXPECT_EQ(rows[6].note, c.note) << c.name;
        }
        ReviewRow dialog[kCreateDialogRowCount];
        BuildCreateDialogRows(draft, dialog);
        if (c.dialogNote != nullptr) {
            EXPECT_EQ(dialog[1].note, c.dialogNote) << c.name;
        } else {
            EXPECT_EQ(dialog[1].note.rfind("edited: ", 0), 0u) << c.name << ": " << dialog[1].note;
        }
    }
}

TEST(ComposerTexts, JoinedBodyNamesStayUnder191Bytes) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    for (int i = 0; i < 8; ++i) {
        const int32_t index = AddRow(state, draft, "moon");
        std::snprintf(draft.bodies[static_cast<size_t>(index)].name, 64, "%c%s", 'A' + i, std::string(29, 'x').c_str());
    }
    const std::string joined = JoinedCelestialNames(draft);
    EXPECT_LT(joined.size(), 191u);
    EXPECT_EQ(joined.substr(0, 31), "A" + std::string(29, 'x') + " ");
    EXPECT_EQ(joined.back(), 'x');  // whole names only
}

TEST(ComposerTexts, SummaryCards) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    draft.scenarioName[0] = '\0';
    EXPECT_TRUE(Contains(MissionPreviewText(draft), "MISSION\n(unnamed)\n\nIDENTIFIER\n(unset)"));
    EXPECT_EQ(ContextSummarySubtitle(draft), "0 BODIES ACTIVE");
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "CELESTIAL BODIES\n(none added yet)"));
    EXPECT_TRUE(Contains(ContextSummaryText(draft), "START\nNo start date"));
    EXPECT_EQ(VehicleCardBody(draft), -1);
    EXPECT_EQ(VehicleCardSubtitle(draft, -1), "NO VEHICLE SELECTED");
    EXPECT_EQ(VehicleCardText(draft, -1, ""), "No vehicle yet.\nAdd one from the catalog.");

    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "vq1-launch-vehicle");
    const int32_t astronaut = AddRow(state, draft, "astronaut");
    draft.epochEnabled = true;
    std::strcpy(draft.epochUtc, "2026-02-30 10:00:00");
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
    draft.selectedBody = astronaut;
    EXPECT_EQ(VehicleCardBody(draft), astronaut);
    EXPECT_TRUE(Contains(VehicleCardText(draft, astronaut, "x"), "MASS\nn/a\n\nPROPULSION\nn/a  ·  n/a"));
    std::strcpy(draft.bodies[static_cast<size_t>(craft)].customModelPath, "/home/me/models/probe.glb");
    EXPECT_EQ(VehicleModelName(draft.bodies[static_cast<size_t>(craft)]), "probe.glb");
    EXPECT_EQ(VehicleCardSubtitle(draft, craft), "VQ-1 Launch Vehicle  ·  OWN MODEL");
    // A named model without measures is one that could not be read; measured, or not named, it is not.
    mission::ScenarioBody& own = draft.bodies[static_cast<size_t>(craft)];
    EXPECT_TRUE(CustomModelUnread(own));
    own.customModelExtent[2] = 4.0f;
    EXPECT_FALSE(CustomModelUnread(own));
    own.customModelPath[0] = '\0';
    own.customModelExtent[2] = 0.0f;
    EXPECT_FALSE(CustomModelUnread(own));
}

TEST(ComposerTexts, ModelsStepLabels) {
    struct Gravity { int32_t degree; const char* label; };
    const Gravity kGravity[] = {{0, "J2 to J4 terms"}, {1, "J2 to J4 terms"}, {4, "EGM96 4 × 4"}, {70, "EGM96 70 × 70"}};
    for (const Gravity& g : kGravity) EXPECT_EQ(GravityModelLabel(g.degree, g.degree), g.label);
    struct Masses { uint32_t bits; const char* label; };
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
    EXPECT_EQ(FidelityGravityText(draft), "Point-mass + J2/J3/J4");
    draft.gravityFieldDegree = draft.gravityFieldOrder = 70;
    EXPECT_EQ(FidelityGravityText(draft), "Point-mass + EGM96 70 × 70");
    draft.propagatorIntegrator = 1;
    draft.worldEnableAtmosphericDrag = false;
    draft.relativisticCorrection = true;
    const std::string card = FidelityProfileText(draft, "None");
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
    mission::CatalogEntry rotating = *mission::FindCatalogEntry("earth");
    rotating.body.atmosphereEnabled = false;
    EXPECT_STREQ(CatalogCapabilityText(rotating), "Gravity · rotation · J2");
    EXPECT_STREQ(CatalogKindTag(7), "OTHER");
    EXPECT_STREQ(ComposerStepRow(9).name, "Mission");
    EXPECT_STREQ(ComposerStepRow(4).footerHint,
                 "Review the scenario configuration, then create the mission workspace.");
}

TEST(ComposerTexts, TopBarTag) {
    mission::ScenarioDescription draft = EmptyDraft();
    EXPECT_EQ(ComposerTopBarTag(draft), "DRAFT  ·  UNSAVED");
    draft.lastSaveSucceeded = true;
    EXPECT_EQ(ComposerTopBarTag(draft), "DRAFT  ·  SAVED");
}

TEST(ComposerDevStart, ReadsTheDeveloperScreenText) {
    struct Case { bool capture; const char* text; bool active; int32_t step; bool model; };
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
    const ComposerDevStart bad = DecideComposerDevStart(true, "composer:2:celestial:badvalues:fields");
    EXPECT_TRUE(bad.celestial && bad.badValues && bad.scrollEditorToEnd);
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    ApplyComposerDevStart(state, draft, bad);
    ASSERT_GE(draft.selectedBody, 0);
    EXPECT_TRUE(std::isnan(draft.bodies[static_cast<size_t>(draft.selectedBody)].massKg));
    EXPECT_EQ(state.editorTab, EditorTab_Body);
    EXPECT_TRUE(state.scrollEditorToEnd);
}

TEST(ComposerDevStart, FillsAnEmptyDraftWithTheStationAndTheCapsuleModel) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    ApplyComposerDevStart(state, draft, DecideComposerDevStart(true, "composer:4:model"));
    EXPECT_EQ(state.step, ComposerStep_Models);
    ASSERT_EQ(draft.bodies.size(), 2u);
    EXPECT_STREQ(draft.bodies[1].name, "ISS (ZARYA)");
    EXPECT_EQ(draft.selectedBody, 1);
    EXPECT_EQ(state.editorTab, EditorTab_Model);
    EXPECT_NE(std::strstr(draft.bodies[1].customModelPath, "vq_crew_capsule.glb"), nullptr);
}

}  // namespace
}  // namespace tavrin::screens::composer
