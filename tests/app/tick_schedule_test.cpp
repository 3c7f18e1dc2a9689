#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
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
// does, to the fastest warp whose sub-steps fit the ticks those frames bring; from then on the clock
// runs at the warp shown and never more than a quarter second is owed.
TEST(TickSchedule, SustainedSlowFramesLowerTheWarpToWhatTheyFly) {
    struct Case { const char* name; double warp; double frameSeconds; double lowered; };
    const Case kCases[] = {
        // 30 ticks a frame fit 2 sub-steps each: 10 s a tick.
        {"a quarter second a frame at 2048x", 2048.0, 0.25, 1200.0},
        {"a quarter second a frame at 8192x", 8192.0, 0.25, 1200.0},
        // 4.8 ticks a frame: five of 12 sub-steps fit.
        {"25 frames a second at 8192x", 8192.0, 1.0 / 25.0, 7200.0},
        // Two ticks a frame of 32 sub-steps: the largest warp is more than 60 frames a second fly.
        {"60 frames a second at the largest warp", 32768.0, 1.0 / 60.0, 19200.0},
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
        EXPECT_LE(slowFrames * c.frameSeconds, 3.0) << c.name << ": lowered only after " << slowFrames << " frames";
        drive.Fly(c.frameSeconds, 10.0);
        const double flown = drive.Flown(c.frameSeconds, 5.0);
        EXPECT_EQ(drive.state.timeWarp, c.lowered) << c.name;
        EXPECT_NEAR(flown / drive.state.timeWarp, 1.0, 0.02) << c.name << ": flown " << flown;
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

// [The warp shown is the warp flown]
// A flight of many frames whose wall times a case injects: each may depend on the frame's number, the
// wall time so far and what the last frame ran (frames that slow down with the work they are given).
// The warp shown over a frame's wall time is the warp left by the frame before it, the one drawn
// while that time passed; what was flown is read from the fake world's clock.
namespace {

struct Moment {
    int32_t frame;
    double wall;               // wall time before this frame
    int32_t lastSubSteps;      // nominal sub-steps the last frame ran
};

struct FlownFrame {
    double wallEnd;
    double seconds;
    double shown;              // the warp left by the frame before, or the warp flown it named
    double warp;               // the warp left by the frame before
    double flown;              // simulated seconds
    bool paused;
};

// A repeatable value in [-1, 1] for each frame: jitter without a random source.
double Wobble(int32_t frame) {
    const uint32_t hashed = static_cast<uint32_t>(frame) * 2654435761u;
    return (hashed >> 8) / double(1u << 24) * 2.0 - 1.0;
}

double Jitter60(const Moment& m) { return (1.0 + 0.01 * Wobble(m.frame)) / 60.0; }
double Jitter60AndAStall(const Moment& m) { return m.frame == 1800 ? 2.0 : Jitter60(m); }
double HalfAPercentSlow60(const Moment&) { return 1.005 / 60.0; }
// At 2048x a frame holds 16 ticks: after a hitch has left 8 owed, frames of 18 and 14 ticks by turns
// fall behind and catch up again without ever paying off what the hitch left.
double ByTurnsAboutTheFastest(const Moment& m) {
    if (m.frame < 120) return 1.0 / 60.0;
    if (m.frame == 120) return 0.2;
    return m.frame % 2 == 0 ? 18.0 / 120.0 : 14.0 / 120.0;
}
double HitchEveryFifth(const Moment& m) { return m.frame % 5 == 4 ? 0.1 : 1.0 / 120.0; }
double StallEveryTenth(const Moment& m) { return m.frame % 10 == 9 ? 0.25 : 1.0 / 120.0; }
double Frames040(const Moment&) { return 0.4; }
double Frames029(const Moment&) { return 0.29; }
double Alternating(const Moment& m) { return m.frame % 2 == 0 ? 0.05 : 1.0 / 120.0; }
// Every core busy from 10 s to 40 s: frames of 0.1 to 0.3 s, then 60 a second again.
double LoadInTheMiddle(const Moment& m) {
    return m.wall >= 10.0 && m.wall < 40.0 ? 0.2 + 0.1 * Wobble(m.frame) : Jitter60(m);
}
// Load with quiet spells, as a busy machine gives: from 10 s to 40 s, a second of frames of a
// quarter second, then a second and a half of frames of a tenth, and so on.
double LoadWithQuietSpells(const Moment& m) {
    if (m.wall < 10.0 || m.wall >= 40.0) return Jitter60(m);
    return std::fmod(m.wall - 10.0, 2.5) < 1.0 ? 0.25 : 0.1;
}
// Frames of a tenth of a second from 5 s to 25 s, but 60 a second while paused (from 6 s to 11 s),
// the simulation's work gone from them.
bool PausedFromSixToEleven(double wall) { return wall >= 6.0 && wall < 11.0; }
double SlowFromFive(const Moment& m) {
    return m.wall >= 5.0 && m.wall < 25.0 && !PausedFromSixToEleven(m.wall) ? 0.1 : 1.0 / 60.0;
}
// Stalls that recur, as a busy machine or a heavy redraw gives: quick frames, then a stall, again and again.
double NineQuickThenAStallOf06(const Moment& m) { return m.frame % 10 == 9 ? 0.6 : 1.0 / 60.0; }
double FiftyNineQuickThenAStallOf05(const Moment& m) { return m.frame % 60 == 59 ? 0.5 : 1.0 / 60.0; }
double NineteenAt20ThenAStallOf06(const Moment& m) { return m.frame % 20 == 19 ? 0.6 : 1.0 / 20.0; }
// Frames longer than a frame's 64 ticks: no warp is flown in full.
double Frames1(const Moment&) { return 1.0; }
// A slowdown of 3 % from 5 s, for 3 s or for good, at 60 frames a second.
double ThreePercentSlowFor3(const Moment& m) { return m.wall >= 5.0 && m.wall < 8.0 ? 1.03 / 60.0 : 1.0 / 60.0; }
double ThreePercentSlowFromFive(const Moment& m) { return m.wall >= 5.0 ? 1.03 / 60.0 : 1.0 / 60.0; }
// Each nominal sub-step costs a millisecond of the next frame: a faster warp makes slower frames.
double WorkBound(const Moment& m) { return 1.0 / 60.0 + 0.001 * m.lastSubSteps; }

bool NeverPaused(double) { return false; }

struct WarpFlight {
    FakeWorld world;
    TickState state;
    std::vector<FlownFrame> frames;
    std::vector<double> lowerings;  // wall times
    std::vector<double> namings;    // wall times the warp flown was named, changed or cleared
    int32_t raises = 0;

    explicit WarpFlight(double warp) : state{0.0, warp, false, 0} {}

    void Fly(double seconds, double (*frameSeconds)(const Moment&), bool (*paused)(double)) {
        Moment m{0, 0.0, 0};
        while (m.wall < seconds) {
            const bool pause = paused(m.wall);
            if (state.paused && !pause) state.accumulatorSeconds = 0.0;  // as resuming does
            state.paused = pause;
            const double dt = frameSeconds(m);
            const double named = state.keeping.flownWarp;
            const double warp = state.timeWarp, shown = named > 0.0 ? named : warp, before = world.time;
            AccumulateFrameTime(state, dt);
            const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
            m.wall += dt;
            frames.push_back({m.wall, dt, shown, warp, world.time - before, pause});
            if (report.warpLowered) lowerings.push_back(m.wall);
            if (report.warpFlownNamed) namings.push_back(m.wall);
            if (report.warpRaised) raises += 1;
            m.frame += 1;
            m.lastSubSteps = report.nominalSubSteps;
        }
    }

    // The worst departure of flown from shown over the 10 s windows starting at each whole second,
    // leaving out windows with a paused frame, a decision being made (the 10 s before a lowering or
    // the warp flown being named: frames a few percent slow owe for that long before they give up
    // what lowers the warp) or a lone stall of a second or more (no warp flies what a frame
    // cannot hold, and one frame is not worth a warp for good).
    double WorstWindow(std::string& where) const {
        // Running sums over the frames, so that each window is two look-ups.
        std::vector<double> seconds{0.0}, shown{0.0}, flown{0.0}, left{0.0};
        for (size_t i = 0; i < frames.size(); ++i) {
            const FlownFrame& f = frames[i];
            const bool lone = f.seconds >= 1.0 && (i == 0 || frames[i - 1].seconds < 1.0) &&
                              (i + 1 == frames.size() || frames[i + 1].seconds < 1.0);
            seconds.push_back(seconds.back() + f.seconds);
            shown.push_back(shown.back() + f.shown * f.seconds);
            flown.push_back(flown.back() + f.flown);
            left.push_back(left.back() + (f.paused || lone ? 1.0 : 0.0));
        }
        auto firstAfter = [&](double wall) {
            return std::upper_bound(frames.begin(), frames.end(), wall,
                                    [](double w, const FlownFrame& f) { return w < f.wallEnd; }) -
                   frames.begin();
        };
        double worst = 0.0;
        for (double from = 1.0; from + 10.0 <= frames.back().wallEnd; from += 1.0) {
            const auto a = firstAfter(from), b = firstAfter(from + 10.0);
            bool deciding = false;
            for (const std::vector<double>* decisions : {&lowerings, &namings})
                for (double at : *decisions) deciding = deciding || (at > from - 0.5 && at - 10.0 < from + 10.0);
            if (deciding || left[b] > left[a] || b == a) continue;
            const double off = std::fabs((flown[b] - flown[a]) / (shown[b] - shown[a]) - 1.0);
            if (off > worst) {
                worst = off;
                const double span = seconds[b] - seconds[a];
                where = "the 10 s from " + std::to_string(from) + " s: shown " +
                        std::to_string((shown[b] - shown[a]) / span) + ", flown " +
                        std::to_string((flown[b] - flown[a]) / span);
            }
        }
        return worst;
    }

    // How far the clock ran ahead of the warp, from any lowering to the end of the flight: time owed
    // at the warp lowered from must not be flown at the next.
    double MostAheadAfterALowering() const {
        double most = 0.0;
        for (double at : lowerings) {
            double ahead = 0.0;
            for (const FlownFrame& f : frames)
                if (f.wallEnd > at) ahead += f.flown - f.warp * f.seconds;
            most = std::max(most, ahead);
        }
        return most;
    }

    // The warp shown and the warp flown over the last 20 s of the flight, for the table printed.
    void SettledWarps(double& shownWarp, double& flownWarp) const {
        double seconds = 0.0, shown = 0.0, flown = 0.0;
        for (const FlownFrame& f : frames)
            if (f.wallEnd > frames.back().wallEnd - 20.0) seconds += f.seconds, shown += f.shown * f.seconds,
                                                          flown += f.flown;
        shownWarp = shown / seconds;
        flownWarp = flown / seconds;
    }
};

}  // namespace

TEST(TickSchedule, TheWarpShownIsTheWarpFlownWhateverTheFrames) {
    struct Case {
        const char* name;
        double warp;
        double seconds;
        double (*frameSeconds)(const Moment&);
        bool (*paused)(double);
        int32_t fewestLowerings, mostLowerings;
        int32_t fewestRaises, mostRaises;
        double finalWarp;
        double finalFlownNamed = 0.0;  // the warp flown the schedule names at the end, 0 when the warp shown is flown
    };
    const Case kCases[] = {
        // Two ticks of 32 sub-steps fit a frame; the jitter's odd third tick is caught up.
        {"60 frames a second, 1 % jitter, the largest warp", 32768.0, 120.0, Jitter60, NeverPaused, 1, 1, 0, 0, 19200.0},
        {"60 frames a second, 1 % jitter, the fastest warp they fly", 19200.0, 120.0, Jitter60, NeverPaused, 0, 0, 0, 0,
         19200.0},
        // The stall's 29 ticks stay owed, as there is no room to fly them, but they do not grow.
        {"60 frames a second, 1 % jitter and a stall of 2 s, the fastest warp they fly", 19200.0, 90.0,
         Jitter60AndAStall, NeverPaused, 0, 0, 0, 0, 19200.0},
        {"an hour of 60 frames a second, 1 % jitter, the fastest warp they fly", 19200.0, 3600.0, Jitter60,
         NeverPaused, 0, 0, 0, 0, 19200.0},
        // Half a percent short of the warp shown is within what it promises; half the warp is not.
        {"60 frames a second, half a percent slow, the fastest warp they fly", 19200.0, 300.0, HalfAPercentSlow60,
         NeverPaused, 0, 0, 0, 0, 19200.0},
        {"frames of 18 and 14 ticks by turns after a hitch, 2048x", 2048.0, 60.0, ByTurnsAboutTheFastest, NeverPaused,
         0, 0, 0, 0, 2048.0},
        {"a hitch of 0.1 s every fifth frame at 120 a second, 4096x", 4096.0, 60.0, HitchEveryFifth, NeverPaused, 0, 0,
         0, 0, 4096.0},
        {"a stall of 0.25 s every tenth frame at 120 a second, 4096x", 4096.0, 60.0, StallEveryTenth, NeverPaused, 0,
         0, 0, 0, 4096.0},
        {"frames of 0.05 s and 1/120 s by turns, 8192x", 8192.0, 60.0, Alternating, NeverPaused, 0, 0, 0, 0, 8192.0},
        // Longer than a quarter second: one sub-step a tick, and every tick of them flown.
        {"frames of 0.4 s at 2048x", 2048.0, 60.0, Frames040, NeverPaused, 1, 1, 0, 0, 600.0},
        {"frames of 0.29 s at 1024x", 1024.0, 60.0, Frames029, NeverPaused, 1, 1, 0, 0, 600.0},
        {"30 s of load at 2048x, then 60 frames a second", 2048.0, 70.0, LoadInTheMiddle, NeverPaused, 1, 3, 1, 1,
         2048.0},
        // Quick for a while, the frames under load have no room yet: no raise until the load ends.
        {"30 s of load with quiet spells at 2048x, then 60 frames a second", 2048.0, 70.0, LoadWithQuietSpells,
         NeverPaused, 1, 3, 1, 1, 2048.0},
        // Lowered once the slow frames prove it, kept through the pause, raised once they end.
        {"slow frames at 8192x, paused for 5 s of them", 8192.0, 45.0, SlowFromFive, PausedFromSixToEleven, 1, 1, 1, 1,
         8192.0},
        // The frames fly 3600x; a raise beyond it makes them fail, and is not tried again.
        {"frames slowed by their own work at 8192x", 8192.0, 240.0, WorkBound, NeverPaused, 1, 3, 0, 1, 3600.0},
        // Stalls that recur: every tick they give up counts, the stall's own included, and the warp comes
        // down to one whose frames fly the stalls whole (their ticks beyond the 29 that may stay owed).
        {"9 frames of 1/60 s then a stall of 0.6 s, again and again, 4096x", 4096.0, 60.0, NineQuickThenAStallOf06,
         NeverPaused, 1, 1, 0, 0, 600.0},
        {"59 frames of 1/60 s then a stall of 0.5 s, again and again, 4096x", 4096.0, 90.0,
         FiftyNineQuickThenAStallOf05, NeverPaused, 1, 1, 0, 0, 600.0},
        {"19 frames of 1/20 s then a stall of 0.6 s, again and again, 4096x", 4096.0, 90.0,
         NineteenAt20ThenAStallOf06, NeverPaused, 1, 1, 0, 0, 600.0},
        {"9 frames of 1/60 s then a stall of 0.6 s, again and again, the largest warp", 32768.0, 60.0,
         NineQuickThenAStallOf06, NeverPaused, 1, 2, 0, 0, 600.0},
        // A frame flies 64 ticks at most: no warp is flown in full, and the warp flown is named.
        {"frames of 1 s at 1x", 1.0, 60.0, Frames1, NeverPaused, 0, 0, 0, 0, 1.0, 64.0 / 120.0},
        {"frames of 1 s at 16x", 16.0, 60.0, Frames1, NeverPaused, 0, 0, 0, 0, 16.0, 16.0 * 64.0 / 120.0},
        {"frames of 1 s at 600x", 600.0, 60.0, Frames1, NeverPaused, 0, 0, 0, 0, 600.0, 320.0},
        {"frames of 1 s at 2048x", 2048.0, 60.0, Frames1, NeverPaused, 1, 1, 0, 0, 600.0, 320.0},
        // A slowdown of a few percent for a few seconds only owes; for good, it lowers the warp.
        {"3 s of frames 3 % slow at 19200x", 19200.0, 60.0, ThreePercentSlowFor3, NeverPaused, 0, 0, 0, 0, 19200.0},
        {"frames 3 % slow for good at 19200x", 19200.0, 90.0, ThreePercentSlowFromFive, NeverPaused, 1, 1, 0, 0,
         12600.0},
    };
    std::printf("| %-78s | %7s | %9s | %9s |\n", "frames", "chosen", "shown", "flown");
    for (const Case& c : kCases) {
        WarpFlight flight(c.warp);
        flight.Fly(c.seconds, c.frameSeconds, c.paused);
        const int32_t lowerings = static_cast<int32_t>(flight.lowerings.size());
        EXPECT_GE(lowerings, c.fewestLowerings) << c.name;
        EXPECT_LE(lowerings, c.mostLowerings) << c.name;
        EXPECT_GE(flight.raises, c.fewestRaises) << c.name;
        EXPECT_LE(flight.raises, c.mostRaises) << c.name;
        EXPECT_EQ(flight.state.timeWarp, c.finalWarp) << c.name;
        EXPECT_EQ(flight.state.keeping.chosenWarp, c.warp) << c.name << ": the aim is the engineer's";
        EXPECT_NEAR(flight.state.keeping.flownWarp, c.finalFlownNamed, 0.001 * c.finalFlownNamed) << c.name;
        std::string where;
        EXPECT_LE(flight.WorstWindow(where), 0.02) << c.name << ": " << where;
        EXPECT_LE(flight.MostAheadAfterALowering(), (1 + flight.raises) * c.warp / 120.0)
            << c.name << ": time owed at a lowering was flown at the warp lowered to";
        double shown = 0.0, flown = 0.0;
        flight.SettledWarps(shown, flown);
        std::printf("| %-78s | %6gx | %8.5gx | %8.5gx |\n", c.name, c.warp, shown, flown);
    }
}
