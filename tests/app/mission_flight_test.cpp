// Flies built-in missions headless through the frame's simulation work, the
// way the workspace frame loop does at 60 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/mission_runtime.h"
#include "app/shortcuts.h"
#include "app/tick_schedule.h"
#include "engine/core/world_step.h"
#include "engine/scene/simulation_scene.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "tests/app/no_keys.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::app;
using tavrin::engine::core::Vec3;

namespace {

using tavrin::app::testing::kNoKeys;

double CraftRadiusMetres(const MissionRuntime& mission) {
    const auto* craft = tavrin::engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    const auto* earth = tavrin::engine::scene::FindSceneBody(mission.scene, mission.referenceBodyId);
    const Vec3 d = craft->position - earth->position;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * mission.scene.world.settings.metresPerUnit;
}

double CraftSpeedMetresPerSecond(const MissionRuntime& mission) {
    const auto* craft = tavrin::engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    const auto* earth = tavrin::engine::scene::FindSceneBody(mission.scene, mission.referenceBodyId);
    const Vec3 v = craft->velocity - earth->velocity;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * mission.scene.world.settings.metresPerUnit;
}

TEST(ShellFlight, EarthOrbitAtWarpSixteenForThreeMinutes) {
    auto mission = StartMission("earth-orbit");
    ASSERT_EQ(mission->missionId, "earth-orbit");
    EXPECT_TRUE(mission->ticks.paused);
    EXPECT_EQ(mission->ticks.timeWarp, 1.0);
    // Paused frames drain wall time without moving the clock.
    for (int i = 0; i < 30; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    EXPECT_EQ(mission->scene.world.settings.time, 0.0);

    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 16.0;
    const double r0 = CraftRadiusMetres(*mission);
    // 675 frames of 1/60 s: 1350 ticks of 16/120 s = 180 simulated seconds.
    int32_t ticks = 0;
    for (int i = 0; i < 675; ++i) ticks += AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9).ticksRun;
    EXPECT_EQ(ticks, 1350);
    EXPECT_NEAR(mission->scene.world.settings.time, 180.0, 1e-6);
    EXPECT_EQ(mission->ticks.timeWarp, 16.0);  // well inside the budget

    // A circular orbit 600 km up: the radius holds and the speed is the
    // circular speed sqrt(mu / r) of the vis-viva equation.
    const double r = CraftRadiusMetres(*mission);
    EXPECT_NEAR(r, r0, 2000.0);
    EXPECT_NEAR(r, 6371e3 + 600e3, 20e3);
    const double circular = std::sqrt(3.986004418e14 / r);
    EXPECT_NEAR(CraftSpeedMetresPerSecond(*mission), circular, 0.005 * circular);

    // Trails: one point on resuming, then one every fourth tick.
    EXPECT_GE(mission->trailCount, 2);
    EXPECT_EQ(mission->renderScene->trails[1].count, 1 + 1350 / 4);
    EXPECT_GE(mission->highestClock, 180.0);

    ResetMissionRun(*mission);
    EXPECT_EQ(mission->scene.world.settings.time, 0.0);
    EXPECT_TRUE(mission->ticks.paused);
    EXPECT_EQ(mission->renderScene->trails[1].count, 0);
    EXPECT_NEAR(CraftRadiusMetres(*mission), r0, 1e-6);
}

TEST(ShellFlight, PilotKeysDriveTheEngineAndMarkBurns) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    bool keys[PilotControl_Count] = {};
    keys[PilotControl_ThrottleUp] = true;
    for (int i = 0; i < 120; ++i) AdvanceMissionFrame(*mission, keys, 1.0 / 60.0);
    EXPECT_NEAR(mission->pilot.throttle, 0.7, 1e-9);
    const auto* craft = tavrin::engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    ASSERT_TRUE(craft->engineLinked);
    const auto& engine = mission->scene.world.engines[craft->engineIndex];
    EXPECT_FALSE(engine.engineOn);
    EXPECT_NEAR(engine.throttle, 0.7, 1e-9);

    const int32_t eventsBefore = mission->events.count;
    bool fire[PilotControl_Count] = {};
    fire[PilotControl_FireWhileHeld] = true;
    for (int i = 0; i < 10; ++i) AdvanceMissionFrame(*mission, fire, 1.0 / 60.0);
    EXPECT_TRUE(mission->scene.world.engines[craft->engineIndex].engineOn);
    for (int i = 0; i < 10; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    // The burn's start and its end.
    EXPECT_EQ(mission->events.count, eventsBefore + 2);
}

// Frames of 1/60 s at the largest warp: two ticks of 55 sub-steps each do not fit a frame. The first
// frames keep the warp, owing what they could not fly; once the 5 s a warp is judged on have passed,
// it comes down to the warp that flies the most on them, and the status line says so.
TEST(ShellFlight, LargestWarpIsLoweredToTheBudget) {
    auto mission = StartMission("earth-orbit");
    for (int frame = 0; frame < kUncountedFirstFrames; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 32768.0;
    int frames = 0;
    for (; frames < 600 && mission->ticks.timeWarp == 32768.0; ++frames) {
        const FrameTickReport report = AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        EXPECT_LE(report.nominalSubSteps, 64) << frames;
        EXPECT_EQ(report.warpLowered, mission->ticks.timeWarp != 32768.0) << frames;
    }
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, (kRecentSeconds + 1.0) * 60.0);
    // Two ticks a frame of 32 sub-steps of 5 s: the warp a whole frame's budget keeps, and the status says so.
    EXPECT_EQ(mission->ticks.timeWarp, 19200.0);
    EXPECT_STREQ(mission->ui->statusText, "Time warp lowered to 19200x of the 32768x chosen: the frames could not keep up.");
    EXPECT_EQ(mission->ui->statusKind, tavrin::workspace::StatusKind_Failure);
}

// The real flight at 60 frames a second with one slow frame: a stall in the flight, or the mission's
// first frame loading its models with the warp set before it. The warp stays, and ten seconds on the
// world's clock runs at it. What a stall of 2 s gave up (its ticks beyond those its budget flies and
// the 29 that stay owed) is named in the warp flown while it lies in the last 20 s; nothing is said
// once it has left them.
TEST(ShellFlight, AStallDoesNotLowerTheWarp) {
    struct Case { const char* name; double warp; int stallFrame; double stallSeconds; };
    const Case kCases[] = {
        {"a stall of 0.3 s at 2048x", 2048.0, 60, 0.3},
        {"a stall of 2 s at 8192x", 8192.0, 60, 2.0},
        {"a first frame of 0.55 s at 8192x", 8192.0, 0, 0.55},
    };
    const double pace = 1.0 / 60.0;
    for (const Case& c : kCases) {
        auto mission = StartMission("earth-orbit");
        SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = c.warp;
        const int frames = c.stallFrame + 1 + 1200;
        for (int frame = 0; frame < frames; ++frame) {
            const FrameTickReport report =
                AdvanceMissionFrame(*mission, kNoKeys, frame == c.stallFrame ? c.stallSeconds : pace);
            EXPECT_FALSE(report.warpLowered) << c.name << ", frame " << frame;
        }
        const double startClock = mission->scene.world.settings.time;
        for (int frame = 0; frame < 120; ++frame) AdvanceMissionFrame(*mission, kNoKeys, pace);
        const double flown = (mission->scene.world.settings.time - startClock) / (120 * pace);
        EXPECT_EQ(mission->ticks.timeWarp, c.warp) << c.name;
        EXPECT_NEAR(flown / c.warp, 1.0, 0.02) << c.name << ": flown " << flown;
        EXPECT_LT(mission->ticks.accumulatorSeconds, kTickSeconds) << c.name;
        EXPECT_STREQ(mission->ui->statusText, "") << c.name;
    }
}

// The warp flown a line names ("..., 1260x flown: ..."); 0 when it names none, as every status line
// of the warp kept.
double FlownInLine(const char* line) {
    const std::string text = line;
    const size_t flown = text.find("x flown");
    if (flown == std::string::npos) return 0.0;
    size_t start = flown;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '.')) --start;
    return std::atof(text.substr(start, flown - start).c_str());
}

bool Begins(const char* text, const char* start) { return std::string(text).rfind(start, 0) == 0; }

// A warp the frames lowered is said, with the warp chosen, for as long as it stands: through 20 s of
// quarter-second frames, of whose 30 ticks 1800x flies 21 (1260x, more than 1200x flown in full); the
// line names no warp flown, the readouts do, and over every stretch the world's clock runs at the one
// they name. Once the frames are fast again the warp goes back up to the one chosen within 5 s and the
// line goes with it. A warp the engineer sets ends the line too, and becomes the aim.
TEST(ShellFlight, ALoweredWarpNamesBothWarpsUntilRaisedBackOrSetByHand) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 2048.0;
    const double clock = mission->scene.world.settings.time;
    // Flies frames of a given length for a time; returns the warp the world's clock flew at.
    auto fly = [&](double frameSeconds, double seconds) {
        const double start = mission->scene.world.settings.time;
        const int frames = static_cast<int>(std::lround(seconds / frameSeconds));
        for (int frame = 0; frame < frames; ++frame) AdvanceMissionFrame(*mission, kNoKeys, frameSeconds);
        return (mission->scene.world.settings.time - start) / (frames * frameSeconds);
    };
    EXPECT_NEAR(fly(1.0 / 60.0, 2.0) / 2048.0, 1.0, 0.02);
    ASSERT_GT(mission->scene.world.settings.time, clock);
    fly(0.25, 10.0);  // the lowering decided
    EXPECT_EQ(mission->ticks.timeWarp, 1800.0);
    EXPECT_TRUE(Begins(mission->ui->statusText, "Time warp lowered to 1800x of the 2048x chosen"))
        << mission->ui->statusText;
    EXPECT_TRUE(mission->ui->statusStanding);
    const double slow = fly(0.25, 20.0);
    EXPECT_NEAR(slow / 1260.0, 1.0, 0.02);
    EXPECT_STREQ(mission->ui->statusText,
                 "Time warp lowered to 1800x of the 2048x chosen: the frames could not keep up.");
    EXPECT_NEAR(mission->ticks.keeping.flownWarp / slow, 1.0, 0.03);
    EXPECT_TRUE(mission->ui->statusStanding);
    EXPECT_EQ(mission->ticks.timeWarp, 1800.0);
    // Fast frames again: within 5 s the warp is back at the one chosen, and nothing is said.
    fly(1.0 / 60.0, 5.0);
    EXPECT_EQ(mission->ticks.timeWarp, 2048.0);
    EXPECT_STREQ(mission->ui->statusText, "");
    EXPECT_FALSE(mission->ui->statusStanding);
    EXPECT_NEAR(fly(1.0 / 60.0, 10.0) / 2048.0, 1.0, 0.02);
    EXPECT_EQ(mission->ticks.keeping.flownWarp, 0.0);

    // Lowered again; the engineer presses -: the warp is theirs (900x, which these frames fly in
    // full), and the line is no news.
    fly(0.25, 20.0);
    ASSERT_EQ(mission->ticks.timeWarp, 1800.0);
    ShortcutLatches latches{};
    ShortcutInput input{};
    input.down[ShortcutKey_Minus] = true;
    const ShortcutActions keys = DecideShortcuts(input, latches);
    mission->ticks.timeWarp = ApplyWarpKeys(mission->ticks.timeWarp, keys.warpUps, keys.warpDowns);
    AdvanceMissionFrame(*mission, kNoKeys, 0.25);
    EXPECT_EQ(mission->ticks.timeWarp, 900.0);
    EXPECT_EQ(mission->ticks.keeping.chosenWarp, 900.0);
    EXPECT_EQ(mission->ticks.keeping.flownWarp, 0.0);
    EXPECT_STREQ(mission->ui->statusText, "");
    EXPECT_FALSE(mission->ui->statusStanding);
    // A line written since is never taken back for it.
    mission->ticks.timeWarp = 32768.0;
    for (int frame = 0; frame < 1200 && mission->ticks.timeWarp == 32768.0; ++frame)
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    ASSERT_TRUE(mission->ui->statusStanding);
    tavrin::workspace::SetStatusLine(*mission->ui, tavrin::workspace::StatusKind_Success, "Wrote a.csv");
    mission->ticks.timeWarp = 1.0;
    AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    EXPECT_STREQ(mission->ui->statusText, "Wrote a.csv");
}

// A raise that stops short of the warp chosen keeps the line, with the warp it reached: the warp
// shown is still below the engineer's. 15 s of frames of a quarter second lower 32768x to 2400x (16 of their
// 30 ticks of 20 s: 1280x, as much as 19200x, 9600x and 4800x fly); 60 frames a second fly 19200x,
// not 32768x.
TEST(ShellFlight, ARaiseThatStopsShortOfTheWarpChosenKeepsTheLine) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 32768.0;
    for (int frame = 0; frame < 60; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 0.25);
    ASSERT_EQ(mission->ticks.timeWarp, 2400.0);
    ASSERT_STREQ(mission->ui->statusText,
                 "Time warp lowered to 2400x of the 32768x chosen: the frames could not keep up.");
    EXPECT_NEAR(mission->ticks.keeping.flownWarp / 1280.0, 1.0, 0.03);
    int raisedAt = -1;
    for (int frame = 0; frame < 600; ++frame)
        if (AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0).warpRaised && raisedAt < 0) raisedAt = frame;
    EXPECT_GE(raisedAt, 0);
    EXPECT_EQ(mission->ticks.timeWarp, 19200.0);
    EXPECT_EQ(mission->ticks.keeping.chosenWarp, 32768.0);
    EXPECT_STREQ(mission->ui->statusText,
                 "Time warp lowered to 19200x of the 32768x chosen: the frames could not keep up.");
    EXPECT_TRUE(mission->ui->statusStanding);
}

// Frames of a second fly 64 ticks of the 120 they bring, at any warp up to 600x: no slower warp flies
// more at 1x and 16x, 2048x comes down to 600x (as much as 1200x flies, 32 ticks of 10 s). The readouts
// name the warp the world's clock flies; the status line says the clock flies short of the warp, or
// that it was lowered, and names no warp flown. Frames of 1/60 s again end the line once the frames of
// a second have left the last 20 s, or the warp is raised back.
TEST(ShellFlight, FramesTooLongForAnyWarpNameTheWarpFlown) {
    struct Case { const char* name; double warp; double shownWarp; const char* line; };
    const Case kCases[] = {
        {"1x", 1.0, 1.0,
         "The clock flies short of the 1x time warp: the frames could not keep up, and no slower warp flies more; "
         "RATE shows what it flies."},
        {"16x", 16.0, 16.0,
         "The clock flies short of the 16x time warp: the frames could not keep up, and no slower warp flies more; "
         "RATE shows what it flies."},
        {"2048x", 2048.0, 600.0, "Time warp lowered to 600x of the 2048x chosen: the frames could not keep up."},
    };
    for (const Case& c : kCases) {
        auto mission = StartMission("earth-orbit");
        SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = c.warp;
        for (int frame = 0; frame < 30; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0);
        const double start = mission->scene.world.settings.time;
        for (int frame = 0; frame < 10; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0);
        const double flown = (mission->scene.world.settings.time - start) / 10.0;
        EXPECT_NEAR(flown / (c.shownWarp * 64.0 / 120.0), 1.0, 1e-6) << c.name << ": flown " << flown;
        EXPECT_EQ(mission->ticks.timeWarp, c.shownWarp) << c.name;
        EXPECT_NEAR(mission->ticks.keeping.flownWarp / flown, 1.0, 0.01) << c.name;
        EXPECT_STREQ(mission->ui->statusText, c.line) << c.name;
        EXPECT_TRUE(mission->ui->statusStanding) << c.name;
        for (int frame = 0; frame < 1260; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        EXPECT_EQ(mission->ticks.timeWarp, c.warp) << c.name;
        EXPECT_EQ(mission->ticks.keeping.flownWarp, 0.0) << c.name;
        EXPECT_STREQ(mission->ui->statusText, "") << c.name;
    }
}

// A load that starts and ends at 1024x (frames of 0.35 s, which fly 780x, between 60 a second): the
// readouts follow the warp flown on its way and settle at what the load flies; the status line says
// once that the clock flies short, naming no figure, and goes once the load has left the window.
TEST(ShellFlight, ALoadIsSaidOnceAndItsFigureLeftToTheReadouts) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 1024.0;
    for (int frame = 0; frame < 1200; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    ASSERT_STREQ(mission->ui->statusText, "");
    std::string line;
    int32_t lines = 0, figures = 0;
    double figure = 0.0;
    const auto frame = [&](double seconds) {
        AdvanceMissionFrame(*mission, kNoKeys, seconds);
        if (line != mission->ui->statusText) lines += 1, line = mission->ui->statusText;
        if (mission->ticks.keeping.flownWarp != figure) figures += 1, figure = mission->ticks.keeping.flownWarp;
    };
    for (int i = 0; i < 143; ++i) frame(0.35);  // 50 s
    EXPECT_EQ(mission->ticks.timeWarp, 1024.0);
    EXPECT_TRUE(Begins(line.c_str(), "The clock flies short of the 1024x time warp: ")) << line;
    EXPECT_EQ(FlownInLine(line.c_str()), 0.0) << line;
    EXPECT_NEAR(mission->ticks.keeping.flownWarp / 780.0, 1.0, 0.01) << "the figure the readouts show";
    EXPECT_EQ(lines, 1) << "said once";
    EXPECT_GT(figures, lines) << "the readouts followed the figure on its way";
    std::printf("a load at 1024x: %d lines said, %d figures shown, the last \"%s\"\n", lines, figures, line.c_str());
    lines = 0;
    for (int i = 0; i < 1800; ++i) frame(1.0 / 60.0);  // 30 s
    EXPECT_EQ(mission->ticks.keeping.flownWarp, 0.0);
    EXPECT_STREQ(mission->ui->statusText, "");
    EXPECT_EQ(lines, 1) << "said once as it goes";
}

// A warp chosen again by hand while paused, after a warp flown was named, is measured afresh: nothing
// is named of it while paused, and once the frames have flown it 5 s the status line says again that
// the clock flies short of it, not before.
TEST(ShellFlight, AWarpChosenAgainWhilePausedIsMeasuredAfresh) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 10.0;
    for (int frame = 0; frame < 10; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0);
    const char* const line = "The clock flies short of the 10x time warp: the frames could not keep up, and no slower "
                             "warp flies more; RATE shows what it flies.";
    ASSERT_STREQ(mission->ui->statusText, line);
    SetMissionPaused(*mission, true);
    AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    for (double warp : {20.0, 10.0}) {
        mission->ticks.timeWarp = warp;
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        EXPECT_EQ(mission->ticks.keeping.chosenWarp, warp);
        EXPECT_EQ(mission->ticks.keeping.flownWarp, 0.0) << warp << "x: nothing is flown at it yet";
        EXPECT_STREQ(mission->ui->statusText, "") << warp << "x";
    }
    SetMissionPaused(*mission, false);
    int frames = 0;
    for (; frames < 10 && mission->ui->statusText[0] == '\0'; ++frames) AdvanceMissionFrame(*mission, kNoKeys, 1.0);
    EXPECT_EQ(frames, kRecentSeconds);
    EXPECT_STREQ(mission->ui->statusText, line);
    EXPECT_NEAR(mission->ticks.keeping.flownWarp, 10.0 * 64.0 / 120.0, 0.01);
}

// Earth orbit flying with `warp` chosen, after `frames` frames of `frameSeconds` each: by then the frames
// have lowered the warp, or the clock flies short of it.
std::unique_ptr<MissionRuntime> FlownAtWarp(double warp, int frames, double frameSeconds) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = warp;
    for (int frame = 0; frame < frames; ++frame) AdvanceMissionFrame(*mission, kNoKeys, frameSeconds);
    return mission;
}

// While the clock is paused nothing is flown: no readout names a warp flown and no line says the
// frames could not keep up, however long it stays paused; once it flies again the line that the warp
// was lowered is said again, the warp being still the schedule's. A warp lowered with none flown named
// (19200x of 32768x on frames of 1/60 s), and a warp flown named too (frames of a second at 2048x: 600x,
// 320x flown).
TEST(ShellFlight, APausedClockSaysNoWarpFlownNorThatTheFramesCouldNotKeepUp) {
    struct Case { const char* name; double warp; double frameSeconds; int frames; const char* line; };
    const Case kCases[] = {
        {"32768x on frames of 1/60 s", 32768.0, 1.0 / 60.0, 600,
         "Time warp lowered to 19200x of the 32768x chosen: the frames could not keep up."},
        {"2048x on frames of 1 s", 2048.0, 1.0, 30,
         "Time warp lowered to 600x of the 2048x chosen: the frames could not keep up."},
    };
    for (const Case& c : kCases) {
        auto mission = FlownAtWarp(c.warp, c.frames, c.frameSeconds);
        ASSERT_STREQ(mission->ui->statusText, c.line) << c.name;
        SetMissionPaused(*mission, true);
        for (int frame = 0; frame < 600; ++frame) {
            AdvanceMissionFrame(*mission, kNoKeys, frame % 2 == 0 ? 1.0 / 60.0 : 1.0);
            ASSERT_EQ(mission->ticks.keeping.flownWarp, 0.0) << c.name << ", paused frame " << frame;
            ASSERT_EQ(std::string(mission->ui->statusText).find("could not keep up"), std::string::npos)
                << c.name << ", paused frame " << frame << ": " << mission->ui->statusText;
        }
        SetMissionPaused(*mission, false);
        AdvanceMissionFrame(*mission, kNoKeys, c.frameSeconds);
        EXPECT_STREQ(mission->ui->statusText, c.line) << c.name << ": said again once flown";
    }
}

// At resume the line says nothing of the frames before the pause that the frames since have not shown.
// A warp the frames lowered (1200x of 2048x on frames of 0.4 s), then 1800x set by hand while paused and
// flown on frames of 1/60 s: never said to be the frames' doing, paused or not, and raised to the aim
// within 5 s with nothing said. The clock flying short of 16x (frames of a second), then frames of 1/60 s
// after the pause: the readouts name the frames before it while they stay in the window, the line never
// says the clock flies short.
TEST(ShellFlight, AtResumeNothingIsSaidOfTheFramesBeforeThePause) {
    struct Case { const char* name; double warp, frameSeconds; int frames; double setWhilePaused; const char* line; };
    const Case kCases[] = {
        {"1800x set by hand while paused, lowered to 1200x of 2048x", 2048.0, 0.4, 60, 1800.0,
         "Time warp lowered to 1200x of the 2048x chosen: the frames could not keep up."},
        {"1800x set by hand while flying, lowered to 1200x of 2048x", 2048.0, 0.4, 60, -1800.0,
         "Time warp lowered to 1200x of the 2048x chosen: the frames could not keep up."},
        {"16x flown short, then quick frames", 16.0, 1.0, 30, 0.0,
         "The clock flies short of the 16x time warp: the frames could not keep up, and no slower warp flies more; "
         "RATE shows what it flies."},
    };
    for (const Case& c : kCases) {
        auto mission = FlownAtWarp(c.warp, c.frames, c.frameSeconds);
        ASSERT_STREQ(mission->ui->statusText, c.line) << c.name;
        if (c.setWhilePaused >= 0.0) {
            SetMissionPaused(*mission, true);
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            if (c.setWhilePaused > 0.0) mission->ticks.timeWarp = c.setWhilePaused;
            for (int frame = 0; frame < 60; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            EXPECT_STREQ(mission->ui->statusText, "") << c.name;
            SetMissionPaused(*mission, false);
        } else {
            mission->ticks.timeWarp = -c.setWhilePaused;
        }
        double named = 0.0;
        int raisedAt = -1;
        for (int frame = 0; frame < 1800; ++frame) {
            const FrameTickReport report = AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            if (report.warpRaised && raisedAt < 0) raisedAt = frame;
            if (mission->ticks.keeping.flownWarp > 0.0) named = (frame + 1) / 60.0;
            ASSERT_STREQ(mission->ui->statusText, "") << c.name << ", " << (frame + 1) / 60.0 << " s after";
        }
        EXPECT_EQ(mission->ticks.timeWarp, c.warp) << c.name;
        if (c.warp == 16.0) {
            EXPECT_GT(named, 2.0 * kRecentSeconds) << c.name << ": the readouts named the frames before the pause";
        } else {
            EXPECT_GE(raisedAt, 0) << c.name;
            EXPECT_LE(raisedAt, (kRecentSeconds + 1.0) * 60) << c.name;
        }
    }
}

// A restart of the run keeps the lowered warp and the warp chosen: the frames raise it back as before.
TEST(ShellFlight, ARestartKeepsTheWarpChosen) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 2048.0;
    for (int frame = 0; frame < 60; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    for (int frame = 0; frame < 40; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 0.25);
    ASSERT_EQ(mission->ticks.timeWarp, 1800.0);
    ResetMissionRun(*mission);
    EXPECT_EQ(mission->ticks.timeWarp, 1800.0);
    EXPECT_TRUE(mission->ticks.paused);
    SetMissionPaused(*mission, false);
    for (int frame = 0; frame < 420; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    EXPECT_EQ(mission->ticks.timeWarp, 2048.0);
    EXPECT_STREQ(mission->ui->statusText, "");
}

// A restart (F) after frames of a second named 320x flown at 600x of 2048x, left paused at T+0: the new
// run has flown nothing, so no readout names a warp flown, however long it stays paused, and no line
// says the frames could not keep up. Once it flies, the line says the warp is lowered again, and its own
// frames of a second make the readouts name 320x again; no line names it.
TEST(ShellFlight, ARestartLeftPausedNamesNothingOfTheLastRun) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 2048.0;
    for (int frame = 0; frame < 30; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0);
    ASSERT_NEAR(mission->ticks.keeping.flownWarp, 320.0, 320.0 * 0.03);
    ASSERT_STREQ(mission->ui->statusText, "Time warp lowered to 600x of the 2048x chosen: the frames could not keep up.");
    ResetMissionRun(*mission);
    for (int frame = 0; frame < 600; ++frame) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        ASSERT_EQ(mission->ticks.keeping.flownWarp, 0.0) << frame;
        ASSERT_EQ(FlownInLine(mission->ui->statusText), 0.0) << mission->ui->statusText;
    }
    EXPECT_STREQ(mission->ui->statusText, "");
    EXPECT_EQ(mission->scene.world.settings.time, 0.0);
    SetMissionPaused(*mission, false);
    for (int frame = 0; frame < kUncountedFirstFrames + 1; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    EXPECT_STREQ(mission->ui->statusText, "Time warp lowered to 600x of the 2048x chosen: the frames could not keep up.");
    for (int frame = 0; frame < 10; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0);
    EXPECT_NEAR(mission->ticks.keeping.flownWarp, 320.0, 320.0 * 0.03);
    EXPECT_STREQ(mission->ui->statusText, "Time warp lowered to 600x of the 2048x chosen: the frames could not keep up.");
}

// The real flight on frames of 1/7.5 s at the largest warp comes down to 2400x (16 ticks of 4 sub-steps
// a frame). = pressed through the shortcut handling then doubles the warp in force and leaves the aim
// at the engineer's 32768x; 4800x flies 8 ticks of 40 s a frame, as much as 2400x, so it stays, and from
// a second on the warp shown names what the world's clock flies, with no wall time owed. The warp is
// the engineer's, not the frames' doing: the line says only that the clock flies short of it.
TEST(ShellFlight, FasterFromALoweredWarpKeepsTheAimAndShowsTheWarpFlown) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 32768.0;
    const double frameSeconds = 1.0 / 7.5;
    for (int frame = 0; frame < 120; ++frame) AdvanceMissionFrame(*mission, kNoKeys, frameSeconds);
    ASSERT_EQ(mission->ticks.timeWarp, 2400.0);
    ShortcutLatches latches{};
    ShortcutInput input{};
    input.down[ShortcutKey_Equal] = true;
    input.presses[ShortcutKey_Equal] = 1;
    const ShortcutActions keys = DecideShortcuts(input, latches);
    mission->ticks.timeWarp = ApplyWarpKeys(mission->ticks.timeWarp, keys.warpUps, keys.warpDowns);
    const double startClock = mission->scene.world.settings.time;
    double mostOwed = 0.0;
    const int frames = 150;
    for (int frame = 0; frame < frames; ++frame) {
        AdvanceMissionFrame(*mission, kNoKeys, frameSeconds);
        mostOwed = std::max(mostOwed, mission->ticks.accumulatorSeconds);
        const double wall = (frame + 1) * frameSeconds;
        if (wall < 1.0) continue;
        const double flown = (mission->scene.world.settings.time - startClock) / wall;
        const double named = mission->ticks.keeping.flownWarp;
        EXPECT_NEAR((named > 0.0 ? named : mission->ticks.timeWarp) / flown, 1.0, 0.03) << "frame " << frame;
    }
    const double flown = (mission->scene.world.settings.time - startClock) / (frames * frameSeconds);
    EXPECT_EQ(mission->ticks.timeWarp, 4800.0);
    EXPECT_EQ(mission->ticks.keeping.chosenWarp, 32768.0);
    EXPECT_NEAR(flown / 2400.0, 1.0, 0.02);
    EXPECT_LT(mostOwed, kFrameDtCapSeconds);
    EXPECT_STREQ(mission->ui->statusText, "The clock flies short of the 4800x time warp: the frames could not keep up, "
                                          "and no slower warp flies more; RATE shows what it flies.");
}

// Settings no accuracy can meet (1e-300, no minimum step) once stopped the window for a minute; one
// 1/120 s tick took 22 s. Flown now, every frame stops at its integrator budget: the clock falls
// behind, the warp lowers, and the status line says why. Work is counted in sub-steps, each capped
// at kMaxTrialStepsPerStep trial steps by the engine, not timed.
TEST(ShellFlight, UnreachableAccuracyLetsTheClockFallBehindInsteadOfStalling) {
    tavrin::engine::scene::SimulationScene built =
        tavrin::mission::BuildTemplateMission(tavrin::mission::TemplateIndexFromText("earth-orbit"),
                                              tavrin::engine::ephemeris::MakeCalendarTime(2026, 1, 1, 0, 0, 0));
    tavrin::mission::ScenarioDescription description;
    tavrin::mission::InitScenarioDescription(description);
    auto ui = std::make_unique<tavrin::workspace::WorkspaceUiState>(tavrin::workspace::MakeDefaultWorkspaceUiState());
    auto mission = StartMission(built, &description, ui.get());
    mission->scene.world.propagator.accuracy = 1e-300;
    mission->scene.world.propagator.minStepSeconds = 0.0;
    mission->scene.world.propagator.maxStepAttempts = 1000000;
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 64.0;
    for (int frame = 0; frame < 10; ++frame) {
        const double warp = mission->ticks.timeWarp;
        const FrameTickReport report = AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
        EXPECT_TRUE(report.workCapped) << frame;
        EXPECT_EQ(report.subStepsTaken, 1) << frame;  // the first sub-step spends the whole budget
        EXPECT_LE(mission->scene.world.trialSteps, tavrin::engine::core::kMaxTrialStepsPerStep + 16) << frame;
        EXPECT_EQ(mission->ticks.timeWarp, std::max(warp / 2.0, kMinTimeWarp)) << frame;
        EXPECT_EQ(mission->ticks.accumulatorSeconds, 0.0) << frame;
    }
    EXPECT_LT(mission->scene.world.settings.time, 10 * 64.0 / 120.0);  // behind the wall clock
    EXPECT_GT(mission->scene.world.settings.time, 0.0);
    EXPECT_TRUE(std::isfinite(CraftRadiusMetres(*mission)));
    EXPECT_EQ(ui->statusKind, tavrin::workspace::StatusKind_Failure);
    EXPECT_STREQ(ui->statusText,
                 "The propagator settings ask for more steps than a frame can take, so the clock runs behind: a "
                 "coarser accuracy or a longer minimum step lets it keep time.");
}

TEST(ShellFlight, EveryBuiltInMissionStartsByIdIndexOrTitle) {
    const auto& templates = tavrin::mission::ScenarioTemplates();
    ASSERT_FALSE(templates.empty());
    for (size_t i = 0; i < templates.size(); ++i) {
        for (const std::string& asked : {std::to_string(i), std::string(templates[i].id), std::string(templates[i].title)}) {
            auto mission = StartMission(asked);
            EXPECT_EQ(mission->missionId, templates[i].id) << asked;
            EXPECT_NE(mission->controlledCraftId, 0u) << asked;
        }
        auto mission = StartMission(templates[i].id);
        for (int frame = 0; frame < 5; ++frame) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    }
    EXPECT_EQ(StartMission("no such mission")->missionId, DefaultMissionId());
    EXPECT_STREQ(DefaultMissionId(), "earth-surface-launch");
}

}  // namespace

#include <filesystem>

#include "app/mission_runs.h"
#include "tests/platform/scoped_environment.h"

namespace {

TEST(ShellFlight, LeavingArchivesTheRunInTheRunsFile) {
    const tavrin::platform::testing::ScratchFolder runsFolder("tavrin_mission_runs");
    const std::string folder = runsFolder.Path().string();
    auto mission = StartMission("earth-orbit");
    OpenMissionRuns(*mission, false, folder.c_str());
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 16.0;
    for (int i = 0; i < 675; ++i) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
        UpdateMissionRuns(*mission);
    }
    FinishMissionRun(*mission);  // leaving the mission

    tavrin::files::RunStore reread;
    tavrin::files::ReadRunsInFolder(reread, "earth-orbit", folder, mission->scene.sequence);
    ASSERT_EQ(reread.runs.size(), 1u);
    const tavrin::files::RunRecord& run = reread.runs[0];
    EXPECT_EQ(run.number, 1);
    EXPECT_EQ(run.version, 1);
    EXPECT_NEAR(run.duration, 180.0, 1e-6);
    EXPECT_EQ(run.craft, "Craft");
    // The sequence is not flown out in three minutes: the run stopped.
    bool allStepsOver = !mission->statuses.empty();
    for (const auto& status : mission->statuses) allStepsOver = allStepsOver && status.state >= 2;
    EXPECT_EQ(run.status, allStepsOver ? 1 : 2);
    // The orbit as last seen, which the mission's opening burn may have raised.
    const tavrin::files::RunFigures last = MissionRunFigures(*mission);
    EXPECT_TRUE(run.hasOrbit);
    EXPECT_NEAR(run.apoapsis, last.apoapsis, 1e-6);
    EXPECT_NEAR(run.periapsis, last.periapsis, 1e-6);
    EXPECT_GE(run.apoapsis, run.periapsis);
    EXPECT_NEAR(run.periapsis, 600e3, 25e3);
    EXPECT_NEAR(run.maxSpeed, std::sqrt(3.986004418e14 / (6371e3 + 600e3)), 100.0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/runs.json"));
}

TEST(ShellFlight, DeveloperCapturesKeepRunsInMemory) {
    const tavrin::platform::testing::ScratchFolder scratch("tavrin_mission_runs_memory");
    const std::string folder = (scratch.Path() / "runs").string();
    auto mission = StartMission("earth-orbit");
    const tavrin::files::RunStore& runs = mission->runs;
    OpenMissionRuns(*mission, true, nullptr);
    SetMissionPaused(*mission, false);
    for (int i = 0; i < 10; ++i) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        UpdateMissionRuns(*mission);
    }
    FinishMissionRun(*mission);
    EXPECT_FALSE(runs.persistent);
    EXPECT_EQ(runs.runs.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace

namespace {

// The path drawn is the prediction's copy in the render scene, trimmed to the present every frame:
// it starts at the craft and holds no sample already flown, while the prediction keeps its samples
// until its next run.
TEST(ShellFlight, TheDrawnPathStartsAtTheCraftAndKeepsNoFlownSample) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 16.0;
    const tavrin::engine::predict::TrajectoryPrediction& prediction = *mission->prediction;
    // Frames until the prediction holds samples the craft has flown past (a run is a few frames old).
    int frames = 0;
    for (; frames < 600; ++frames) {
        AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        if (prediction.hasPath && prediction.count > 3 && prediction.samples[2].time < mission->scene.world.settings.time)
            break;
    }
    ASSERT_LT(frames, 600) << "the prediction never fell behind the clock";
    const double now = mission->scene.world.settings.time;
    const auto& drawn = mission->renderScene->prediction;
    const auto* craft = tavrin::engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    ASSERT_TRUE(drawn.hasPath);
    ASSERT_GE(drawn.count, 2);
    EXPECT_TRUE(drawn.positions[0] == craft->position);
    EXPECT_EQ(drawn.samples[0].time, now);
    for (int32_t i = 1; i < drawn.count; ++i) EXPECT_GT(drawn.samples[i].time, now) << "sample " << i;
    int32_t ahead = 0;
    for (int32_t i = 0; i < prediction.count; ++i) ahead += prediction.samples[i].time > now ? 1 : 0;
    EXPECT_EQ(drawn.count, ahead + 1) << "every sample still ahead, after the craft's own";
}

TEST(ShellFlight, PredictionAndClosestApproachRunOnCopies) {
    auto mission = StartMission("conjunction-demo");
    SetMissionPaused(*mission, false);
    for (int i = 0; i < 120; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
    EXPECT_TRUE(mission->prediction->hasPath);
    EXPECT_GE(mission->prediction->count, 2);
    EXPECT_TRUE(mission->closestApproach.hasResult);
    EXPECT_EQ(mission->closestApproach.status, 2);
    EXPECT_STREQ(mission->closestApproach.otherName, "Target");
    EXPECT_GT(mission->closestApproach.missDistance, 0.0);
    // The look-aheads never move the live craft: two seconds flown, two seconds on the clock.
    EXPECT_NEAR(mission->scene.world.settings.time, 2.0, 1.0 / 60.0);

    TogglePrediction(*mission);
    EXPECT_FALSE(mission->predictionSettings.enabled);
    EXPECT_FALSE(mission->prediction->hasPath);
    EXPECT_FALSE(mission->closestApproach.hasResult);
    ResetMissionRun(*mission);
    EXPECT_EQ(mission->closestApproach.status, 0);
}

}  // namespace

#include "workspace/telemetry/telemetry_records.h"

namespace {

TEST(ShellFlight, RecordingTakesOneSampleASimulatedSecond) {
    auto mission = StartMission("earth-orbit");
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 16.0;
    // Recording off: nothing is kept.
    for (int i = 0; i < 30; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
    EXPECT_EQ(mission->recording->ringCount, 0) << "no ring claimed, no sample kept";
    tavrin::workspace::StartRecording(*mission->recording, mission->scene.world.settings.time);
    const double start = mission->scene.world.settings.time;
    // 450 frames of 16/60 s: 120 simulated seconds, one sample per second of the craft.
    for (int i = 0; i < 450; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
    const double flown = mission->scene.world.settings.time - start;
    const auto* ring = tavrin::workspace::FindRecordingRing(*mission->recording, mission->controlledCraftId);
    ASSERT_NE(ring, nullptr);
    // Sub-steps end on every whole second while recording, so each sample lies on one at any
    // warp (a tick here covers 16/120 s, which never ends on most whole seconds by itself).
    EXPECT_EQ(ring->count, static_cast<int32_t>(std::floor(flown + 1e-6)) + 1);
    for (int32_t k = 0; k < ring->count; ++k) {
        const double time = tavrin::workspace::RecordingSampleAt(*ring, k).time;
        EXPECT_NEAR(time, std::round(time), 1e-6) << k;
        if (k == 0) continue;
        EXPECT_NEAR(time - tavrin::workspace::RecordingSampleAt(*ring, k - 1).time, 1.0, 1e-6) << k;
    }
    EXPECT_NEAR(tavrin::workspace::RecordingSampleAt(*ring, ring->count - 1).altitude, 600e3, 25e3);
    // A restart keeps the rings and samples again from T+0.
    ResetMissionRun(*mission);
    EXPECT_EQ(mission->recording->nextSampleTime, 0.0);
    EXPECT_EQ(ring->count, tavrin::workspace::FindRecordingRing(*mission->recording, mission->controlledCraftId)->count);
    // The run flown after it is the newest: it starts where the first one's samples end, and the
    // span on screen is its own.
    const int32_t firstRun = ring->count;
    SetMissionPaused(*mission, false);
    for (int i = 0; i < 150; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
    ASSERT_GT(ring->count, firstRun + 30);
    EXPECT_EQ(tavrin::files::RecordingNewestRunStart(*ring), firstRun);
    EXPECT_NEAR(tavrin::workspace::RecordingSpanSeconds(ring), std::floor(mission->scene.world.settings.time + 1e-6), 1e-6);
}

}  // namespace

#include <string>

#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/event_schedule.h"
#include "render/scene/render_scene.h"

namespace {

// Flies until the clock reaches `until` at a warp, handing the figures over every frame.
void FlyTo(MissionRuntime& mission, double warp, double frameSeconds, double until) {
    SetMissionPaused(mission, false);
    mission.ticks.timeWarp = warp;
    while (mission.scene.world.settings.time < until) {
        AdvanceMissionFrame(mission, kNoKeys, frameSeconds);
        UpdateMissionRuns(mission);
    }
}

TEST(ShellFlight, ReRunAtHighWarpRecordsItsStartBeforeTheFirstTick) {
    auto mission = StartMission("earth-orbit");
    OpenMissionRuns(*mission, true, nullptr);
    const double full = MissionRunFigures(*mission).propellantMass;
    ASSERT_GT(full, 0.0);
    FlyTo(*mission, 1024.0, 1.0 / 60.0, 200.0);   // Burn 1 (T+60 to T+70) flown
    const double burned = full - MissionRunFigures(*mission).propellantMass;
    ASSERT_GT(burned, 0.0);
    EXPECT_NEAR(mission->runs.currentRun.propellantUsed, burned, 1e-6);

    // Re-run: the very first frame is a long one at warp 1024 and flies past Burn 1 before any
    // frame has handed over the run's figures.
    ResetMissionRun(*mission);
    ASSERT_EQ(mission->runs.runs.size(), 1u);
    EXPECT_NEAR(mission->runs.runs[0].propellantUsed, burned, 1e-6);
    SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 1024.0;
    AdvanceMissionFrame(*mission, kNoKeys, 0.25);
    ASSERT_GT(mission->scene.world.settings.time, 70.0);
    UpdateMissionRuns(*mission);
    EXPECT_NEAR(MissionRunFigures(*mission).propellantMass, full - burned, 1e-6);
    EXPECT_NEAR(mission->runs.currentRun.propellantUsed, burned, 1e-6);
}

TEST(ShellFlight, ARunFliesTheSequenceInForceAtItsFirstTick) {
    auto mission = StartMission("earth-orbit");
    OpenMissionRuns(*mission, true, nullptr);
    UpdateMissionRuns(*mission);
    ASSERT_EQ(mission->runs.currentRun.version, 1);
    // Two edits while paused at T+0: versions 2 and 3.
    std::vector<tavrin::engine::core::SequenceStep>& sequence = mission->description->missionSequence;
    for (const double throttle : {0.5, 0.75}) {
        sequence[1].setThrottle = true;
        sequence[1].throttle = throttle;
        tavrin::engine::scene::BuildEventSchedule(sequence, mission->schedule, mission->statuses);
        UpdateMissionRuns(*mission);
        EXPECT_FALSE(tavrin::files::RunVersionDiffers(mission->runs, mission->runs.currentRun)) << throttle;
    }
    EXPECT_EQ(mission->runs.currentVersion, 3);
    FlyTo(*mission, 64.0, 1.0 / 60.0, 100.0);
    EXPECT_EQ(mission->runs.currentRun.version, 3);
    EXPECT_FALSE(tavrin::files::RunVersionDiffers(mission->runs, mission->runs.currentRun));
    // An edit once the run flies makes the flight on screen stale, as before.
    sequence[1].throttle = 0.25;
    UpdateMissionRuns(*mission);
    EXPECT_EQ(mission->runs.currentVersion, 4);
    EXPECT_TRUE(tavrin::files::RunVersionDiffers(mission->runs, mission->runs.currentRun));
    FinishMissionRun(*mission);
    ASSERT_EQ(mission->runs.runs.size(), 1u);
    EXPECT_EQ(mission->runs.runs[0].version, 3);
}

// The same sequence flown at three warps ends in the same orbit: sub-steps end on every step's
// start and end, so the burns are flown alike however long the ticks are.
TEST(ShellFlight, TheSequenceEndsInTheSameOrbitAtWarpsOneSixtyFourAndTenTwentyFour) {
    struct Result { double warp, periapsis, apoapsis; };
    std::vector<Result> results;
    const double kEnd = 364.0 * 1024.0 / 120.0;   // T+3106.13 s, past the sequence's last step
    for (const double warp : {1.0, 64.0, 1024.0}) {
        auto mission = StartMission("earth-orbit");
        TogglePrediction(*mission);   // the look-ahead does not touch the flight; it only costs time here
        OpenMissionRuns(*mission, true, nullptr);
        // Compared at one instant: the osculating orbit of a real Earth moves along the orbit, so
        // every flight ends on the same tick boundary, a whole number of ticks at each warp.
        SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = warp;
        const double tick = warp / 120.0;
        while (mission->scene.world.settings.time < kEnd - 1e-6) {
            const double ticksLeft = std::round((kEnd - mission->scene.world.settings.time) / tick);
            mission->ticks.accumulatorSeconds = 0.0;
            AdvanceMissionFrame(*mission, kNoKeys, std::min(30.0, ticksLeft) / 120.0 + 1e-9);
            UpdateMissionRuns(*mission);
        }
        ASSERT_NEAR(mission->scene.world.settings.time, kEnd, 1e-6) << warp;
        const tavrin::files::RunFigures figures = MissionRunFigures(*mission);
        ASSERT_TRUE(figures.hasOrbit) << warp;
        results.push_back({warp, figures.periapsis, figures.apoapsis});
    }
    // The sequence's end: circular at about 740 km.
    EXPECT_NEAR(results[0].periapsis, 740e3, 30e3);
    EXPECT_NEAR(results[0].apoapsis, 740e3, 30e3);
    for (const Result& r : results) {
        EXPECT_NEAR(r.periapsis, results[0].periapsis, 10.0) << r.warp;
        EXPECT_NEAR(r.apoapsis, results[0].apoapsis, 10.0) << r.warp;
    }
}

}  // namespace

namespace {

// The propellant a craft burns in `seconds` at `throttle`: thrust over exhaust speed.
double PropellantForSeconds(const MissionRuntime& mission, double throttle, double seconds) {
    const auto* craft = tavrin::engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    const tavrin::engine::core::EngineSpec& spec = mission.scene.world.engineSpecs[craft->engineIndex];
    return throttle * spec.maxThrustNewtons / (spec.specificImpulseSeconds * tavrin::engine::core::kStandardGravity) *
           seconds;
}

double PropellantLeft(const MissionRuntime& mission) {
    const auto* craft = tavrin::engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    return mission.scene.world.engines[craft->engineIndex].propellantKg;
}

// The Earth-orbit mission with its sequence replaced by one timed burn and no engine-off step.
std::unique_ptr<MissionRuntime> StartWithTimedBurn(double start, double duration, double throttle,
                                                   bool lookAheads = false) {
    auto mission = StartMission("earth-orbit");
    if (!lookAheads) TogglePrediction(*mission);  // they never touch the flight; here they would only cost time
    tavrin::engine::core::SequenceStep burn = tavrin::engine::core::InitSequenceStep();
    burn.start = start;
    burn.hasDuration = true;
    burn.duration = duration;
    burn.engineOn = true;
    burn.throttle = throttle;
    mission->description->missionSequence = {burn};
    tavrin::engine::scene::BuildEventSchedule(mission->description->missionSequence, mission->schedule,
                                              mission->statuses);
    return mission;
}

// A timed burn step hands the engine back when its window closes, inside the frame's ticks, so a
// frame that covers many seconds of warp does not burn on past the step's end.
TEST(ShellFlight, ATimedBurnStepBurnsForItsDurationAtEveryWarp) {
    for (const double warp : {1.0, 64.0, 1024.0}) {
        auto mission = StartWithTimedBurn(60.0, 10.0, 1.0);
        const double full = PropellantLeft(*mission);
        const double expected = PropellantForSeconds(*mission, 1.0, 10.0);
        ASSERT_LT(expected, full);
        FlyTo(*mission, warp, 0.25, 240.0);
        EXPECT_NEAR(full - PropellantLeft(*mission), expected, 0.005 * expected) << "warp " << warp;
    }

    // A 120 s step at a quarter throttle, flown at warp 1024 in a run and in its re-run with frames
    // of another length: both thrust 120 s.
    auto mission = StartWithTimedBurn(60.0, 120.0, 0.25);
    const double full = PropellantLeft(*mission);
    const double perSecond = PropellantForSeconds(*mission, 0.25, 1.0);
    ASSERT_LT(perSecond * 120.0, full);
    FlyTo(*mission, 1024.0, 0.25, 600.0);
    const double firstRun = (full - PropellantLeft(*mission)) / perSecond;
    ResetMissionRun(*mission);
    ASSERT_NEAR(PropellantLeft(*mission), full, 1e-9);
    FlyTo(*mission, 1024.0, 1.0 / 60.0 + 1e-9, 600.0);
    const double reRun = (full - PropellantLeft(*mission)) / perSecond;
    EXPECT_NEAR(firstRun, 120.0, 0.6);
    EXPECT_NEAR(reRun, 120.0, 0.6);
    EXPECT_NEAR(reRun, firstRun, 1e-3);
}

// The path drawn from a frame during or at the end of a timed burn is the path the craft then flies.
// The frames end on the burn's end itself (T+70 for a step from 60 to 70 s) or inside it, at warps whose
// 1/60 s frames cover 1/60, 0.2 and 2 simulated seconds; the prediction is made by the app's own frame
// and handed the moment the step gives the engine back. A path that burns on past the step's end
// leaves the flight by kilometres within a minute.
TEST(ShellFlight, TheDrawnPathOfATimedBurnIsThePathFlown) {
    struct Case {
        const char* name;
        double warp;
        double predictedAt;  // the end of the frame whose prediction is compared
        int32_t mode;
    };
    using tavrin::engine::predict::PredictionControlMode_ContinueBurn;
    using tavrin::engine::predict::PredictionControlMode_CurrentControls;
    const Case kCases[] = {
        {"warp 1, frame ends on the burn's end, continue the burn", 1.0, 70.0, PredictionControlMode_ContinueBurn},
        {"warp 12, frame ends on the burn's end, continue the burn", 12.0, 70.0, PredictionControlMode_ContinueBurn},
        {"warp 120, frame ends on the burn's end, continue the burn", 120.0, 70.0, PredictionControlMode_ContinueBurn},
        {"warp 12, frame ends on the burn's end, current controls", 12.0, 70.0,
         PredictionControlMode_CurrentControls},
        {"warp 120, frame ends on the burn's end, current controls", 120.0, 70.0,
         PredictionControlMode_CurrentControls},
        {"warp 12, frame ends inside the burn, continue the burn", 12.0, 62.0, PredictionControlMode_ContinueBurn},
        {"warp 120, frame ends inside the burn, current controls", 120.0, 62.0,
         PredictionControlMode_CurrentControls},
    };
    constexpr double kCompareUntil = 220.0;  // the fine samples, and the first coarse ones
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto mission = StartWithTimedBurn(60.0, 10.0, 1.0, true);
        ASSERT_FALSE(mission->lookAhead) << "the frame flies the prediction itself here";
        mission->predictionSettings.controlMode = c.mode;
        SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = c.warp;
        const double frameSpan = c.warp / 60.0;
        const double& now = mission->scene.world.settings.time;
        while (now < c.predictedAt - 1e-6) {
            // The frame that ends at the moment compared makes a prediction whatever the throttle says.
            if (now + frameSpan > c.predictedAt - 1e-6) mission->prediction->refreshNow = true;
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
        }
        ASSERT_NEAR(now, c.predictedAt, 1e-6);
        ASSERT_EQ(mission->prediction->generatedAt, now);
        const auto kept = std::make_unique<tavrin::render::PredictionView>(mission->renderScene->prediction);
        const tavrin::render::PredictionView& drawn = *kept;
        ASSERT_TRUE(drawn.hasPath);
        ASSERT_GT(drawn.count, 40);
        TogglePrediction(*mission);  // the rest of the flight needs no look-ahead

        const double metres = mission->scene.world.settings.metresPerUnit;
        const auto* craft = tavrin::engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
        ASSERT_NE(craft, nullptr);
        double largestGap = 0.0;
        int32_t compared = 0;
        for (int32_t i = 1; i < drawn.count && drawn.samples[i].time <= kCompareUntil; ++i) {
            while (now < drawn.samples[i].time - 1e-6) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            if (std::abs(now - drawn.samples[i].time) > 1e-6) continue;  // between two frames
            const Vec3 d = drawn.positions[i] - craft->position;
            largestGap = std::max(largestGap, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * metres);
            compared += 1;
        }
        EXPECT_GE(compared, 60);
        EXPECT_LT(largestGap, 1.0) << "metres between the drawn path and the flight";
        RecordProperty(std::string("largestGapMetres ") + c.name, std::to_string(largestGap));
    }
}

}  // namespace
