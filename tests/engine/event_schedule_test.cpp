// The mission-sequence schedule: windows, statuses, commands and rebuilds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/text_field.h"
#include "engine/scene/event_schedule.h"

namespace {

using namespace tavrin::engine;
using core::EventState;
using core::EventStatus;
using core::SequenceStep;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

SequenceStep Step(double start, double duration, bool engineOn, const char* label = "") {
    SequenceStep step = core::InitSequenceStep();
    step.start = start;
    step.hasDuration = duration > 0.0;
    step.duration = duration;
    step.engineOn = engineOn;
    step.throttle = engineOn ? 1.0 : 0.0;
    core::CopyTextField(step.label, sizeof step.label, label);
    return step;
}

// Craft (id 2) with an engine in world slot 0; Earth (id 1) gravitating; a station (id 3) linked.
scene::SimulationScene CraftScene() {
    scene::SimulationScene s = scene::MakeSimulationScene(core::MakeDefaultWorld().settings);
    s.world.bodyCount = 2;
    scene::SceneBody earth = scene::MakeSceneBody(1);
    earth.gravitating = true;
    earth.mass = 5.972e24;
    scene::SceneBody craft = scene::MakeSceneBody(2);
    craft.physicsLinked = craft.engineLinked = true;
    craft.physicsIndex = craft.engineIndex = 0;
    scene::SceneBody station = scene::MakeSceneBody(3);
    station.physicsLinked = true;
    station.physicsIndex = 1;
    s.bodies = {earth, craft, station};
    s.world.hasEngine[0] = true;
    return s;
}

std::vector<EventStatus> Pending(size_t count) { return std::vector<EventStatus>(count, EventStatus{}); }

TEST(EventSchedule, WindowsAndNextEvent) {
    const std::vector<SequenceStep> schedule = {Step(100, 60, true), Step(200, 0, false)};
    struct Case { const char* name; double t; int first; int second; double next; };
    // States after one call at t from all-pending; 0 pending, 1 active, 2 done, 3 missed.
    const Case kCases[] = {
        {"before", 50.0, 0, 0, 100.0},
        {"within 1e-6 of the start", 99.9999995, 1, 0, 160.0},
        {"start", 100.0, 1, 0, 160.0},
        {"just before the end", 159.99999, 1, 0, 160.0},
        {"end (window over, never applied)", 160.0, 3, 0, 200.0},
        {"second starts", 200.0, 3, 1, kInfinity},
        {"forever", 1.0e9, 3, 1, kInfinity},
    };
    for (const Case& c : kCases) {
        scene::SimulationScene s = CraftScene();
        std::vector<EventStatus> statuses = Pending(2);
        scene::ApplyDueEvents(s, 2, 1, c.t, schedule, statuses, false, false, 0.85, 1.5);
        EXPECT_EQ(statuses[0].state, c.first) << c.name;
        EXPECT_EQ(statuses[1].state, c.second) << c.name;
        EXPECT_EQ(scene::NextEventTime(schedule, c.t), c.next) << c.name;
    }
    EXPECT_EQ(scene::NextEventTime({}, 0.0), kInfinity);
}

TEST(EventSchedule, StatusesAcrossAFlight) {
    // A burn flown from before its start to after its end: pending -> active -> done, the engine
    // handed back at the window's end; the following coast takes over and stays active. Each row is
    // one call, in time order.
    const std::vector<SequenceStep> schedule = {Step(100, 60, true), Step(200, 0, false)};
    scene::SimulationScene s = CraftScene();
    std::vector<EventStatus> statuses = Pending(2);
    struct Row { double t; int first; int second; bool engineOn; };
    const Row kRows[] = {{0, 0, 0, false}, {100, 1, 0, true}, {130, 1, 0, true}, {159.9999, 1, 0, true},
                         {160, 2, 0, false}, {199, 2, 0, false}, {200, 2, 1, false}, {5000, 2, 1, false}};
    for (const Row& row : kRows) {
        scene::ApplyDueEvents(s, 2, 1, row.t, schedule, statuses, false, false, 0.85, 1.5);
        EXPECT_EQ(statuses[0].state, row.first) << "t " << row.t;
        EXPECT_EQ(statuses[1].state, row.second) << "t " << row.t;
        EXPECT_EQ(s.world.engines[0].engineOn, row.engineOn) << "t " << row.t;
    }
    EXPECT_TRUE(statuses[0].applied);
    // Done is final while the clock moves forward; setting it back into the window commands again.
    scene::ApplyDueEvents(s, 2, 1, 120.0, schedule, statuses, false, false, 0.85, 1.5);
    EXPECT_EQ(statuses[0].state, core::EventState_Active);
    scene::ResetEventStatuses(statuses);
    EXPECT_EQ(statuses[0].state, 0);
    EXPECT_FALSE(statuses[0].applied);
}

TEST(EventSchedule, CommandsAndOverrides) {
    struct Case {
        const char* name;
        int attitude;
        uint64_t reference;
        bool holdAttitude, holdEngine;
        bool attitudeWritten;
        int referenceIndex;
        uint64_t referenceSource;
        int stateAfterWindow;
    };
    const Case kCases[] = {
        {"prograde about the earth", core::AttitudeMode_Prograde, 1, false, false, true, -1, 1, 2},
        {"radial out about a linked body", core::AttitudeMode_RadialOut, 3, false, false, true, 1, 0, 2},
        {"custom needs no reference", core::AttitudeMode_Custom, 99, false, false, true, -1, 0, 2},
        {"missing reference, engine still set", core::AttitudeMode_Prograde, 99, false, false, false, -1, 0, 2},
        {"engine held, attitude written", core::AttitudeMode_Normal, 1, false, true, true, -1, 1, 2},
        {"both held: missed", core::AttitudeMode_Normal, 1, true, true, false, -1, 0, 3},
    };
    for (const Case& c : kCases) {
        scene::SimulationScene s = CraftScene();
        SequenceStep burn = Step(10, 20, true);
        burn.attitude = c.attitude;
        burn.direction = {0, 0, 1};
        burn.throttle = 1.7;  // clamped when applied
        const std::vector<SequenceStep> schedule = {burn};
        std::vector<EventStatus> statuses = Pending(1);
        scene::ApplyDueEvents(s, 2, c.reference, 15.0, schedule, statuses, c.holdAttitude, c.holdEngine, 0.85, 1.5);
        const core::AttitudeCommand& command = s.world.attitude[0];
        EXPECT_EQ(command.active, c.attitudeWritten) << c.name;
        if (c.attitudeWritten) {
            EXPECT_EQ(command.mode, c.attitude) << c.name;
            EXPECT_EQ(command.referenceBodyIndex, c.referenceIndex) << c.name;
            EXPECT_EQ(command.referenceSourceId, c.referenceSource) << c.name;
            EXPECT_EQ(command.maxRate, 0.85) << c.name;
            EXPECT_EQ(command.gain, 1.5) << c.name;
            EXPECT_TRUE(command.customDirection == (core::Vec3{0, 0, 1})) << c.name;
        }
        EXPECT_EQ(s.world.engines[0].engineOn, !c.holdEngine) << c.name;
        EXPECT_EQ(s.world.engines[0].throttle, c.holdEngine ? 0.0 : 1.0) << c.name;
        scene::ApplyDueEvents(s, 2, c.reference, 40.0, schedule, statuses, c.holdAttitude, c.holdEngine, 0.85, 1.5);
        EXPECT_EQ(statuses[0].state, c.stateAfterWindow) << c.name;
    }
}

// A timed step lends the engine for its window: at its end the engine is off again, or takes the
// command of a step that opens at that moment. Steps without duration and the engineer's hand keep it.
TEST(EventSchedule, TimedStepsHandTheEngineBackAtTheirEnd) {
    SequenceStep throttleOnly = Step(100, 60, false);
    throttleOnly.setEngine = false;
    throttleOnly.throttle = 0.4;
    SequenceStep halfThrust = Step(160, 30, true);
    halfThrust.throttle = 0.5;
    SequenceStep attitudeOnly = Step(160, 30, false);
    attitudeOnly.setEngine = attitudeOnly.setThrottle = false;
    struct Case {
        const char* name;
        std::vector<SequenceStep> schedule;
        bool engineOnBefore;   // the engine as the craft had it before the first step
        bool holdEngineAtEnd;
        bool engineOn;         // at T+160, the first step's end
        double throttle;
        double handBackAfterEnd;  // what the predictor is told once the window has closed
    };
    const Case kCases[] = {
        {"timed burn, nothing after", {Step(100, 60, true)}, false, false, false, 1.0, kInfinity},
        {"timed burn, a later step opens at its end", {Step(100, 60, true), halfThrust}, false, false, true, 0.5,
         190.0},
        {"timed burn, an attitude step opens at its end", {Step(100, 60, true), attitudeOnly}, false, false, false,
         1.0, kInfinity},
        {"timed throttle step on a running engine", {throttleOnly}, true, false, false, 0.4, kInfinity},
        {"engine held by hand at the end", {Step(100, 60, true)}, false, true, true, 1.0, kInfinity},
        {"burn without duration runs on", {Step(100, 0, true)}, false, false, true, 1.0, kInfinity},
    };
    for (const Case& c : kCases) {
        scene::SimulationScene s = CraftScene();
        s.world.engines[0].engineOn = c.engineOnBefore;
        std::vector<EventStatus> statuses = Pending(c.schedule.size());
        scene::ApplyDueEvents(s, 2, 1, 100.0, c.schedule, statuses, false, false, 0.85, 1.5);
        scene::ApplyDueEvents(s, 2, 1, 159.9999, c.schedule, statuses, false, false, 0.85, 1.5);
        EXPECT_EQ(s.world.engines[0].engineOn, c.engineOnBefore || c.schedule[0].engineOn) << c.name;
        // What the predictor is told: the engine goes back at the window's end.
        EXPECT_EQ(scene::EngineHandBackTime(c.schedule, statuses, 130.0),
                  c.schedule[0].hasDuration ? 160.0 : kInfinity)
            << c.name;
        // A sub-step that ends exactly on the window's end (or a hair before it, within the margin) has
        // not yet met the call that closes the window: the engine is still on and goes back at once.
        for (const double t : {160.0, 160.0 - 5e-7, 160.0 + 5e-7})
            EXPECT_EQ(scene::EngineHandBackTime(c.schedule, statuses, t), c.schedule[0].hasDuration ? 160.0 : kInfinity)
                << c.name << " at " << t;
        scene::ApplyDueEvents(s, 2, 1, 160.0, c.schedule, statuses, false, c.holdEngineAtEnd, 0.85, 1.5);
        EXPECT_EQ(scene::EngineHandBackTime(c.schedule, statuses, 160.0), c.handBackAfterEnd) << c.name;
        EXPECT_EQ(s.world.engines[0].engineOn, c.engineOn) << c.name;
        EXPECT_EQ(s.world.engines[0].throttle, c.throttle) << c.name;
        // Handed back once: an engine worked by hand after the window stays as the hand set it.
        s.world.engines[0].engineOn = true;
        scene::ApplyDueEvents(s, 2, 1, 161.0, c.schedule, statuses, false, false, 0.85, 1.5);
        EXPECT_TRUE(s.world.engines[0].engineOn) << c.name;
    }
}

TEST(EventSchedule, CraftStopsTurningWhenNoStepSteers) {
    scene::SimulationScene s = CraftScene();
    const std::vector<SequenceStep> schedule = {Step(0, 10, false)};
    std::vector<EventStatus> statuses = Pending(1);
    scene::ApplyDueEvents(s, 2, 1, 5.0, schedule, statuses, false, false, 0.85, 1.5);
    ASSERT_TRUE(s.world.attitude[0].active);
    s.world.current[0].angularVelocity = {0.1, 0.2, 0.3};
    s.bodies[1].angularVelocity = {0.1, 0.2, 0.3};
    // Held by hand: the command stays.
    scene::ApplyDueEvents(s, 2, 1, 20.0, schedule, statuses, true, false, 0.85, 1.5);
    EXPECT_TRUE(s.world.attitude[0].active);
    scene::ApplyDueEvents(s, 2, 1, 20.0, schedule, statuses, false, false, 0.85, 1.5);
    EXPECT_FALSE(s.world.attitude[0].active);
    EXPECT_TRUE(s.world.current[0].angularVelocity == (core::Vec3{0, 0, 0}));
    EXPECT_TRUE(s.bodies[1].angularVelocity == (core::Vec3{0, 0, 0}));
}

TEST(EventSchedule, RebuildKeepsUnchangedSteps) {
    std::vector<SequenceStep> sequence = {Step(100, 60, true, "burn"), Step(300, 0, false, "coast")};
    std::vector<SequenceStep> schedule;
    std::vector<EventStatus> statuses;
    scene::BuildEventSchedule(sequence, schedule, statuses);
    ASSERT_EQ(statuses.size(), 2u);
    statuses[0] = {core::EventState_Done, true};
    statuses[1] = {core::EventState_Active, true};

    struct Case { const char* name; void (*edit)(std::vector<SequenceStep>&); int burnState; int coastState; };
    const Case kCases[] = {
        {"insert before: progress kept",
         [](std::vector<SequenceStep>& q) { q.insert(q.begin(), Step(10, 5, false, "early")); }, 2, 1},
        {"reorder in the description: kept", [](std::vector<SequenceStep>& q) { std::swap(q[0], q[1]); }, 2, 1},
        {"throttle 1 to 0.9: burn pending", [](std::vector<SequenceStep>& q) { q[0].throttle = 0.9; }, 0, 1},
        {"label only: a different step", [](std::vector<SequenceStep>& q) {
             core::CopyTextField(q[1].label, sizeof q[1].label, "coast 2"); }, 2, 0},
        {"padding only: the same step", [](std::vector<SequenceStep>& q) { q[0].padding0[3] = 0x5a; }, 2, 1},
    };
    for (const Case& c : kCases) {
        std::vector<SequenceStep> edited = sequence;
        c.edit(edited);
        std::vector<SequenceStep> rebuilt = schedule;
        std::vector<EventStatus> rebuiltStatuses = statuses;
        scene::BuildEventSchedule(edited, rebuilt, rebuiltStatuses);
        ASSERT_EQ(rebuilt.size(), edited.size()) << c.name;
        for (size_t i = 1; i < rebuilt.size(); ++i) EXPECT_LE(rebuilt[i - 1].start, rebuilt[i].start) << c.name;
        for (size_t i = 0; i < rebuilt.size(); ++i) {
            const int expected = rebuilt[i].start == 100.0 ? c.burnState : rebuilt[i].start == 300.0 ? c.coastState : 0;
            EXPECT_EQ(rebuiltStatuses[i].state, expected) << c.name << " step at " << rebuilt[i].start;
        }
    }

    // Two equal steps take the two previous statuses one each, in order.
    std::vector<SequenceStep> twins = {Step(50, 1, true), Step(50, 1, true)};
    std::vector<SequenceStep> twinSchedule;
    std::vector<EventStatus> twinStatuses;
    scene::BuildEventSchedule(twins, twinSchedule, twinStatuses);
    twinStatuses = {{core::EventState_Done, true}, {core::EventState_Missed, false}};
    twins.push_back(Step(50, 1, true));
    scene::BuildEventSchedule(twins, twinSchedule, twinStatuses);
    ASSERT_EQ(twinStatuses.size(), 3u);
    EXPECT_EQ(twinStatuses[0].state, core::EventState_Done);
    EXPECT_EQ(twinStatuses[1].state, core::EventState_Missed);
    EXPECT_EQ(twinStatuses[2].state, core::EventState_Pending);
}

TEST(EventSchedule, LabelsCutOnWholeCharacters) {
    SequenceStep step = Step(0, 0, false);
    // 46 ASCII bytes and a two-byte character: 48 bytes do not fit in 47; the cut ends in "…" and
    // never splits the character.
    std::memset(step.label, 'a', 46);
    step.label[46] = static_cast<char>(0xC3);
    step.label[47] = static_cast<char>(0xA9);  // not terminated in the source
    std::vector<SequenceStep> schedule;
    std::vector<EventStatus> statuses;
    scene::BuildEventSchedule({step}, schedule, statuses);
    ASSERT_EQ(schedule.size(), 1u);
    EXPECT_STREQ(schedule[0].label, (std::string(44, 'a') + "\xE2\x80\xA6").c_str());
}

}  // namespace
