// The warp shown against the warp flown after each change (a mission's start, a choice by hand, a
// lowering, a raise, a run's start), and what keeps a change from being made or said for nothing: a
// frame of a stopped process, a restart, a frame out of integrator trial steps, the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <utility>

#include "app/shortcuts.h"
#include "app/tick_schedule.h"
#include "tests/app/fake_tick_world.h"

using namespace tavrin::app;
using namespace tavrin::app::testing;

namespace {

// The warp shown after each frame (the warp flown named, else the warp in force) against what the
// world's clock flew since the warp last changed, over the frames since then but at most their last
// 20 s: the worst gap from one second after each change, kept apart for each change.
struct ShownAgainstFlown {
    std::deque<std::pair<double, double>> sinceChange;  // each frame's wall time and what it flew
    double wallSinceChange = 0.0;
    double worstGap = 0.0;         // over all changes
    double worstGapOfChange = 0.0; // of the latest one
    int32_t changes = 0;
    int32_t framesChecked = 0;

    void Change() {
        sinceChange.clear();
        wallSinceChange = 0.0;
        worstGapOfChange = 0.0;
        changes += 1;
    }
    void Frame(double seconds, double flown, double shown) {
        sinceChange.emplace_back(seconds, flown);
        wallSinceChange += seconds;
        if (wallSinceChange < 1.0) return;
        double wall = 0.0, clock = 0.0;
        for (auto it = sinceChange.rbegin(); it != sinceChange.rend() && wall < 20.0; ++it)
            wall += it->first, clock += it->second;
        const double gap = std::fabs(shown / (clock / wall) - 1.0);
        worstGap = std::max(worstGap, gap);
        worstGapOfChange = std::max(worstGapOfChange, gap);
        framesChecked += 1;
    }
};

double Shown(const TickState& state) {
    return state.keeping.flownWarp > 0.0 ? state.keeping.flownWarp : state.timeWarp;
}

// A flight whose frames are checked as they come: a change is a warp chosen, lowered, raised or halved,
// or the first frame a mission counts (its loading frames before are not the frames' pace).
struct CheckedFlight {
    FakeWorld world;
    TickState state;
    ShownAgainstFlown check;
    int32_t frames = 0;
    int32_t said = 0;

    explicit CheckedFlight(double warp) : state{0.0, warp, false, 0} { world.keepSteps = false; }

    FrameTickReport Frame(double seconds) {
        const double before = world.time;
        const bool counted = state.pace.framesCounted >= kUncountedFirstFrames;
        AccumulateFrameTime(state, seconds);
        const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
        // A frame that lowered, raised or halved the warp flew the warp before: the change is after it.
        // A frame longer than the window is no pace of the frames: the measure starts again after it.
        const bool breaksOff = seconds > kFlownWindowSeconds;
        if (report.warpLowered || report.warpRaised || report.workCapped || breaksOff) check.Change();
        else if (report.warpChosen || (counted && frames == kUncountedFirstFrames)) check.Change();
        if (counted && !state.paused && !report.warpLowered && !report.warpRaised && !report.workCapped && !breaksOff)
            check.Frame(seconds, world.time - before, Shown(state));
        if (report.warpLineTold) said += 1;
        frames += 1;
        return report;
    }
};

// From a mission's start, frames that fly less than the warp: from one second after each change on,
// the warp shown is the warp flown since the change within 3 %, and the lowering settles.
TEST(TickScheduleChanges, EveryReadoutIsTrueFromASecondAfterEachChange) {
    struct Row { const char* name; double warp; double a, b; };
    const Row kRows[] = {
        {"frames of 0.15 s and stalls of 0.6 s by turns, 2048x", 2048.0, 0.15, 0.6},
        {"frames of 0.15 s and stalls of 0.6 s by turns, 32768x", 32768.0, 0.15, 0.6},
        {"frames of 1/60 s and stalls of 0.3 s by turns, 8192x", 8192.0, 1.0 / 60.0, 0.3},
        {"frames of 0.25 s, 32768x", 32768.0, 0.25, 0.25},
        {"frames of 1 s, 2048x", 2048.0, 1.0, 1.0},
    };
    for (const Row& row : kRows) {
        CheckedFlight flight(row.warp);
        double wall = 0.0;
        while (wall < 120.0) wall += row.a, flight.Frame(row.a), wall += row.b, flight.Frame(row.b);
        std::printf("%-56s: %d changes, %5.2f %% worst gap from 1 s after each, %d said, in force %gx\n", row.name,
                    flight.check.changes, 100.0 * flight.check.worstGap, flight.said, flight.state.timeWarp);
        EXPECT_GT(flight.check.framesChecked, 50) << row.name;
        EXPECT_LE(flight.check.worstGap, 0.03) << row.name;
        EXPECT_LE(flight.check.changes, 3) << row.name;
    }
}

// The engineer presses = now and then while the frames fly less than the warp: each press is a change,
// the warp shown is true from a second after it, and the aim never comes down.
TEST(TickScheduleChanges, WarpShownIsTheWarpFlownOnSlowFrames) {
    struct Case { const char* name; double frameSeconds; };
    const Case kCases[] = {{"7.5 frames a second", 1.0 / 7.5}, {"20 frames a second", 1.0 / 20.0}};
    for (const Case& c : kCases) {
        CheckedFlight flight(1.0);
        ShortcutLatches latches{};
        double mostOwed = 0.0, wall = 0.0, nextPress = 0.0;
        while (wall < 120.0) {
            ShortcutInput input{};
            input.down[ShortcutKey_Equal] = wall >= nextPress;
            input.presses[ShortcutKey_Equal] = input.down[ShortcutKey_Equal] ? 1 : 0;
            if (wall >= nextPress) nextPress += 3.0;
            const ShortcutActions keys = DecideShortcuts(input, latches);
            flight.state.timeWarp = ApplyWarpKeys(flight.state.timeWarp, keys.warpUps, keys.warpDowns);
            const double aim = flight.state.keeping.chosenWarp;
            flight.Frame(c.frameSeconds);
            wall += c.frameSeconds;
            EXPECT_GE(flight.state.keeping.chosenWarp, aim) << c.name << " at " << wall << " s";
            mostOwed = std::max(mostOwed, flight.state.accumulatorSeconds);
        }
        EXPECT_EQ(flight.state.keeping.chosenWarp, 32768.0) << c.name;
        EXPECT_LE(flight.check.worstGap, 0.03) << c.name;
        EXPECT_LT(mostOwed, kFrameDtCapSeconds) << c.name;
    }
}

// One frame longer than the window (the process stopped, the machine asleep) among frames that fly
// the warp, or that fly less than it: it changes no warp, nothing of it is owed or named, and from a
// second after it the warp shown is what the frames after it fly; the line is said at most once.
TEST(TickScheduleChanges, AFrameOfAStoppedProcessIsNoPace) {
    struct Row { const char* name; double warp; double frameSeconds; double stallSeconds; double inForce; };
    const Row kRows[] = {
        {"60 frames a second, a frame of 25 s, 19200x", 19200.0, 1.0 / 60.0, 25.0, 19200.0},
        {"60 frames a second, a frame of 30 s, 2048x", 2048.0, 1.0 / 60.0, 30.0, 2048.0},
        {"frames of 1 s (320x flown), a frame of 25 s, 2048x", 2048.0, 1.0, 25.0, 600.0},
    };
    for (const Row& row : kRows) {
        CheckedFlight flight(row.warp);
        for (double wall = 0.0; wall < 60.0; wall += row.frameSeconds) flight.Frame(row.frameSeconds);
        ASSERT_EQ(flight.state.timeWarp, row.inForce) << row.name;
        const double namedBefore = flight.state.keeping.flownWarp, clockBefore = flight.world.time;
        const int32_t saidBefore = flight.said;
        const FrameTickReport stall = flight.Frame(row.stallSeconds);
        EXPECT_FALSE(stall.warpLowered || stall.warpRaised || stall.warpLineTold) << row.name;
        EXPECT_LT(flight.state.accumulatorSeconds, kMostOwedTicks * kTickSeconds + 1e-9) << row.name;
        // What the stall flew: at most what was owed before it (29 ticks).
        EXPECT_LE(flight.world.time - clockBefore, (kMostOwedTicks + 1e-6) * row.inForce / 120.0) << row.name;
        double wall = 0.0, worstAfterASecond = 0.0;
        while (wall < 60.0) {
            const double before = flight.world.time;
            flight.Frame(row.frameSeconds);
            wall += row.frameSeconds;
            EXPECT_EQ(flight.state.timeWarp, row.inForce) << row.name << ", " << wall << " s after";
            if (wall >= 1.0 && wall < 2.0) {
                const double shown = Shown(flight.state), flies = (flight.world.time - before) / row.frameSeconds;
                worstAfterASecond = std::max(worstAfterASecond, std::fabs(shown / flies - 1.0));
            }
        }
        std::printf("%-52s: named %g before, %g after; said %d after; %.2f %% worst gap; in force %gx\n", row.name,
                    namedBefore, flight.state.keeping.flownWarp, flight.said - saidBefore,
                    100.0 * flight.check.worstGapOfChange, flight.state.timeWarp);
        EXPECT_LE(flight.said - saidBefore, 1) << row.name;
        EXPECT_LE(flight.check.worstGapOfChange, 0.03) << row.name;
        EXPECT_LE(worstAfterASecond, 0.03) << row.name;
    }
}

// A restart left paused names nothing of the last run's frames, however long it stays paused; the new
// run's frames name what they fly from a second on.
TEST(TickScheduleChanges, ARestartNamesNothingOfTheLastRun) {
    CheckedFlight flight(2048.0);
    for (int frame = 0; frame < 40; ++frame) flight.Frame(1.0);
    ASSERT_EQ(flight.state.timeWarp, 600.0);
    ASSERT_NEAR(flight.state.keeping.flownWarp, 320.0, 320.0 * 0.03);
    RestartTickClock(flight.state);
    EXPECT_TRUE(flight.state.paused);
    EXPECT_EQ(flight.state.keeping.flownWarp, 0.0);
    for (int frame = 0; frame < 600; ++frame) {
        flight.Frame(1.0 / 60.0);
        ASSERT_EQ(flight.state.keeping.flownWarp, 0.0) << "paused frame " << frame;
    }
    EXPECT_EQ(flight.state.timeWarp, 600.0);
    EXPECT_EQ(flight.state.keeping.chosenWarp, 2048.0);
    flight.state.paused = false;
    flight.check.Change();
    for (int frame = 0; frame < 10; ++frame) flight.Frame(1.0);
    std::printf("restart: paused 10 s with nothing named; the new run's frames of 1 s name %gx at %gx, worst gap "
                "%.2f %%\n", flight.state.keeping.flownWarp, flight.state.timeWarp, 100.0 * flight.check.worstGap);
    EXPECT_NEAR(flight.state.keeping.flownWarp, 320.0, 320.0 * 0.03);
    EXPECT_LE(flight.check.worstGap, 0.03);
}

// While the clock is paused the frames fly nothing: no warp flown is named, and nothing is told, however
// long it stays paused and whatever its frames' lengths; the first frame flown after tells the line
// again that the warp is lowered (600x of 2048x: the schedule's doing, still in force), and the
// readouts name the warp flown again.
TEST(TickScheduleChanges, APausedClockNamesNoWarpFlown) {
    CheckedFlight flight(2048.0);
    for (int frame = 0; frame < 40; ++frame) flight.Frame(1.0);
    ASSERT_EQ(flight.state.timeWarp, 600.0);
    ASSERT_EQ(flight.state.keeping.line, WarpLine_Lowered);
    ASSERT_NEAR(flight.state.keeping.flownWarp, 320.0, 320.0 * 0.03);
    flight.state.paused = true;
    for (int frame = 0; frame < 600; ++frame) {
        const FrameTickReport report = flight.Frame(frame % 2 == 0 ? 1.0 / 60.0 : 1.0);
        ASSERT_EQ(flight.state.keeping.flownWarp, 0.0) << "paused frame " << frame;
        ASSERT_FALSE(report.warpLineTold || report.warpLowered || report.warpRaised) << "paused frame " << frame;
    }
    flight.state.paused = false;
    flight.state.accumulatorSeconds = 0.0;  // as resuming does
    const FrameTickReport report = flight.Frame(1.0);
    EXPECT_TRUE(report.warpLineTold);
    EXPECT_EQ(flight.state.keeping.line, WarpLine_Lowered);
    EXPECT_NEAR(flight.state.keeping.flownWarp, 320.0, 320.0 * 0.03);
    EXPECT_EQ(flight.state.timeWarp, 600.0);
}

// That the clock flies short of the warp (16x on frames of a second, which fly 8.53x) is said from 5 s
// of frames since the warp was chosen, not before. After a pause it is said only of frames flown since:
// frames that fly the warp in full after it never hear it, though the readouts still name the frames
// before the pause until the window has left them; frames as slow as before hear it again once the
// frames measured are all since the pause (20 s), not at the first frame flown.
TEST(TickScheduleChanges, ThatTheClockFliesShortIsSaidOnlyOfFramesSinceTheChangeAndThePause) {
    struct Row { const char* name; double after; double shortFrom; double shortUntil; };
    const Row kRows[] = {
        {"frames of 1/60 s after the pause", 1.0 / 60.0, -1.0, -1.0},
        {"frames of 1 s after the pause", 1.0, kFlownWindowSeconds, 1e9},
    };
    for (const Row& row : kRows) {
        CheckedFlight flight(16.0);
        for (int frame = 0; frame < kUncountedFirstFrames; ++frame) flight.Frame(1.0);
        double wall = 0.0, saidAt = -1.0;
        for (int frame = 0; frame < 30; ++frame) {
            const FrameTickReport report = flight.Frame(1.0);
            wall += 1.0;
            if (report.warpLineTold && flight.state.keeping.line == WarpLine_Short && saidAt < 0.0) saidAt = wall;
            if (wall >= kNamedAfterSeconds) {
                ASSERT_GT(flight.state.keeping.flownWarp, 0.0) << row.name << " at " << wall;
            }
        }
        EXPECT_EQ(saidAt, kRecentSeconds) << row.name << ": said after the frames since the change hold 5 s";
        ASSERT_EQ(flight.state.timeWarp, 16.0);
        flight.state.paused = true;
        for (int frame = 0; frame < 60; ++frame) flight.Frame(1.0 / 60.0);
        flight.state.paused = false;
        flight.state.accumulatorSeconds = 0.0;  // as resuming does
        double first = -1.0, last = -1.0, namedUntil = 0.0;
        for (wall = 0.0; wall < 40.0;) {
            flight.Frame(row.after);
            wall += row.after;
            if (flight.state.keeping.line == WarpLine_Short) last = wall, first = first < 0.0 ? wall : first;
            if (flight.state.keeping.flownWarp > 0.0) namedUntil = wall;
        }
        std::printf("%s: short said from %.2f s to %.2f s after the pause; the readouts named a warp flown until "
                    "%.2f s\n", row.name, first, last, namedUntil);
        if (row.shortFrom < 0.0) {
            EXPECT_EQ(first, -1.0) << row.name;
            EXPECT_GT(namedUntil, 2.0 * kRecentSeconds) << row.name << ": the readouts name the frames before the pause";
        } else {
            EXPECT_NEAR(first, row.shortFrom, row.after + 1e-9) << row.name;
            EXPECT_GE(last, 39.0) << row.name;
        }
    }
}

// The readouts name the warp flown from a second of frames after a change on (frames of 0.6 s at 16x fly
// 64 of their 72 ticks: 14.2x), not before; once named 2 % below the warp, they name it until within 1 %:
// at 19200x, frames 3 % slow for 30 s and then 1.5 % slow keep it named, frames of exactly 1/60 s again
// end it within the window.
TEST(TickScheduleChanges, TheWarpFlownIsNamedFromASecondOnAndUntilWithinOnePercent) {
    CheckedFlight slow(16.0);
    for (int frame = 0; frame < kUncountedFirstFrames; ++frame) slow.Frame(0.6);
    slow.Frame(0.6);
    EXPECT_EQ(slow.state.keeping.flownWarp, 0.0) << "named on 0.6 s of frames";
    slow.Frame(0.6);
    EXPECT_NEAR(slow.state.keeping.flownWarp, 16.0 * 64.0 / 72.0, 0.01) << "not named on 1.2 s of frames";

    CheckedFlight flight(19200.0);
    double wall = 0.0, leastNamed = 1e300, lastNamed = 0.0;
    for (; wall < 30.0; wall += 1.03 / 60.0) flight.Frame(1.03 / 60.0);
    ASSERT_GT(flight.state.keeping.flownWarp, 0.0);
    for (; wall < 90.0; wall += 1.015 / 60.0) {
        flight.Frame(1.015 / 60.0);
        leastNamed = std::min(leastNamed, flight.state.keeping.flownWarp);
    }
    std::printf("1.5 %% slow after 3 %%: the least figure named %gx of 19200x\n", leastNamed);
    EXPECT_GT(leastNamed, 0.0) << "a warp flown 1.5 % below, named before, is named";
    for (double since = 0.0; since < 40.0; since += 1.0 / 60.0, wall += 1.0 / 60.0) {
        flight.Frame(1.0 / 60.0);
        if (flight.state.keeping.flownWarp > 0.0) lastNamed = since;
    }
    EXPECT_LE(lastNamed, kFlownWindowSeconds) << "frames flying the warp in full again";
    EXPECT_EQ(flight.state.timeWarp, 19200.0);
}

// A frame whose sub-steps run out of integrator trial steps halves the warp, and the halved warp is the
// aim: the ordinary frames after it, which would fly the warp before, do not raise it back.
TEST(TickScheduleChanges, AFrameOutOfTrialStepsHalvesTheWarpForGood) {
    CheckedFlight flight(8192.0);
    for (int frame = 0; frame < 600; ++frame) flight.Frame(1.0 / 60.0);
    ASSERT_EQ(flight.state.timeWarp, 8192.0);
    flight.world.trialStepsPerSubStep = kFrameTrialStepBudget;
    EXPECT_TRUE(flight.Frame(1.0 / 60.0).workCapped);
    flight.world.trialStepsPerSubStep = 1;
    int32_t changes = 0;
    for (int frame = 0; frame < 3600; ++frame) {
        const FrameTickReport report = flight.Frame(1.0 / 60.0);
        if (report.warpRaised || report.warpLowered) changes += 1;
    }
    EXPECT_EQ(flight.state.timeWarp, 4096.0);
    EXPECT_EQ(flight.state.keeping.chosenWarp, 4096.0);
    EXPECT_EQ(changes, 0);
}

// Frames of 0.1 to 0.3 s for two minutes at 2048x: the readouts follow the warp flown as it moves 2 %
// at a time, and the status line is told at most four times, not at each figure the readouts show on
// the way.
TEST(TickScheduleChanges, TheWarpFlownIsSaidOnlyOnceSettled) {
    CheckedFlight flight(2048.0);
    int32_t figures = 0;
    double last = 0.0;
    for (int32_t frame = 0; frame < 600; ++frame) {
        const double seconds = 0.2 + 0.1 * std::sin(frame * 1.7);
        flight.Frame(seconds);
        if (flight.state.keeping.flownWarp != last) figures += 1, last = flight.state.keeping.flownWarp;
    }
    std::printf("frames of 0.1-0.3 s, 2048x: said %d times, %d figures, worst gap %.2f %%\n", flight.said, figures,
                100.0 * flight.check.worstGap);
    EXPECT_LE(flight.said, 4);
    EXPECT_GT(figures, flight.said) << "the readouts follow the figure on its way";
    EXPECT_LE(flight.check.worstGap, 0.03);
}

// The keys as the engineer means them, on a warp the frames lowered or one they fly in full: = never
// lowers the aim (it raises it, or keeps it while the doubled warp is still below it), - lowers the
// warp in force and is the aim, and every press counts, also several between two frames.
TEST(TickScheduleChanges, FasterNeverLowersTheAimAndEveryPressActs) {
    struct Case { const char* name; double aim, inForce; int32_t ups, downs; double warp, newAim; };
    const Case kCases[] = {
        {"= on 2400x lowered from 32768x", 32768.0, 2400.0, 1, 0, 4800.0, 32768.0},
        {"= twice in one frame on 2400x lowered from 32768x", 32768.0, 2400.0, 2, 0, 9600.0, 32768.0},
        {"= on 19200x lowered from 32768x", 32768.0, 19200.0, 1, 0, 32768.0, 32768.0},
        {"= on 1800x lowered from 2048x", 2048.0, 1800.0, 1, 0, 3600.0, 3600.0},
        {"= on 2048x flown in full", 2048.0, 2048.0, 1, 0, 4096.0, 4096.0},
        {"- on 2400x lowered from 32768x", 32768.0, 2400.0, 0, 1, 1200.0, 1200.0},
        {"- twice in one frame on 2048x", 2048.0, 2048.0, 0, 2, 512.0, 512.0},
    };
    for (const Case& c : kCases) {
        TickState state{0.0, c.aim, false, 0};
        FakeWorld world;
        AccumulateFrameTime(state, 1.0 / 60.0);
        RunFrameTicks(state, HooksFor(world));  // the aim taken
        state.timeWarp = c.inForce;             // as the schedule left it
        state.keeping.warpLeft = c.inForce;
        ShortcutLatches latches{};
        ShortcutInput input{};
        input.down[ShortcutKey_Equal] = c.ups > 0, input.presses[ShortcutKey_Equal] = c.ups;
        input.down[ShortcutKey_Minus] = c.downs > 0, input.presses[ShortcutKey_Minus] = c.downs;
        const ShortcutActions keys = DecideShortcuts(input, latches);
        state.timeWarp = ApplyWarpKeys(state.timeWarp, keys.warpUps, keys.warpDowns);
        AccumulateFrameTime(state, 1.0 / 60.0);
        EXPECT_TRUE(RunFrameTicks(state, HooksFor(world)).warpChosen) << c.name;
        EXPECT_EQ(state.timeWarp, c.warp) << c.name;
        EXPECT_EQ(state.keeping.chosenWarp, c.newAim) << c.name;
    }
}

}  // namespace
