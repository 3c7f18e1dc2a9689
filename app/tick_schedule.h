// The fixed-tick schedule of the workspace frame loop. Wall time accumulates and is spent in ticks of
// 1/120 s; each tick covers timeWarp / 120 simulated seconds in sub-steps of at most 5 s that end
// exactly at the next mission-sequence event. A frame spends at most 64 nominal sub-steps; the ticks
// it has no room for stay owed to the next frames, at most 29 after a frame, and the rest is given up.
//
// The warp kept: each frame's wall time is also flown, in count only, through that budget at every
// warp the frames could keep (the engineer's, and below it the fastest of each count of ticks a frame
// holds: 600x, 1200x, 1800x, ...). The warp in force gives way only to one that flies clearly more
// (4 %): to a slower one that did so over the last 20 s and flew at least as much over the last 5 s
// (the one that flew the most over 20 s, the slowest of those that flew as much), or to a faster one,
// up to the engineer's, that did so over the last 20 s and the last 5 s, or by twice as much over the
// last 5 s alone (frames fast again are not kept waiting). No warp is judged on less than 5 s of frames,
// nor a change on the frames before it, so noise of a few percent neither changes the warp nor undoes
// a change. What is owed when the warp changes is given up, never flown at another warp.
//
// The warp flown (flownWarp) is measured: the mission clock's advance over the wall time of the frames
// since the warp last changed, at most their last 20 s, from a second of them on, so it follows a load
// as it starts or ends and keeps nothing of the frames before. It is named once 2 % below the warp,
// until within 1 %; the figure named moves only when the measure has moved 2 % from it. It is the one
// figure of the warp flown: the readouts show it, and the status line names none.
//
// The status line (line, warpLineTold) says only what the schedule did, each sentence true when said:
// that it lowered the warp below the aim (or raised it short of it), while it stays so; or, where the
// warp in force is not one it lowered, that the clock flies short of it, once the warp flown has been
// named over 5 s of frames on end (the least any warp is judged on, so no slower warp flies more) and
// while it stays named. While the clock is paused it says nothing; at the first frame flown after, a lowered
// warp is said again, but that the clock flies short only once the frames measured are all since the
// pause. A warp set by hand is never said to be the frames' doing.
//
// A warp set by hand (any warp other than the one the schedule left) is the engineer's new aim, unless
// it is faster than the warp in force and still below the aim, which then stands. A mission's first
// frames and paused frames are not counted. A frame that spends 4096 integrator trial steps gives up
// the rest of its tick and its wall time and halves the warp (then the aim), so the clock falls
// behind instead of the window stopping.
//
// The simulation is reached through TickHooks: a fake world in tests, the real scene in the frame loop.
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
inline constexpr int32_t kUncountedFirstFrames = 4;      // a mission's loading frames
// What the frames flew is kept over 20 s (the window) and its last 5 s.
inline constexpr double kFlownWindowSeconds = 20.0;
inline constexpr double kRecentSeconds = 5.0;            // also the least any warp is judged on
// Buckets fine enough that the window's edge falls within a tenth of a second of 20 s, or in a frame
// longer than that, which has a bucket of its own.
inline constexpr double kFlownBucketSeconds = 0.1;
// 20 s of buckets and the one filling: a bucket that holds less than a tenth of a second is followed
// by one of a frame that long.
inline constexpr int32_t kFlownBuckets = 401;
// Another warp takes over only when it flies this much more than the warp in force.
inline constexpr double kWarpChangeMargin = 0.04;
// The warp flown is named this much below the warp (and until it is half as much below), and the
// figure named moves when the measure has moved this much from it.
inline constexpr double kWarpMargin = 0.02;
inline constexpr double kNamedAfterSeconds = 1.0;        // the least of frames the warp flown is named on
// The warps a frame's budget tells apart: the fastest of each count of ticks a frame holds.
inline constexpr int32_t kWarpClasses = 15;

// What the schedule remembers of the frames' pace.
struct FramePace {
    int32_t framesCounted = 0;   // frames seen since the mission started (up to the uncounted first ones)
    double frameSeconds = 0.0;   // this frame's wall time, whole
};

// A tenth of a second of frames: their wall time, what the mission clock flew in it, and the ticks
// the budget flew at the fastest warp of each class.
struct FlownBucket {
    double wallSeconds;
    double flownSeconds;
    int16_t classTicks[kWarpClasses];  // under 0.1 s of frames and one more: some 200 ticks at most
};

// What the status line says of the warp kept.
enum WarpLine : int32_t {
    WarpLine_None,     // nothing
    WarpLine_Lowered,  // the warp in force was lowered below the aim (or raised short of it) by the frames
    WarpLine_Short,    // the clock flies short of the warp in force, and no slower warp flies more
};

// How the warp is kept: the engineer's aim, what the frames flew, and the warp flown.
struct WarpKeeping {
    double chosenWarp = 0.0;         // the engineer's warp, the aim of a lowered one; 0 before the first frame
    double warpLeft = 0.0;           // the warp the schedule left after the last frame; any other was set by hand
    double classOwedSeconds[kWarpClasses]{};  // each class's accumulator, as the real one at that warp
    FlownBucket buckets[kFlownBuckets]{};     // a ring, newest at newestBucket
    int32_t newestBucket = 0;
    int32_t bucketCount = 0;         // buckets filled since the mission or the run started
    int32_t bucketsSinceChange = 0;  // the newest of them, flown at the warp in force
    bool warpChanged = false;        // the next counted frame opens a bucket of its own
    double flownWarp = 0.0;          // the figure of the warp flown while named (2 % below the warp); else 0
    bool lowered = false;            // the warp in force is one the schedule left below the aim, not one set by hand
    WarpLine line = WarpLine_None;   // what the status line was last told (FrameTickReport::warpLineTold)
    double resumedSeconds = 0.0;     // counted frames flown since the clock last ran after a pause (up to the window)
    double namedSeconds = 0.0;       // counted frames on end after which the warp flown was named (up to 5 s)
};

// The part of the frame state the schedule reads and writes.
struct TickState {
    double accumulatorSeconds;  // wall time not yet spent
    double timeWarp;            // the warp in force: simulated seconds per wall second, in [0.125, 32768]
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
    bool warpLowered;           // a slower warp flew more: it was lowered this frame
    bool warpRaised;            // a faster warp flew more: it was raised towards the aim this frame
    bool warpLineTold;          // the status line is told keeping.line: another sentence, the same of another warp, or none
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
// none, nor one longer than the window); what the accumulator holds past kMostHeldTicks is given up
// at once.
void AccumulateFrameTime(TickState& state, double frameDtSeconds);

// Spends the accumulator in ticks and keeps the warp, as described on top.
FrameTickReport RunFrameTicks(TickState& state, const TickHooks& hooks);

// Back to tick 0, paused, nothing owed and the frames' memory fresh (a new run): no warp flown is
// named until the new run's frames name one. The warp and the engineer's aim are kept, and a warp the
// frames lowered is said again at the new run's first frame flown.
void RestartTickClock(TickState& state);

}  // namespace tavrin::app
