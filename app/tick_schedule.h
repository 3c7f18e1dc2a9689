// The fixed-tick schedule of the workspace frame loop. Wall time accumulates and
// is spent in ticks of 1/120 s; each tick covers timeWarp / 120 simulated
// seconds in sub-steps of at most 5 s that end exactly at the next
// mission-sequence event. A frame may spend 64 nominal sub-steps; the ticks it
// has no room for stay owed to the next frames, so a slow frame (a stall, a
// model loading) costs no warp: the frames after it fly what it left. The time
// owed is bounded: what would leave a quarter second or more owed after a frame
// is given up. Only frames that keep failing the warp lower it: once slow frames
// come in a sustained stretch and a frame is again left owing, the warp becomes
// the fastest whose sub-steps fit the ticks such frames bring, and the time owed
// is given up, so the warp shown is the one flown from then on. A mission's
// first frames (its models loading, its first drawing) are not counted at all.
// A frame may also spend 4096 trial steps of the integrator: once its sub-steps
// have taken that many, the rest of the tick and the frame's wall time are given
// up and the warp halves, so the clock falls behind instead of the window stopping.
//
// The simulation itself is reached through TickHooks, so the schedule can be
// driven by a fake world in tests and by the real scene in the frame loop.
#pragma once
#include <cstdint>

#include "files/value_ranges.h"

namespace tavrin::app {

inline constexpr double kTickSeconds = 1.0 / 120.0;      // wall time per tick
inline constexpr double kFrameDtCapSeconds = 0.25;       // longest frame counted
inline constexpr double kLongestSubStepSeconds = 5.0;    // simulated
inline constexpr int32_t kSubStepBudget = 64;            // nominal sub-steps a frame
using files::kMaxTimeWarp;                               // a session holds no other warp
using files::kMinTimeWarp;
inline constexpr double kEventSnapSeconds = 1e-6;        // remainders below this merge
inline constexpr int32_t kTrailEveryTicks = 4;
inline constexpr int32_t kFrameTrialStepBudget = 4096;   // integrator trial steps a frame
// Ticks that may stay owed after a frame: one short of a capped frame's 30, so a single stall
// after frames that kept up never loses time, and less than a quarter second is ever owed.
inline constexpr int32_t kMostOwedTicks = 29;
inline constexpr int32_t kUncountedFirstFrames = 4;      // a mission's loading frames
// Slow frames are remembered with a memory fading by e every 2 s of wall time; a sustained stretch
// is six of them that together last three quarters of a second. A lone stall, or a few, stays below
// it; frames slow one after the other reach it within about a second, ten of a quarter second.
inline constexpr double kSlowFrameMemorySeconds = 2.0;
inline constexpr double kSustainedSlowFrames = 6.0;
inline constexpr double kSustainedSlowSeconds = 0.75;
// The frames' pace, in ticks a frame, is remembered over a shorter time so that it follows a
// change of pace within the stretch that proves it.
inline constexpr double kPaceMemorySeconds = 0.5;

// What the schedule remembers of the frames: how slow they have been and how many ticks they bring.
struct FramePace {
    int32_t framesCounted = 0;   // frames seen since the mission started (up to the uncounted first ones)
    double frameSeconds = 0.0;   // this frame's wall time, capped
    double slowFrames = 0.0;     // fading count of frames that brought more ticks than their budget holds
    double slowSeconds = 0.0;    // fading sum of their wall time
    double ticksBrought = 0.0;   // fading sums for the pace: ticks the frames brought...
    double framesBrought = 0.0;  // ...and the frames that brought them
};

// The part of the frame state the schedule reads and writes.
struct TickState {
    double accumulatorSeconds;  // wall time not yet spent
    double timeWarp;            // simulated seconds per wall second, in [0.125, 32768]
    bool paused;
    int32_t tickCount;          // ticks since the run started
    FramePace pace{};           // a fresh mission's or run's frames start uncounted
};

// What one call of RunFrameTicks did.
struct FrameTickReport {
    int32_t ticksRun;           // ticks that advanced the simulation
    int32_t ticksDrained;       // paused ticks that only spent wall time
    int32_t nominalSubSteps;    // charged against the budget
    int32_t subStepsTaken;      // actually stepped (may be more: event boundaries)
    bool warpLowered;           // the frames kept failing the warp: it was lowered this frame
    bool workCapped;            // the trial-step budget ran out: the clock fell behind this frame
    bool trailDue;              // a tick count that is a multiple of 4 was reached
};

// The simulation as the schedule sees it. All pointers are required.
struct TickHooks {
    void* user;
    double (*simulatedTime)(void* user);                 // the world's clock, s
    double (*nextEventTime)(void* user, double t);       // next step start/end after t; +inf when none
    // Applies due events at the world's time, steps by h and syncs the scene.
    // Returns false when the step asks the flight to pause (accuracy stop); the
    // rest of that tick's sub-steps are skipped and the schedule pauses.
    bool (*subStep)(void* user, double h);
    int32_t (*trialSteps)(void* user);                   // integrator trial steps of the latest subStep
    void (*tickDone)(void* user);                        // after each advancing tick (recorder)
};

double ClampTimeWarp(double warp);

// Nominal sub-steps a tick of this span is charged: max(1, ceil(span / 5 s)).
// Spans past any sane warp are capped so the conversion stays defined.
int32_t NominalSubSteps(double tickSpanSeconds);

// Length of the next sub-step from t with `remaining` of the tick left and the
// next sequence event at `next`: it never passes the event or 5 s, and a
// remainder below 1e-6 s after it is merged in.
double NextSubStepLength(double t, double next, double remaining);

// Adds the frame's wall time (capped at 0.25 s) to the accumulator.
void AccumulateFrameTime(TickState& state, double frameDtSeconds);

// Spends the accumulator in ticks, as described on top.
FrameTickReport RunFrameTicks(TickState& state, const TickHooks& hooks);

}  // namespace tavrin::app
