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
    if (!(frameDtSeconds > 0.0)) return;
    state.accumulatorSeconds += std::min(kFrameDtCapSeconds, frameDtSeconds);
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

// Ticks the accumulator holds, counted as the tick loop spends them.
static int32_t TicksHeld(double accumulatorSeconds) {
    int32_t ticks = 0;
    for (double left = accumulatorSeconds; left >= kTickSeconds && ticks < kSubStepBudget; left -= kTickSeconds)
        ticks += 1;
    return ticks;
}

// The frames cannot keep the warp: a tick is left that the budget has no room for. The warp becomes
// the fastest whose sub-steps fit in one whole frame's budget across all the ticks this frame
// brought, so the next frames fly every tick at the warp shown. The wall time this frame could not
// fly is given up, not owed: flown later it would run the clock faster than the warp shown, and
// ask the next frame for more ticks than its budget holds.
static void LowerWarpToTheFrames(TickState& state, FrameTickReport& report) {
    const int32_t ticksWanted = std::max(1, report.ticksRun + TicksHeld(state.accumulatorSeconds));
    const int32_t stepsPerTick = std::max(1, kSubStepBudget / ticksWanted);
    const double kept = stepsPerTick * kLongestSubStepSeconds / kTickSeconds;
    state.timeWarp = ClampTimeWarp(std::min(state.timeWarp, kept));
    report.warpLowered = true;
    state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
}

FrameTickReport RunFrameTicks(TickState& state, const TickHooks& hooks) {
    assert(hooks.simulatedTime && hooks.nextEventTime && hooks.subStep && hooks.trialSteps && hooks.tickDone);
    FrameTickReport report{};
    int32_t budget = kSubStepBudget;
    int32_t trialStepsLeft = kFrameTrialStepBudget;
    while (state.accumulatorSeconds >= kTickSeconds) {
        if (state.paused) {
            state.accumulatorSeconds -= kTickSeconds;
            report.ticksDrained += 1;
            continue;
        }
        const double tickSpan = state.timeWarp / 120.0;
        const int32_t n = NominalSubSteps(tickSpan);
        if (n > budget) {
            LowerWarpToTheFrames(state, report);
            break;
        }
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
    return report;
}

}  // namespace tavrin::app
