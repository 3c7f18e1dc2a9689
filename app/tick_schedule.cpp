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
    if (seconds > kFlownWindowSeconds) return;  // no pace: nothing of it is owed
    state.accumulatorSeconds = std::min(state.accumulatorSeconds + seconds, kMostHeldTicks * kTickSeconds);
}

// [SECTION] The tick budget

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

// After a frame, what is owed beyond kMostOwedTicks is given up.
static void GiveUpBeyondOwed(double& accumulatorSeconds) {
    const int32_t owed = TicksHeld(accumulatorSeconds);
    if (owed > kMostOwedTicks) accumulatorSeconds -= (owed - kMostOwedTicks) * kTickSeconds;
}

// Ticks a frame's budget holds at this warp.
static int32_t TicksThatFit(double timeWarp) {
    return std::max(1, kSubStepBudget / NominalSubSteps(timeWarp / 120.0));
}

// [SECTION] The warp classes

// The counts of ticks a frame's budget holds at some warp (64 / n for n sub-steps a tick, n up to
// the 55 of the largest warp), from the most to the fewest: their warps from the slowest.
static constexpr int32_t kClassTicks[kWarpClasses] = {64, 32, 21, 16, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// The fastest warp whose ticks a frame holds this class's count of.
static double ClassTopWarp(int32_t index) {
    const int32_t subStepsATick = kSubStepBudget / kClassTicks[index];
    return ClampTimeWarp(subStepsATick * kLongestSubStepSeconds / kTickSeconds);
}

static int32_t ClassOf(double warp) {
    const int32_t ticks = TicksThatFit(warp);
    int32_t index = 0;
    while (index + 1 < kWarpClasses && kClassTicks[index] > ticks) index += 1;
    return index;
}

// Each class's accumulator takes the frame's wall time and spends it as RunFrameTicks would at the
// class's warp; returns the ticks flown into `ticks`.
static void FlyClasses(WarpKeeping& keeping, double frameSeconds, int32_t (&ticks)[kWarpClasses]) {
    for (int32_t i = 0; i < kWarpClasses; ++i) {
        double& owed = keeping.classOwedSeconds[i];
        owed = std::min(owed + frameSeconds, kMostHeldTicks * kTickSeconds);
        ticks[i] = std::min(TicksHeld(owed), kClassTicks[i]);
        for (int32_t tick = 0; tick < ticks[i]; ++tick) owed -= kTickSeconds;
        GiveUpBeyondOwed(owed);
    }
}

// [SECTION] What the frames flew

// Adds a counted frame to the newest bucket, opening another once it holds a tenth of a second or the
// warp has changed since it opened. A frame of a tenth of a second or more opens one of its own: the
// window's edge that falls in it then cuts no quick frames flown at another pace.
static void NoteFrame(WarpKeeping& keeping, double frameSeconds, double flownSeconds) {
    int32_t ticks[kWarpClasses];
    FlyClasses(keeping, frameSeconds, ticks);
    if (keeping.bucketCount == 0 || keeping.warpChanged || frameSeconds >= kFlownBucketSeconds ||
        keeping.buckets[keeping.newestBucket].wallSeconds >= kFlownBucketSeconds) {
        keeping.newestBucket = keeping.bucketCount == 0 ? 0 : (keeping.newestBucket + 1) % kFlownBuckets;
        keeping.bucketCount = std::min(keeping.bucketCount + 1, kFlownBuckets);
        keeping.bucketsSinceChange = keeping.warpChanged ? 1 : std::min(keeping.bucketsSinceChange + 1, kFlownBuckets);
        keeping.buckets[keeping.newestBucket] = {};
        keeping.warpChanged = false;
    }
    FlownBucket& bucket = keeping.buckets[keeping.newestBucket];
    bucket.wallSeconds += frameSeconds;
    bucket.flownSeconds += flownSeconds;
    for (int32_t i = 0; i < kWarpClasses; ++i)
        bucket.classTicks[i] = static_cast<int16_t>(bucket.classTicks[i] + ticks[i]);
}

static const FlownBucket& NewestBucket(const WarpKeeping& keeping, int32_t age) {
    return keeping.buckets[(keeping.newestBucket - age + kFlownBuckets) % kFlownBuckets];
}

// The newest buckets that hold `seconds`, as one: their wall time and each class's ticks.
struct WarpWindow {
    double wallSeconds;
    double classTicks[kWarpClasses];
};

static WarpWindow SumWindow(const WarpKeeping& keeping, double seconds) {
    WarpWindow window{};
    for (int32_t age = 0; age < keeping.bucketCount && window.wallSeconds < seconds; ++age) {
        const FlownBucket& bucket = NewestBucket(keeping, age);
        window.wallSeconds += bucket.wallSeconds;
        for (int32_t i = 0; i < kWarpClasses; ++i) window.classTicks[i] += bucket.classTicks[i];
    }
    return window;
}

// Mission time a wall second that this warp flew over the window, by the budget.
static double WindowFlies(const WarpWindow& window, double warp) {
    return window.classTicks[ClassOf(warp)] * (warp / 120.0) / window.wallSeconds;
}

// Of the warps the frames could keep (the aim, and the fastest of each class below it), the one that
// flew the most over the window; the slowest of those that flew as much.
static double MostFlying(const WarpWindow& window, double aim) {
    double best = aim, most = WindowFlies(window, aim);
    for (int32_t i = kWarpClasses - 1; i >= 0; --i) {
        const double warp = ClassTopWarp(i);
        if (warp >= aim) continue;
        const double flies = WindowFlies(window, warp);
        if (flies >= most) best = warp, most = flies;
    }
    return best;
}

// The frames since the warp last changed (or the frames' pace last broke off), at most the newest
// 20 s of them (of a bucket that holds the window's edge, the share inside it): their wall time and
// what the mission clock flew in it.
struct SinceChange {
    double wallSeconds;
    double flownSeconds;
};

static SinceChange FramesSinceChange(const WarpKeeping& keeping) {
    SinceChange since{};
    const int32_t usable = std::min(keeping.bucketCount, keeping.bucketsSinceChange);
    for (int32_t age = 0; age < usable && since.wallSeconds < kFlownWindowSeconds; ++age) {
        const FlownBucket& bucket = NewestBucket(keeping, age);
        const double edgeShare = std::min(1.0, (kFlownWindowSeconds - since.wallSeconds) / bucket.wallSeconds);
        since.wallSeconds += edgeShare * bucket.wallSeconds;
        since.flownSeconds += edgeShare * bucket.flownSeconds;
    }
    return since;
}

// [SECTION] The warp kept

// Names the warp flown, as measured over the frames since the change (at most their last 20 s) once
// they hold a second, while it is 2 % below the warp and until it is within 1 %: a figure that follows
// a load as it starts or ends, with nothing of the frames before the change or the window in it. The
// figure named moves only when the measure has moved 2 % from it, so every readout shows one figure
// that noise does not shake. Returns the frames measured.
static SinceChange NameFlownWarp(WarpKeeping& keeping, double warp) {
    const SinceChange since = FramesSinceChange(keeping);
    if (since.wallSeconds < kNamedAfterSeconds - kTickRoundingSeconds) return since;  // frame times summed round
    const double flown = since.flownSeconds / since.wallSeconds, named = keeping.flownWarp;
    const double below = named > 0.0 ? kWarpMargin / 2.0 : kWarpMargin;
    double shown = flown < warp * (1.0 - below) ? flown : 0.0;
    if (shown > 0.0 && named > 0.0 && std::fabs(flown / named - 1.0) <= kWarpMargin) shown = named;
    keeping.flownWarp = shown;
    return since;
}

// What the status line says after a frame flown, as described on top. That the clock flies short is
// said once the warp flown has been named over 5 s of frames on end (so on 5 s of frames since the
// change at least, the first of which may still pay for it, and no warp is judged on less; and not of
// a stall the frames after it pay off), and only of frames all flown since the last pause; once said it
// stands while the warp flown is named.
static void TellLine(WarpKeeping& keeping, double warp, double frameSeconds, const SinceChange& since,
                     FrameTickReport& report) {
    const bool named = keeping.flownWarp > 0.0;
    keeping.namedSeconds = named ? std::min(keeping.namedSeconds + frameSeconds, kRecentSeconds) : 0.0;
    WarpLine line = WarpLine_None;
    if (keeping.lowered && warp < keeping.chosenWarp) {
        line = WarpLine_Lowered;
    } else if (named) {
        const bool measured = keeping.namedSeconds >= kRecentSeconds - kTickRoundingSeconds &&
                              keeping.resumedSeconds >= since.wallSeconds - kTickRoundingSeconds;
        if (keeping.line == WarpLine_Short || measured) line = WarpLine_Short;
    }
    // A lowered warp raised short of the aim is said again, of the warp it reached.
    if (line != keeping.line || (line == WarpLine_Lowered && (report.warpLowered || report.warpRaised)))
        keeping.line = line, report.warpLineTold = true;
}

// Paused, the clock flies nothing: no warp flown is named and the line says nothing; the frames flown
// after are counted afresh for what the line may say of them.
static void HideWhilePaused(WarpKeeping& keeping) {
    keeping.flownWarp = 0.0;
    keeping.namedSeconds = 0.0;
    keeping.line = WarpLine_None;
    keeping.resumedSeconds = 0.0;
}

// From here on the frames fly another warp: what is owed beyond the last `keepSeconds` (a frame's own
// time, not yet spent) was owed at the warp before and is given up, and the frames since are measured
// apart from those before.
static void ChangeWarp(TickState& state, double warp, double keepSeconds) {
    const double owed = std::max(0.0, state.accumulatorSeconds - keepSeconds);
    state.accumulatorSeconds = std::min(state.accumulatorSeconds, keepSeconds) + std::fmod(owed, kTickSeconds);
    state.timeWarp = warp;
    state.keeping.warpChanged = true;
    state.keeping.bucketsSinceChange = 0;
}

// The schedule changes the warp: the warp flown is measured afresh at the new one.
static void KeptWarp(TickState& state, double warp) {
    ChangeWarp(state, warp, 0.0);
    state.keeping.flownWarp = 0.0;
    state.keeping.lowered = warp < state.keeping.chosenWarp;
}

// A warp other than the one the schedule left was set by hand. A slower one is the engineer's new aim;
// a faster one raises the aim to it, or leaves the aim while it is still below it (a faster warp
// asked of a lowered one is no lower aim).
static void TakeChosenWarp(TickState& state, FrameTickReport& report) {
    WarpKeeping& keeping = state.keeping;
    if (state.timeWarp == keeping.warpLeft) return;
    if (!(state.timeWarp > keeping.warpLeft && state.timeWarp < keeping.chosenWarp)) keeping.chosenWarp = state.timeWarp;
    keeping.warpLeft = state.timeWarp;
    ChangeWarp(state, state.timeWarp, state.pace.frameSeconds);
    keeping.flownWarp = 0.0;  // measured afresh at the warp chosen
    // The engineer's warp is not the frames' doing: what the line said of the warp before goes, also
    // a lowered warp it would say again at the first frame flown after a pause.
    keeping.lowered = false;
    keeping.line = WarpLine_None;
    report.warpChosen = true;
}

// After a counted, unpaused frame: the frame is noted, the warp kept as described on top, and the
// warp flown named.
static void KeepWarp(TickState& state, double frameSeconds, double flownSeconds, FrameTickReport& report) {
    WarpKeeping& keeping = state.keeping;
    NoteFrame(keeping, frameSeconds, flownSeconds);
    const WarpWindow recent = SumWindow(keeping, kRecentSeconds), window = SumWindow(keeping, kFlownWindowSeconds);
    // No warp is judged on less than 5 s of frames, nor a change on the frames before it.
    if (recent.wallSeconds >= kRecentSeconds && FramesSinceChange(keeping).wallSeconds >= kRecentSeconds) {
        const double warp = state.timeWarp, clearly = 1.0 + kWarpChangeMargin;
        const double up = MostFlying(recent, keeping.chosenWarp), down = MostFlying(window, keeping.chosenWarp);
        // A raise on the last 5 s alone needs twice the margin; over the last 20 s too, the margin.
        const double upRecent = WindowFlies(recent, up) / WindowFlies(recent, warp);
        if (up > warp && (upRecent >= 1.0 + 2.0 * kWarpChangeMargin ||
                          (upRecent >= clearly && WindowFlies(window, up) >= clearly * WindowFlies(window, warp)))) {
            KeptWarp(state, up);
            report.warpRaised = true;
        } else if (down < warp && WindowFlies(window, down) >= clearly * WindowFlies(window, warp) &&
                   WindowFlies(recent, down) >= WindowFlies(recent, warp)) {
            KeptWarp(state, down);
            report.warpLowered = true;
        }
    }
    keeping.resumedSeconds = std::min(keeping.resumedSeconds + frameSeconds, 2.0 * kFlownWindowSeconds);
    TellLine(keeping, state.timeWarp, frameSeconds, NameFlownWarp(keeping, state.timeWarp), report);
}

// A frame longer than the window (the process stopped, the machine asleep) is no pace of the frames:
// it is not counted, and the warp flown is measured again from the frames after it; the figure named
// stands until they name another.
static void BreakOffPace(WarpKeeping& keeping) {
    keeping.warpChanged = true;
    keeping.bucketsSinceChange = 0;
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
    const double clockBefore = hooks.simulatedTime(hooks.user);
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
            break;
        }
    }
    const double frameSeconds = pace.frameSeconds;
    pace.frameSeconds = 0.0;  // a frame that brings no time of its own counts as none
    WarpKeeping& keeping = state.keeping;
    if (report.workCapped) {
        // No frame flies the warp these settings failed: the halved one is the aim.
        KeptWarp(state, ClampTimeWarp(state.timeWarp / 2.0));
        keeping.chosenWarp = state.timeWarp;
        keeping.lowered = false;
        keeping.line = WarpLine_None;  // the frame's own line says why
    } else if (frameSeconds > kFlownWindowSeconds) {
        BreakOffPace(keeping);
    } else if (!counted) {
        // A mission's first frames load and draw for the first time; what they could not fly is not owed.
        state.accumulatorSeconds = std::fmod(state.accumulatorSeconds, kTickSeconds);
    } else if (!state.paused) {
        GiveUpBeyondOwed(state.accumulatorSeconds);
        KeepWarp(state, frameSeconds, hooks.simulatedTime(hooks.user) - clockBefore, report);
    }
    if (state.paused) HideWhilePaused(keeping);
    keeping.warpLeft = state.timeWarp;
    return report;
}

void RestartTickClock(TickState& state) {
    const WarpKeeping kept = state.keeping;
    state = {0.0, state.timeWarp, true, 0};
    state.keeping.chosenWarp = kept.chosenWarp;
    state.keeping.warpLeft = kept.warpLeft;
    state.keeping.lowered = kept.lowered;
    HideWhilePaused(state.keeping);
}

}  // namespace tavrin::app
