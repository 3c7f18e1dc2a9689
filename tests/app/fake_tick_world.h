// Test helper: a world whose clock moves by each sub-step the tick schedule takes, with fixed
// sequence event times, reached through the schedule's hooks as the frame loop reaches the scene.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "app/tick_schedule.h"

namespace tavrin::app::testing {

// A world whose clock moves by each sub-step and whose sequence has fixed event times.
struct FakeWorld {
    double time = 0.0;
    std::vector<double> events;     // step starts and ends
    std::vector<double> steps;      // sub-step lengths taken
    int pauseAtStep = -1;           // sub-step index that reports an accuracy stop
    int ticksDone = 0;
    int trialStepsPerSubStep = 1;
    bool keepSteps = true;          // long flights need not keep every sub-step
};

inline double WorldTime(void* user) { return static_cast<FakeWorld*>(user)->time; }
inline double NextEvent(void* user, double t) {
    for (double e : static_cast<FakeWorld*>(user)->events)
        if (e > t + 1e-6) return e;
    return std::numeric_limits<double>::infinity();
}
inline bool SubStep(void* user, double h) {
    FakeWorld& world = *static_cast<FakeWorld*>(user);
    world.time += h;
    if (!world.keepSteps) return true;
    world.steps.push_back(h);
    return static_cast<int>(world.steps.size()) - 1 != world.pauseAtStep;
}
inline int32_t TrialSteps(void* user) { return static_cast<FakeWorld*>(user)->trialStepsPerSubStep; }
inline void TickDone(void* user) { static_cast<FakeWorld*>(user)->ticksDone += 1; }

inline TickHooks HooksFor(FakeWorld& world) { return {&world, WorldTime, NextEvent, SubStep, TrialSteps, TickDone}; }

// A repeatable value in [-1, 1] for each frame: jitter without a random source.
inline double Wobble(int32_t frame) {
    const uint32_t hashed = static_cast<uint32_t>(frame) * 2654435761u;
    return (hashed >> 8) / double(1u << 24) * 2.0 - 1.0;
}

// A value in [-1, 1] drawn at random for each frame: SplitMix64's output for the frame's number in the
// sequence `seed` names, so that a row flies the same frames every time.
inline double RandomInPlusMinusOne(int32_t frame, uint64_t seed = 0) {
    uint64_t z = (static_cast<uint64_t>(frame) + 1 + (seed << 32)) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0 * 2.0 - 1.0;
}

}  // namespace tavrin::app::testing
