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
    state.pace.frameSeconds = frameDtSeconds > 0.0 ? std::min(kFrameDtCapSeconds, frameDtSeconds) : 0.0;
    state.accumulatorSeconds += state.pace.frameSeconds;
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
static constexpr int32_t kMostTicksCounted = 1 << 20;
static int32_t TicksHeld(double accumulatorSeconds) {
    int32_t ticks = 0;
    for (double left = accumulatorSeconds; left >= kTickSeconds - kTickRoundingSeconds && ticks < kMostTicksCounted;
         left -= kTickSeconds)
        ticks += 1;
    return ticks;
}

// Ticks a frame's budget holds at this warp.
static int32_t TicksThatFit(double timeWarp) {
    return std::max(1, kSubStepBudget / NominalSubSteps(timeWarp / 120.0));
}

static bool FrameIsSlowAt(double frameSeconds, double timeWarp) {
    return frameSeconds / kTickSeconds > TicksThatFit(timeWarp) + 1e-6;
}

static double Fade(double seconds, double memorySeconds) { return std::exp(-seconds / memorySeconds); }

// Notes this frame in the frames' memory; returns whether slow frames now make a sustained stretch.
// A frame is slow when it alone brought more ticks than a frame's budget holds at the warp it flew;
// ticks it merely owes from a frame before do not make it slow.
static bool NoteFrame(FramePace& pace, bool slow) {
    const double seconds = pace.frameSeconds;
    const double slowFade = Fade(seconds, kSlowFrameMemorySeconds);
    pace.slowFrames = pace.slowFrames * slowFade + (slow ? 1.0 : 0.0);
    pace.slowSeconds = pace.slowSeconds * slowFade + (slow ? seconds : 0.0);
    const double fade = Fade(seconds, kPaceMemorySeconds);
    pace.ticksBrought = pace.ticksBrought * fade + seconds / kTickSeconds;
    pace.framesBrought = pace.framesBrought * fade + 1.0;
    return pace.slowFrames >= kSustainedSlowFrames && pace.slowSeconds >= kSustainedSlowSeconds;
}

// The fastest warp whose sub-steps fit a frame's budget across the ticks the frames have been
// bringing, and at least one tick more than fit at the warp they failed. Warps between two counts of
// nominal sub-steps fly alike, so it is the top of the count that fits.
static double WarpTheFramesKeep(const FramePace& pace, double failedWarp) {
    const double ticksAFrame = pace.framesBrought > 0.0 ? pace.ticksBrought / pace.framesBrought : 0.0;
    // A pace a hair above a whole count is that count: frame times carry rounding too.
    const double wanted = std::ceil(ticksAFrame - 0.01);
    const int32_t ticks = std::max(TicksThatFit(failedWarp) + 1, wanted < 64.0 ? static_cast<int32_t>(wanted) : 64);
    const int32_t stepsPerTick = std::max(1, kSubStepBudget / ticks);
    return stepsPerTick * kLongestSubStepSeconds / kTickSeconds;
}

FrameTickReport RunFrameTicks(TickState& state, const TickHooks& hooks) {
    assert(hooks.simulatedTime && hooks.nextEventTime && hooks.subStep && hooks.trialSteps && hooks.tickDone);
    FrameTickReport report{};
    FramePace& pace = state.pace;
    const bool counted = pace.framesCounted >= kUncountedFirstFrames;
    if (!counted) pace.framesCounted += 1;
    const double warpFlown = state.timeWarp;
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
    const bool slow = !state.paused && FrameIsSlowAt(pace.frameSeconds, warpFlown);
    const bool sustained = counted && NoteFrame(pace, slow);
    pace.frameSeconds = 0.0;  // a frame that brings no time of its own counts as none
    if (report.workCapped) return report;
    if (!counted) {
        // A mission's first frames load and draw for the first time; what they could not fly is not owed.
        state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
        return report;
    }
    const int32_t owed = TicksHeld(state.accumulatorSeconds);
    if (owed == 0) return report;
    if (sustained && slow) {
        // The frames keep failing the warp: it comes down to what they fly, and the time owed at the
        // warp they failed is given up, since flying it now would run the clock faster than the warp shown.
        state.timeWarp = ClampTimeWarp(std::min(state.timeWarp, WarpTheFramesKeep(pace, warpFlown)));
        report.warpLowered = true;
        state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
    } else if (owed > kMostOwedTicks) {
        state.accumulatorSeconds -= (owed - kMostOwedTicks) * kTickSeconds;
    }
    return report;
}

}  // namespace tavrin::app
