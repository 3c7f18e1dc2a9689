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
    bool keepSteps = true;          // long flights need not keep every sub-step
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
    if (!world.keepSteps) return true;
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

// Frames too slow for the warp asked: the engineer taps = (down one frame, up the next) through the
// shortcut handling while each frame lasts 1/7.5 s or 1/20 s. The warp shown after each frame (the
// warp flown where it is named) must be the one the world's clock runs at, and the wall time owed
// must never pile up.
TEST(TickSchedule, WarpShownIsTheWarpFlownOnSlowFrames) {
    struct Case { const char* name; double frameSeconds; double lowestKeptWarp; };
    const Case kCases[] = {
        // 64 sub-steps of 5 s spread over the ticks of one frame: 16 ticks of 4 (2400x flown in full).
        {"7.5 frames a second", 1.0 / 7.5, 2400.0},
        // 6 ticks a frame: 6000x flies them all, 9600x four of 80 s each, 6400x.
        {"20 frames a second", 1.0 / 20.0, 6000.0},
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
            const double named = state.keeping.flownWarp;
            if (frame > frames - 200) shownSum += named > 0.0 ? named : state.timeWarp, windowFrames += 1;
        }
        // Over the last 200 frames the warp is at its ceiling, raised and held there by the frames.
        const double shown = shownSum / windowFrames;
        const double flown = (world.time - windowStartTime) / (wall - windowStartWall);
        EXPECT_NEAR(shown / flown, 1.0, 0.1) << c.name << ": shown " << shown << ", flown " << flown;
        EXPECT_GE(state.timeWarp, c.lowestKeptWarp) << c.name;
        EXPECT_LT(mostOwed, kFrameDtCapSeconds) << c.name;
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
    for (; frames < 10 && !named; ++frames) named = drive.Frame(1.0).warpFlownNamed;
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

// [The warp flown and the warp shown]
// A flight of many frames whose wall times a row injects: each may depend on the frame's number, the
// wall time so far and what the last frame ran (frames that slow down with the work they are given).
// The warp shown over a frame's wall time is the one the frame before it left (the warp flown it
// named, else the warp in force); what was flown is read from the fake world's clock. The most any
// one warp flies on the same frames comes from a model of the tick budget of the test's own, written
// from its rules rather than taken from the schedule.
namespace {

struct Moment {
    int32_t frame;
    double wall;               // wall time before this frame
    int32_t lastSubSteps;      // nominal sub-steps the last frame ran
};
using FramePattern = double (*)(const Moment&);
using PausePattern = bool (*)(double wall);

// A repeatable value in [-1, 1] for each frame: jitter without a random source.
double Wobble(int32_t frame) {
    const uint32_t hashed = static_cast<uint32_t>(frame) * 2654435761u;
    return (hashed >> 8) / double(1u << 24) * 2.0 - 1.0;
}

// A value in [-1, 1] drawn at random for each frame: SplitMix64's output for the frame's number, so
// that a row flies the same frames every time.
double RandomInPlusMinusOne(int32_t frame) {
    uint64_t z = static_cast<uint64_t>(frame) * 0x9E3779B97F4A7C15ull + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0 * 2.0 - 1.0;
}

double Jitter60(const Moment& m) { return (1.0 + 0.01 * Wobble(m.frame)) / 60.0; }
// 60 frames a second, each this many percent short or long of 1/60 s: by turns, or at random.
template <int Percent>
double JitterByTurns60(const Moment& m) { return (1.0 + 0.01 * Percent * (m.frame % 2 == 0 ? -1.0 : 1.0)) / 60.0; }
template <int Percent>
double JitterAtRandom60(const Moment& m) { return (1.0 + 0.01 * Percent * RandomInPlusMinusOne(m.frame)) / 60.0; }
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
double Frames1(const Moment&) { return 1.0; }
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
// Stalls that recur, as a busy machine or a heavy redraw gives: quick frames, then a stall of so many
// milliseconds, again and again.
template <int QuickFrames, int StallMilliseconds, int QuickFramesASecond = 60>
double QuickThenAStall(const Moment& m) {
    return m.frame % (QuickFrames + 1) == QuickFrames ? StallMilliseconds / 1000.0 : 1.0 / QuickFramesASecond;
}
// A slowdown of 3 % from 5 s, for 3 s or for good, at 60 frames a second.
double ThreePercentSlowFor3(const Moment& m) { return m.wall >= 5.0 && m.wall < 8.0 ? 1.03 / 60.0 : 1.0 / 60.0; }
double ThreePercentSlowFromFive(const Moment& m) { return m.wall >= 5.0 ? 1.03 / 60.0 : 1.0 / 60.0; }
// Each nominal sub-step costs a millisecond of the next frame: a faster warp makes slower frames.
double WorkBound(const Moment& m) { return 1.0 / 60.0 + 0.001 * m.lastSubSteps; }

bool NeverPaused(double) { return false; }

// What a warp held fixed flies, by the rules of the tick budget: frames bring 120 ticks a wall second;
// a tick takes one sub-step per 5 s of its span (at least one) and a frame at most 64 sub-steps; a
// frame holds at most 93 ticks and leaves at most 29 whole ticks owed. A paused frame flies none and
// leaves none owed.
struct FixedWarp {
    double warp;
    int32_t subStepsATick;
    int32_t ticksAFrame;
    double owedTicks = 0.0;

    explicit FixedWarp(double w)
        : warp(w), subStepsATick(std::max(1, static_cast<int32_t>(std::ceil(w / 600.0 - 1e-9)))),
          ticksAFrame(64 / subStepsATick) {}

    int32_t Frame(double seconds, bool paused) {  // the ticks the frame flies
        if (paused) {
            owedTicks = 0.0;
            return 0;
        }
        owedTicks = std::min(owedTicks + seconds * 120.0, 93.0);
        const int32_t run = std::min(static_cast<int32_t>(std::floor(owedTicks + 1e-6)), ticksAFrame);
        owedTicks -= run;
        const double whole = std::floor(owedTicks + 1e-6);
        if (whole > 29.0) owedTicks -= whole - 29.0;
        return run;
    }
};

struct FlownFrame {
    double wallEnd;
    double seconds;
    double warp;               // the warp in force while the frame flew
    double warpLeft;           // the warp in force after it
    double shown;              // the warp shown after it: the warp flown it named, else the warp in force
    double flown;              // simulated seconds, by the world's clock
    bool paused;
};

struct WarpRow {
    const char* name;
    double warp;               // chosen before the first frame
    double seconds;
    FramePattern frameSeconds;
    PausePattern paused = NeverPaused;
    double backBy = 0.0;       // wall time from which on the warp in force is the one chosen; 0: not checked
};

// The first of the frames of the last 20 s: from the newest back until they hold 20 s.
template <typename Seconds>
size_t LastTwentySeconds(size_t count, Seconds seconds) {
    double held = 0.0;
    size_t first = count;
    while (first > 0 && held < 20.0) held += seconds(--first);
    return first;
}

struct WarpFlight {
    FakeWorld world;
    TickState state;
    std::vector<FlownFrame> frames;
    int32_t changes = 0;       // frames that left another warp than they flew

    explicit WarpFlight(double warp) : state{0.0, warp, false, 0} { world.keepSteps = false; }

    void Fly(const WarpRow& row) {
        Moment m{0, 0.0, 0};
        while (m.wall < row.seconds) {
            const bool pause = row.paused(m.wall);
            if (state.paused && !pause) state.accumulatorSeconds = 0.0;  // as resuming does
            state.paused = pause;
            const double dt = row.frameSeconds(m);
            const double warp = state.timeWarp, before = world.time;
            AccumulateFrameTime(state, dt);
            const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
            m.wall += dt;
            const double named = state.keeping.flownWarp;
            frames.push_back({m.wall, dt, warp, state.timeWarp, named > 0.0 ? named : state.timeWarp,
                              world.time - before, pause});
            if (state.timeWarp != warp) changes += 1;
            m.frame += 1;
            m.lastSubSteps = report.nominalSubSteps;
        }
    }

    // Simulated seconds a wall second over the last 20 s, by the world's clock.
    double FlownOverTheLastTwentySeconds() const {
        const size_t first = LastTwentySeconds(frames.size(), [&](size_t i) { return frames[i].seconds; });
        double seconds = 0.0, flown = 0.0;
        for (size_t i = first; i < frames.size(); ++i) seconds += frames[i].seconds, flown += frames[i].flown;
        return flown / seconds;
    }

    // The most ticks any frame ran beyond those the wall time since the warp last changed brought (a
    // tick's fraction may be left from before): what was owed at another warp, flown at this one.
    double MostTicksFlownOfAnotherWarp() const {
        double most = 0.0, broughtTicks = 0.0, flownTicks = 0.0;
        for (size_t i = 1; i < frames.size(); ++i) {
            if (frames[i].warp != frames[i - 1].warp || frames[i].paused) broughtTicks = flownTicks = 0.0;
            broughtTicks += frames[i].seconds * 120.0;
            flownTicks += frames[i].flown * 120.0 / frames[i].warp;
            most = std::max(most, flownTicks - broughtTicks);
        }
        return most;
    }
};

// The most any one warp up to the one chosen flies over the last 20 s of the row's frames, by the model:
// the fastest warp of each count of sub-steps a tick, flown from the first frame to the last.
double MostOneWarpFlies(const WarpRow& row, double& bestWarp) {
    double best = 0.0;
    for (int32_t subSteps = 1; subSteps <= 55; ++subSteps) {
        const double warp = std::min({600.0 * subSteps, row.warp, 32768.0});
        if (subSteps > 1 && warp <= 600.0 * (subSteps - 1)) break;
        FixedWarp fixed(warp);
        std::vector<std::pair<double, int32_t>> flights;  // seconds, ticks
        Moment m{0, 0.0, 0};
        while (m.wall < row.seconds) {
            const double dt = row.frameSeconds(m);
            const int32_t ticks = fixed.Frame(dt, row.paused(m.wall));
            flights.emplace_back(dt, ticks);
            m.wall += dt;
            m.frame += 1;
            m.lastSubSteps = ticks * fixed.subStepsATick;
        }
        const size_t first = LastTwentySeconds(flights.size(), [&](size_t i) { return flights[i].first; });
        double seconds = 0.0, ticks = 0.0;
        for (size_t i = first; i < flights.size(); ++i) seconds += flights[i].first, ticks += flights[i].second;
        const double flown = ticks * warp / 120.0 / seconds;
        if (flown > best) best = flown, bestWarp = warp;
    }
    return best;
}

}  // namespace

// Whatever the frames, the clock flies at least 95 % of what the best single warp up to the one chosen
// flies on them, and every warp shown is the warp flown over the last 20 s within 3 %. Frames that fly
// a warp in full keep it; what was owed when the warp changed is never flown at another.
TEST(TickSchedule, TheClockFliesTheMostTheFramesAllowAndShowsWhatItFlies) {
    const WarpRow kRows[] = {
        // Two ticks of 32 sub-steps fit a frame; jitter's odd third tick is owed and caught up.
        {"60 frames a second, 1 % jitter by turns, 32768x", 32768.0, 60.0, JitterByTurns60<1>},
        {"60 frames a second, 3 % jitter by turns, 32768x", 32768.0, 60.0, JitterByTurns60<3>},
        {"60 frames a second, 1 % jitter at random, 32768x", 32768.0, 60.0, JitterAtRandom60<1>},
        {"60 frames a second, 3 % jitter at random, 32768x", 32768.0, 60.0, JitterAtRandom60<3>},
        {"60 frames a second, 1 % jitter from a hash, 32768x", 32768.0, 120.0, Jitter60},
        {"60 frames a second, 1 % jitter by turns, 19200x", 19200.0, 60.0, JitterByTurns60<1>},
        {"60 frames a second, 1 % jitter from a hash, 19200x", 19200.0, 120.0, Jitter60},
        {"60 frames a second, 1 % jitter and a stall of 2 s, 19200x", 19200.0, 90.0, Jitter60AndAStall},
        {"an hour of 60 frames a second, 1 % jitter, 19200x", 19200.0, 3600.0, Jitter60},
        {"60 frames a second, half a percent slow, 19200x", 19200.0, 300.0, HalfAPercentSlow60},
        {"3 s of frames 3 % slow, 19200x", 19200.0, 60.0, ThreePercentSlowFor3},
        {"frames 3 % slow for good, 19200x", 19200.0, 90.0, ThreePercentSlowFromFive},
        // Stalls that recur: the ticks beyond the 29 that may stay owed are given up at each.
        {"0.5 s lost in every second, 2048x", 2048.0, 60.0, QuickThenAStall<30, 500>},
        {"9 frames of 1/60 s then a stall of 0.6 s, 2048x", 2048.0, 60.0, QuickThenAStall<9, 600>},
        {"9 frames of 1/60 s then a stall of 0.6 s, 4096x", 4096.0, 60.0, QuickThenAStall<9, 600>},
        {"9 frames of 1/60 s then a stall of 0.6 s, 32768x", 32768.0, 60.0, QuickThenAStall<9, 600>},
        {"59 frames of 1/60 s then a stall of 0.5 s, 4096x", 4096.0, 90.0, QuickThenAStall<59, 500>},
        {"19 frames of 1/20 s then a stall of 0.6 s, 4096x", 4096.0, 90.0, QuickThenAStall<19, 600, 20>},
        {"a stall of 2 s every 5 s, 64x", 64.0, 60.0, QuickThenAStall<180, 2000>},
        {"a stall of 2 s every 10 s, 64x", 64.0, 60.0, QuickThenAStall<480, 2000>},
        {"a stall of 2 s every 15 s, 64x", 64.0, 90.0, QuickThenAStall<780, 2000>},
        {"a stall of 2 s every 21 s, 64x", 64.0, 126.0, QuickThenAStall<1140, 2000>},
        {"a stall of 2 s every 30 s, 64x", 64.0, 150.0, QuickThenAStall<1680, 2000>},
        {"a stall of 10 s every 20.5 s, 64x", 64.0, 123.0, QuickThenAStall<630, 10000>},
        {"a stall of 10 s every 20.5 s, 2048x", 2048.0, 123.0, QuickThenAStall<630, 10000>},
        {"a hitch of 0.1 s every fifth frame at 120 a second, 4096x", 4096.0, 60.0, HitchEveryFifth},
        {"a stall of 0.25 s every tenth frame at 120 a second, 4096x", 4096.0, 60.0, StallEveryTenth},
        {"frames of 18 and 14 ticks by turns after a hitch, 2048x", 2048.0, 60.0, ByTurnsAboutTheFastest},
        {"frames of 0.05 s and 1/120 s by turns, 8192x", 8192.0, 60.0, Alternating},
        // A frame flies 64 ticks at most: frames over about half a second fly no warp in full.
        {"frames of 0.4 s, 2048x", 2048.0, 60.0, Frames040},
        {"frames of 0.29 s, 1024x", 1024.0, 60.0, Frames029},
        {"frames of 1 s, 1x", 1.0, 60.0, Frames1},
        {"frames of 1 s, 16x", 16.0, 60.0, Frames1},
        {"frames of 1 s, 600x", 600.0, 60.0, Frames1},
        {"frames of 1 s, 2048x", 2048.0, 60.0, Frames1},
        // Load that ends: the warp chosen is back within 5 s.
        {"30 s of frames of 0.1-0.3 s, then 60 a second, 2048x", 2048.0, 70.0, LoadInTheMiddle, NeverPaused, 45.0},
        {"30 s of load with quiet spells, then 60 a second, 2048x", 2048.0, 70.0, LoadWithQuietSpells, NeverPaused,
         45.0},
        {"frames of 0.1 s from 5 s to 25 s, paused for 5 s of them, 8192x", 8192.0, 60.0, SlowFromFive,
         PausedFromSixToEleven, 30.0},
        {"frames slowed by their own work, 8192x", 8192.0, 240.0, WorkBound},
    };
    std::printf("| %-62s | %7s | %9s | %9s | %9s | %7s | %7s |\n", "frames", "chosen", "one warp", "flown", "shown",
                "in force", "changes");
    for (const WarpRow& row : kRows) {
        WarpFlight flight(row.warp);
        flight.Fly(row);
        double bestWarp = 0.0;
        const double best = MostOneWarpFlies(row, bestWarp);
        const double flown = flight.FlownOverTheLastTwentySeconds();
        const double shown = flight.frames.back().shown;
        std::printf("| %-62s | %6gx | %8.5gx | %8.5gx | %8.5gx | %6gx | %7d |\n", row.name, row.warp, best, flown, shown,
                    flight.state.timeWarp, flight.changes);
        EXPECT_GE(flown, 0.95 * best) << row.name << ": " << bestWarp << "x flies " << best << "x";
        EXPECT_NEAR(shown / flown, 1.0, 0.03) << row.name << ": shown " << shown << "x, flown " << flown << "x";
        EXPECT_EQ(flight.state.keeping.chosenWarp, row.warp) << row.name << ": the aim is the engineer's";
        EXPECT_LE(flight.MostTicksFlownOfAnotherWarp(), 1.0) << row.name << ": ticks owed at another warp were flown";
        for (const FlownFrame& frame : flight.frames) {
            if (row.backBy > 0.0 && frame.wallEnd >= row.backBy) {
                EXPECT_EQ(frame.warpLeft, row.warp) << row.name << ": at " << frame.wallEnd << " s";
            }
        }
    }
}
