// The snapshot built from real missions of the mission model, and its formatters and lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/event_schedule.h"
#include "tests/workspace/mission_fixture.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using namespace tavrin::workspace;
using engine::core::SequenceStep;

namespace {

using fixtures::MissionFixture;

const WorkspaceObjectRow* CraftRow(const WorkspaceSnapshot& snapshot, uint64_t craftId) {
    return FindObjectRow(snapshot, craftId);
}

TEST(WorkspaceSnapshot, IssMissionAgainstItsElementSet) {
    MissionFixture m("iss-from-tle");
    ASSERT_NE(m.scene.targetBodyId, 0u);
    const auto snapshot = m.Build();

    // The four workspace objects come first, then the bodies in scene order.
    ASSERT_GE(snapshot->objectCount, 6);
    const uint64_t kWorkspaceIds[] = {kMissionObjectId, kGravityModelObjectId, kPredictedTrajectoryObjectId,
                                      kValidationScopeObjectId};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(snapshot->objects[i].id, kWorkspaceIds[i]) << i;
    EXPECT_STREQ(snapshot->objects[0].stateText, "Paused");
    EXPECT_STREQ(snapshot->objects[1].stateText, "Point-Mass Gravity");
    EXPECT_EQ(snapshot->objects[1].sourceId, m.scene.centralBodyId);

    // With nothing selected, the craft is the selection.
    EXPECT_EQ(snapshot->selectedObjectId, m.scene.targetBodyId);
    const WorkspaceObjectRow* selected = SelectedObjectRow(*snapshot);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->id, m.scene.targetBodyId);

    // The station's osculating orbit agrees with its element set: i 51.6314 deg, e 0.0006921,
    // 15.49124476 revolutions a day (mean elements; osculating ones differ by short-period terms).
    const WorkspaceObjectRow* craft = CraftRow(*snapshot, m.scene.targetBodyId);
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->category, ObjectCategory_Spacecraft);
    EXPECT_STREQ(craft->group, "Spacecraft");
    ASSERT_TRUE(craft->hasOrbit);
    EXPECT_NEAR(craft->inclination, 51.6314, 0.1);
    EXPECT_LT(craft->eccentricity, 0.003);
    EXPECT_NEAR(craft->period, 86400.0 / 15.49124476, 30.0);
    EXPECT_GT(craft->periapsisAltitude, 350000.0);
    EXPECT_LT(craft->apoapsisAltitude, 460000.0);
    EXPECT_TRUE(craft->hasAltitude);
    EXPECT_NEAR(craft->altitude, 0.5 * (craft->periapsisAltitude + craft->apoapsisAltitude), 40000.0);
    EXPECT_NEAR(craft->inertialSpeed, 7660.0, 120.0);
    EXPECT_STREQ(craft->referenceName, "Earth");
    EXPECT_STREQ(craft->parentName, "Earth");
    EXPECT_NE(std::strstr(craft->description, "in low orbit around Earth, about "), nullptr) << craft->description;
    // No tilde before the altitude: in the interface face it reads as a minus sign.
    EXPECT_EQ(std::strchr(craft->description, '~'), nullptr) << craft->description;

    // The epoch of the element set is 2026 day 204.83049110, 19:55:54.4 UTC on 23 July.
    // The mission starts at the element set's epoch, 2026 day 204.83049110 (19:55:54.43 UTC on
    // 23 July), taken to the whole second.
    EXPECT_STREQ(snapshot->utcText, "UTC 2026-07-23 19:55:55");
    EXPECT_STREQ(snapshot->clockText, "0:00:00:00");

    const WorkspaceObjectRow* earth = FindObjectRow(*snapshot, m.scene.centralBodyId);
    ASSERT_NE(earth, nullptr);
    EXPECT_EQ(earth->category, ObjectCategory_CelestialBody);
    EXPECT_NEAR(earth->radius, 6371000.0, 10000.0);

    // The date follows the mission clock, rounded half up as a whole, so midnight rolls over.
    struct Case { double time; const char* utc; const char* clock; };
    const Case kCases[] = {
        {14644.4, "UTC 2026-07-23 23:59:59", "0:04:04:04"},
        {14644.6, "UTC 2026-07-24 00:00:00", "0:04:04:04"},
        {14645.0, "UTC 2026-07-24 00:00:00", "0:04:04:05"},
        {86400.0 * 10 + 0.4, "UTC 2026-08-02 19:55:55", "10:00:00:00"},
    };
    for (const Case& c : kCases) {
        m.scene.world.settings.time = c.time;
        const auto later = m.Build();
        EXPECT_STREQ(later->utcText, c.utc) << c.time;
        EXPECT_STREQ(later->clockText, c.clock) << c.time;
    }
}

TEST(WorkspaceSnapshot, ClockTextsAndSelection) {
    MissionFixture m("earth-orbit");
    m.scene.world.settings.time = 86400.0 + 3600.0 + 60.0 + 1.0;
    m.paused = false;
    const auto snapshot = m.Build();
    EXPECT_STREQ(snapshot->clockText, "1:01:01:01");
    EXPECT_STREQ(snapshot->objects[0].stateText, "Running");
    EXPECT_NE(snapshot->utcText[0], '\0');
    m.scene.dated = false;  // a mission without a start date has no UTC clock
    EXPECT_STREQ(m.Build()->utcText, "");
    m.scene.dated = true;

    // An id the snapshot does not hold falls back to the first row, the mission.
    m.ui.selectedObjectId = 0x1234567;
    const auto other = m.Build();
    EXPECT_EQ(other->selectedRow, 0);
    EXPECT_EQ(other->selectedObjectId, kMissionObjectId);
    EXPECT_TRUE(other->objects[0].selected);

    // Without a craft and without a selection the mission row is selected too.
    m.ui.selectedObjectId = 0;
    m.sources.craftId = 0;
    const auto none = m.Build();
    EXPECT_EQ(none->selectedObjectId, kMissionObjectId);
}

TEST(WorkspaceSnapshot, EventsFollowTheRun) {
    MissionFixture m("earth-orbit");
    m.scene.world.settings.time = 100.0;
    m.paused = false;
    m.controls.engineLatch = true;
    const auto snapshot = m.Build();
    ASSERT_EQ(snapshot->eventCount, 6);
    struct Row { const char* title; int32_t state; const char* stateText; double time; };
    const Row kRows[] = {
        {"Mission Start", TimelineState_Complete, "Complete", 0.0},
        {"Propagate", TimelineState_Active, "Running", 100.0},
        {"Burn Active", TimelineState_Active, "Burn", 100.0},
        {"Trajectory", TimelineState_Active, "Not generated", 100.0},
        {"Clearance", TimelineState_Active, "Nominal", 100.0},
        {"Validation", TimelineState_Warning, "Preliminary", 400.0},
    };
    for (int i = 0; i < 6; ++i) {
        const TimelineEntry& e = snapshot->events[i];
        EXPECT_EQ(e.id, kEventEntryIdBase + static_cast<uint64_t>(i) + 1);
        EXPECT_STREQ(e.title, kRows[i].title);
        EXPECT_EQ(e.state, kRows[i].state) << kRows[i].title;
        EXPECT_STREQ(e.stateText, kRows[i].stateText);
        EXPECT_EQ(e.time, kRows[i].time) << kRows[i].title;
        EXPECT_NEAR(e.progress, kRows[i].time / 700.0, 1e-12);
    }
    // The first active event is marked when nothing is chosen.
    EXPECT_EQ(snapshot->markedEvent, 1);
    EXPECT_TRUE(snapshot->events[1].marked);

    m.ui.selectedEntryId = kEventEntryIdBase + 6;
    const auto chosen = m.Build();
    EXPECT_EQ(chosen->markedEvent, 5);
    EXPECT_EQ(chosen->markedEventId, kEventEntryIdBase + 6);
}

TEST(WorkspaceSnapshot, StepsMatchTheSequenceInOrder) {
    MissionFixture m("earth-orbit");
    mission::ScenarioDescription scenario;
    SequenceStep step = engine::core::InitSequenceStep();
    step.start = 50.0;
    std::vector<SequenceStep> sequence(30, step);
    for (int i = 0; i < 30; ++i) sequence[i].start = 10.0 * (29 - i);
    sequence[28] = sequence[29];  // two identical steps, both at T+0
    scenario.missionSequence = sequence;
    m.sources.scenario = &scenario;
    engine::scene::BuildEventSchedule(scenario.missionSequence, m.schedule, m.statuses);
    const auto snapshot = m.Build();
    ASSERT_EQ(snapshot->stepCount, 24);
    std::vector<int32_t> seen;
    for (int i = 0; i < snapshot->stepCount; ++i) {
        const TimelineEntry& entry = snapshot->steps[i];
        EXPECT_FALSE(entry.event);
        ASSERT_GE(entry.sequenceIndex, 0);
        EXPECT_EQ(scenario.missionSequence[static_cast<size_t>(entry.sequenceIndex)].start, entry.time);
        EXPECT_EQ(entry.id, kStepEntryIdBase + static_cast<uint64_t>(entry.sequenceIndex) + 1);
        seen.push_back(entry.sequenceIndex);
    }
    // The equal pair (indexes 28 and 29) is matched to both, in schedule order; the six latest
    // steps are left out.
    EXPECT_EQ(seen[0], 28);
    EXPECT_EQ(seen[1], 29);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), 5), seen.end());
    EXPECT_STREQ(snapshot->steps[0].title, "Step 1");
    EXPECT_STREQ(snapshot->steps[0].stateText, "Planned");
    EXPECT_STREQ(snapshot->steps[0].detail, "Prograde + engine off + throttle 0% + latched");
}

TEST(WorkspaceSnapshot, ScheduleStepsNotInTheSequencePointAtNoStep) {
    MissionFixture m("earth-orbit");
    mission::ScenarioDescription scenario;
    SequenceStep step = engine::core::InitSequenceStep();
    std::vector<SequenceStep> sequence(3, step);
    for (int i = 0; i < 3; ++i) sequence[i].start = 10.0 * (i + 1);
    scenario.missionSequence = sequence;
    m.sources.scenario = &scenario;
    engine::scene::BuildEventSchedule(scenario.missionSequence, m.schedule, m.statuses);
    // Edited since the schedule was built: the first two steps moved, the third is unchanged.
    scenario.missionSequence[0].start = 15.0;
    scenario.missionSequence[1].start = 25.0;
    const auto snapshot = m.Build();
    ASSERT_EQ(snapshot->stepCount, 3);
    struct Case { int32_t entry, sequenceIndex; };
    const Case kCases[] = {{0, -1}, {1, -1}, {2, 2}};
    for (const Case& c : kCases) EXPECT_EQ(snapshot->steps[c.entry].sequenceIndex, c.sequenceIndex) << c.entry;
    // Every entry keeps an id of its own, none of them a step's id of the sequence.
    EXPECT_EQ(snapshot->steps[2].id, kStepEntryIdBase + 3);
    EXPECT_NE(snapshot->steps[0].id, snapshot->steps[1].id);
    for (int i = 0; i < 2; ++i) {
        for (uint64_t k = 0; k < 3; ++k) EXPECT_NE(snapshot->steps[i].id, kStepEntryIdBase + k + 1) << i;
    }
}

TEST(WorkspaceSnapshot, ObjectTableStopsAt96Rows) {
    MissionFixture m("earth-orbit");
    const size_t before = m.scene.bodies.size();
    for (int i = 0; i < 100; ++i) {
        engine::scene::SceneBody body = engine::scene::MakeSceneBody(1000 + static_cast<uint64_t>(i));
        body.hasVisual = true;
        std::snprintf(body.name, sizeof body.name, "Marker %d", i);
        m.scene.bodies.push_back(body);
    }
    const auto snapshot = m.Build();
    EXPECT_EQ(snapshot->objectCount, kMaxObjectRows);
    EXPECT_STREQ(snapshot->objects[95].name, ("Marker " + std::to_string(95 - 4 - static_cast<int>(before))).c_str());
}

// A gravity source on rails is described against the body its rails go round: the Moon's row names
// the Earth as parent and reference, and its altitude and speed are taken against the Earth (worked
// out here from the two bodies' states), never against the scene's root. A heavier body on rails
// about a lighter one (the Sun on the ephemeris about the Earth) goes round nothing: it keeps the
// reference, but names no parent.
TEST(WorkspaceSnapshot, BodyOnRailsIsDescribedAgainstItsRailsParent) {
    for (const char* id : {"earth-moon", "earth-surface-launch"}) {
        SCOPED_TRACE(id);
        MissionFixture m(id);
        const auto snapshot = m.Build();
        const double s = engine::core::LengthScale(m.scene.world.settings);
        int32_t onRails = 0;
        for (const engine::scene::SceneBody& body : m.scene.bodies) {
            if (!body.gravitating || !body.onRails || !body.railsEnabled || body.railsParentId == 0) continue;
            const engine::scene::SceneBody* parent = engine::scene::FindSceneBody(m.scene, body.railsParentId);
            const WorkspaceObjectRow* row = FindObjectRow(*snapshot, body.id);
            ASSERT_TRUE(parent && row) << body.name;
            onRails += 1;
            EXPECT_EQ(row->referenceId, parent->id) << body.name;
            EXPECT_STREQ(row->referenceName, parent->name) << body.name;
            EXPECT_STREQ(row->parentName, body.mass < parent->mass ? parent->name : "") << body.name;
            ASSERT_TRUE(row->hasAltitude) << body.name;
            const double distance = engine::core::Length(body.position - parent->position) * s;
            EXPECT_NEAR(row->altitude, distance - parent->radius * s, 1e-6 * distance) << body.name;
            const double speed = engine::core::Length(body.velocity - parent->velocity) * s;
            EXPECT_NEAR(row->relativeSpeed, speed, 1e-6 * speed + 1e-9) << body.name;
        }
        const engine::scene::SceneBody* moon = nullptr;
        for (const engine::scene::SceneBody& body : m.scene.bodies)
            if (std::strcmp(body.name, "Moon") == 0) moon = &body;
        ASSERT_NE(moon, nullptr);
        EXPECT_TRUE(moon->onRails && moon->railsEnabled) << "the Moon rides rails about the Earth";
        EXPECT_GE(onRails, 1);
        const WorkspaceObjectRow* row = FindObjectRow(*snapshot, moon->id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->referenceName, "Earth");
        // The Moon's distance from the Earth (356,000 to 407,000 km) less the Earth's radius.
        EXPECT_GT(row->altitude, 340.0e6);
        EXPECT_LT(row->altitude, 402.0e6);
    }
}

// One answer for a body's parent in every built-in mission: a body's row names as its parent the
// body its description says it orbits ("Gravity source orbiting Earth." with the parent "Earth"), and
// no parent where the description says it orbits no body of this scenario or is the central body.
TEST(WorkspaceSnapshot, ParentIsTheBodyTheDescriptionSaysItOrbits) {
    int32_t orbiting = 0, orbitingNothing = 0;
    for (const mission::ScenarioTemplateInfo& info : mission::ScenarioTemplates()) {
        SCOPED_TRACE(info.id);
        MissionFixture m(info.id);
        const auto snapshot = m.Build();
        for (int32_t i = 0; i < snapshot->objectCount; ++i) {
            const WorkspaceObjectRow& row = snapshot->objects[i];
            if (!row.body || row.category != ObjectCategory_CelestialBody) continue;
            const std::string description = row.description;
            const std::string prefix = "Gravity source orbiting ";
            if (description.rfind(prefix + "no body of this scenario.", 0) == 0 ||
                description.rfind("Central gravity body", 0) == 0) {
                EXPECT_STREQ(row.parentName, "") << row.name << ": " << description;
                orbitingNothing += 1;
            } else {
                ASSERT_EQ(description.rfind(prefix, 0), 0u) << row.name << ": " << description;
                const std::string named = description.substr(prefix.size(), description.find(". ") - prefix.size());
                EXPECT_EQ(named, row.parentName) << row.name << ": " << description;
                orbiting += 1;
            }
        }
    }
    EXPECT_GT(orbiting, 0) << "a Moon goes round an Earth somewhere";
    EXPECT_GT(orbitingNothing, 0);
}

TEST(SnapshotFormat, MissionClock) {
    struct Case { double seconds; const char* text; };
    const Case kCases[] = {
        {3599.5, "T+01:00:00"}, {-1.0, "T+00:00"}, {59.4, "T+00:59"}, {NAN, "T+00:00"},
        {0.0, "T+00:00"}, {3725.0, "T+01:02:05"}, {360000.0, "T+100:00:00"},
    };
    for (const Case& c : kCases) {
        char text[32];
        FormatMissionClock(c.seconds, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST(SnapshotFormat, StepCommands) {
    struct Case { const char* name; SequenceStep step; const char* text; };
    SequenceStep burn = engine::core::InitSequenceStep();
    burn.attitude = 1;
    burn.engineOn = true;
    burn.throttle = 0.75;
    burn.hasDuration = true;
    burn.duration = 120.0;
    SequenceStep empty = engine::core::InitSequenceStep();
    empty.setAttitude = empty.setEngine = empty.setThrottle = false;
    SequenceStep odd = empty;
    odd.setAttitude = true;
    odd.attitude = 42;
    const Case kCases[] = {
        {"burn", burn, "Retrograde + engine on + throttle 75% + hold 120 s"},
        {"nothing", empty, "(no commands) + latched"},
        {"unknown mode", odd, "Prograde + latched"},
    };
    for (const Case& c : kCases) {
        char text[112];
        DescribeStepCommands(c.step, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.name;
    }
    char tiny[8];
    DescribeStepCommands(burn, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Retrogr");
    DescribeStepCommands(burn, nullptr, 10);
}

TEST(SnapshotLookups, ResolveViewBody) {
    struct Case { uint64_t requested, b, c, d, expected; };
    const Case kCases[] = {
        {kGravityModelObjectId, 5, 7, 5, 7}, {0, 5, 7, 5, 5},  {9, 5, 7, 5, 9},
        {kGravityModelObjectId, 0, 0, 0, 0}, {kMissionObjectId, 5, 7, 6, 5},
        {kMissionObjectId, 0, 7, 6, 6},      {0x8000000000000099ull, 0, 7, 6, 6},
        {0, 0, 7, 0, 7},
    };
    for (const Case& c : kCases) EXPECT_EQ(ResolveViewBody(c.requested, c.b, c.c, c.d), c.expected) << c.requested;
}

TEST(SnapshotLookups, NamesAndIcons) {
    EXPECT_STREQ(ObjectCategoryName(2), "Celestial body");
    EXPECT_STREQ(ObjectCategoryName(9), "Object");
    EXPECT_STREQ(ReferenceFrameName(2), "Ground-relative");
    EXPECT_STREQ(ReferenceFrameName(7), "Universal");
    EXPECT_STREQ(CategoryIcon(1), CategoryIcon(0));
    EXPECT_STREQ(CategoryIcon(3), "\xef\x84\xb5");
    EXPECT_STREQ(EventKindIcon(1), "\xef\x95\x90");
    EXPECT_STREQ(EventKindIcon(6), "\xef\x80\x97");
    EXPECT_STREQ(CapabilityLevelName(4), "Unknown");
}

}  // namespace
