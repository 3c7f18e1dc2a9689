// Where the Composer puts bodies, the editor's placement choices, the catalog picker's rules and the
// Models step's number ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "mission/body_value_rules.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_steps.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;

// Gathers the three position fields into one vector, so a test can compare a whole place at once
// or take its length. In the orbit test below, that length is the distance from the parent's
// centre, 6771000 m for an altitude of 400 km.
Vec3 RelativePosition(const mission::ScenarioBody& body) {
    return {body.positionXMeters, body.positionYMeters, body.positionZMeters};
}

// Three inputs leave PlaceBody nothing to measure from: no parent, a body that is its own parent,
// and an index outside the draft. In each it has to return before it writes a position.
TEST(ComposerPlacement, BodiesWithoutAUsableParentStayPut) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    const int32_t craft = AddRow(state, draft, "generic-craft");  // no Earth yet: no parent
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    // The 5.0 is a marker: any placement would overwrite it, so finding it unchanged proves that
    // nothing was written.
    body.positionXMeters = 5.0;
    PlaceBody(state, draft, craft);
    EXPECT_EQ(body.positionXMeters, 5.0);
    body.parentIndex = craft;  // its own parent
    PlaceBody(state, draft, craft);
    EXPECT_EQ(body.positionXMeters, 5.0);
    // The draft holds one body, so only index 0 exists. No expectation follows: the call passes by
    // returning without reading past the end of the bodies.
    PlaceBody(state, draft, 7);  // not a body: nothing happens
}

TEST(ComposerPlacement, CelestialBodyAtDistanceAndPhase) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    // The Moon goes in after the Earth so that a parent is there when its row is added. A craft
    // added to an empty draft gets none, as the test above relies on.
    const int32_t moon = AddRow(state, draft, "moon");
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(moon)];
    EXPECT_EQ(body.altitudeMeters, 384400000.0);
    body.phaseDegrees = 90.0;
    PlaceBody(state, draft, moon);
    // The cosine of 90 degrees, taken in radians, is about 6e-17 and not 0, so x comes out as a
    // tiny remainder. The tolerance is a millionth of the distance, about 384 m.
    EXPECT_NEAR(body.positionXMeters, 0.0, 1e-6 * 384400000.0);
    // Exact, unlike x: a celestial body is placed in the plane y = 0, so no rounding can enter
    // here.
    EXPECT_EQ(body.positionYMeters, 0.0);
    // A quarter turn from +X along the motion (about +Y), where a craft at phase 90 stands too.
    EXPECT_NEAR(body.positionZMeters, -384400000.0, 1e-3);
    EXPECT_EQ(body.velocityZMetersPerSec, 0.0);
}

// A value the Composer shows in red (outside its field's range) never moves the body: it keeps the last
// good place until the value is mended, and the mended value places it again.
TEST(ComposerPlacement, AValueOutOfItsRangeKeepsTheLastGoodPlace) {
    // The two edits are plain function pointers, which works because the lambdas in the table
    // capture nothing.
    struct Case {
        const char* name;
        const char* id;
        void (*breakIt)(mission::ScenarioBody&);
        void (*mendIt)(mission::ScenarioBody&);
    };
    const Case kCases[] = {
        {"the Moon's phase of 400", "moon", [](mission::ScenarioBody& b) { b.phaseDegrees = 400.0; },
         [](mission::ScenarioBody& b) { b.phaseDegrees = 40.0; }},
        {"the Moon's distance of 2e11 km", "moon", [](mission::ScenarioBody& b) { b.altitudeMeters = 2e14; },
         [](mission::ScenarioBody& b) { b.altitudeMeters = 4e8; }},
        {"a craft's phase of -400", "generic-craft", [](mission::ScenarioBody& b) { b.phaseDegrees = -400.0; },
         [](mission::ScenarioBody& b) { b.phaseDegrees = -40.0; }},
        {"a craft's inclination of 200", "generic-craft", [](mission::ScenarioBody& b) { b.inclinationDegrees = 200.0; },
         [](mission::ScenarioBody& b) { b.inclinationDegrees = 20.0; }},
    };
    // Each case gets its own state and draft, so a broken value or message from one cannot reach
    // the next.
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        const int32_t index = AddRow(state, draft, c.id);
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
        // Placed once before the break, so that the remembered place belongs to the body's present
        // values and not merely to whatever adding the row left there.
        PlaceBody(state, draft, index);
        const Vec3 good = RelativePosition(body);
        c.breakIt(body);
        std::string refusal;
        // Checks the premise first: the shared value rules must refuse the broken value. Without
        // this a case could pass with a value that was allowed all along.
        EXPECT_FALSE(mission::BodyValuesKeepRules(draft, index, refusal)) << c.name << ": shown in red";
        PlaceBody(state, draft, index);
        // Compared exactly, since a refused value must leave the coordinates unwritten, not
        // recompute them to nearly the same place.
        EXPECT_EQ(RelativePosition(body), good) << c.name;
        c.mendIt(body);
        PlaceBody(state, draft, index);
        // This holds only if the mended value differs from the one the row started with. The Moon,
        // for example, is mended to 4e8 m and not to its starting 384400000 m, which would put it
        // back on the same spot.
        EXPECT_NE(RelativePosition(body), good) << c.name << ": mended, it is placed again";
    }
}

TEST(ComposerPlacement, CraftOnTheSurfaceStandsOnItsExtent) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "generic-craft");
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    body.latitudeDegrees = 0.0;
    body.longitudeDegrees = 0.0;
    // The final false picks the surface instead of an orbit. The choice also places the craft, as
    // no PlaceBody call comes before the checks, so latitude and longitude have to be set first.
    ChooseOrbitOrSurface(state, draft, craft, false);
    // Latitude 0, longitude 0 is the parent's -X axis; the generic craft's length axis is +Y, its
    // shape 100 m x (2.4, 0.65, 1.0): lifted by 65 m.
    EXPECT_NEAR(body.positionXMeters, -(6371000.0 + 65.0), 1e-6);
    EXPECT_NEAR(body.positionYMeters, 0.0, 1e-9);
    EXPECT_NEAR(body.positionZMeters, 0.0, 1e-9);
    // Choosing the surface switches the attachment on. PlaceBody must not do so itself, or each
    // later edit that places the craft again would undo the engineer's choice.
    EXPECT_TRUE(body.surfaceAttached);
    // The engineer may let it float; placing it again keeps that choice.
    body.surfaceAttached = false;
    PlaceBody(state, draft, craft);
    EXPECT_FALSE(body.surfaceAttached);
}

// The orbit's radius is the parent's radius plus the altitude, 6371000 + 400000 = 6771000 m, and
// the speed is the square root of G times the parent's mass over that radius, about 7672.3 m/s.
// The inclination turns both vectors but changes neither length.
TEST(ComposerPlacement, CircularOrbitRadiusAndSpeed) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "vq-crew-capsule");
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    body.altitudeMeters = 400000.0;
    body.inclinationDegrees = 51.6;
    PlaceBody(state, draft, craft);
    const double r = engine::core::Length(RelativePosition(body));
    const double v = std::hypot(body.velocityXMetersPerSec, body.velocityYMetersPerSec, body.velocityZMetersPerSec);
    EXPECT_NEAR(r, 6771000.0, 1e-6);
    // The gravitational constant and the Earth's mass are written out here, so a change to either
    // value in the program or its catalog shows up as a failure at this tolerance.
    EXPECT_NEAR(v, std::sqrt(6.674e-11 * 5.972e24 / 6771000.0), 1e-9);
    // A parent without a radius leaves the craft where it was and says why.
    draft.bodies[0].radiusMeters = 0.0;
    // With the parent's radius at 0 as well, the orbit's radius would be 0 and the circular speed
    // a division by zero. PlaceBody has to refuse before it gets that far.
    body.altitudeMeters = 0.0;
    const Vec3 before = RelativePosition(body);
    PlaceBody(state, draft, craft);
    EXPECT_EQ(RelativePosition(body).x, before.x);
    EXPECT_STREQ(state.placementMessage, "The parent body needs a mass and a radius.");
}

TEST(ComposerPlacement, ElementsBelowTheSurfaceKeepTheLastGoodPlace) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "generic-craft");
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    body.altitudeMeters = 400000.0;
    // Switching to elements copies the circular altitude into both perigee and apogee, so the
    // orbit keeps its shape until one of them is edited. The call gets no draft and so cannot look
    // up the parent; PlaceBody has to follow it.
    ChooseOrbitEntry(state, body, mission::OrbitEntry_Elements);
    EXPECT_EQ(body.perigeeAltitudeMeters, 400000.0);
    EXPECT_EQ(body.apogeeAltitudeMeters, 400000.0);
    PlaceBody(state, draft, craft);
    // An empty message is the sign that the last placement was accepted.
    EXPECT_STREQ(state.placementMessage, "");
    const Vec3 good = RelativePosition(body);
    body.perigeeAltitudeMeters = -10000.0;
    PlaceBody(state, draft, craft);
    EXPECT_STREQ(state.placementMessage, "Perigee and apogee altitude cannot be below the surface.");
    EXPECT_EQ(RelativePosition(body).x, good.x);
    // Changing the entry clears the message.
    ChooseOrbitEntry(state, body, mission::OrbitEntry_Circular);
    EXPECT_STREQ(state.placementMessage, "");
}

// Choosing a parent also resets the distance. The Moon gets its catalog distance about the Earth,
// but 384400000 m would lie inside the Sun, whose radius is 696340000 m, so there it gets 60
// radii, 41780400000 m. A craft gets 200 km, even without a parent.
TEST(ComposerPlacement, ParentChoiceSetsTheDistance) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    const int32_t earth = AddRow(state, draft, "earth");
    const int32_t sun = AddRow(state, draft, "sun");
    const int32_t moon = AddRow(state, draft, "moon");
    const int32_t craft = AddRow(state, draft, "generic-craft");
    struct Case { const char* name; int32_t body; int32_t parent; double altitude; };
    const Case kCases[] = {
        {"Moon about the Sun", moon, sun, 60.0 * 696340000.0},
        {"Moon about Earth", moon, earth, 384400000.0},
        {"craft about the Moon", craft, moon, 200000.0},
        {"craft without a parent", craft, -1, 200000.0},
    };
    for (const Case& c : kCases) {
        // Overwrites the distance with a value no case expects, so a match can only come from the
        // call below and not from the previous case, which shares this draft.
        draft.bodies[static_cast<size_t>(c.body)].altitudeMeters = 1.0;
        ChooseBodyParent(state, draft, c.body, c.parent);
        EXPECT_EQ(draft.bodies[static_cast<size_t>(c.body)].parentIndex, c.parent) << c.name;
        EXPECT_DOUBLE_EQ(draft.bodies[static_cast<size_t>(c.body)].altitudeMeters, c.altitude) << c.name;
    }
}

TEST(ComposerPlacement, RemovingABodyRenumbersTheRest) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "sun");
    const int32_t earth = AddRow(state, draft, "earth");
    const int32_t moon = AddRow(state, draft, "moon");
    AddRow(state, draft, "generic-craft");
    // The rows stand as Sun 0, Earth 1, Moon 2, craft 3. The primary index points above the row to
    // be removed and must drop by one; the reference and selected indices point at the row itself
    // and must become -1, or they would silently name the Earth, which moves into row 0.
    draft.primaryBodyIndex = earth;
    draft.referenceBodyIndex = 0;
    draft.selectedBody = 0;
    RemoveDraftBody(draft, 0);
    ASSERT_EQ(draft.bodies.size(), 3u);
    EXPECT_EQ(draft.bodies[0].parentIndex, -1);        // Earth's parent was the Sun
    EXPECT_EQ(draft.bodies[1].parentIndex, earth - 1);  // the Moon follows Earth down
    EXPECT_EQ(draft.bodies[2].parentIndex, earth - 1);
    EXPECT_EQ(draft.primaryBodyIndex, earth - 1);
    EXPECT_EQ(draft.referenceBodyIndex, -1);
    EXPECT_EQ(draft.selectedBody, -1);
    (void)moon;
}

// Two numbers count as different only if they still differ after rounding to a float. Near 384400
// neighbouring floats lie 0.03125 apart, so adding 0.00001 is no change, while adding 0.1 is one.
TEST(ComposerPlacement, SinglePrecisionChange) {
    struct Case { double shown; double typed; bool changed; };
    // The largest float is about 3.4e38, so 1e300 and 2e300 would both become infinity and look
    // equal after a plain conversion. The last case requires them to be told apart.
    const Case kCases[] = {{384400.0, 384400.0, false}, {384400.0, 384400.00001, false}, {384400.0, 384400.1, true},
                           {0.0, -0.0, false},          {1e300, 1e300, false},          {1e300, 2e300, true}};
    for (const Case& c : kCases)
        EXPECT_EQ(DiffersInSinglePrecision(c.shown, c.typed), c.changed) << c.shown << " " << c.typed;
}

TEST(ComposerCatalogPicker, RowsShownAndMoreButton) {
    struct Case { int32_t entries; float height; int32_t shown; };
    // Three rows fit in a height of 114 when they are the whole list. With five entries the button
    // for the rest takes up room and two rows remain. A list that is not empty shows at least one
    // row, even in a height of 10.
    const Case kCases[] = {{8, 100.0f, 1}, {3, 114.0f, 3}, {5, 114.0f, 2}, {5, 10.0f, 1}, {0, 200.0f, 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(CatalogRowsShown(c.entries, c.height), c.shown) << c.entries << " rows in " << c.height;
}

TEST(ComposerCatalogPicker, SelectsOrAddsUnderTheCraftLimit) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const mission::CatalogEntry& capsule = *mission::FindCatalogEntry("vq-crew-capsule");
    SelectOrAddCatalogEntry(state, capsule, draft);
    const int32_t first = draft.selectedBody;
    EXPECT_EQ(draft.bodies.size(), 2u);
    // The body was placed when it was added.
    EXPECT_GT(engine::core::Length(RelativePosition(draft.bodies[static_cast<size_t>(first)])), 6371000.0);
    // Moves the selection away from the capsule, so the next call has to bring it back for the
    // check to pass.
    draft.selectedBody = 0;
    SelectOrAddCatalogEntry(state, capsule, draft);  // already in: selected, not added again
    EXPECT_EQ(draft.bodies.size(), 2u);
    EXPECT_EQ(draft.selectedBody, first);

    char message[256];
    // One capsule and seven copies make the eight craft a mission may hold; the Earth does not
    // count. The copies are made with CopyCraft because asking the picker for the capsule again
    // would only select the first one.
    for (int i = 0; i < 7; ++i) ASSERT_GE(mission::CopyCraft(draft, first, message, sizeof message), 0);
    const size_t full = draft.bodies.size();
    // This entry is not in the draft yet, so the call cannot end in selecting an existing body and
    // has to meet the limit.
    SelectOrAddCatalogEntry(state, *mission::FindCatalogEntry("small-satellite"), draft);
    EXPECT_EQ(draft.bodies.size(), full);
    EXPECT_STREQ(state.composerMessage, "A mission holds up to 8 spacecraft. Remove one to add another.");
    SelectOrAddCatalogEntry(state, *mission::FindCatalogEntry("astronaut"), draft);  // proxies never count
    EXPECT_EQ(draft.bodies.size(), full + 1);
    EXPECT_STREQ(state.composerMessage, "");
}

// Accuracy is held within 1e-15 to 1e-3, reflectivity within 1 to 2, and the minimum step at 1e-6
// or more. The maximum and initial steps are then raised to the minimum: 10, 5 and 1 become 10, 10
// and 10. The minimum has to be settled first, because the other two are measured against it.
TEST(ComposerModelsStep, PropagatorNumbersAreBroughtIntoRange) {
    struct Case {
        const char* name;
        double accuracy, minStep, maxStep, initialStep, reflectivity;
        double wantAccuracy, wantMin, wantMax, wantInitial, wantReflectivity;
    };
    const double nan = std::nan("");
    const Case kCases[] = {
        {"accuracy too loose", 0.5, 0.001, 2700, 60, 1.8, 1e-3, 0.001, 2700, 60, 1.8},
        {"accuracy too tight", 1e-20, 0.001, 2700, 60, 1.8, 1e-15, 0.001, 2700, 60, 1.8},
        {"minimum step of 0", 1e-10, 0.0, 2700, 60, 1.8, 1e-10, 1e-6, 2700, 60, 1.8},
        {"steps below the minimum", 1e-10, 10.0, 5.0, 1.0, 1.8, 1e-10, 10.0, 10.0, 10.0, 1.8},
        {"reflectivity out of range", 1e-10, 0.001, 2700, 60, 5.0, 1e-10, 0.001, 2700, 60, 2.0},
        {"reflectivity too small", 1e-10, 0.001, 2700, 60, 0.2, 1e-10, 0.001, 2700, 60, 1.0},
        // What is no number stays as typed (its field says why; creating refuses it), never a default,
        // and an infinite minimum step raises no other step to it.
        {"not numbers", nan, nan, INFINITY, nan, nan, nan, nan, INFINITY, nan, nan},
        {"infinite minimum step", 1e-10, INFINITY, 2700, 60, 1.8, 1e-10, INFINITY, 2700, 60, 1.8},
        {"minus infinite accuracy", -INFINITY, 0.001, 2700, 60, 1.8, -INFINITY, 0.001, 2700, 60, 1.8},
    };
    // Equal, or both not a number.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const Case& c : kCases) {
        mission::ScenarioDescription draft = EmptyDraft();
        draft.propagatorAccuracy = c.accuracy;
        draft.propagatorMinStepSeconds = c.minStep;
        draft.propagatorMaxStepSeconds = c.maxStep;
        draft.propagatorInitialStepSeconds = c.initialStep;
        draft.srpReflectivity = c.reflectivity;
        ClampPropagatorInputs(draft);
        // A plain equality check would fail for the cases that expect not a number, which never
        // equals itself, so the comparison goes through the predicate above.
        EXPECT_PRED2(same, draft.propagatorAccuracy, c.wantAccuracy) << c.name;
        EXPECT_PRED2(same, draft.propagatorMinStepSeconds, c.wantMin) << c.name;
        EXPECT_PRED2(same, draft.propagatorMaxStepSeconds, c.wantMax) << c.name;
        EXPECT_PRED2(same, draft.propagatorInitialStepSeconds, c.wantInitial) << c.name;
        EXPECT_PRED2(same, draft.srpReflectivity, c.wantReflectivity) << c.name;
    }
    // A typed number of attempts that is no number is not taken: the whole number stays what it was.
    struct Attempts { double typed; bool taken; int32_t stored; };
    // A typed number is rounded to the nearest whole one and held within 1 to 1000, so 2.6 gives 3
    // and -7 gives 1. 1e300 is finite and therefore taken as 1000, but it must be limited before
    // the conversion, as a double too large for the integer type has no defined result.
    const Attempts kAttempts[] = {{2.6, true, 3},    {5000.0, true, 1000}, {0.0, true, 1},       {-7.0, true, 1},
                                  {50.0, true, 50},  {1e300, true, 1000},  {nan, false, 42},     {INFINITY, false, 42},
                                  {-INFINITY, false, 42}};
    for (const Attempts& a : kAttempts) {
        // Set anew for each case. 42 lies within the allowed range and is no accepted case's
        // result, so finding it afterwards means the number was left alone.
        int32_t stored = 42;
        EXPECT_EQ(StepAttemptsFromTyped(a.typed, stored), a.taken) << a.typed;
        EXPECT_EQ(stored, a.stored) << a.typed;
    }
}

}  // namespace
}  // namespace tavrin::screens::composer
