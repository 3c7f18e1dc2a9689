// The fixed-tick schedule of the workspace frame loop. Wall time accumulates and
// is spent in ticks of 1/120 s; each tick covers timeWarp / 120 simulated
// seconds in sub-steps of at most 5 s that end exactly at the next
// mission-sequence event. A frame may spend 64 nominal sub-steps; the ticks it
// has no room for stay owed to the next frames, so a slow frame (a stall, a
// model loading) costs no warp: the frames after it fly what it left. A frame's
// wall time counts whole, however long; what is owed is bounded instead: after a
// frame at most 29 ticks stay owed, and the rest is given up.
//
// The warp shown is the warp flown. What the frames flew is held against their wall time over the
// last 20 s since the warp last changed: each frame adds its wall time less the ticks it flew, so what
// it owes, what it gives up and what it catches up all count, the frames that stall included. The
// frames fall short for good once that reaches a quarter second beyond 0.5 % of the wall time, over
// at least six frames that fell behind lasting three quarters of a second, leaving out the one frame
// that fell furthest behind (a lone stall: lowering the warp for good would not pay for one frame).
// The warp then becomes the fastest whose sub-steps fit the most ticks a frame of the window had to
// fly (those it held beyond the 29 that may stay owed, and those it brought beyond a fifth of a
// second), so stalls that recur are flown whole, and the time owed is given up (flown later, it would run the clock faster than the warp shown). Frames
// that catch up after a hitch or jitter about the fastest warp they fly keep it, and a slowdown of a
// few percent for a few seconds only owes: what is owed never reaches a quarter second.
//
// A frame flies at most 64 ticks whatever the warp, so frames longer than about half a second fly
// less than any warp. When the frames fall short and no slower warp gives a frame more ticks, the
// warp is kept and the warp they flew over the window is named instead (flownWarp), until the frames
// have had room for two seconds.
//
// For two seconds after a lowering the frames stand proven: a faster warp (set by hand) that leaves
// ticks unflown and whose sub-steps do not fit the ticks the lowering was for comes down at once.
//
// The warp the engineer chose stays the aim: once even the slowest of the recent
// frames (a peak that fades by e every second) have had room for a faster warp
// for two seconds, the warp is raised towards the aim, so frames under load that
// are quick for a moment do not raise it for the next slow ones to fail. A raise
// the frames fail within ten seconds is not tried again until they are a tenth
// faster than they were then, so frames that slow down with the work they are
// given do not swing the warp. A warp set by hand (any warp other than the one the
// schedule left) is the new aim.
//
// A mission's first frames (its models loading, its first drawing) are not
// counted at all. A frame may also spend 4096 trial steps of the integrator: once
// its sub-steps have taken that many, the rest of the tick and the frame's wall
// time are given up and the warp halves, so the clock falls behind instead of the
// window stopping; the halved warp is then the aim, since no frame flies faster.
//
// The simulation itself is reached through TickHooks, so the schedule can be
// driven by a fake world in tests and by the real scene in the frame loop.
#pragma once
#include <cstdint>

#include "files/value_ranges.h"

namespace tavrin::app {

inline constexpr double kTickSeconds = 1.0 / 120.0;      // wall time per tick
// The longest frame time the frame's other work (piloting, look-aheads, the camera) is given; the
// schedule counts a frame's wall time whole and bounds what it owes instead.
inline constexpr double kFrameDtCapSeconds = 0.25;
inline constexpr double kLongestSubStepSeconds = 5.0;    // simulated
inline constexpr int32_t kSubStepBudget = 64;            // nominal sub-steps a frame
using files::kMaxTimeWarp;                               // a session holds no other warp
using files::kMinTimeWarp;
inline constexpr double kEventSnapSeconds = 1e-6;        // remainders below this merge
inline constexpr int32_t kTrailEveryTicks = 4;
inline constexpr int32_t kFrameTrialStepBudget = 4096;   // integrator trial steps a frame
// Ticks that may stay owed after a frame: one short of a quarter second's 30, so a single stall
// of up to a quarter second after frames that kept up never loses time, and less than a quarter
// second is ever owed.
inline constexpr int32_t kMostOwedTicks = 29;
// What a frame may hold: the most its budget runs (a tick is at least one sub-step) and the most
// that may stay owed after it. Anything beyond would be given up whatever the frame did.
inline constexpr int32_t kMostHeldTicks = kSubStepBudget + kMostOwedTicks;
// A lowered warp leaves at most this many ticks owed after a frame like the slowest that lowered it
// (when the frames before it kept up): a fifth of a second, 2 % of ten seconds, so that the clock
// keeps to the warp shown over any ten seconds.
inline constexpr int32_t kMostOwedAfterASlowFrameTicks = 24;
inline constexpr int32_t kUncountedFirstFrames = 4;      // a mission's loading frames
// Falling short for good: a quarter second beyond the allowance, over six frames that fell behind,
// together three quarters of a second long.
inline constexpr int32_t kFailingFrames = 6;
inline constexpr double kFailingSeconds = 0.75;
inline constexpr double kFallenBehindSeconds = 0.25;
// The part of the wall time the frames may fall behind without counting: frames that jitter about
// the fastest warp they fly drift behind by a tick now and then, far slower than this.
inline constexpr double kBehindAllowance = 0.005;
// What was flown is held against the wall time over this window, kept in buckets of half a second.
inline constexpr double kFlownWindowSeconds = 20.0;
inline constexpr double kFlownBucketSeconds = 0.5;
inline constexpr int32_t kFlownBuckets = 40;
inline constexpr double kProvenSeconds = 2.0;            // a lowering's proof of the frames' pace
// A warp flown that is named stays named until the frames fly one this much apart.
inline constexpr double kFlownWarpChange = 0.02;
// The slowest recent frame is remembered with a memory fading by e every second.
inline constexpr double kSlowestFrameMemorySeconds = 1.0;
inline constexpr double kRaiseAfterSeconds = 2.0;        // room the frames must show before a raise
inline constexpr double kRaiseProvedSeconds = 10.0;      // a raise kept this long has not failed
inline constexpr double kFasterPaceForARetry = 0.9;      // of the ticks a frame brought at the failed raise

// What the schedule remembers of the frames' pace.
struct FramePace {
    int32_t framesCounted = 0;   // frames seen since the mission started (up to the uncounted first ones)
    double frameSeconds = 0.0;   // this frame's wall time, whole
    double slowestTicks = 0.0;   // the most ticks a recent frame brought, fading
};

// What the frames flew against their wall time in half a second of them.
struct FlownBucket {
    double wallSeconds;            // the frames' wall time
    double flownSeconds;           // simulated seconds they flew
    double behindSeconds;          // wall time they did not fly: owed or given up, less what they caught up
    double furthestBehindSeconds;  // the one frame that fell furthest behind
    int32_t behindFrames;          // frames that fell behind...
    double behindFramesSeconds;    // ...and their wall time
    int32_t mostNeededTicks;       // the most ticks a frame had to fly (see NeededTicks)
};

// How the warp is kept: the engineer's aim, what the frames flew, and the room for a raise.
struct WarpKeeping {
    double chosenWarp = 0.0;         // the engineer's warp, the aim of a lowered one; 0 before the first frame
    double warpLeft = 0.0;           // the warp the schedule left after the last frame; any other was set by hand
    FlownBucket buckets[kFlownBuckets]{};  // a ring, newest at newestBucket
    int32_t newestBucket = 0;
    int32_t bucketCount = 0;         // buckets filled since the warp last changed
    double flownWarp = 0.0;          // the warp flown while frames too long fly less than any warp; else 0
    double provenSeconds = 0.0;      // wall time the last lowering stands proven...
    int32_t provenTicks = 0;         // ...and the ticks a frame had to fly that it was lowered for
    double roomSeconds = 0.0;        // wall time in a row the frames' pace has had room for a faster warp
    double sinceRaiseSeconds = 1e9;  // wall time since the schedule last raised the warp...
    double raisePace = 0.0;          // ...and the slowest recent frame's ticks then
    double failedWarp = 0.0;         // the last raise the frames failed, 0 when none...
    double failedPace = 0.0;         // ...and the slowest recent frame's ticks when it was tried
};

// The part of the frame state the schedule reads and writes.
struct TickState {
    double accumulatorSeconds;  // wall time not yet spent
    double timeWarp;            // the warp flown: simulated seconds per wall second, in [0.125, 32768]
    bool paused;
    int32_t tickCount;          // ticks since the run started
    FramePace pace{};           // a fresh mission's or run's frames start uncounted
    WarpKeeping keeping{};
};

// What one call of RunFrameTicks did.
struct FrameTickReport {
    int32_t ticksRun;           // ticks that advanced the simulation
    int32_t ticksDrained;       // paused ticks that only spent wall time
    int32_t nominalSubSteps;    // charged against the budget
    int32_t subStepsTaken;      // actually stepped (may be more: event boundaries)
    bool warpChosen;            // a warp set by hand since the last frame became the aim
    bool warpLowered;           // the frames kept falling behind: it was lowered this frame
    bool warpRaised;            // the frames had room: it was raised towards the aim this frame
    bool warpFlownNamed;        // keeping.flownWarp was set, changed by more than 2 % or cleared this frame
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

// Adds the frame's wall time to the accumulator (a time that is not a positive finite number adds
// none); what the accumulator holds past kMostHeldTicks is given up at once.
void AccumulateFrameTime(TickState& state, double frameDtSeconds);

// Spends the accumulator in ticks and keeps the warp, as described on top.
FrameTickReport RunFrameTicks(TickState& state, const TickHooks& hooks);

// Back to tick 0, paused, nothing owed and the frames' memory fresh (a new run); the warp flown
// and the engineer's aim are kept.
void RestartTickClock(TickState& state);

}  // namespace tavrin::app
