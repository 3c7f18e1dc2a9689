#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/shortcuts.h"
#include "app/tick_schedule.h"
#include "tests/app/fake_tick_world.h"

using namespace tavrin::app;
using namespace tavrin::app::testing;

namespace {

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

// The schedule driven as the frame loop drives it: each frame adds its wall time, then spends it in
// ticks. What was flown is read from the world's clock, which the schedule does not keep itself.
struct FrameDrive {
    FakeWorld world;
    TickState state;
    double wall = 0.0;
    double mostOwed = 0.0;        // the accumulator after any frame
    int32_t lowerings = 0;
    int32_t unevenFrames = 0;     // frames of a measured span that did not run the ticks they brought

    explicit FrameDrive(double warp) : state{0.0, warp, false, 0} {}

    FrameTickReport Frame(double seconds) {
        AccumulateFrameTime(state, seconds);
        const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
        wall += seconds;
        mostOwed = std::max(mostOwed, state.accumulatorSeconds);
        if (report.warpLowered) lowerings += 1;
        return report;
    }
    void Fly(double frameSeconds, double forSeconds) {
        const long frames = std::lround(forSeconds / frameSeconds);
        for (long i = 0; i < frames; ++i) Frame(frameSeconds);
    }
    // Simulated seconds a wall second over the next frames, by the world's clock.
    double Flown(double frameSeconds, double forSeconds) {
        const double time = world.time, start = wall;
        const long frames = std::lround(forSeconds / frameSeconds);
        unevenFrames = 0;
        for (long i = 0; i < frames; ++i)
            if (Frame(frameSeconds).ticksRun != std::lround(frameSeconds * 120.0)) unevenFrames += 1;
        return (world.time - time) / (wall - start);
    }
};

// One slow frame among frames that keep the warp, at 60 frames a second and at frames of exactly
// one tick: the warp stays, what the frame could not fly is owed (up to 29 ticks) and flown by the
// frames after it, and ten seconds later the clock runs at the warp shown with nothing owed.
TEST(TickSchedule, AStallDoesNotLowerTheWarp) {
    const double kWarps[] = {2048.0, 4096.0, 8192.0};
    const double kPaces[] = {1.0 / 60.0, 1.0 / 120.0};
    const double kStalls[] = {0.1, 0.3, 2.0};
    for (double warp : kWarps)
        for (double pace : kPaces)
            for (double stall : kStalls) {
                const std::string name = std::to_string(static_cast<int>(warp)) + "x, frames of " +
                                         std::to_string(pace) + " s, a stall of " + std::to_string(stall) + " s";
                FrameDrive drive(warp);
                drive.Fly(pace, 1.0);
                drive.Frame(stall);
                drive.Fly(pace, 10.0);
                const double flown = drive.Flown(pace, 2.0);
                EXPECT_EQ(drive.state.timeWarp, warp) << name;
                EXPECT_EQ(drive.lowerings, 0) << name;
                EXPECT_NEAR(flown / warp, 1.0, 0.02) << name << ": flown " << flown;
                EXPECT_EQ(drive.unevenFrames, 0) << name;
                EXPECT_LT(drive.mostOwed, kFrameDtCapSeconds) << name;
                EXPECT_LT(drive.state.accumulatorSeconds, kTickSeconds) << name << ": still owed";
                // Nothing of the wall time was lost but the stall's time past what it flew (the ticks
                // its budget holds) and the 29 ticks it may leave owed.
                const double ticksTheStallFlies = kSubStepBudget / NominalSubSteps(warp / 120.0) + kMostOwedTicks;
                const double counted = drive.wall - std::max(0.0, stall - ticksTheStallFlies * kTickSeconds);
                EXPECT_NEAR(drive.world.time, warp * counted, warp / 120.0 * 1.001) << name;
            }
}

// Frames of exactly one tick run exactly one tick each, with nothing left owed, at every warp whose
// sub-steps fit a frame.
TEST(TickSchedule, FramesOfExactlyOneTickRunOneTickEach) {
    for (double warp : {1.0, 600.0, 8192.0, 32768.0}) {
        FrameDrive drive(warp);
        for (int frame = 0; frame < 240; ++frame) {
            EXPECT_EQ(drive.Frame(1.0 / 120.0).ticksRun, 1) << warp << "x, frame " << frame;
            EXPECT_LT(drive.state.accumulatorSeconds, kTickSeconds) << warp << "x, frame " << frame;
        }
        EXPECT_EQ(drive.state.timeWarp, warp);
        EXPECT_NEAR(drive.world.time, warp * 2.0, 1e-6 * warp);
    }
}

// A warp set before the mission's first frames (its models loading for half a second, then its first
// drawing) is not lowered by them, and their time is not owed to the frames after.
TEST(TickSchedule, AMissionsFirstFramesDoNotCount) {
    for (double warp : {2048.0, 8192.0, 32768.0}) {
        FrameDrive drive(warp);
        for (double seconds : {0.55, 0.3, 0.2, 0.1}) {
            drive.Frame(seconds);
            EXPECT_LT(drive.state.accumulatorSeconds, kTickSeconds) << warp << "x: " << seconds << " s owed";
        }
        EXPECT_EQ(drive.state.timeWarp, warp);
        EXPECT_EQ(drive.lowerings, 0) << warp;
    }
    // The same frames later in the flight are slow frames like any: owed, never lowering on their own.
    FrameDrive later(8192.0);
    later.Fly(1.0 / 60.0, 1.0);
    later.Frame(0.55);
    EXPECT_GT(later.state.accumulatorSeconds, 0.2);
    EXPECT_EQ(later.state.timeWarp, 8192.0);
}

// Frames too slow for the warp over a sustained stretch: a few of them do not lower it, the stretch
// does (at the latest once the last 20 s hold nothing else), to the warp that flies the most on them
// (the slowest of those that fly as much). From then on the clock runs at the warp shown, the warp
// flown named beside it where the frames fly less, and never more than a quarter second is owed.
TEST(TickSchedule, SustainedSlowFramesLowerTheWarpToTheOneThatFliesTheMost) {
    struct Case { const char* name; double warp; double frameSeconds; double lowered; double flown; };
    const Case kCases[] = {
        // 30 ticks a frame: 1800x flies 21 of them (three sub-steps each), 1200x all 30.
        {"a quarter second a frame at 2048x", 2048.0, 0.25, 1800.0, 1800.0 * 21.0 / 30.0},
        // 2400x flies 16 ticks of 20 s; 19200x, 9600x and 4800x fly as much, 2 of 160 s, 4 of 80 s, 8 of 40 s.
        {"a quarter second a frame at 8192x", 8192.0, 0.25, 2400.0, 2400.0 * 16.0 / 30.0},
        // 4.8 ticks a frame: five of 12 sub-steps fit.
        {"25 frames a second at 8192x", 8192.0, 1.0 / 25.0, 7200.0, 7200.0},
        // Two ticks a frame of 32 sub-steps: the largest warp is more than 60 frames a second fly.
        {"60 frames a second at the largest warp", 32768.0, 1.0 / 60.0, 19200.0, 19200.0},
    };
    for (const Case& c : kCases) {
        FrameDrive drive(c.warp);
        drive.Fly(1.0 / 120.0, 1.0);  // frames of one tick keep any warp
        ASSERT_EQ(drive.state.timeWarp, c.warp) << c.name;
        int slowFrames = 0;
        while (drive.lowerings == 0 && slowFrames < 1000) {
            const FrameTickReport report = drive.Frame(c.frameSeconds);
            EXPECT_LE(report.nominalSubSteps, kSubStepBudget) << c.name;
            slowFrames += 1;
        }
        EXPECT_GE(slowFrames, 6) << c.name << ": a few slow frames lowered the warp";
        EXPECT_LE(slowFrames * c.frameSeconds, kFlownWindowSeconds) << c.name << ": lowered only after " << slowFrames
                                                                    << " frames";
        drive.Fly(c.frameSeconds, kFlownWindowSeconds);
        const double flown = drive.Flown(c.frameSeconds, 5.0);
        const double shown = drive.state.keeping.flownWarp > 0.0 ? drive.state.keeping.flownWarp : drive.state.timeWarp;
        EXPECT_EQ(drive.state.timeWarp, c.lowered) << c.name;
        EXPECT_NEAR(flown / c.flown, 1.0, 0.02) << c.name << ": flown " << flown;
        EXPECT_NEAR(shown / flown, 1.0, 0.02) << c.name << ": shown " << shown << ", flown " << flown;
        EXPECT_LT(drive.mostOwed, kFrameDtCapSeconds) << c.name;
    }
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

// Frames of a second at 10x fly 64 of the 120 ticks they bring: 5.33x is named. A warp then set by
// hand, while paused, has flown nothing: none is named of it, also when it is 10x again, and once the
// frames fly it the warp they fly is named, and reported, afresh.
TEST(TickSchedule, AWarpChosenByHandIsMeasuredAfresh) {
    FrameDrive drive(10.0);
    drive.Fly(1.0, 10.0);
    ASSERT_NEAR(drive.state.keeping.flownWarp, 10.0 * 64.0 / 120.0, 1e-9);
    drive.state.paused = true;
    drive.Frame(1.0 / 60.0);
    for (double warp : {20.0, 10.0}) {
        drive.state.timeWarp = warp;
        const FrameTickReport report = drive.Frame(1.0 / 60.0);
        EXPECT_TRUE(report.warpChosen) << warp;
        EXPECT_EQ(drive.state.keeping.flownWarp, 0.0) << warp << "x: nothing is flown at it yet";
    }
    drive.state.paused = false;
    drive.state.accumulatorSeconds = 0.0;  // as resuming does
    int frames = 0;
    bool named = false;
    for (; frames < 10 && !named; ++frames) named = drive.Frame(1.0).warpLineTold;
    EXPECT_TRUE(named);
    EXPECT_LE(frames, kRecentSeconds + 1.0);
    EXPECT_NEAR(drive.state.keeping.flownWarp, 10.0 * 64.0 / 120.0, 1e-9);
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

// A frame of three seconds counts whole: it flies what its budget holds, 29 ticks stay owed to the
// frames after it, and only the rest is given up.
TEST(TickSchedule, ALongFrameFliesWhatItsBudgetHoldsAndOwesTheRest) {
    struct Case { const char* name; double warp; int32_t ticksRun; };
    const Case kCases[] = {
        {"one sub-step a tick", 1.0, 64},
        {"four sub-steps a tick", 2048.0, 16},
    };
    for (const Case& c : kCases) {
        FakeWorld world;
        TickState state{0.0, c.warp, false, 0};
        state.pace.framesCounted = kUncountedFirstFrames;
        AccumulateFrameTime(state, 3.0);
        const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
        EXPECT_EQ(report.ticksRun, c.ticksRun) << c.name;
        EXPECT_NEAR(world.time, c.ticksRun * c.warp / 120.0, 1e-9 * c.warp) << c.name;
        EXPECT_NEAR(state.accumulatorSeconds, kMostOwedTicks * kTickSeconds, 1e-9) << c.name;
        EXPECT_EQ(state.timeWarp, c.warp) << c.name;
    }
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
