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

}  // namespace tavrin::app::testing
