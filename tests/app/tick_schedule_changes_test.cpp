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
        if (report.warpLowered || report.warpRaised || report.workCapped) check.Change();
        else if (report.warpChosen || (counted && frames == kUncountedFirstFrames)) check.Change();
        if (counted && !state.paused && !report.warpLowered && !report.warpRaised && !report.workCapped)
            check.Frame(seconds, world.time - before, Shown(state));
        if (report.warpFlownNamed) said += 1;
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

}  // namespace
