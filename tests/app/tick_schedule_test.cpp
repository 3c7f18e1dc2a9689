#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/shortcuts.h"
#include "app/tick_schedule.h"

using namespace tavrin::app;

namespace {

// A world whose clock moves by each sub-step and whose sequence has fixed event times.
struct FakeWorld {
    double time = 0.0;
    std::vector<double> events;     // step starts and ends
    std::vector<double> steps;      // sub-step lengths taken
    int pauseAtStep = -1;           // sub-step index that reports an accuracy stop
    int ticksDone = 0;
    int trialStepsPerSubStep = 1;
};

double WorldTime(void* user) { return static_cast<FakeWorld*>(user)->time; }
double NextEvent(void* user, double t) {
    for (double e : static_cast<FakeWorld*>(user)->events)
        if (e > t + 1e-6) return e;
    return std::numeric_limits<double>::infinity();
}
bool SubStep(void* user, double h) {
    FakeWorld& world = *static_cast<FakeWorld*>(user);
    world.time += h;
    world.steps.push_back(h);
    return static_cast<int>(world.steps.size()) - 1 != world.pauseAtStep;
}
int32_t TrialSteps(void* user) { return static_cast<FakeWorld*>(user)->trialStepsPerSubStep; }
void TickDone(void* user) { static_cast<FakeWorld*>(user)->ticksDone += 1; }

TickHooks HooksFor(FakeWorld& world) { return {&world, WorldTime, NextEvent, SubStep, TrialSteps, TickDone}; }

TEST(TickSchedule, WarpOneAtSixtyFramesRunsTwoTicksOfOneSubStep) {
    FakeWorld world;
    TickState state{0.0, 1.0, false, 0};
    // Ten frames of 1/60 s, with a hair extra so rounding never drops a tick.
    for (int frame = 0; frame < 10; ++frame) {
        AccumulateFrameTime(state, 1.0 / 60.0 + 1e-9);
        const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
        EXPECT_EQ(report.ticksRun, 2) << frame;
        EXPECT_EQ(report.nominalSubSteps, 2) << frame;
        EXPECT_FALSE(report.warpLowered);
    }
    EXPECT_EQ(world.steps.size(), 20u);
    for (double h : world.steps) EXPECT_DOUBLE_EQ(h, 1.0 / 120.0);
    EXPECT_NEAR(world.time, 10.0 / 60.0, 1e-12);
    EXPECT_EQ(world.ticksDone, 20);
    EXPECT_EQ(state.tickCount, 20);
}

TEST(TickSchedule, LargestWarpLowersItselfToTheBudget) {
    FakeWorld world;
    TickState state{0.0, 32768.0, false, 0};
    AccumulateFrameTime(state, 1.0 / 60.0 + 1e-9);
    const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
    EXPECT_EQ(report.ticksRun, 1);
    EXPECT_EQ(report.nominalSubSteps, 55);
    EXPECT_TRUE(report.warpLowered);
    // Two ticks a frame of 32 sub-steps of 5 s each: what a whole frame's budget keeps.
    EXPECT_DOUBLE_EQ(state.timeWarp, 19200.0);
    EXPECT_LT(state.accumulatorSeconds, 1e-8);  // the second tick is given up, not owed
    // 273.07 s in sub-steps of at most 5 s: 54 of 5 s and one remainder.
    ASSERT_EQ(world.steps.size(), 55u);
    for (double h : world.steps) EXPECT_LE(h, 5.0);
    EXPECT_NEAR(world.time, 32768.0 / 120.0, 1e-9);
    // The next frame flies both its ticks at the warp shown, in the whole budget.
    AccumulateFrameTime(state, 1.0 / 60.0 + 1e-9);
    const FrameTickReport next = RunFrameTicks(state, HooksFor(world));
    EXPECT_EQ(next.ticksRun, 2);
    EXPECT_EQ(next.nominalSubSteps, 64);
    EXPECT_FALSE(next.warpLowered);
    EXPECT_NEAR(world.time, 32768.0 / 120.0 + 19200.0 / 60.0, 1e-6);
}

TEST(TickSchedule, SubStepsEndExactlyAtSequenceEvents) {
    FakeWorld world;
    world.events = {0.3, 0.3 + 2e-7};  // a start inside the tick, an end a hair later
    TickState state{0.0, 120.0, false, 0};  // one tick = 1 s
    AccumulateFrameTime(state, 1.0 / 120.0 + 1e-9);
    const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
    EXPECT_EQ(report.ticksRun, 1);
    EXPECT_EQ(report.nominalSubSteps, 1);
    ASSERT_GE(world.steps.size(), 2u);
    EXPECT_DOUBLE_EQ(world.steps[0], 0.3);     // ends exactly at the start
    EXPECT_NEAR(world.time, 1.0, 1e-12);
    EXPECT_EQ(report.subStepsTaken, static_cast<int32_t>(world.steps.size()));
}

// Settings that make every sub-step take many integrator steps: the frame stops at its trial-step
// budget, gives up the rest of its tick and its wall time, and halves the warp. Settings within the
// budget run as before.
TEST(TickSchedule, TrialStepBudgetMakesTheClockFallBehind) {
    struct Case {
        const char* name;
        int32_t trialStepsPerSubStep;
        int32_t subSteps;       // taken this frame
        double warp;            // after it
        bool capped;
    } kCases[] = {
        {"light work: two ticks of two sub-steps", 10, 4, 1200.0, false},
        {"a capped sub-step stops at once", 4096, 1, 600.0, true},
        {"the budget runs out in the second tick", 1500, 3, 600.0, true},
    };
    for (const Case& c : kCases) {
        FakeWorld world;
        world.trialStepsPerSubStep = c.trialStepsPerSubStep;
        TickState state{0.0, 1200.0, false, 0};  // one tick = 10 s = two sub-steps
        AccumulateFrameTime(state, 2.0 / 120.0 + 1e-9);
        const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
        EXPECT_EQ(report.workCapped, c.capped) << c.name;
        EXPECT_EQ(static_cast<int32_t>(world.steps.size()), c.subSteps) << c.name;
        EXPECT_EQ(state.timeWarp, c.warp) << c.name;
        EXPECT_TRUE(!c.capped || state.accumulatorSeconds == 0.0) << c.name;
        EXPECT_LT(world.time, 20.0 + 1e-9) << c.name;
    }
}

// Frames too slow for the warp asked: the engineer taps = (down one frame, up the next) through the
// shortcut handling while each frame lasts 1/7.5 s or 1/20 s. The warp shown after each frame must be
// the one the world's clock runs at, and the wall time owed must never pile up.
TEST(TickSchedule, WarpShownIsTheWarpFlownOnSlowFrames) {
    struct Case { const char* name; double frameSeconds; double lowestKeptWarp; };
    const Case kCases[] = {
        // 64 sub-steps of 5 s spread over the ticks of one frame: 16 ticks of 4, 6 ticks of 10.
        {"7.5 frames a second", 1.0 / 7.5, 1800.0},
        {"20 frames a second", 1.0 / 20.0, 5400.0},
    };
    for (const Case& c : kCases) {
        FakeWorld world;
        TickState state{0.0, 1.0, false, 0};
        ShortcutLatches latches{};
        double wall = 0.0, mostOwed = 0.0;
        double windowStartTime = 0.0, windowStartWall = 0.0, shownSum = 0.0;
        int windowFrames = 0, frames = 600;
        for (int frame = 0; frame < frames; ++frame) {
            ShortcutInput input{};
            input.down[ShortcutKey_Equal] = frame % 2 == 0;
            const ShortcutActions keys = DecideShortcuts(input, latches);
            state.timeWarp = ApplyWarpKeys(state.timeWarp, keys.warpUp, keys.warpDown);
            AccumulateFrameTime(state, c.frameSeconds);
            RunFrameTicks(state, HooksFor(world));
            wall += c.frameSeconds;
            mostOwed = std::max(mostOwed, state.accumulatorSeconds);
            if (frame == frames - 200) windowStartTime = world.time, windowStartWall = wall;
            if (frame > frames - 200) shownSum += state.timeWarp, windowFrames += 1;
        }
        // Over the last 200 frames the warp is at its ceiling, raised and held there by the frames.
        const double shown = shownSum / windowFrames;
        const double flown = (world.time - windowStartTime) / (wall - windowStartWall);
        EXPECT_NEAR(shown / flown, 1.0, 0.1) << c.name << ": shown " << shown << ", flown " << flown;
        EXPECT_GE(state.timeWarp, c.lowestKeptWarp) << c.name;
        EXPECT_LT(mostOwed, kFrameDtCapSeconds) << c.name;
    }
}

TEST(TickSchedule, TinyRemainderMergesIntoTheStepBefore) {
    struct Case { const char* name; double t; double next; double remaining; double h; };
    const double inf = std::numeric_limits<double>::infinity();
    const Case kCases[] = {
        {"no event, short tick", 0.0, inf, 0.5, 0.5},
        {"no event, long tick capped at 5 s", 0.0, inf, 12.0, 5.0},
        {"event inside", 10.0, 10.25, 1.0, 0.25},
        {"remainder below 1e-6 merged", 0.0, 1.0 - 5e-7, 1.0, 1.0},
        {"5 s leaving a tiny remainder merged", 0.0, inf, 5.0 + 5e-7, 5.0 + 5e-7},
    };
    for (const Case& c : kCases) EXPECT_DOUBLE_EQ(NextSubStepLength(c.t, c.next, c.remaining), c.h) << c.name;
}

TEST(TickSchedule, PausedDrainsWithoutAdvancing) {
    FakeWorld world;
    TickState state{0.0, 64.0, true, 7};
    AccumulateFrameTime(state, 0.1);
    const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
    EXPECT_EQ(report.ticksRun, 0);
    EXPECT_EQ(report.ticksDrained, 12);
    EXPECT_TRUE(world.steps.empty());
    EXPECT_LT(state.accumulatorSeconds, 1.0 / 120.0);
    EXPECT_EQ(state.tickCount, 7);
}

TEST(TickSchedule, FrameTimeIsCappedAtAQuarterSecond) {
    FakeWorld world;
    TickState state{0.0, 1.0, false, 0};
    AccumulateFrameTime(state, 3.0);
    EXPECT_DOUBLE_EQ(state.accumulatorSeconds, 0.25);
    const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
    EXPECT_EQ(report.ticksRun, 30);
}

TEST(TickSchedule, AccuracyStopPausesAndEndsTheTick) {
    FakeWorld world;
    world.pauseAtStep = 1;
    TickState state{0.0, 1200.0, false, 0};  // 10 s a tick: two sub-steps of 5 s
    AccumulateFrameTime(state, 3.0 / 120.0 + 1e-9);
    const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
    EXPECT_TRUE(state.paused);
    EXPECT_EQ(report.ticksRun, 1);
    EXPECT_EQ(report.ticksDrained, 2);
    EXPECT_EQ(world.steps.size(), 2u);
}

TEST(TickSchedule, TrailIsDueEveryFourthTick) {
    FakeWorld world;
    TickState state{0.0, 1.0, false, 0};
    AccumulateFrameTime(state, 3.0 / 120.0 + 1e-9);
    EXPECT_FALSE(RunFrameTicks(state, HooksFor(world)).trailDue);
    AccumulateFrameTime(state, 1.0 / 120.0);
    EXPECT_TRUE(RunFrameTicks(state, HooksFor(world)).trailDue);
}

TEST(TickSchedule, WarpClampAndNominalCounts) {
    EXPECT_DOUBLE_EQ(ClampTimeWarp(0.0), 0.125);
    EXPECT_DOUBLE_EQ(ClampTimeWarp(1e6), 32768.0);
    EXPECT_DOUBLE_EQ(ClampTimeWarp(std::nan("")), 0.125);
    EXPECT_EQ(NominalSubSteps(0.0), 1);
    EXPECT_EQ(NominalSubSteps(5.0), 1);
    EXPECT_EQ(NominalSubSteps(5.0001), 2);
    EXPECT_EQ(NominalSubSteps(32768.0 / 120.0), 55);
    EXPECT_EQ(NominalSubSteps(std::numeric_limits<double>::infinity()), 1000000000);
}

}  // namespace
