// The Composer's back end: a draft becomes the scene builder's input, and that input flies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/quat.h"
#include "mission/templates.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_result.h"
#include "mission/intern_text.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;

// Walks the built setup's bodies in order and returns the first whose name matches, so a duplicate
// name further down is not seen. Specs without a name are skipped before strcmp reads them. The
// pointer points into `result`, so it must not outlive that result; with no match it is null,
// which the callers assert on or compare against.
const mission::BodySpec* FindSpec(const ComposerResult& result, const char* name) {
    for (const mission::BodySpec& spec : result.setup.bodies)
        if (spec.name && std::strcmp(spec.name, name) == 0) return &spec;
    return nullptr;
}

// The same two rows are built twice, differing in where the craft stands. On the surface the scene
// uses 1000 m per unit; in orbit it uses 1,000,000 m per unit, so an orbit radius of 6,771,000 m
// becomes about 6.77 units.
TEST(ComposerResult, UnitScaleAndViewFollowTheCraftsPlacement) {
    struct Case { const char* name; bool onSurface; double unitScale; float view; };
    const Case kCases[] = {{"craft on the surface", true, 1000.0, 0.35f}, {"craft in orbit", false, 1000000.0, 15.0f}};
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        const int32_t craft = AddRow(state, draft, "vq-crew-capsule");
        // The last argument, false, picks the surface. The other case makes no such call, because
        // a newly added craft starts in orbit.
        if (c.onSurface) ChooseOrbitOrSurface(state, draft, craft, false);
        const ComposerResult result = BuildScenarioFromDraft(draft);
        EXPECT_TRUE(result.created) << c.name;
        EXPECT_EQ(result.setup.unitScale, c.unitScale) << c.name;
        EXPECT_EQ(result.setup.defaultViewDistance, c.view) << c.name;
        // A craft standing on the surface is tied to its body by one attachment; one in orbit has
        // none.
        EXPECT_EQ(result.setup.attachments.size(), c.onSurface ? 1u : 0u) << c.name;
        EXPECT_STREQ(result.setup.controlledCraftName, "VQ Crew Capsule") << c.name;
        EXPECT_STREQ(result.setup.centralBodyName, "Earth") << c.name;
    }
}

// One draft is rebuilt three times with a different reference body, to separate what follows the
// craft's parent from what follows the reference body.
TEST(ComposerResult, CentralBodyDragAndReference) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t moon = AddRow(state, draft, "moon");
    const int32_t craft = AddRow(state, draft, "generic-craft");
    // The craft around the Moon, which has no atmosphere: drag is off although the switch is on.
    ChooseBodyParent(state, draft, craft, moon);
    // Without this, the drag check below would also pass if the switch had been off from the
    // start, and would say nothing about the Moon.
    ASSERT_TRUE(draft.worldEnableAtmosphericDrag);
    ComposerResult result = BuildScenarioFromDraft(draft);
    EXPECT_FALSE(result.setup.atmosphericDrag);
    EXPECT_STREQ(result.setup.centralBodyName, "Moon");
    // A reference index naming a vehicle is ignored; naming Earth overrides the craft's parent.
    draft.referenceBodyIndex = craft;
    result = BuildScenarioFromDraft(draft);
    EXPECT_STREQ(result.setup.referenceBodyName, "Moon");
    draft.referenceBodyIndex = 0;
    result = BuildScenarioFromDraft(draft);
    EXPECT_STREQ(result.setup.referenceBodyName, "Earth");
    // The craft still goes round the Moon here, yet drag is on again: the choice follows the
    // reference body, now the Earth, together with the draft's switch.
    EXPECT_TRUE(result.setup.atmosphericDrag);
}

// An untouched catalog draft must give an empty note, and an edited one a sentence naming a single
// body, even when several were edited.
TEST(ComposerResult, NoteNamesTheFirstBodyThatDiffersFromTheCatalog) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    AddRow(state, draft, "moon");
    ComposerResult result = BuildScenarioFromDraft(draft);
    EXPECT_TRUE(result.realWorldDefaults);
    EXPECT_STREQ(result.note, "");
    // The Moon in row 1 is edited before the Earth in row 0, so a note naming the Earth shows that
    // the order of rows decides, not the order of edits. Switching J2 off counts as a difference
    // just as a changed mass does.
    draft.bodies[1].massKg *= 2.0;
    draft.bodies[0].j2Enabled = false;
    result = BuildScenarioFromDraft(draft);
    EXPECT_FALSE(result.realWorldDefaults);
    EXPECT_STREQ(result.note, "Earth parameters differ from real-world defaults.");
}

// The Moon follows a prescribed circle instead of being integrated, so its reference direction,
// position and period must all agree with the placement in the draft.
TEST(ComposerResult, MoonRidesItsRailsFromWhereItWasPlaced) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t moon = AddRow(state, draft, "moon");
    draft.bodies[static_cast<size_t>(moon)].phaseDegrees = 90.0;
    // Turns the edited phase into the draft's stored position. Phase runs from +X towards -Z, so
    // 90 degrees gives the direction (0, 0, -1) and a z of -384,400,000 m.
    PlaceBody(state, draft, moon);
    const ComposerResult result = BuildScenarioFromDraft(draft);
    const mission::BodySpec* spec = FindSpec(result, "Moon");
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->onCircularOrbit);
    EXPECT_STREQ(spec->orbitParentName, "Earth");
    EXPECT_NEAR(spec->orbitReferenceDirection.z, -1.0, 1e-12);
    // A millimetre on 384,400 km is a relative error of about 3e-12, which leaves room for
    // rounding in the sine and cosine but not for a different radius or phase.
    EXPECT_NEAR(spec->position.z, -384400000.0, 1e-3);
    // Two-body period of the Moon's 384,400 km orbit; the sidereal month is 27.32 days, the point-mass
    // two-body figure without the Moon's own mass about 0.5 % longer.
    EXPECT_NEAR(spec->orbitPeriodSeconds / 86400.0, 27.32, 0.01 * 27.32);
}

// Each body placed a quarter of the way round its parent, off the parent's +X axis: a craft and a
// model (the astronaut) stand with their length axis pointing away from the parent, while the Moon,
// a celestial body, keeps its pole on its spin axis (0, 1, 0) and is not turned at all.
TEST(ComposerResult, CraftAndModelStandAwayFromTheParentWhileTheMoonKeepsItsPole) {
    struct Case {
        const char* name;
        const char* id;
        bool turned;  // stands on its length axis, else keeps its orientation
    };
    const Case kCases[] = {
        {"the Moon about the Earth", "moon", false},
        {"a crew capsule about the Earth", "vq-crew-capsule", true},
        {"the astronaut, a model, about the Earth", "astronaut", true},
    };
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        const int32_t index = AddRow(state, draft, c.id);
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
        // The position read below is used as an offset from the Earth, which holds only while row
        // 0 is the parent.
        ASSERT_EQ(body.parentIndex, 0) << c.name;
        // Phase and longitude are both set to 90 degrees so that one body of code serves celestial
        // bodies, craft and models, whichever of these fields their placement reads.
        body.phaseDegrees = 90.0;
        body.latitudeDegrees = 0.0;
        body.longitudeDegrees = 90.0;
        PlaceBody(state, draft, index);
        const engine::core::Vec3 offset{body.positionXMeters, body.positionYMeters, body.positionZMeters};
        const engine::core::Vec3 outward = offset / engine::core::Length(offset);
        // With the body out along +X, a length axis that already lay along +X would pass without
        // any turning. Being off that axis makes the later check depend on the orientation.
        ASSERT_LT(std::fabs(outward.x), 1e-6) << c.name << ": placed off the parent's +X axis";
        const ComposerResult result = BuildScenarioFromDraft(draft);
        const mission::BodySpec* spec = FindSpec(result, body.name);
        ASSERT_NE(spec, nullptr) << c.name;
        // The length axis comes from the catalog in the model's own frame, so it has to be rotated
        // by the built orientation before it can be compared with the outward direction.
        const engine::core::Vec3 lengthAxis = body.catalog->modelAxis;
        const engine::core::Vec3 turned = engine::core::RotateByQuat(spec->orientation, lengthAxis);
        const engine::core::Vec3 pole = engine::core::RotateByQuat(spec->orientation, {0.0, 1.0, 0.0});
        if (c.turned) {
            // The dot product of two unit vectors is 1 when they point the same way. Near 1 it
            // falls as half the angle squared, so the 1e-9 tolerance allows about 4.5e-5 radians
            // of tilt. A craft standing upside down would give -1.
            EXPECT_NEAR(engine::core::Dot(turned, outward), 1.0, 1e-9) << c.name << ": length axis away from the Earth";
        } else {
            EXPECT_NEAR(pole.y, 1.0, 1e-12) << c.name << ": its pole stays on its spin axis";
            // The pole check alone would accept a turn about the pole itself. A unit quaternion
            // with w equal to 1 is no rotation at all, which closes that gap.
            EXPECT_NEAR(spec->orientation.w, 1.0, 1e-12) << c.name;
            EXPECT_NEAR(spec->spinAxis.y, 1.0, 1e-12) << c.name;
        }
    }
}

// Carries the setup one stage further, through the mission builder, and checks the initial state
// in the physics world against the orbit asked for.
TEST(ComposerResult, BuiltCraftFliesACircularOrbit) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "vq-crew-capsule");
    draft.bodies[static_cast<size_t>(craft)].altitudeMeters = 400000.0;
    PlaceBody(state, draft, craft);
    const ComposerResult result = BuildScenarioFromDraft(draft);
    engine::scene::SimulationScene scene =
        mission::BuildMissionFromSetup(result.setup, mission::kCustomScenarioId, draft.scenarioName, true, "");
    const engine::core::PhysicsWorld& world = scene.world;
    // The Earth is not counted among the world's bodies, so index 0 below is the craft.
    ASSERT_EQ(world.bodyCount, 1);
    const double scale = result.setup.unitScale;
    // The world holds positions and velocities in scene units, so both are multiplied by the unit
    // scale to get metres and metres per second. The length of the position is the orbit radius
    // because the Earth sits at the origin.
    const double r = engine::core::Length(world.initial[0].position) * scale;
    const double v = engine::core::Length(world.initial[0].velocity) * scale;
    EXPECT_NEAR(r, 6371000.0 + 400000.0, 1.0);
    // Circular speed at 400 km: about 7.67 km/s (textbook figure for the station's orbit).
    EXPECT_NEAR(v, 7670.0, 10.0);
    // The right speed at the right radius is a circle only if the velocity is also perpendicular
    // to the radius. In scene units the lengths are about 6.77 and 0.00767, so 1e-9 allows an
    // angle of roughly 2e-8 radians.
    EXPECT_NEAR(engine::core::Dot(world.initial[0].position, world.initial[0].velocity), 0.0, 1e-9);
}

// Follows three kinds of draft data into the setup: mission steps, the start date and a custom
// model. The texts sit in fixed character arrays in the draft, while the setup refers to them by
// pointer.
TEST(ComposerResult, SequenceDateAndModelReachTheSetup) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "generic-craft");
    draft.epochEnabled = true;
    std::strcpy(draft.epochUtc, "2026-03-20 12:00:00");
    mission::SequenceStep step{};
    step.start = 30.0;
    step.hasDuration = true;
    step.duration = 60.0;
    step.setEngine = true;
    step.engineOn = true;
    step.throttle = 1.0;
    std::strcpy(step.label, "Burn");
    draft.missionSequence.push_back(step);
    // A second step with nothing filled in: its empty label has to arrive as a null pointer, not
    // as an empty string.
    draft.missionSequence.push_back(mission::SequenceStep{});
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    std::strcpy(body.customModelPath, "/models/probe.glb");
    // The model measures 10 units along axis 0 and is to be 5 m long, so its scale is 5 / 10 =
    // 0.5. The axis index selects which of the extents is divided by.
    body.customModelExtent[0] = 10.0f;
    body.customModelAxis = 0;
    body.customModelLengthMeters = 5.0;

    const ComposerResult result = BuildScenarioFromDraft(draft);
    ASSERT_EQ(result.setup.sequence.size(), 2u);
    EXPECT_EQ(result.setup.sequence[0].duration, 60.0);
    EXPECT_STREQ(result.setup.sequence[0].label, "Burn");
    EXPECT_EQ(result.setup.sequence[1].label, nullptr);
    EXPECT_TRUE(result.setup.dated);
    EXPECT_EQ(result.setup.epoch.month, 3);
    EXPECT_STREQ(result.setup.earthBodyName, "Earth");
    // With the Sun-and-Moon switch on the anchoring adds the Sun and the Moon.
    EXPECT_NE(FindSpec(result, "Moon"), nullptr);
    const mission::BodySpec* spec = FindSpec(result, "Generic Craft");
    ASSERT_NE(spec, nullptr);
    EXPECT_STREQ(spec->body.modelPath, "/models/probe.glb");
    // Comparing the addresses, not the characters, shows that the setup holds the interned copy
    // and not a pointer into the draft's array.
    EXPECT_EQ(spec->body.modelPath, mission::InternText("/models/probe.glb"));  // outlives the draft
    EXPECT_FLOAT_EQ(spec->body.modelScale, 0.5f);

    // An unreadable start date builds an undated mission.
    std::strcpy(draft.epochUtc, "2026-02-30 10:00:00");
    // Building directly drops the unreadable date and carries on. CommitComposerDraft is stricter
    // and refuses a draft with such a date.
    EXPECT_FALSE(BuildScenarioFromDraft(draft).setup.dated);
}

TEST(ComposerResult, TleDragComesFromTheBallisticCoefficient) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    const int32_t craft = AddRow(state, draft, "small-satellite");
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    body.orbitEntry = mission::OrbitEntry_Tle;
    struct Case { const char* name; double ballistic; double area; double cd; };
    // With no drag term both area and coefficient are zero, so the coefficient of 1 appears only
    // alongside an actual drag figure.
    const Case kCases[] = {{"drag term", 0.01, 160.0 * 0.01, 1.0}, {"no drag term", 0.0, 0.0, 0.0}};
    for (const Case& c : kCases) {
        body.tleDragAreaOverMassM2PerKg = c.ballistic;
        const ComposerResult result = BuildScenarioFromDraft(draft);
        const mission::BodySpec* spec = FindSpec(result, "Small Satellite");
        ASSERT_NE(spec, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(spec->body.dragAreaM2, c.area) << c.name;
        EXPECT_EQ(spec->body.dragCoefficientTerms[0], c.cd) << c.name;
        // The next coefficient term stays zero in both cases.
        EXPECT_EQ(spec->body.dragCoefficientTerms[1], 0.0) << c.name;
    }
}

// The scene is looked up by body name, so two rows sharing a name have to be told apart before
// building. Commit takes the draft by reference and writes the new name back into it: the earlier
// row keeps its name and the later one gains a " 2".
TEST(ComposerResult, CommitMakesNamesUniqueAndLeavingReturnsNothing) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    AddRow(state, draft, "earth");
    AddRow(state, draft, "generic-craft");
    AddRow(state, draft, "small-satellite");
    std::strcpy(draft.bodies[2].name, "Generic Craft");
    const ComposerResult result = CommitComposerDraft(draft);
    EXPECT_STREQ(draft.bodies[2].name, "Generic Craft 2");
    EXPECT_NE(FindSpec(result, "Generic Craft 2"), nullptr);

    // The result for leaving without a mission: `created` is false, and the rest holds neutral
    // values, such as a unit scale of 1 and no bodies.
    const ComposerResult left = MakeEmptyComposerResult();
    EXPECT_FALSE(left.created);
    EXPECT_TRUE(left.realWorldDefaults);
    EXPECT_TRUE(left.setup.bodies.empty());
    EXPECT_EQ(left.setup.unitScale, 1.0);
}

// Committing holds a draft to the limits the readers hold files to and to the Review's checks: a
// draft that reached it without the Review (a resumed mission) is not built, and says why.
TEST(ComposerResult, CommitRefusesADraftOutsideTheScenarioLimits) {
    // `change` spoils one aspect of a good draft, and `refusal` is the whole sentence expected,
    // with an empty one meaning the draft must be built. The messages count bodies and steps from
    // 1, so `d.bodies[1]` is "Body 2". The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    struct Case {
        const char* name;
        void (*change)(mission::ScenarioDescription&);
        const char* refusal;
    } kCases[] = {
        {"parents in a circle", [](mission::ScenarioDescription& d) { d.bodies[0].parentIndex = 1; },
         "Body 1 (\"Earth\") cannot be flown: its parents run in a circle."},
        {"nine craft",
         [](mission::ScenarioDescription& d) {
             // One craft is already in the draft, so eight copies make nine, one above the limit.
             for (int i = 0; i < 8; ++i) d.bodies.push_back(d.bodies[1]);
         },
         "The scenario holds 9 spacecraft; a mission holds up to 8."},
        {"accuracy 1e-300", [](mission::ScenarioDescription& d) { d.propagatorAccuracy = 1e-300; },
         "The scenario's \"propagatorAccuracy\" is 1e-300, outside 1e-15 to 0.001."},
        {"a value the Review refuses", [](mission::ScenarioDescription& d) { d.bodies[1].specificImpulseSeconds = -1; },
         "Body 2 (\"Generic Craft\")'s \"specificImpulseSeconds\" is -1: Specific impulse must be a number above 0 "
         "and at most 100000 s."},
        {"minimum step above the maximum",
         [](mission::ScenarioDescription& d) {
             // The refusal comes from comparing the two steps with each other: the minimum of 100
             // s exceeds the maximum of 10 s.
             d.propagatorMinStepSeconds = 100;
             d.propagatorMaxStepSeconds = 10;
         },
         "The scenario's \"propagatorMinStepSeconds\" is 100, above its \"propagatorMaxStepSeconds\" of 10."},
        {"a start date that is no date",
         [](mission::ScenarioDescription& d) {
             d.epochEnabled = true;
             std::strcpy(d.epochUtc, "2024-02-30 00:00:00");
         },
         "The scenario's start date \"2024-02-30 00:00:00\" is not a date and time from 1900 to 2200 "
         "(\"YYYY-MM-DD hh:mm:ss\")."},
        {"a step of no duration",
         [](mission::ScenarioDescription& d) {
             // Starting from an initialised step leaves the zero duration as the value under test.
             mission::SequenceStep step = engine::core::InitSequenceStep();
             step.hasDuration = true;
             step.duration = 0.0;
             d.missionSequence.push_back(step);
         },
         "Step 1's \"durationSeconds\" is 0: The step's duration must be a number of seconds above 0 and at most 1e13."},
        {"perigee below the surface",
         [](mission::ScenarioDescription& d) {
             d.bodies[1].orbitEntry = mission::OrbitEntry_Elements;
             d.bodies[1].perigeeAltitudeMeters = -100000.0;
         },
         "Body 2 (\"Generic Craft\") cannot be placed: Perigee and apogee altitude cannot be below the surface. Its "
         "\"perigeeAltitudeMeters\" is -100000."},
        // What flies is what the fields the Composer shows give, not a stored state they do not give.
        {"craft stored at its parent's centre, placed by its orbit",
         [](mission::ScenarioDescription& d) {
             // The stored state puts the craft at the Earth's centre, but its orbit fields are
             // untouched. Commit works from those fields, so the draft is accepted.
             mission::SetBodyRelativeState(d.bodies[1], Vec3{0.0, 0.0, 0.0}, Vec3{0.0, 0.0, 0.0});
         },
         ""},
        {"no root body",
         [](mission::ScenarioDescription& d) {
             d.bodies[0].parentIndex = 1;  // Earth below the craft, which has no parent
             d.bodies[1].parentIndex = -1;
         },
         "Add at least one Celestial body with no parent first."},
        // The Earth and moons: the Composer sets no limit of its own, the mission one of 250.
        {"251 celestial bodies",
         [](mission::ScenarioDescription& d) {
             // The Earth and the Moon are two celestial bodies; 249 copies of the Moon bring them
             // to 251. The craft is counted separately.
             for (int i = 1; i < 250; ++i) d.bodies.push_back(d.bodies[2]);
         },
         "The scenario holds 251 celestial bodies; a mission holds up to 250."},
        {"250 celestial bodies",
         [](mission::ScenarioDescription& d) {
             // One copy fewer than above, 248, gives exactly 250, which shows that the limit
             // itself is still allowed.
             for (int i = 1; i < 249; ++i) d.bodies.push_back(d.bodies[2]);
         },
         ""},
        {"within the limits", [](mission::ScenarioDescription&) {}, ""},
    };
    // The rows are added in a fixed order, Earth 0, craft 1 and Moon 2, because the changes above
    // address them by index.
    for (const Case& c : kCases) {
        ComposerScreenState state;
        mission::ScenarioDescription draft = EmptyDraft();
        AddRow(state, draft, "earth");
        AddRow(state, draft, "generic-craft");
        AddRow(state, draft, "moon");
        c.change(draft);
        // Commit can alter the draft it is given, so a copy is taken first to compare with
        // afterwards.
        const mission::ScenarioDescription before = draft;
        const ComposerResult result = CommitComposerDraft(draft);
        EXPECT_EQ(result.refusal, c.refusal) << c.name;
        EXPECT_EQ(result.created, c.refusal[0] == '\0') << c.name;
        if (!result.created) {
            // A refused draft is left as the engineer had it: its stored state is not replaced.
            EXPECT_EQ(draft.bodies[1].positionXMeters, before.bodies[1].positionXMeters) << c.name;
        }
        // Asked after the commit, so for an accepted draft this also shows that what the commit
        // wrote back still passes the checks.
        EXPECT_EQ(DraftCreateRefusal(draft).empty(), c.refusal[0] == '\0') << c.name;  // the Review agrees
    }
}

// The two lists change hands and leave the source empty, while a plain value such as the unit
// scale is copied and stays readable in the source.
TEST(ComposerResult, MoveWorldSetupEmptiesTheSourceLists) {
    mission::WorldSetup source;
    mission::InitWorldSetup(source);
    source.bodies.resize(3);
    source.sequence.resize(2);
    source.unitScale = 1000.0;
    mission::WorldSetup target;
    MoveWorldSetup(target, source);
    EXPECT_EQ(target.bodies.size(), 3u);
    EXPECT_EQ(target.sequence.size(), 2u);
    EXPECT_EQ(target.unitScale, 1000.0);
    EXPECT_TRUE(source.bodies.empty());
    EXPECT_TRUE(source.sequence.empty());
    EXPECT_EQ(source.unitScale, 1000.0);
}

// A body's position is the sum of its own offset and those of its parents, with a cap on how far
// up the chain is followed. With 1 m at each level, the resulting x simply counts the bodies
// summed.
TEST(ComposerDraft, PositionStopsAtSixteenParents) {
    mission::ScenarioDescription draft = EmptyDraft();
    draft.bodies.resize(20);
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        // Builds one chain: body 0 gets -1, meaning no parent, and each later body hangs from the
        // one before it.
        draft.bodies[i].parentIndex = static_cast<int32_t>(i) - 1;
        draft.bodies[i].positionXMeters = 1.0;
    }
    // Body 19 and 16 parents above it count; the three further up are left out.
    EXPECT_EQ(DraftBodyPosition(draft, 19, 0).x, 17.0);
    // Bodies 3, 2, 1 and 0 add up to 4: a chain shorter than the cap ends at the body without a
    // parent.
    EXPECT_EQ(DraftBodyPosition(draft, 3, 0).x, 4.0);
    // A cycle ends as well.
    draft.bodies[0].parentIndex = 1;
    draft.bodies[1].parentIndex = 0;
    // Bodies 0 and 1 now point at each other, so the walk never meets a root and the cap is what
    // ends it: the body itself plus 16 steps gives 17 again.
    EXPECT_EQ(DraftBodyPosition(draft, 1, 0).x, 17.0);
    // An index beyond the 20 bodies gives the zero position instead of reading past the list.
    EXPECT_EQ(DraftBodyPosition(draft, 99, 0).x, 0.0);
}

// Opposite vectors are the hard case, since their cross product is zero and gives no axis to turn
// about. Both y and x are tried because one fixed fallback axis could not serve both: half a turn
// about X takes +Y to -Y but leaves +X where it is.
TEST(ComposerDraft, RotationBetweenTurnsOneAxisOntoTheOther) {
    // The square root of one half makes (s, s, 0) a unit vector, since s² + s² = 1.
    const double s = std::sqrt(0.5);
    struct Case { const char* name; Vec3 a; Vec3 b; };
    const Case kCases[] = {
        {"same", {0, 1, 0}, {0, 1, 0}},           {"quarter turn", {0, 1, 0}, {1, 0, 0}},
        {"opposite y", {0, 1, 0}, {0, -1, 0}},    {"opposite x", {1, 0, 0}, {-1, 0, 0}},
        {"oblique", {s, s, 0}, {0, 0, 1}},
    };
    for (const Case& c : kCases) {
        const Quat q = RotationBetween(c.a, c.b);
        // The result must be a unit quaternion to stand for a pure rotation; the components are
        // then compared one by one with the target axis.
        EXPECT_NEAR(engine::core::QuatLength(q), 1.0, 1e-12) << c.name;
        const Vec3 turned = engine::core::RotateByQuat(q, c.a);
        EXPECT_NEAR(turned.x, c.b.x, 1e-9) << c.name;
        EXPECT_NEAR(turned.y, c.b.y, 1e-9) << c.name;
        EXPECT_NEAR(turned.z, c.b.z, 1e-9) << c.name;
    }
    // A zero vector has no direction and a NaN cannot be normalised, so both fall back to +Y.
    const Vec3 up = UnitVectorOrUp({0, 0, 0});
    EXPECT_EQ(up.y, 1.0);
    EXPECT_EQ(UnitVectorOrUp({std::nan(""), 0, 0}).y, 1.0);
}

// Checks how the draft's stored indexes are resolved: a usable choice is honoured, and otherwise
// one is derived from the rows. With no root body the answer is -1, which callers must test before
// indexing.
TEST(ComposerDraft, PrimaryAndReferenceBodies) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    EXPECT_EQ(FirstRootBodyIndex(draft), -1);
    EXPECT_EQ(PrimaryBodyIndex(draft), -1);
    const int32_t craft = AddRow(state, draft, "generic-craft");
    EXPECT_EQ(FirstRootBodyIndex(draft), -1);  // vehicles are never roots
    const int32_t sun = AddRow(state, draft, "sun");
    const int32_t earth = AddRow(state, draft, "earth");
    // The craft was added before any celestial body, so its parent is set here; the reference body
    // checked below depends on it.
    ChooseBodyParent(state, draft, craft, earth);
    EXPECT_EQ(PrimaryBodyIndex(draft), sun);
    EXPECT_EQ(ReferenceBodyIndex(draft), earth);  // the first craft's parent
    draft.primaryBodyIndex = earth;               // Earth orbits the Sun: not a root
    EXPECT_EQ(PrimaryBodyIndex(draft), sun);
    draft.referenceBodyIndex = sun;
    EXPECT_EQ(ReferenceBodyIndex(draft), sun);
    // Finds a row by its catalog entry, not by its name, and gives -1 when the draft has no such
    // row.
    EXPECT_EQ(FindDraftBodyByCatalog(draft, *mission::FindCatalogEntry("earth")), earth);
    EXPECT_EQ(FindDraftBodyByCatalog(draft, *mission::FindCatalogEntry("moon")), -1);
}

// Equal texts give the same pointer, so interned strings can be compared by address and kept after
// the caller's buffer is gone.
TEST(ComposerDraft, InternTextKeepsOneCopyPerText) {
    const std::string first = "assets/models/a.glb";
    const char* a = mission::InternText(first.c_str());
    // The string passed in is a temporary destroyed at the end of this statement, so `b` is usable
    // afterwards only because it points at the interned copy.
    const char* b = mission::InternText(std::string("assets/models/a.glb").c_str());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, mission::InternText("assets/models/b.glb"));
    // A null text gives an empty string, so the result can be read without a null test.
    EXPECT_STREQ(mission::InternText(nullptr), "");
}

}  // namespace
}  // namespace tavrin::screens::composer
