// What the Composer accepts in its number fields, which drafts it refuses to build, the parent list's
// guard against circles, what a new visit forgets, and the question before a modified draft is lost.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mission/calendar_text.h"
#include "mission/composition.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_texts.h"
#include "tests/screens/composer_test_support.h"
#include "ui/kit_controls.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ComposerChecks, NumberFieldsKeepToTheirRanges) {
    struct Case { const char* identifier; double value; bool fits; };
    const Case cases[] = {
        {"##body_mass", 5.972e24, true},      {"##body_mass", kNaN, false},      {"##body_mass", 0.0, false},
        {"##body_mass", -1.0, false},         {"##body_mass", 1e33, false},      {"##body_mass", kInf, false},
        {"##body_radius", 6.371e6, true},     {"##body_radius", -5.0, false},    {"##body_radius", 0.0, false},
        {"##body_distance", 384400.0, true},  {"##body_distance", 0.0, true},    {"##body_distance", -1.0, false},
        {"##body_phase", 90.0, true},         {"##body_phase", -kInf, false},    {"##body_dry_mass", 150.0, true},
        {"##body_dry_mass", 0.0, false},      {"##body_propellant", 0.0, true},  {"##body_propellant", -1.0, false},
        {"##body_thrust", 0.0, true},         {"##body_thrust", kNaN, false},    {"##body_isp", 311.0, true},
        {"##body_isp", 0.0, false},           {"##body_turn_rate", 0.0, true},   {"##body_turn_rate", -2.0, false},
        {"##body_altitude", 400.0, true},     {"##body_altitude", kNaN, false},  {"##body_inclination", 180.0, true},
        {"##body_inclination", 180.5, false}, {"##orbit_inclination", -1.0, false}, {"##orbit_perigee", 400.0, true},
        {"##orbit_apogee", kNaN, false},      {"##orbit_raan", 360.0, true},     {"##orbit_argp", 361.0, false},
        {"##orbit_nu", kNaN, false},          {"##body_lat", 90.0, true},        {"##body_lat", 90.01, false},
        {"##body_lon", -180.0, true},         {"##model_length", 0.01, true},    {"##model_length", kNaN, false},
        {"##body_name", kNaN, true},  // a field without a rule is never flagged
    };
    for (const Case& c : cases) {
        const char* problem = NumberFieldProblem(c.identifier, c.value);
        EXPECT_EQ(problem == nullptr, c.fits) << c.identifier << " " << c.value;
    }
    EXPECT_STREQ(NumberFieldProblem("##body_radius", -5.0), "Radius must be a number above 0 and at most 1e10 m.");
}

// Every catalog row as the Composer adds and places it, and the station preset, keeps to the ranges:
// the checks must never flag the program's own defaults.
TEST(ComposerChecks, CatalogDefaultsAndThePresetPass) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    for (const mission::CatalogEntry& entry : mission::BodyCatalog()) {
        if (FindDraftBodyByCatalog(draft, entry) >= 0) continue;
        char message[256] = {};
        const int32_t index = mission::AddCraft(draft, entry, message, sizeof message);
        if (index >= 0) PlaceBody(state, draft, index);
    }
    std::string first;
    EXPECT_EQ(CountBodyProblems(draft, first), 0) << first;
    mission::ScenarioDescription preset = EmptyDraft();
    ASSERT_TRUE(mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), preset));
    EXPECT_EQ(CountBodyProblems(preset, first), 0) << first;
    EXPECT_EQ(DraftCreateRefusal(preset), "");
    EXPECT_EQ(ReviewStatusText(preset), "CONFIGURATION VALID");
}

// Typing "nan" for the Earth's mass or -5 for its radius used to open a mission with the craft at
// the centre: now the body is named with the first value out of range and the draft is refused.
TEST(ComposerChecks, BadValuesMakeReviewRefuseTheDraft) {
    struct Case {
        const char* name;
        void (*spoil)(mission::ScenarioDescription&);
        const char* sentence;
    };
    const Case cases[] = {
        {"mass nan", [](mission::ScenarioDescription& d) { d.bodies[0].massKg = kNaN; },
         "Earth: Mass must be a number above 0 and at most 1e32 kg."},
        {"radius -5", [](mission::ScenarioDescription& d) { d.bodies[0].radiusMeters = -5.0; },
         "Earth: Radius must be a number above 0 and at most 1e10 m."},
        {"dry mass 0", [](mission::ScenarioDescription& d) { d.bodies[1].dryMassKg = 0.0; },
         "VQ Crew Capsule: Dry mass must be a number above 0 and at most 1e9 kg."},
        {"isp nan", [](mission::ScenarioDescription& d) { d.bodies[1].specificImpulseSeconds = kNaN; },
         "VQ Crew Capsule: Specific impulse must be a number above 0 and at most 100000 s."},
        {"turn rate -2", [](mission::ScenarioDescription& d) { d.bodies[1].maxTurnRateDegPerSec = -2.0; },
         "VQ Crew Capsule: Turn rate must be a number from 0 to 3600 degrees a second."},
        {"altitude nan", [](mission::ScenarioDescription& d) { d.bodies[1].altitudeMeters = kNaN; },
         "VQ Crew Capsule: Altitude must be a number from 0 to 1e9 km."},
        {"latitude on the surface", [](mission::ScenarioDescription& d) {
             d.bodies[1].useOrbitPlacement = false;
             d.bodies[1].latitudeDegrees = 100.0;
         }, "VQ Crew Capsule: Latitude must be a number from -90 to 90 degrees."},
        {"elements apogee inf", [](mission::ScenarioDescription& d) {
             d.bodies[1].orbitEntry = mission::OrbitEntry_Elements;
             d.bodies[1].apogeeAltitudeMeters = kInf;
         }, "VQ Crew Capsule: Apogee altitude must be a number from -1e6 to 1e9 km."},
    };
    for (const Case& c : cases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        const int32_t craft = AddRow(state, draft, "vq-crew-capsule");
        ASSERT_EQ(craft, 1);
        std::strcpy(draft.bodies[1].name, "VQ Crew Capsule");
        ASSERT_EQ(DraftCreateRefusal(draft), "") << c.name;
        c.spoil(draft);
        EXPECT_EQ(DraftCreateRefusal(draft), c.sentence) << c.name;
        EXPECT_EQ(ReviewStatusText(draft), "1 BODY NEEDS A FIX") << c.name;
        EXPECT_STREQ(ReviewCardTitle(draft), "FIX BEFORE CREATING") << c.name;
        EXPECT_TRUE(DraftCanBeCreated(draft)) << c.name;  // the root is there: it is the values
    }
}

// Two bad fields on one body and one on another: Review names all three (not only the first) and never
// calls the draft ready; mending them one by one shortens the list until the draft is ready again.
TEST(ComposerChecks, ReviewListsEveryFieldThatNeedsAFix) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "small-satellite");
    std::strcpy(draft.bodies[static_cast<size_t>(craft)].name, "Sat");
    ASSERT_STREQ(ReviewCardTitle(draft), "READY TO CREATE");
    ASSERT_EQ(ReviewStatusText(draft), "CONFIGURATION VALID");
    draft.bodies[static_cast<size_t>(craft)].maxThrustNewtons = -5.0;
    draft.bodies[static_cast<size_t>(craft)].specificImpulseSeconds = kNaN;
    draft.bodies[0].radiusMeters = 0.0;

    struct Step { const char* name; std::vector<std::string> problems; const char* status; };
    const std::string radius = "Earth: Radius must be a number above 0 and at most 1e10 m.";
    const std::string thrust = "Sat: Thrust must be a number from 0 to 1e9 N.";
    const std::string isp = "Sat: Specific impulse must be a number above 0 and at most 100000 s.";
    const Step kSteps[] = {
        {"three bad fields on two bodies", {radius, thrust, isp}, "2 BODIES NEED A FIX"},
        {"the radius mended", {thrust, isp}, "1 BODY NEEDS A FIX"},
        {"the thrust mended", {isp}, "1 BODY NEEDS A FIX"},
        {"all mended", {}, "CONFIGURATION VALID"},
    };
    for (const Step& step : kSteps) {
        if (step.problems.size() == 2) draft.bodies[0].radiusMeters = 6.371e6;
        if (step.problems.size() == 1) draft.bodies[static_cast<size_t>(craft)].maxThrustNewtons = 50.0;
        if (step.problems.empty()) draft.bodies[static_cast<size_t>(craft)].specificImpulseSeconds = 220.0;
        EXPECT_EQ(DraftCreateProblems(draft), step.problems) << step.name;
        EXPECT_EQ(ReviewStatusText(draft), step.status) << step.name;
        EXPECT_STREQ(ReviewCardTitle(draft), step.problems.empty() ? "READY TO CREATE" : "FIX BEFORE CREATING")
            << step.name;
        std::string lines;
        for (const std::string& p : step.problems) lines += (lines.empty() ? "" : "\n") + p;
        EXPECT_EQ(DraftCreateRefusal(draft), lines) << step.name;
    }

    // Without a root body the missing root comes first, then the values.
    draft.bodies[0].parentIndex = craft;
    draft.bodies[static_cast<size_t>(craft)].parentIndex = -1;
    draft.bodies[static_cast<size_t>(craft)].maxThrustNewtons = -1.0;
    const std::vector<std::string> problems = DraftCreateProblems(draft);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "Add at least one Celestial body with no parent first.");
    EXPECT_EQ(problems[1], thrust);
    EXPECT_STREQ(ReviewCardTitle(draft), "FIX BEFORE CREATING");
}

// A value out of range keeps the body where it last stood; the circular form also says when the
// parent cannot carry an orbit, and forgets it once the placement succeeds again.
TEST(ComposerChecks, PlacementKeepsTheLastGoodPlaceAndSaysWhy) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "small-satellite");
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    const double x = body.positionXMeters;
    ASSERT_TRUE(std::isfinite(x));
    body.altitudeMeters = kNaN;
    PlaceBody(state, draft, craft);
    EXPECT_EQ(body.positionXMeters, x);

    body.altitudeMeters = 400000.0;
    draft.bodies[0].massKg = kNaN;
    PlaceBody(state, draft, craft);
    EXPECT_STREQ(state.placementMessage, "The parent body needs a mass and a radius.");
    EXPECT_EQ(body.positionXMeters, x);
    draft.bodies[0].massKg = 5.972e24;
    PlaceBody(state, draft, craft);
    EXPECT_STREQ(state.placementMessage, "");
    EXPECT_NEAR(std::hypot(body.positionXMeters, body.positionYMeters, body.positionZMeters), 6.771e6, 1.0);
}

// Earth -> Moon -> Earth could be built from the parent list: now neither the body nor anything below
// it can become its parent, and a circle read from a file is refused by Review.
TEST(ComposerChecks, ParentsNeverRunInACircle) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    const int32_t earth = AddRow(state, draft, "earth");
    const int32_t moon = AddRow(state, draft, "moon");
    const int32_t sun = AddRow(state, draft, "sun");
    ChooseBodyParent(state, draft, moon, earth);
    ASSERT_EQ(draft.bodies[static_cast<size_t>(moon)].parentIndex, earth);

    struct Case { int32_t candidate, edited; bool below; };
    const Case cases[] = {{earth, earth, true}, {moon, earth, true}, {sun, earth, false},
                          {earth, moon, false}, {moon, moon, true},  {earth, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsBodyOrBelow(draft, c.candidate, c.edited), c.below) << c.candidate << " under " << c.edited;

    ChooseBodyParent(state, draft, earth, moon);  // refused: the Moon is below the Earth
    EXPECT_EQ(draft.bodies[static_cast<size_t>(earth)].parentIndex, -1);
    ChooseBodyParent(state, draft, earth, earth);
    EXPECT_EQ(draft.bodies[static_cast<size_t>(earth)].parentIndex, -1);
    ChooseBodyParent(state, draft, earth, sun);  // allowed
    EXPECT_EQ(draft.bodies[static_cast<size_t>(earth)].parentIndex, sun);
    EXPECT_EQ(DraftCreateRefusal(draft), "");

    // As a file could hold it: the Sun under the Moon closes a circle; a craft below it hangs from it.
    draft.bodies[static_cast<size_t>(sun)].parentIndex = moon;
    const int32_t craft = AddRow(state, draft, "small-satellite");
    draft.bodies[static_cast<size_t>(craft)].parentIndex = moon;
    for (int32_t index : {earth, moon, sun, craft}) EXPECT_TRUE(ParentChainIsEndless(draft, index)) << index;
    EXPECT_FALSE(DraftCanBeCreated(draft));  // no root either
    draft.bodies.push_back(draft.bodies[static_cast<size_t>(earth)]);
    draft.bodies.back().parentIndex = -1;
    std::strcpy(draft.bodies.back().name, "Root");
    std::string first;
    EXPECT_EQ(CountBodyProblems(draft, first), 4);
    EXPECT_EQ(first, "Earth: its parents run in a circle. Choose a parent that is not below it.");
    // Every problem is named, one a line, not only the first.
    const std::vector<std::string> problems = DraftCreateProblems(draft);
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0], first);
    EXPECT_EQ(DraftCreateRefusal(draft), problems[0] + "\n" + problems[1] + "\n" + problems[2] + "\n" + problems[3]);
}

// A body removed from the draft takes its TLE choices with it; choices of a later body follow it.
TEST(ComposerChecks, TleChoicesFollowTheirBodyThroughARemoval) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    AddRow(state, draft, "moon");
    AddRow(state, draft, "small-satellite");
    state.tleChoices.resize(2);
    state.tleChoiceBody = 2;
    RemoveComposerBody(state, draft, 1);
    EXPECT_EQ(state.tleChoiceBody, 1);
    EXPECT_EQ(state.tleChoices.size(), 2u);
    RemoveComposerBody(state, draft, 1);
    EXPECT_EQ(state.tleChoiceBody, -1);
    EXPECT_TRUE(state.tleChoices.empty());
}

// A red TLE error of a draft left behind does not greet the next one.
TEST(ComposerChecks, ANewVisitForgetsTheLastDraftsMessages) {
    ComposerScreenState state;
    state.step = ComposerStep_Review;
    state.createModalOpen = true;
    state.discardPromptOpen = true;
    std::strcpy(state.tleMessage, "No TLE was found.");
    state.tleMessageIsError = true;
    std::strcpy(state.placementMessage, "The parent body needs a mass and a radius.");
    std::strcpy(state.composerMessage, "A mission holds at most 8 spacecraft.");
    std::strcpy(state.modelMessage, "That model has no size.");
    state.tleChoices.resize(3);
    state.tleChoiceBody = 4;
    state.editorTab = EditorTab_Model;
    state.about = {true, true, 0};  // asked for and copied, never shown
    ResetComposerVisit(state);
    EXPECT_EQ(state.step, ComposerStep_Mission);
    EXPECT_FALSE(state.createModalOpen || state.discardPromptOpen || state.tleMessageIsError);
    EXPECT_FALSE(state.about.requested || state.about.copied);
    for (const char* message : {state.tleMessage, state.placementMessage, state.composerMessage, state.modelMessage})
        EXPECT_STREQ(message, "");
    EXPECT_TRUE(state.tleChoices.empty());
    EXPECT_EQ(state.tleChoiceBody, -1);
    EXPECT_EQ(state.editorTab, EditorTab_Model);  // the tab is the engineer's habit, kept across visits
}

TEST(ComposerDiscard, OnlyAModifiedDraftAsks) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    EXPECT_FALSE(DraftHasUnsavedChanges(state, draft));  // nothing to lose (and nothing to save)
    const int32_t earth = AddRow(state, draft, "earth");
    EXPECT_TRUE(DraftHasUnsavedChanges(state, draft));   // never saved
    const int32_t craft = AddRow(state, draft, "small-satellite");
    MarkDraftClean(state, draft);
    EXPECT_FALSE(DraftHasUnsavedChanges(state, draft));
    draft.bodies[static_cast<size_t>(craft)].positionXMeters += 1.0;  // re-placed on a look: no change
    EXPECT_FALSE(DraftHasUnsavedChanges(state, draft));
    draft.bodies[static_cast<size_t>(earth)].massKg *= 2.0;
    EXPECT_TRUE(DraftHasUnsavedChanges(state, draft));
    MarkDraftClean(state, draft);
    std::strcpy(draft.scenarioName, "Renamed");
    EXPECT_TRUE(DraftHasUnsavedChanges(state, draft));

    EXPECT_FALSE(RequestLeaveOrClose(state, draft, true));
    EXPECT_TRUE(state.discardPromptOpen);
    EXPECT_TRUE(state.closeAfterDiscard);
    EXPECT_FALSE(state.loadAfterDiscard);
    state.discardPromptOpen = false;
    EXPECT_FALSE(RequestDraftReplacement(state, draft));  // another file would replace it: asked too
    EXPECT_TRUE(state.discardPromptOpen);
    EXPECT_TRUE(state.loadAfterDiscard);
    EXPECT_FALSE(state.closeAfterDiscard);
    MarkDraftClean(state, draft);
    state.discardPromptOpen = false;
    EXPECT_TRUE(RequestLeaveOrClose(state, draft, false));
    EXPECT_FALSE(state.discardPromptOpen);
}

// Looking at the bodies of an opened scenario re-places them; that alone is no change to lose.
TEST(ComposerDiscard, RePlacingEveryBodyOfThePresetIsNoChange) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    ASSERT_TRUE(mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), draft));
    MarkDraftClean(state, draft);
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < static_cast<int32_t>(draft.bodies.size()); ++i) PlaceBody(state, draft, i);
    EXPECT_FALSE(DraftHasUnsavedChanges(state, draft));
}

TEST(ComposerDiscard, AnswersDecideWhetherTheDraftIsLeft) {
    struct Case { DiscardAnswer answer; bool saveSucceeds; bool goesAhead; int saves; };
    const Case cases[] = {
        {DiscardAnswer_None, true, false, 0},    {DiscardAnswer_Discard, false, true, 0},
        {DiscardAnswer_Cancel, true, false, 0},  {DiscardAnswer_Save, true, true, 1},
        {DiscardAnswer_Save, false, false, 1},   // the save dialog cancelled or the write failed
    };
    for (const Case& c : cases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        ASSERT_FALSE(RequestLeaveOrClose(state, draft, false));
        int saves = 0;
        const bool ahead = AnswerDiscardPrompt(state, draft, c.answer,
                                               [&](ComposerScreenState& s, mission::ScenarioDescription& d) {
                                                   ++saves;
                                                   if (c.saveSucceeds) MarkDraftClean(s, d);
                                               });
        EXPECT_EQ(ahead, c.goesAhead) << c.answer;
        EXPECT_EQ(saves, c.saves) << c.answer;
        EXPECT_EQ(state.discardPromptOpen, c.answer == DiscardAnswer_None) << c.answer;
    }
}

// The LAUNCH MISSION tab of the Composer's `window` stands at the top bar's right end, its place set by
// the text widths: the mouse slides along the bar from `fromX` leftwards, `stride` at a time, until it
// hovers the tab. The x it hovers at (the tab's right end), or -1 when it is not found before `toX`.
float HoverLaunchTab(test::HeadlessUi& ui, const std::function<void()>& draw, const ImGuiWindow& window, float fromX,
                     float toX, float stride) {
    const ImGuiID tabId = const_cast<ImGuiWindow&>(window).GetID("##composer_launch");
    for (float x = fromX; x > toX; x -= stride) {
        ui.MoveMouse(x, 64.0f);
        ui.Frame(draw);
        if (ImGui::GetCurrentContext()->HoveredId == tabId) return x;
    }
    return -1.0f;
}

// The top bar's LAUNCH MISSION tab on the Review step opens the create dialog only for a draft the
// Review accepts, as the footer's button does: clicked for real in a headless interface.
TEST(ComposerChecks, TheLaunchTabKeepsToTheReviewsRefusal) {
    test::HeadlessUi ui;
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    ASSERT_EQ(AddRow(state, draft, "vq-crew-capsule"), 1);
    draft.bodies[1].maxTurnRateDegPerSec = -2.0;
    ASSERT_NE(DraftCreateRefusal(draft), "");
    ASSERT_TRUE(DraftCanBeCreated(draft));  // so the tab itself is enabled
    state.step = ComposerStep_Review;
    const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
    ui.Frame(draw);
    // The tab stands at the bar's right end, its place set by the text widths: found by hovering.
    const ImGuiWindow* window = ImGui::FindWindowByName("##tavrin_scenario_composer");
    ASSERT_NE(window, nullptr);
    const float tabX = HoverLaunchTab(ui, draw, *window, 1910.0f, 960.0f, 8.0f);
    ASSERT_GT(tabX, 0.0f) << "the LAUNCH MISSION tab was not found on the top bar";

    ui.Click(tabX, 64.0f, draw);
    EXPECT_FALSE(state.createModalOpen) << "the Review refuses this draft";
    EXPECT_EQ(state.step, ComposerStep_Review);

    draft.bodies[1].maxTurnRateDegPerSec = 0.0;
    ASSERT_EQ(DraftCreateRefusal(draft), "");
    ui.Click(tabX, 64.0f, draw);
    EXPECT_TRUE(state.createModalOpen) << "an accepted draft opens the dialog";
}

// The top bar's tooltips stay inside the window: LAUNCH MISSION stands at the bar's right end, and its
// tooltip (here the Review's refusal, two sentences) opens where it fits, at each window size.
TEST(ComposerChecks, TheLaunchTabTooltipStaysInsideTheWindow) {
    struct Size { float width, height; };
    const Size kSizes[] = {{1180.0f, 660.0f}, {1280.0f, 720.0f}, {1920.0f, 1080.0f}};
    for (const Size& size : kSizes) {
        test::HeadlessUi ui;
        ImGui::GetIO().DisplaySize = {size.width, size.height};
        // Tooltips at once: injected frames carry no real time for the hover delay to pass.
        ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_AllowWhenDisabled;
        ImGui::GetStyle().HoverFlagsForTooltipNav = ImGuiHoveredFlags_AllowWhenDisabled;
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        ASSERT_EQ(AddRow(state, draft, "vq-crew-capsule"), 1);
        draft.bodies[1].maxTurnRateDegPerSec = -2.0;
        draft.bodies[0].radiusMeters = -1.0;
        state.step = ComposerStep_Review;
        const auto draw = [&] { DrawScenarioComposer(state, nullptr, draft); };
        ui.Frame(draw);
        const ImGuiWindow* window = ImGui::FindWindowByName("##tavrin_scenario_composer");
        ASSERT_NE(window, nullptr);
        const float tabX = HoverLaunchTab(ui, draw, *window, size.width - 4.0f, size.width / 2.0f, 4.0f);
        ASSERT_GT(tabX, 0.0f) << size.width << ": the LAUNCH MISSION tab was not found";
        // Hovered at its right end (the first x found from the right) for a while: the tooltip opens.
        const ImGuiWindow* tooltip = nullptr;
        for (int frame = 0; frame < 4; ++frame) {
            ui.Frame(draw);
            for (ImGuiWindow* open : ImGui::GetCurrentContext()->Windows)
                if ((open->Flags & ImGuiWindowFlags_Tooltip) && open->Active) tooltip = open;
        }
        ASSERT_NE(tooltip, nullptr) << size.width << ": no tooltip opened";
        EXPECT_GE(tooltip->Pos.x, 0.0f) << size.width;
        EXPECT_LE(tooltip->Pos.x + tooltip->Size.x, size.width) << size.width << ": the tooltip runs off the right edge";
        EXPECT_LE(tooltip->Pos.y + tooltip->Size.y, size.height) << size.width;
    }
}

// The question drawn for real in a headless interface: Escape cancels, the DISCARD button discards.
TEST(ComposerDiscard, TheQuestionAnswersThroughItsButtonsAndEscape) {
    test::HeadlessUi ui;
    ComposerScreenState state;
    state.discardPromptOpen = true;
    DiscardAnswer answer = DiscardAnswer_None;
    const auto draw = [&] {
        const DiscardAnswer drawn = DrawDiscardDraftPrompt(state);
        if (drawn != DiscardAnswer_None) answer = drawn;
    };
    ui.Frame(draw);
    ui.PressKey(ImGuiKey_Escape, draw);
    EXPECT_EQ(answer, DiscardAnswer_Cancel);

    // The buttons stand right to left from the dialog's right inner edge: SAVE…, DISCARD, CANCEL.
    answer = DiscardAnswer_None;
    float discardCentre = 0.0f;
    ui.Frame([&] {
        const float right = 960.0f + 260.0f - 24.0f;
        const float save = ui::MeasureChipWidth("SAVE…", 0) + 24.0f;
        const float discard = ui::MeasureChipWidth("DISCARD", 3) + 24.0f;
        discardCentre = right - save - 10.0f - discard * 0.5f;
        draw();
    });
    ui.Click(discardCentre, 540.0f + 106.0f - 24.0f - 18.0f, draw);
    EXPECT_EQ(answer, DiscardAnswer_Discard);
}

}  // namespace
}  // namespace tavrin::screens::composer
