// The tick schedule driven frame by frame through its hooks with a fake world, while a load starts
// and ends and the warp in force stays: the warp shown against what the world's clock flew, at every
// frame and once the frames after each change fill the readouts' window, and how often it is said.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/tick_schedule.h"
#include "tests/app/fake_tick_world.h"

using namespace tavrin::app;
using namespace tavrin::app::testing;

namespace {

using LoadPattern = double (*)(int32_t frame, double wall);

double Quiet(int32_t frame) { return (1.0 + 0.01 * Wobble(frame)) / 60.0; }
// 60 frames a second, then frames of 0.35 s from 20 s to 70 s.
double Load035From20(int32_t frame, double wall) { return wall >= 20.0 && wall < 70.0 ? 0.35 : Quiet(frame); }
// 60 frames a second, then frames of a quarter second from 30 s to 80 s.
double Load025From30(int32_t frame, double wall) { return wall >= 30.0 && wall < 80.0 ? 0.25 : Quiet(frame); }
// Two loads the warp in force keeps (a frame holds 4 of its ticks, and a slower warp flies no more):
// 28 frames a second from 20 s to 50 s, 27 from 80 s to 110 s.
double TwoLoadsKept(int32_t frame, double wall) {
    if (wall >= 20.0 && wall < 50.0) return 1.0 / 28.0;
    return wall >= 80.0 && wall < 110.0 ? 1.0 / 27.0 : Quiet(frame);
}
// Two loads that lower the warp: frames of 0.1 to 0.3 s from 20 s to 50 s, and of 0.35 s from 80 s to
// 110 s.
double TwoLoads(int32_t frame, double wall) {
    if (wall >= 20.0 && wall < 50.0) return 0.2 + 0.1 * Wobble(frame);
    return wall >= 80.0 && wall < 110.0 ? 0.35 : Quiet(frame);
}
// Five quiet minutes, then frames of 0.35 s for a minute.
double LoadAfterFiveMinutes(int32_t frame, double wall) { return wall >= 300.0 && wall < 360.0 ? 0.35 : Quiet(frame); }

// Frames drawn in software on a busy machine: each about `seconds` long, up to `percent` shorter or
// longer at random (the sequence `seed` names, so a row flies the same frames every time).
double Noisy(int32_t frame, double seconds, int percent, uint64_t seed) {
    return seconds * (1.0 + 0.01 * percent * RandomInPlusMinusOne(frame, seed));
}
// Frames of 0.1 s, then of 0.35 s from 60 s to 120 s, +-40 %.
double NoisyLoadFrom60(int32_t frame, double wall) {
    return Noisy(frame, wall >= 60.0 && wall < 120.0 ? 0.35 : 0.1, 40, 1);
}
// Frames of 1/30 s, then of 0.35 s from 40 s to 100 s, +-40 %.
double NoisyLoadFrom40(int32_t frame, double wall) {
    return Noisy(frame, wall >= 40.0 && wall < 100.0 ? 0.35 : 1.0 / 30.0, 40, 2);
}
// A minute of frames of 0.3 s +-50 %, then a lighter load: frames of 0.12 s +-30 %.
double LighterLoadAfterAMinute(int32_t frame, double wall) {
    return wall < 60.0 ? Noisy(frame, 0.3, 50, 3) : Noisy(frame, 0.12, 30, 3);
}
// Frames of 0.2 s +-50 %, and of 1/20 s +-50 %.
double Noisy020(int32_t frame, double) { return Noisy(frame, 0.2, 50, 4); }
double Noisy005(int32_t frame, double) { return Noisy(frame, 0.05, 50, 5); }

struct LoadRow {
    const char* name;
    double warp;                 // chosen before the first frame
    double seconds;
    LoadPattern frameSeconds;
    double changes[4];           // the wall times at which the frames change
    int32_t changeCount;
};

struct LoadFrame {
    double wallEnd;
    double seconds;
    double flown;                // by the world's clock
    double shown;                // the warp flown named after the frame, else the warp in force
    bool said;                   // the status line was told of the warp, not of a change of the warp
    bool warpChanged;            // the frame left another warp than it flew
    bool sentence;               // the status line was given a sentence (not only cleared)
    double liveFigure;           // the warp flown the status line's sentence names; 0: none
};

// Whether the status line was given a sentence after a frame, as the mission's frame gives it one.
bool SentenceSaid(const FrameTickReport& report, const TickState& state) {
    return report.warpLineTold && state.keeping.line != WarpLine_None;
}
// The line's sentences name the warps in force and chosen, never a figure of the warp flown.
double LiveFigureSaid(const TickState&) { return 0.0; }

// The clock's advance a wall second over the newest frames up to `last` that hold `seconds`.
double PaceOver(const std::vector<LoadFrame>& frames, size_t last, double seconds) {
    double wall = 0.0, flown = 0.0;
    for (size_t i = last + 1; i-- > 0 && wall < seconds;) wall += frames[i].seconds, flown += frames[i].flown;
    return flown / wall;
}

// The least and the most of the clock's paces over each second of frames (frames from the newest back,
// a second of them at a time) in the last 20 s up to `last`.
void OneSecondPaces(const std::vector<LoadFrame>& frames, size_t last, double& least, double& most) {
    least = 1e300, most = 0.0;
    double held = 0.0, wall = 0.0, flown = 0.0;
    for (size_t i = last + 1; i-- > 0 && held < 20.0;) {
        wall += frames[i].seconds, flown += frames[i].flown;
        if (wall < 1.0) continue;
        least = std::min(least, flown / wall), most = std::max(most, flown / wall);
        held += wall, wall = flown = 0.0;
    }
}

std::vector<LoadFrame> FlyLoads(const LoadRow& row) {
    FakeWorld world;
    world.keepSteps = false;
    TickState state{0.0, row.warp, false, 0};
    std::vector<LoadFrame> frames;
    double wall = 0.0;
    for (int32_t frame = 0; wall < row.seconds; ++frame) {
        const double seconds = row.frameSeconds(frame, wall), warp = state.timeWarp, before = world.time;
        AccumulateFrameTime(state, seconds);
        const FrameTickReport report = RunFrameTicks(state, HooksFor(world));
        wall += seconds;
        const double named = state.keeping.flownWarp;
        frames.push_back({wall, seconds, world.time - before, named > 0.0 ? named : state.timeWarp,
                          report.warpLineTold && !report.warpLowered && !report.warpRaised, state.timeWarp != warp,
                          SentenceSaid(report, state), LiveFigureSaid(state)});
    }
    return frames;
}

// The first frame that ends at or after `wall`.
size_t FrameAt(const std::vector<LoadFrame>& frames, double wall) {
    size_t i = 0;
    while (i + 1 < frames.size() && frames[i].wallEnd < wall) ++i;
    return i;
}

}  // namespace

// A load that starts or ends while the warp in force stays: at every frame (from a second after any
// change of the warp) the warp shown lies within the clock's one-second paces over the last 20 s, 3 %
// either side; from 22 s after each change of the frames (or of the warp) it is within 3 % of what the
// clock flew over the last 10 s; and the status line is told at most four times for each change.
TEST(TickScheduleLoads, TheWarpShownFollowsALoadAsItStartsAndEnds) {
    const LoadRow kRows[] = {
        {"60 frames a second, then frames of 0.35 s, 1024x", 1024.0, 110.0, Load035From20, {20.0, 70.0}, 2},
        {"frames of 0.25 s from 30 s to 80 s, 32768x", 32768.0, 120.0, Load025From30, {30.0, 80.0}, 2},
        {"two loads, 8192x", 8192.0, 150.0, TwoLoadsKept, {20.0, 50.0, 80.0, 110.0}, 4},
        {"two loads that lower the warp, 8192x", 8192.0, 150.0, TwoLoads, {20.0, 50.0, 80.0, 110.0}, 4},
        {"a load after five quiet minutes, 1024x", 1024.0, 400.0, LoadAfterFiveMinutes, {300.0, 360.0}, 2},
    };
    for (const LoadRow& row : kRows) {
        const std::vector<LoadFrame> frames = FlyLoads(row);
        std::printf("%s\n", row.name);
        for (int32_t c = 0; c < row.changeCount; ++c) {
            const double change = row.changes[c], next = c + 1 < row.changeCount ? row.changes[c + 1] : row.seconds;
            std::printf("  frames change at %3.0f s:", change);
            for (double after : {2.5, 10.0, 20.0, 30.0}) {
                if (change + after >= next) continue;
                const size_t i = FrameAt(frames, change + after);
                std::printf("  +%4.1f s shown %7.0fx, last 10 s %7.0fx;", after, frames[i].shown,
                            PaceOver(frames, i, 10.0));
            }
            int32_t said = 0;
            for (size_t i = FrameAt(frames, change); i < frames.size() && frames[i].wallEnd < next; ++i)
                said += frames[i].said ? 1 : 0;
            std::printf("  said %d\n", said);
            EXPECT_LE(said, 4) << row.name << ": the frames' change at " << change << " s";
        }
        // Each check's worst frame, and how many frames fail it.
        double lastWarpChange = -1e9, worstInRange = 0.0, worstAfter22 = 0.0;
        int32_t outOfRange = 0, offAfter22 = 0;
        char worstInRangeText[160] = "", worstAfter22Text[160] = "";
        for (size_t i = 0; i < frames.size(); ++i) {
            const LoadFrame& frame = frames[i];
            if (frame.warpChanged) lastWarpChange = frame.wallEnd;
            if (frame.wallEnd < 2.0 || frame.wallEnd < lastWarpChange + kNamedAfterSeconds) continue;
            double least = 0.0, most = 0.0;
            OneSecondPaces(frames, i, least, most);
            const double out = std::max({0.0, least * 0.97 / frame.shown - 1.0, frame.shown / (most * 1.03) - 1.0});
            outOfRange += out > 0.0 ? 1 : 0;
            if (out > worstInRange) {
                worstInRange = out;
                std::snprintf(worstInRangeText, sizeof worstInRangeText, "at %.2f s: shown %.0fx, the last 20 s flew "
                              "%.0fx to %.0fx a second", frame.wallEnd, frame.shown, least, most);
            }
            double lastChange = lastWarpChange;
            for (int32_t c = 0; c < row.changeCount; ++c)
                if (row.changes[c] <= frame.wallEnd) lastChange = std::max(lastChange, row.changes[c]);
            if (frame.wallEnd < lastChange + 22.0) continue;
            const double tenSeconds = PaceOver(frames, i, 10.0), off = std::fabs(frame.shown / tenSeconds - 1.0);
            offAfter22 += off > 0.03 ? 1 : 0;
            if (off > worstAfter22) {
                worstAfter22 = off;
                std::snprintf(worstAfter22Text, sizeof worstAfter22Text, "at %.2f s: shown %.0fx, the last 10 s flew "
                              "%.0fx", frame.wallEnd, frame.shown, tenSeconds);
            }
        }
        std::printf("  worst out of the one-second paces %.2f %%, worst from 22 s after a change %.2f %%\n",
                    100.0 * worstInRange, 100.0 * worstAfter22);
        EXPECT_EQ(outOfRange, 0) << row.name << ": frames out of the one-second paces, the worst " << worstInRangeText;
        EXPECT_EQ(offAfter22, 0) << row.name << ": frames off the last 10 s, the worst " << worstAfter22Text;
    }
}

// A stall of 10 s every 20.5 s at 64x, for three minutes: the window holds one stall or most of two by
// turns and the figure swings with it, but over the last minute the readouts show on average what the
// clock flew, within 3 %, and the status line is not told at each swing.
TEST(TickScheduleLoads, AStallThatRecursFurtherApartThanTheWindowIsShownAsTheClockFliesIt) {
    LoadRow row{"a stall of 10 s every 20.5 s, 64x", 64.0, 180.0,
                [](int32_t frame, double) { return frame % 631 == 630 ? 10.0 : 1.0 / 60.0; }, {}, 0};
    const std::vector<LoadFrame> frames = FlyLoads(row);
    // The newest frames that hold a minute; a readout shows over a frame's wall time what the frame
    // before it left.
    double wall = 0.0, flown = 0.0, shownSeconds = 0.0;
    int32_t said = 0, saidInTheLastMinute = 0;
    for (size_t i = frames.size(); i-- > 1;) {
        said += frames[i].said ? 1 : 0;
        if (wall >= 60.0) continue;
        saidInTheLastMinute += frames[i].said ? 1 : 0;
        wall += frames[i].seconds, flown += frames[i].flown, shownSeconds += frames[i - 1].shown * frames[i].seconds;
    }
    const double clock = flown / wall, shown = shownSeconds / wall;
    std::printf("%s: the last minute flew %.2fx, the readouts showed %.2fx on average; said %d times, %d in the last "
                "minute\n", row.name, clock, shown, said, saidInTheLastMinute);
    EXPECT_NEAR(shown / clock, 1.0, 0.03);
    EXPECT_LE(saidInTheLastMinute, 2);
}


namespace {

// Frames drawn in software, seconds-long frames of a machine far too busy, spiky frames: the patterns
// a window meets.
double Exactly15(int32_t, double) { return 1.0 / 15.0; }
// A frame in six (or eight) four or five times as long as the rest, the rest +-20 %: a window drawn in
// software on a busy machine.
template <int Every, int Milliseconds, int SpikeMilliseconds>
double Spiky(int32_t frame, double) {
    if (frame % Every == Every - 1) return SpikeMilliseconds / 1000.0;
    return Milliseconds / 1000.0 * (1.0 + 0.2 * RandomInPlusMinusOne(frame, 6));
}
// Spiky frames, three times as long from 60 s to 120 s (six busy loops beside the window).
double SpikyWithALoad(int32_t frame, double wall) {
    const double scale = wall >= 60.0 && wall < 120.0 ? 3.0 : 1.0;
    return scale * Spiky<6, 60, 280>(frame, wall);
}
double TwoSeconds20(int32_t frame, double) { return Noisy(frame, 2.0, 20, 7); }
double OneAndThreeByTurns(int32_t frame, double) { return frame % 2 == 0 ? 1.0 : 3.0; }
double OneToThree(int32_t frame, double) { return 2.0 + RandomInPlusMinusOne(frame, 8); }

// The clock's advance a wall second over the last 20 s of frames up to `last` (of the frame the 20 s
// begin in, its share), or over the frames since `since` when they hold less.
double TwentySecondPace(const std::vector<LoadFrame>& frames, size_t last, size_t since) {
    double wall = 0.0, flown = 0.0;
    for (size_t i = last + 1; i-- > since && wall < 20.0;) {
        const double share = std::min(1.0, (20.0 - wall) / frames[i].seconds);
        wall += share * frames[i].seconds, flown += share * frames[i].flown;
    }
    return flown / wall;
}

}  // namespace

// Every pattern of frames a window meets: exact, noisy (+-50 %), spiky, seconds-long, a load that starts
// and ends. From 22 s after each change of the frames, a figure of the warp flown the status line says
// lies within 10 % of the clock's pace over the last 20 s, and the readouts' figure within 3 % of it (of
// the pace since the warp last changed, from a second after it, where that is sooner); the line says at
// most four sentences for each change of the frames, and at most one a minute of frames of one
// character; the readouts' figure is not shaken at each frame.
TEST(TickScheduleLoads, OnEveryFramePatternTheLineIsTrueAndQuiet) {
    struct PatternRow {
        LoadRow row;
        double quietFrom;        // from here on the frames are of one character
    };
    const PatternRow kRows[] = {
        {{"frames of 0.1 s, of 0.35 s from 60 s to 120 s, +-40 %, 32768x", 32768.0, 210.0, NoisyLoadFrom60,
          {0.0, 60.0, 120.0}, 3}, 142.0},
        {{"frames of 1/30 s, of 0.35 s from 40 s to 100 s, +-40 %, 1024x", 1024.0, 190.0, NoisyLoadFrom40,
          {0.0, 40.0, 100.0}, 3}, 122.0},
        {{"a minute of frames of 0.3 s +-50 %, then of 0.12 s +-30 %, 4096x", 4096.0, 180.0, LighterLoadAfterAMinute,
          {0.0, 60.0}, 2}, 82.0},
        {{"four minutes of frames of 0.2 s +-50 %, 2048x", 2048.0, 240.0, Noisy020, {0.0}, 1}, 30.0},
        {{"four minutes of frames of 1/20 s +-50 %, 8192x", 8192.0, 240.0, Noisy005, {0.0}, 1}, 30.0},
        {{"four minutes of frames of exactly 1/15 s, 32768x", 32768.0, 240.0, Exactly15, {0.0}, 1}, 30.0},
        {{"frames of 60 ms +-20 %, every sixth of 280 ms, 32768x", 32768.0, 240.0, Spiky<6, 60, 280>, {0.0}, 1},
         30.0},
        {{"frames of 50 ms +-20 %, every eighth of 250 ms, 32768x", 32768.0, 240.0, Spiky<8, 50, 250>, {0.0}, 1},
         30.0},
        {{"spiky frames three times as long from 60 s to 120 s, 32768x", 32768.0, 240.0, SpikyWithALoad,
          {0.0, 60.0, 120.0}, 3}, 142.0},
        {{"15 minutes of frames of 2 s +-20 %, 8192x", 8192.0, 900.0, TwoSeconds20, {0.0}, 1}, 30.0},
        {{"five minutes of frames of 1 s and 3 s by turns, 2048x", 2048.0, 300.0, OneAndThreeByTurns, {0.0}, 1},
         30.0},
        {{"five minutes of frames of 1 to 3 s, 4096x", 4096.0, 300.0, OneToThree, {0.0}, 1}, 30.0},
    };
    std::printf("| %-64s | %-24s | %-24s | %9s | %10s | %11s |\n", "frames", "worst figure said", "worst readout",
                "sentences", "most a min", "figures/min");
    for (const PatternRow& pattern : kRows) {
        const LoadRow& row = pattern.row;
        const std::vector<LoadFrame> frames = FlyLoads(row);
        int32_t sentences[4] = {};
        double worstSaid = 0.0, worstShown = 0.0, saidAt = 0.0, shownAt = 0.0, saidFigure = 0.0, saidPace = 0.0;
        double shownFigure = 0.0, shownPace = 0.0;
        size_t sinceWarpChange = kUncountedFirstFrames;  // the first frame of the readouts' measure
        for (size_t i = 0; i < frames.size(); ++i) {
            const LoadFrame& frame = frames[i];
            int32_t change = 0;
            for (int32_t c = 0; c < row.changeCount; ++c)
                if (row.changes[c] < frame.wallEnd) change = c;
            sentences[change] += frame.sentence ? 1 : 0;
            if (frame.warpChanged) sinceWarpChange = i + 1;
            if (frame.wallEnd < row.changes[change] + 22.0) continue;
            const double pace = TwentySecondPace(frames, i, 0);
            if (frame.liveFigure > 0.0 && std::fabs(frame.liveFigure / pace - 1.0) > worstSaid)
                worstSaid = std::fabs(frame.liveFigure / pace - 1.0), saidAt = frame.wallEnd,
                saidFigure = frame.liveFigure, saidPace = pace;
            if (sinceWarpChange > i || frame.wallEnd - frames[sinceWarpChange - 1].wallEnd < kNamedAfterSeconds) continue;
            const double measure = TwentySecondPace(frames, i, sinceWarpChange);
            const double off = std::fabs(frame.shown / measure - 1.0);
            if (off > worstShown) worstShown = off, shownAt = frame.wallEnd, shownFigure = frame.shown, shownPace = measure;
        }
        // The most sentences, and figures the readouts moved to, in any minute of frames of one character.
        int32_t mostInAMinute = 0, mostFiguresInAMinute = 0;
        for (double from = pattern.quietFrom; from + 60.0 <= row.seconds; from += 1.0) {
            int32_t said = 0, figures = 0;
            for (size_t i = 1; i < frames.size(); ++i) {
                if (frames[i].wallEnd < from || frames[i].wallEnd >= from + 60.0) continue;
                said += frames[i].sentence ? 1 : 0;
                figures += frames[i].shown != frames[i - 1].shown ? 1 : 0;
            }
            mostInAMinute = std::max(mostInAMinute, said);
            mostFiguresInAMinute = std::max(mostFiguresInAMinute, figures);
        }
        char said[64] = "none", shown[64], counts[32] = "";
        if (worstSaid > 0.0)
            std::snprintf(said, sizeof said, "%4.1f %% (%.0fx/%.0fx %.0fs)", 100.0 * worstSaid, saidFigure, saidPace, saidAt);
        std::snprintf(shown, sizeof shown, "%4.1f %% (%.0fx/%.0fx %.0fs)", 100.0 * worstShown, shownFigure, shownPace,
                      shownAt);
        for (int32_t c = 0; c < row.changeCount; ++c)
            std::snprintf(counts + std::strlen(counts), sizeof counts - std::strlen(counts), c ? "+%d" : "%d",
                          sentences[c]);
        std::printf("| %-64s | %-24s | %-24s | %9s | %10d | %11d |\n", row.name, said, shown, counts, mostInAMinute,
                    mostFiguresInAMinute);
        EXPECT_LE(worstSaid, 0.10) << row.name << ": " << said;
        EXPECT_LE(worstShown, 0.03) << row.name << ": " << shown;
        for (int32_t c = 0; c < row.changeCount; ++c)
            EXPECT_LE(sentences[c], 4) << row.name << ": the frames' change at " << row.changes[c] << " s";
        EXPECT_LE(mostInAMinute, 1) << row.name << ": sentences in a minute of frames of one character";
        // The readouts' figure follows the measure 2 % at a time, not each frame's noise (frames of 1 to 3 s
        // move the measure by more than that as each comes and another leaves the window).
        EXPECT_LE(mostFiguresInAMinute, 30) << row.name << ": figures the readouts moved to in a minute";
    }
}
