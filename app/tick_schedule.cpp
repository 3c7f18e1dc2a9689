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

// Ticks a frame brings, as the whole count a frame must hold.
static int32_t WholeTicks(double ticksAFrame) {
    // A pace a hair above a whole count is that count: frame times carry rounding too.
    const double wanted = std::ceil(ticksAFrame - 0.01);
    return wanted < 1.0 ? 1 : wanted < kSubStepBudget ? static_cast<int32_t>(wanted) : kSubStepBudget;
}

static void NotePace(FramePace& pace, double seconds) {
    const double ticks = std::min(seconds / kTickSeconds, static_cast<double>(kMostHeldTicks));
    pace.slowestTicks = std::max(ticks, pace.slowestTicks * std::exp(-seconds / kSlowestFrameMemorySeconds));
}

// The warp was lowered (or the frames proved nothing): what was flown before no longer counts. The
// window is in wall time, so it holds across a raise or a warp set by hand.
static void ForgetFlown(WarpKeeping& keeping) {
    keeping.newestBucket = 0;
    keeping.bucketCount = 0;
}

// Adds a frame to the newest bucket, opening another once it holds half a second.
static void NoteFlown(WarpKeeping& keeping, double frameSeconds, double flownSeconds, double behindSeconds,
                      int32_t neededTicks) {
    if (keeping.bucketCount == 0 || keeping.buckets[keeping.newestBucket].wallSeconds >= kFlownBucketSeconds) {
        keeping.newestBucket = keeping.bucketCount == 0 ? 0 : (keeping.newestBucket + 1) % kFlownBuckets;
        keeping.bucketCount = std::min(keeping.bucketCount + 1, kFlownBuckets);
        keeping.buckets[keeping.newestBucket] = {};
    }
    FlownBucket& bucket = keeping.buckets[keeping.newestBucket];
    bucket.wallSeconds += frameSeconds;
    bucket.flownSeconds += flownSeconds;
    bucket.behindSeconds += behindSeconds;
    bucket.furthestBehindSeconds = std::max(bucket.furthestBehindSeconds, behindSeconds);
    if (behindSeconds > 0.0) {
        bucket.behindFrames += 1;
        bucket.behindFramesSeconds += frameSeconds;
    }
    bucket.mostNeededTicks = std::max(bucket.mostNeededTicks, neededTicks);
}

// The ticks a frame had to fly: those it held beyond the ones that may stay owed, so that none is
// given up, and those it brought beyond the fifth of a second a lowered warp may leave owed.
static int32_t NeededTicks(int32_t held, double frameSeconds) {
    const double brought = std::min(frameSeconds / kTickSeconds, static_cast<double>(kMostHeldTicks));
    return std::max(held - kMostOwedTicks, static_cast<int32_t>(brought + 1e-6) - kMostOwedAfterASlowFrameTicks);
}

// The buckets of the last 20 s (the newest first, the one that crosses 20 s included), as one.
static FlownBucket FlownWindow(const WarpKeeping& keeping) {
    FlownBucket window{};
    for (int32_t i = 0; i < keeping.bucketCount && window.wallSeconds < kFlownWindowSeconds; ++i) {
        const FlownBucket& bucket = keeping.buckets[(keeping.newestBucket - i + kFlownBuckets) % kFlownBuckets];
        window.wallSeconds += bucket.wallSeconds;
        window.flownSeconds += bucket.flownSeconds;
        window.behindSeconds += bucket.behindSeconds;
        window.furthestBehindSeconds = std::max(window.furthestBehindSeconds, bucket.furthestBehindSeconds);
        window.behindFrames += bucket.behindFrames;
        window.behindFramesSeconds += bucket.behindFramesSeconds;
        window.mostNeededTicks = std::max(window.mostNeededTicks, bucket.mostNeededTicks);
    }
    return window;
}

// The frames fell short of the warp for good: more than the allowance behind, without their furthest.
static bool FellShort(const FlownBucket& window) {
    return window.behindSeconds - window.furthestBehindSeconds >=
               kFallenBehindSeconds + kBehindAllowance * window.wallSeconds &&
           window.behindFrames >= kFailingFrames && window.behindFramesSeconds >= kFailingSeconds;
}

// A warp other than the one the schedule left was set by hand: it is the engineer's new aim.
static void TakeChosenWarp(TickState& state, FrameTickReport& report) {
    WarpKeeping& keeping = state.keeping;
    if (state.timeWarp == keeping.warpLeft) return;
    keeping.chosenWarp = state.timeWarp;
    keeping.warpLeft = state.timeWarp;
    keeping.flownWarp = 0.0;
    keeping.roomSeconds = 0.0;
    keeping.sinceRaiseSeconds = 1e9;
    keeping.failedWarp = 0.0;
    report.warpChosen = true;
}

static void NameFlownWarp(WarpKeeping& keeping, double flownWarp, FrameTickReport& report) {
    const bool changed = flownWarp == 0.0 || keeping.flownWarp == 0.0
                             ? flownWarp != keeping.flownWarp
                             : std::fabs(flownWarp / keeping.flownWarp - 1.0) > kFlownWarpChange;
    if (!changed) return;
    keeping.flownWarp = flownWarp;
    report.warpFlownNamed = true;
}

// The frames fell short: the warp comes down to what they fly, and the time owed at the warp they
// failed is given up. A lowering soon after a raise means the raise failed: it is remembered.
static void LowerWarp(TickState& state, int32_t ticks, FrameTickReport& report) {
    const double warp = WarpForTicks(ticks);
    WarpKeeping& keeping = state.keeping;
    if (keeping.sinceRaiseSeconds < kRaiseProvedSeconds) {
        keeping.failedWarp = state.timeWarp;
        keeping.failedPace = keeping.raisePace;
    }
    state.timeWarp = warp;
    state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
    report.warpLowered = true;
    keeping.provenSeconds = kProvenSeconds;
    keeping.provenTicks = ticks;
    ForgetFlown(keeping);
    NameFlownWarp(keeping, 0.0, report);  // the warp it is lowered to is measured afresh
    keeping.roomSeconds = 0.0;
    keeping.sinceRaiseSeconds = 1e9;
}

static void RaiseWarp(TickState& state, double warp, FrameTickReport& report) {
    WarpKeeping& keeping = state.keeping;
    state.timeWarp = warp;
    report.warpRaised = true;
    keeping.provenSeconds = 0.0;
    NameFlownWarp(keeping, 0.0, report);
    keeping.roomSeconds = 0.0;
    keeping.sinceRaiseSeconds = 0.0;
    keeping.raisePace = state.pace.slowestTicks;
}

// The warp even the slowest recent frames have room for, towards the aim: never a warp they failed
// when raised to it before, unless they have become clearly faster since.
static double WarpWithRoom(const WarpKeeping& keeping, double slowestTicks) {
    const double room = std::min(keeping.chosenWarp, WarpForTicks(WholeTicks(slowestTicks)));
    const bool failedBefore = keeping.failedWarp > 0.0 && room >= keeping.failedWarp &&
                              slowestTicks > kFasterPaceForARetry * keeping.failedPace;
    return failedBefore ? 0.0 : room;
}

// After a counted, unpaused frame that held `held` ticks: bounds what stays owed, then raises the warp
// towards the aim when the frames have had room for long enough, or lowers it (or names the warp
// flown) when they fell short of it over the window.
static void KeepWarp(TickState& state, int32_t held, double frameSeconds, FrameTickReport& report) {
    FramePace& pace = state.pace;
    WarpKeeping& keeping = state.keeping;
    NotePace(pace, frameSeconds);
    keeping.sinceRaiseSeconds += frameSeconds;
    keeping.provenSeconds = std::max(0.0, keeping.provenSeconds - frameSeconds);
    const double warp = state.timeWarp;
    const int32_t owed = TicksHeld(state.accumulatorSeconds);
    if (owed > kMostOwedTicks) state.accumulatorSeconds -= (owed - kMostOwedTicks) * kTickSeconds;
    NoteFlown(keeping, frameSeconds, report.ticksRun * (warp / 120.0), frameSeconds - report.ticksRun * kTickSeconds,
              NeededTicks(held, frameSeconds));

    // Room: for a faster warp, or, while the warp flown is named, for the warp shown.
    const double roomFor = WarpWithRoom(keeping, pace.slowestTicks);
    const bool framesFit = pace.slowestTicks <= TicksThatFit(warp) + 0.01;
    if (roomFor > warp || (keeping.flownWarp > 0.0 && framesFit))
        keeping.roomSeconds += frameSeconds;
    else
        keeping.roomSeconds = 0.0;
    if (owed == 0 && keeping.roomSeconds >= kRaiseAfterSeconds) {
        // Caught up and room to spare: what is still owed has been flown at this warp.
        if (roomFor > warp) {
            RaiseWarp(state, roomFor, report);
        } else {
            NameFlownWarp(keeping, 0.0, report);
            keeping.roomSeconds = 0.0;
        }
        return;
    }

    // Soon after a lowering, a faster warp that leaves ticks unflown fails what the frames proved.
    if (keeping.provenSeconds > 0.0 && report.ticksRun < held && TicksThatFit(warp) < keeping.provenTicks) {
        LowerWarp(state, keeping.provenTicks, report);
        return;
    }
    const FlownBucket window = FlownWindow(keeping);
    if (!FellShort(window)) return;
    // The ticks the frames had to fly, and at least one more than fit at the warp they fell short of.
    const int32_t ticks = std::max(TicksThatFit(warp) + 1, std::min(window.mostNeededTicks, kSubStepBudget));
    if (WarpForTicks(ticks) < warp) {
        LowerWarp(state, ticks, report);
        return;
    }
    // No slower warp gives a frame more ticks: what the frames fly is named, and measured afresh.
    NameFlownWarp(keeping, window.flownSeconds / window.wallSeconds, report);
    ForgetFlown(keeping);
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
        ForgetFlown(keeping);
        NameFlownWarp(keeping, 0.0, report);
    } else if (!counted) {
        // A mission's first frames load and draw for the first time; what they could not fly is not owed.
        state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
    } else if (state.paused) {
        // A paused frame flies nothing and proves nothing of the frames.
        ForgetFlown(keeping);
        keeping.roomSeconds = 0.0;
        keeping.provenSeconds = 0.0;
    } else {
        KeepWarp(state, held, frameSeconds, report);
    }
    keeping.warpLeft = state.timeWarp;
    return report;
}

void RestartTickClock(TickState& state) {
    const WarpKeeping kept = state.keeping;
    state = {0.0, state.timeWarp, true, 0};
    state.keeping.chosenWarp = kept.chosenWarp;
    state.keeping.warpLeft = kept.warpLeft;
    state.keeping.flownWarp = kept.flownWarp;  // named until the frames have room again
}

}  // namespace tavrin::app
