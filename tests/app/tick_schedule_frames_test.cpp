// The tick schedule driven frame by frame through its hooks with a fake world, on patterns of frames
// a row injects: what the clock flies against the most any one warp flies, and the warp shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/tick_schedule.h"
#include "tests/app/fake_tick_world.h"

using namespace tavrin::app;
using namespace tavrin::app::testing;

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
double ByTurnsWithStalls(const Moment& m) { return m.frame % 2 == 0 ? 0.15 : 0.6; }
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
// Steady frames as a busy machine gives them: so many milliseconds each, up to half as much shorter or
// longer at random, and a hitch in every so many frames.
template <int Milliseconds, int HitchEvery, int HitchMilliseconds>
double SteadyWithHitches(const Moment& m) {
    if (m.frame % HitchEvery == HitchEvery - 1) return HitchMilliseconds / 1000.0;
    return Milliseconds / 1000.0 * (1.0 + 0.5 * RandomInPlusMinusOne(m.frame));
}
// 30 frames a second with 10 % jitter, and half a millisecond of each nominal sub-step's work in the
// next frame.
double HalfAMillisecondASubStep(const Moment& m) {
    return (1.0 + 0.1 * RandomInPlusMinusOne(m.frame)) / 30.0 + 0.0005 * m.lastSubSteps;
}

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
    int32_t mostChanges = -1;  // changes of the warp in force after the first minute; -1: not checked
    int32_t mostSaid = 2;      // lines told (a sentence, or cleared) after the first minute; -1: not checked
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
    int32_t changesAfterAMinute = 0;
    int32_t said = 0;          // frames that told the status line a sentence, or cleared it
    int32_t saidAfterAMinute = 0;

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
            if (state.timeWarp != warp) changes += 1, changesAfterAMinute += m.wall > 60.0 ? 1 : 0;
            if (report.warpLineTold) said += 1, saidAfterAMinute += m.wall > 60.0 ? 1 : 0;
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

    // Simulated seconds a wall second over the unpaused frames since the warp last changed, by the
    // world's clock: the pace of frames whose pattern recurs over a span the last 20 s do not hold whole.
    double FlownSinceTheWarpLastChanged() const {
        size_t first = frames.size() - 1;
        while (first > 0 && frames[first - 1].warp == frames.back().warp) first -= 1;
        double seconds = 0.0, flown = 0.0;
        for (size_t i = first; i < frames.size(); ++i)
            if (!frames[i].paused) seconds += frames[i].seconds, flown += frames[i].flown;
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
// flies on them, and every warp shown is within 3 % of the warp flown over the last 20 s, whatever the
// frames before them flew (stalls that recur swing it by about a stall's share of the 20 s). The status
// line is told at most four times in all, and twice after the first minute: frames of one character
// settle. Frames that fly a warp in full keep it; what was owed when the warp changed is never flown at
// another.
TEST(TickSchedule, TheClockFliesTheMostTheFramesAllowAndShowsWhatItFlies) {
    const WarpRow kRows[] = {
        // Two ticks of 32 sub-steps fit a frame; jitter's odd third tick is owed and caught up.
        {"60 frames a second, 1 % jitter by turns, 32768x", 32768.0, 120.0, JitterByTurns60<1>},
        {"60 frames a second, 3 % jitter by turns, 32768x", 32768.0, 120.0, JitterByTurns60<3>},
        {"60 frames a second, 1 % jitter at random, 32768x", 32768.0, 120.0, JitterAtRandom60<1>},
        {"60 frames a second, 3 % jitter at random, 32768x", 32768.0, 120.0, JitterAtRandom60<3>},
        {"60 frames a second, 1 % jitter from a hash, 32768x", 32768.0, 120.0, Jitter60},
        {"60 frames a second, 1 % jitter by turns, 19200x", 19200.0, 120.0, JitterByTurns60<1>},
        {"60 frames a second, 1 % jitter from a hash, 19200x", 19200.0, 120.0, Jitter60},
        {"60 frames a second, 1 % jitter and a stall of 2 s, 19200x", 19200.0, 90.0, Jitter60AndAStall},
        {"an hour of 60 frames a second, 1 % jitter, 19200x", 19200.0, 3600.0, Jitter60},
        {"60 frames a second, half a percent slow, 19200x", 19200.0, 300.0, HalfAPercentSlow60},
        {"3 s of frames 3 % slow, 19200x", 19200.0, 120.0, ThreePercentSlowFor3},
        {"frames 3 % slow for good, 19200x", 19200.0, 90.0, ThreePercentSlowFromFive},
        // Stalls that recur: the ticks beyond the 29 that may stay owed are given up at each.
        {"0.5 s lost in every second, 2048x", 2048.0, 180.0, QuickThenAStall<30, 500>},
        {"9 frames of 1/60 s then a stall of 0.6 s, 2048x", 2048.0, 180.0, QuickThenAStall<9, 600>},
        {"9 frames of 1/60 s then a stall of 0.6 s, 4096x", 4096.0, 180.0, QuickThenAStall<9, 600>},
        {"9 frames of 1/60 s then a stall of 0.6 s, 32768x", 32768.0, 180.0, QuickThenAStall<9, 600>},
        {"59 frames of 1/60 s then a stall of 0.5 s, 4096x", 4096.0, 180.0, QuickThenAStall<59, 500>},
        {"19 frames of 1/20 s then a stall of 0.6 s, 4096x", 4096.0, 180.0, QuickThenAStall<19, 600, 20>},
        {"a stall of 2 s every 5 s, 64x", 64.0, 180.0, QuickThenAStall<180, 2000>},
        {"a stall of 2 s every 10 s, 64x", 64.0, 180.0, QuickThenAStall<480, 2000>},
        {"a stall of 2 s every 15 s, 64x", 64.0, 180.0, QuickThenAStall<780, 2000>},
        {"a stall of 2 s every 21 s, 64x", 64.0, 180.0, QuickThenAStall<1140, 2000>},
        // 8 s of every 30 s the last 20 s hold no stall and fly the warp in full: the figure is cleared
        // then, as after frames of a second that left the window, and named again with the next stall.
        {"a stall of 2 s every 30 s, 64x", 64.0, 180.0, QuickThenAStall<1680, 2000>, NeverPaused, 0.0, -1, -1},
        // A stall of half the window: its one bucket moves the window's edge by 10 s, and the measure
        // over all the frames since swings with each stall; the figure still moves with it.
        {"a stall of 10 s every 20.5 s, 64x", 64.0, 180.0, QuickThenAStall<630, 10000>, NeverPaused, 0.0, -1, -1},
        {"a stall of 10 s every 20.5 s, 2048x", 2048.0, 180.0, QuickThenAStall<630, 10000>, NeverPaused, 0.0, -1, -1},
        {"frames of 0.15 s and stalls of 0.6 s by turns, 2048x", 2048.0, 180.0, ByTurnsWithStalls},
        {"frames of 0.15 s and stalls of 0.6 s by turns, 32768x", 32768.0, 180.0, ByTurnsWithStalls},
        {"a hitch of 0.1 s every fifth frame at 120 a second, 4096x", 4096.0, 180.0, HitchEveryFifth},
        {"a stall of 0.25 s every tenth frame at 120 a second, 4096x", 4096.0, 180.0, StallEveryTenth},
        {"frames of 18 and 14 ticks by turns after a hitch, 2048x", 2048.0, 180.0, ByTurnsAboutTheFastest},
        {"frames of 0.05 s and 1/120 s by turns, 8192x", 8192.0, 180.0, Alternating},
        // A frame flies 64 ticks at most: frames over about half a second fly no warp in full.
        {"frames of 0.4 s, 2048x", 2048.0, 120.0, Frames040},
        {"frames of 0.29 s, 1024x", 1024.0, 120.0, Frames029},
        {"frames of 1 s, 1x", 1.0, 120.0, Frames1},
        {"frames of 1 s, 16x", 16.0, 120.0, Frames1},
        {"frames of 1 s, 600x", 600.0, 120.0, Frames1},
        {"frames of 1 s, 2048x", 2048.0, 120.0, Frames1},
        // Load that ends: the warp chosen is back within 5 s.
        {"30 s of frames of 0.1-0.3 s, then 60 a second, 2048x", 2048.0, 70.0, LoadInTheMiddle, NeverPaused, 45.0},
        {"30 s of load with quiet spells, then 60 a second, 2048x", 2048.0, 70.0, LoadWithQuietSpells, NeverPaused,
         45.0},
        {"frames of 0.1 s from 5 s to 25 s, paused for 5 s of them, 8192x", 8192.0, 60.0, SlowFromFive,
         PausedFromSixToEleven, 30.0},
        {"frames slowed by their own work, 8192x", 8192.0, 240.0, WorkBound},
        // Steady frames hold one warp: noise of a few percent changes none, nor undoes a change.
        {"33 ms frames +-50 %, a hitch of 0.15 s in 200, 19200x", 19200.0, 600.0, SteadyWithHitches<33, 200, 150>,
         NeverPaused, 0.0, 2},
        {"30 frames a second slowed by 0.5 ms of work a sub-step, 8192x", 8192.0, 600.0, HalfAMillisecondASubStep,
         NeverPaused, 0.0, 2},
        {"100 ms frames +-50 %, 4096x", 4096.0, 600.0, SteadyWithHitches<100, 1000000, 0>, NeverPaused, 0.0, 2},
        {"140 ms frames +-50 %, 4096x", 4096.0, 600.0, SteadyWithHitches<140, 1000000, 0>, NeverPaused, 0.0, 2},
        {"40 ms frames +-50 %, a hitch of 0.3 s in 100, 2048x", 2048.0, 600.0, SteadyWithHitches<40, 100, 300>,
         NeverPaused, 0.0, 2},
    };
    std::printf("| %-62s | %7s | %9s | %9s | %9s | %9s | %7s | %7s | %7s | %5s | %7s |\n", "frames", "chosen",
                "one warp", "flown 20 s", "since", "shown", "in force", "changes", "after 1m", "said", "after 1m");
    for (const WarpRow& row : kRows) {
        WarpFlight flight(row.warp);
        flight.Fly(row);
        double bestWarp = 0.0;
        const double best = MostOneWarpFlies(row, bestWarp);
        const double flown = flight.FlownOverTheLastTwentySeconds();
        const double shown = flight.frames.back().shown;
        const double sinceChange = flight.FlownSinceTheWarpLastChanged();
        std::printf("| %-62s | %6gx | %8.5gx | %8.5gx | %8.5gx | %8.5gx | %6gx | %7d | %7d | %5d | %7d |\n", row.name,
                    row.warp, best, flown, sinceChange, shown, flight.state.timeWarp, flight.changes,
                    flight.changesAfterAMinute, flight.said, flight.saidAfterAMinute);
        EXPECT_GE(flown, 0.95 * best) << row.name << ": " << bestWarp << "x flies " << best << "x";
        EXPECT_NEAR(shown / flown, 1.0, 0.03) << row.name << ": shown " << shown << "x, flown " << flown
                                              << "x over 20 s, " << sinceChange << "x since the warp last changed";
        if (row.mostSaid >= 0) {
            EXPECT_LE(flight.saidAfterAMinute, row.mostSaid) << row.name << ": the warp kept was said again and again";
            EXPECT_LE(flight.said, 4) << row.name << ": the line was told more than four times for one change";
        }
        EXPECT_EQ(flight.state.keeping.chosenWarp, row.warp) << row.name << ": the aim is the engineer's";
        EXPECT_LE(flight.MostTicksFlownOfAnotherWarp(), 1.0) << row.name << ": ticks owed at another warp were flown";
        if (row.mostChanges >= 0) {
            EXPECT_LE(flight.changesAfterAMinute, row.mostChanges) << row.name;
        }
        for (const FlownFrame& frame : flight.frames) {
            if (row.backBy > 0.0 && frame.wallEnd >= row.backBy) {
                EXPECT_EQ(frame.warpLeft, row.warp) << row.name << ": at " << frame.wallEnd << " s";
            }
        }
    }
}
