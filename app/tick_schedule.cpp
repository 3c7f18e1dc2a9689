#include "app/tick_schedule.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tavrin::app {

double ClampTimeWarp(double warp) {
    if (std::isnan(warp)) return kMinTimeWarp;
    return std::clamp(warp, kMinTimeWarp, kMaxTimeWarp);
}

int32_t NominalSubSteps(double tickSpanSeconds) {
    const double steps = std::ceil(tickSpanSeconds / kLongestSubStepSeconds);
    if (!(steps >= 1.0)) return 1;                      // also NaN
    if (steps > 1e9) return 1000000000;
    return static_cast<int32_t>(steps);
}

double NextSubStepLength(double t, double next, double remaining) {
    double h = std::min(next - t, std::min(kLongestSubStepSeconds, remaining));
    if (remaining - h < kEventSnapSeconds) h = remaining;
    return h;
}

void AccumulateFrameTime(TickState& state, double frameDtSeconds) {
    const double seconds = std::isfinite(frameDtSeconds) && frameDtSeconds > 0.0 ? frameDtSeconds : 0.0;
    state.pace.frameSeconds = seconds;
    state.accumulatorSeconds = std::min(state.accumulatorSeconds + seconds, kMostHeldTicks * kTickSeconds);
}

// Sub-steps one tick; returns false when the flight asked to pause. Stops early, with
// report.workCapped set, once the frame's trial steps reach their budget.
static bool RunTickSubSteps(double tickSpan, const TickHooks& hooks, int32_t& trialStepsLeft,
                            FrameTickReport& report) {
    double remaining = tickSpan;
    while (remaining > 0.0) {
        const double t = hooks.simulatedTime(hooks.user);
        const double next = hooks.nextEventTime(hooks.user, t);
        const double h = NextSubStepLength(t, next, remaining);
        report.subStepsTaken += 1;
        if (!hooks.subStep(hooks.user, h)) return false;
        remaining -= h;
        trialStepsLeft -= hooks.trialSteps(hooks.user);
        if (trialStepsLeft <= 0) {
            report.workCapped = true;
            return true;
        }
    }
    return true;
}

// Whole ticks the accumulator holds, counted as the tick loop spends them. Frame times summed and
// ticks taken away leave rounding of a few 1e-18 s, which must not make a frame of exactly one tick
// hold none; no clock reads finer than the nanosecond allowed for it.
static constexpr double kTickRoundingSeconds = 1e-9;
static int32_t TicksHeld(double accumulatorSeconds) {
    int32_t ticks = 0;
    for (double left = accumulatorSeconds; left >= kTickSeconds - kTickRoundingSeconds && ticks < kMostHeldTicks;
         left -= kTickSeconds)
        ticks += 1;
    return ticks;
}

// Ticks a frame's budget holds at this warp.
static int32_t TicksThatFit(double timeWarp) {
    return std::max(1, kSubStepBudget / NominalSubSteps(timeWarp / 120.0));
}

// The fastest warp whose sub-steps fit a frame's budget across this many ticks. Warps between two
// counts of nominal sub-steps fly alike, so it is the top of the count that fits.
static double WarpForTicks(int32_t ticks) {
    const int32_t stepsPerTick = std::max(1, kSubStepBudget / std::max(1, ticks));
    return ClampTimeWarp(stepsPerTick * kLongestSubStepSeconds / kTickSeconds);
}

static double PaceTicksAFrame(const FramePace& pace) {
    return pace.framesBrought > 0.0 ? pace.ticksBrought / pace.framesBrought : 0.0;
}

// Ticks a frame brings, as the whole count a frame must hold.
static int32_t WholeTicks(double ticksAFrame) {
    // A pace a hair above a whole count is that count: frame times carry rounding too.
    const double wanted = std::ceil(ticksAFrame - 0.01);
    return wanted < 1.0 ? 1 : wanted < kSubStepBudget ? static_cast<int32_t>(wanted) : kSubStepBudget;
}

// The ticks the frames of a failing stretch brought, after its first (a stall may have opened it).
static double StretchTicksAFrame(const WarpKeeping& keeping) {
    if (keeping.failingFrames > 1) return keeping.laterSeconds / (keeping.failingFrames - 1) / kTickSeconds;
    return keeping.failingSeconds / kTickSeconds;
}

static void NotePace(FramePace& pace, double seconds) {
    const double fade = std::exp(-seconds / kPaceMemorySeconds);
    const double ticks = std::min(seconds / kTickSeconds, static_cast<double>(kMostHeldTicks));
    pace.ticksBrought = pace.ticksBrought * fade + ticks;
    pace.framesBrought = pace.framesBrought * fade + 1.0;
    pace.slowestTicks = std::max(ticks, pace.slowestTicks * std::exp(-seconds / kSlowestFrameMemorySeconds));
}

static void EndFailingStretch(WarpKeeping& keeping) {
    keeping.failingFrames = 0;
    keeping.failingSeconds = 0.0;
    keeping.laterSeconds = 0.0;
}

static void ForgetFallingBehind(WarpKeeping& keeping) {
    EndFailingStretch(keeping);
    keeping.behindSeconds = 0.0;
    keeping.behindFrames = 0;
    keeping.behindFramesSeconds = 0.0;
}

// What the frame fell behind (or caught up) counts, unless it opens a stretch.
static void NoteFallingBehind(WarpKeeping& keeping, double fellBehindSeconds, double frameSeconds) {
    keeping.behindSeconds =
        std::max(0.0, keeping.behindSeconds + fellBehindSeconds - kBehindAllowance * frameSeconds);
    if (keeping.behindSeconds == 0.0) {
        keeping.behindFrames = 0;
        keeping.behindFramesSeconds = 0.0;
    } else if (fellBehindSeconds > 0.0) {
        keeping.behindFrames += 1;
        keeping.behindFramesSeconds += frameSeconds;
    }
}

// A warp other than the one the schedule left was set by hand: it is the engineer's new aim.
static void TakeChosenWarp(TickState& state, FrameTickReport& report) {
    WarpKeeping& keeping = state.keeping;
    if (state.timeWarp == keeping.warpLeft) return;
    keeping.chosenWarp = state.timeWarp;
    keeping.warpLeft = state.timeWarp;
    keeping.roomSeconds = 0.0;
    keeping.sinceRaiseSeconds = 1e9;
    keeping.failedWarp = 0.0;
    report.warpChosen = true;
}

// The frames kept falling behind: the warp comes down to what they fly, and the time owed at the warp
// they failed is given up. A lowering soon after a raise means the raise failed: it is remembered.
static void LowerWarp(TickState& state, double warp, FrameTickReport& report) {
    WarpKeeping& keeping = state.keeping;
    if (keeping.sinceRaiseSeconds < kRaiseProvedSeconds) {
        keeping.failedWarp = state.timeWarp;
        keeping.failedPace = keeping.raisePace;
    }
    state.timeWarp = warp;
    state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
    report.warpLowered = true;
    ForgetFallingBehind(keeping);
    keeping.provenSeconds = kProvenSeconds;
    keeping.roomSeconds = 0.0;
    keeping.sinceRaiseSeconds = 1e9;
}

// The warp even the slowest recent frames have room for, towards the aim: never a warp they failed
// when raised to it before, unless they have become clearly faster since.
static double WarpWithRoom(const WarpKeeping& keeping, double slowestTicks) {
    const double room = std::min(keeping.chosenWarp, WarpForTicks(WholeTicks(slowestTicks)));
    const bool failedBefore = keeping.failedWarp > 0.0 && room >= keeping.failedWarp &&
                              slowestTicks > kFasterPaceForARetry * keeping.failedPace;
    return failedBefore ? 0.0 : room;
}

// After a counted, unpaused frame: bounds what stays owed, then lowers the warp when the frames keep
// falling behind it, or raises it towards the aim when they have had room for long enough.
static void KeepWarp(TickState& state, double frameSeconds, FrameTickReport& report) {
    FramePace& pace = state.pace;
    WarpKeeping& keeping = state.keeping;
    NotePace(pace, frameSeconds);
    keeping.provenSeconds = std::max(0.0, keeping.provenSeconds - frameSeconds);
    keeping.sinceRaiseSeconds += frameSeconds;
    const double flown = state.timeWarp;
    // What this frame added to the time owed or given up: it brought its wall time and flew its ticks.
    const double fellBehindSeconds = frameSeconds - report.ticksRun * kTickSeconds;
    const int32_t owed = TicksHeld(state.accumulatorSeconds);
    if (owed > kMostOwedTicks) state.accumulatorSeconds -= (owed - kMostOwedTicks) * kTickSeconds;

    const double ticksAFrame = PaceTicksAFrame(pace);
    const double roomFor = WarpWithRoom(keeping, pace.slowestTicks);
    if (roomFor > flown && keeping.provenSeconds == 0.0)
        keeping.roomSeconds += frameSeconds;
    else
        keeping.roomSeconds = 0.0;

    // A stretch's first frame is left out: a lone stall owes (and gives up) at once what the frames
    // after it may well catch up.
    if (owed == 0 || keeping.failingFrames > 0) NoteFallingBehind(keeping, fellBehindSeconds, frameSeconds);
    if (owed == 0) {
        // Caught up: what is still owed is flown.
        EndFailingStretch(keeping);
        if (keeping.roomSeconds < kRaiseAfterSeconds) return;
        state.timeWarp = roomFor;
        report.warpRaised = true;
        keeping.roomSeconds = 0.0;
        keeping.sinceRaiseSeconds = 0.0;
        keeping.raisePace = pace.slowestTicks;
        return;
    }
    if (keeping.failingFrames > 0) keeping.laterSeconds += frameSeconds;
    keeping.failingFrames += 1;
    keeping.failingSeconds += frameSeconds;
    if (fellBehindSeconds <= 0.0) return;  // owing, but no further behind
    const bool sustained = keeping.behindFrames >= kFailingFrames && keeping.behindFramesSeconds >= kFailingSeconds &&
                           keeping.behindSeconds >= kFallenBehindSeconds;
    const bool provenAgain = keeping.provenSeconds > 0.0 && WholeTicks(ticksAFrame) > TicksThatFit(flown);
    if (!sustained && !provenAgain) return;
    // The ticks such frames bring, and at least one more than fit at the warp they failed.
    const int32_t ticks = WholeTicks(sustained ? StretchTicksAFrame(keeping) : ticksAFrame);
    const double kept = WarpForTicks(std::max(TicksThatFit(flown) + 1, ticks));
    if (kept < flown) LowerWarp(state, kept, report);  // else a tick is one sub-step already
}

FrameTickReport RunFrameTicks(TickState& state, const TickHooks& hooks) {
    assert(hooks.simulatedTime && hooks.nextEventTime && hooks.subStep && hooks.trialSteps && hooks.tickDone);
    FrameTickReport report{};
    TakeChosenWarp(state, report);
    FramePace& pace = state.pace;
    const bool counted = pace.framesCounted >= kUncountedFirstFrames;
    if (!counted) pace.framesCounted += 1;
    int32_t budget = kSubStepBudget;
    int32_t trialStepsLeft = kFrameTrialStepBudget;
    const int32_t held = TicksHeld(state.accumulatorSeconds);
    for (int32_t tick = 0; tick < held; ++tick) {
        if (state.paused) {
            state.accumulatorSeconds -= kTickSeconds;
            report.ticksDrained += 1;
            continue;
        }
        const double tickSpan = state.timeWarp / 120.0;
        const int32_t n = NominalSubSteps(tickSpan);
        if (n > budget) break;  // no room left: this tick and the rest are owed to the next frames
        if (tickSpan > 0.0 && !RunTickSubSteps(tickSpan, hooks, trialStepsLeft, report)) state.paused = true;
        budget -= n;
        report.nominalSubSteps += n;
        report.ticksRun += 1;
        state.tickCount += 1;
        if (state.tickCount % kTrailEveryTicks == 0) report.trailDue = true;
        hooks.tickDone(hooks.user);
        state.accumulatorSeconds -= kTickSeconds;
        if (report.workCapped) {
            // The frame's wall time is given up rather than owed: catching up would only ask for
            // more of the work there is no room for.
            state.accumulatorSeconds = 0.0;
            state.timeWarp = ClampTimeWarp(state.timeWarp / 2.0);
            break;
        }
    }
    const double frameSeconds = pace.frameSeconds;
    pace.frameSeconds = 0.0;  // a frame that brings no time of its own counts as none
    WarpKeeping& keeping = state.keeping;
    if (report.workCapped) {
        // No frame flies the warp these settings failed: the halved one is the aim.
        keeping.chosenWarp = state.timeWarp;
        ForgetFallingBehind(keeping);
    } else if (!counted) {
        // A mission's first frames load and draw for the first time; what they could not fly is not owed.
        state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
    } else if (state.paused) {
        // A paused frame flies nothing and proves nothing of the frames.
        ForgetFallingBehind(keeping);
        keeping.roomSeconds = 0.0;
        keeping.provenSeconds = 0.0;
    } else {
        KeepWarp(state, frameSeconds, report);
    }
    keeping.warpLeft = state.timeWarp;
    return report;
}

void RestartTickClock(TickState& state) {
    const WarpKeeping kept = state.keeping;
    state = {0.0, state.timeWarp, true, 0};
    state.keeping.chosenWarp = kept.chosenWarp;
    state.keeping.warpLeft = kept.warpLeft;
}

}  // namespace tavrin::app
