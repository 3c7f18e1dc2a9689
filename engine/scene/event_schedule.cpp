#include "engine/scene/event_schedule.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/core/text_field.h"

namespace tavrin::engine::scene {
namespace {

std::string_view LabelText(const core::SequenceStep& step) {
    return {step.label, core::TextFieldLength(step.label, sizeof step.label)};
}

double StepEnd(const std::vector<core::SequenceStep>& schedule, size_t index) {
    const core::SequenceStep& step = schedule[index];
    if (step.hasDuration) return step.start + step.duration;
    if (index + 1 < schedule.size()) return schedule[index + 1].start;
    return std::numeric_limits<double>::infinity();
}

// Writes the step's attitude command when it is complete; true when written.
bool CommandAttitude(SceneEnginePart& scene, uint64_t craftId, uint64_t referenceBodyId,
                     const core::SequenceStep& step, double maxRate, double gain) {
    const SceneBody* craft = FindSceneBody(scene, craftId);
    if (craft == nullptr || !craft->physicsLinked || !IsWorldBodyIndex(scene.world, craft->physicsIndex)) return false;
    core::AttitudeCommand command{};
    command.active = true;
    command.mode = step.attitude;
    command.referenceSourceId = 0;
    command.referenceBodyIndex = -1;
    command.customDirection = step.direction;
    command.maxRate = maxRate;
    command.gain = gain;
    if (step.attitude != core::AttitudeMode_Custom) {
        const SceneBody* reference = FindSceneBody(scene, referenceBodyId);
        if (reference == nullptr) return false;
        if (reference->gravitating) {
            command.referenceSourceId = reference->id;
        } else if (reference->physicsLinked && IsWorldBodyIndex(scene.world, reference->physicsIndex)) {
            command.referenceBodyIndex = reference->physicsIndex;
        } else {
            return false;
        }
    }
    scene.world.attitude[craft->physicsIndex] = command;
    return true;
}

void CommandEngine(SceneEnginePart& scene, uint64_t craftId, const core::SequenceStep& step) {
    core::EngineState* engine = FindSceneEngine(scene, craftId);
    if (engine == nullptr) return;
    if (step.setEngine) engine->engineOn = step.engineOn;
    if (step.setThrottle) engine->throttle = std::clamp(step.throttle, 0.0, 1.0);
}

// A step that lasts for a time and works the engine lends the engine for its window only; a step
// without duration leaves the engine as it set it (its window ends where the next step takes over).
bool HandsEngineBack(const core::SequenceStep& step) {
    return step.hasDuration && (step.setEngine || step.setThrottle);
}

// Whether the call that closes the step's window has not yet come (it marks the step done or missed).
bool NotYetClosed(const core::EventStatus& status) {
    return status.state != core::EventState_Done && status.state != core::EventState_Missed;
}

void ReleaseEngine(SceneEnginePart& scene, uint64_t craftId) {
    core::EngineState* engine = FindSceneEngine(scene, craftId);
    if (engine != nullptr) engine->engineOn = false;
}

}  // namespace

bool SameSequenceStep(const core::SequenceStep& a, const core::SequenceStep& b) {
    return a.start == b.start && a.hasDuration == b.hasDuration && a.duration == b.duration &&
           a.setAttitude == b.setAttitude && a.attitude == b.attitude && a.direction.x == b.direction.x &&
           a.direction.y == b.direction.y && a.direction.z == b.direction.z && a.setEngine == b.setEngine &&
           a.engineOn == b.engineOn && a.setThrottle == b.setThrottle && a.throttle == b.throttle &&
           LabelText(a) == LabelText(b);
}

void BuildEventSchedule(const std::vector<core::SequenceStep>& sequence, std::vector<core::SequenceStep>& schedule,
                        std::vector<core::EventStatus>& statuses) {
    if (&sequence == &schedule) {  // rebuilding a schedule from itself: work from a copy
        const std::vector<core::SequenceStep> copy = sequence;
        BuildEventSchedule(copy, schedule, statuses);
        return;
    }
    const std::vector<core::SequenceStep> previousSchedule = schedule;
    const std::vector<core::EventStatus> previousStatuses = statuses;

    schedule.clear();
    schedule.reserve(sequence.size());
    for (const core::SequenceStep& step : sequence) {
        core::SequenceStep copy = step;
        core::CopyTextFieldMarkingCut(copy.label, sizeof copy.label, LabelText(step));
        schedule.push_back(copy);
    }
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const core::SequenceStep& a, const core::SequenceStep& b) { return a.start < b.start; });

    statuses.assign(schedule.size(), core::EventStatus{});
    const size_t previousCount = std::min(previousSchedule.size(), previousStatuses.size());
    std::vector<bool> taken(previousCount, false);
    for (size_t n = 0; n < schedule.size(); ++n) {
        for (size_t p = 0; p < previousCount; ++p) {
            if (taken[p] || !SameSequenceStep(schedule[n], previousSchedule[p])) continue;
            statuses[n] = previousStatuses[p];
            taken[p] = true;
            break;
        }
    }
}

void ResetEventStatuses(std::vector<core::EventStatus>& statuses) {
    for (core::EventStatus& status : statuses) status = core::EventStatus{};
}

double NextEventTime(const std::vector<core::SequenceStep>& schedule, double t) {
    const double after = t + kEventTimeMargin;
    double next = std::numeric_limits<double>::infinity();
    for (const core::SequenceStep& step : schedule) {
        if (step.start > after) next = std::min(next, step.start);
        if (step.hasDuration && step.start + step.duration > after) next = std::min(next, step.start + step.duration);
    }
    return next;
}

double EngineHandBackTime(const std::vector<core::SequenceStep>& schedule,
                          const std::vector<core::EventStatus>& statuses, double t) {
    const double now = t + kEventTimeMargin;
    double handBack = std::numeric_limits<double>::infinity();
    const size_t count = std::min(schedule.size(), statuses.size());
    for (size_t n = 0; n < count; ++n) {
        const core::SequenceStep& step = schedule[n];
        const double end = StepEnd(schedule, n);
        if (!HandsEngineBack(step) || !statuses[n].applied || now < step.start) continue;
        // Inside the window, or at or past its end while the step is still active: a sub-step that
        // ends exactly on the end has not yet met the call that closes the window, so the engine is
        // still on and goes off at once.
        if (now < end || NotYetClosed(statuses[n])) handBack = std::min(handBack, end);
    }
    return handBack;
}

void ApplyDueEvents(SceneEnginePart& scene, uint64_t craftId, uint64_t referenceBodyId, double t,
                    const std::vector<core::SequenceStep>& schedule, std::vector<core::EventStatus>& statuses,
                    bool holdAttitude, bool holdEngine, double maxRate, double gain) {
    const double now = t + kEventTimeMargin;
    bool anyAttitude = false;
    const size_t count = std::min(schedule.size(), statuses.size());
    // Windows that close now go first: a timed burn hands the engine back on the very time its
    // window ends, and a step opening at that moment then commands the engine after it.
    for (size_t n = 0; n < count; ++n) {
        const core::SequenceStep& step = schedule[n];
        core::EventStatus& status = statuses[n];
        if (now < StepEnd(schedule, n) || status.state == core::EventState_Done ||
            status.state == core::EventState_Missed)
            continue;
        if (status.applied && HandsEngineBack(step) && !holdEngine) ReleaseEngine(scene, craftId);
        status.state = status.applied ? core::EventState_Done : core::EventState_Missed;
    }
    for (size_t n = 0; n < count; ++n) {
        const core::SequenceStep& step = schedule[n];
        core::EventStatus& status = statuses[n];
        const double end = StepEnd(schedule, n);
        if (step.start <= now && now < end) {
            bool wroteAttitude = false;
            if (step.setAttitude && !holdAttitude)
                wroteAttitude = CommandAttitude(scene, craftId, referenceBodyId, step, maxRate, gain);
            anyAttitude = anyAttitude || wroteAttitude;
            if ((step.setEngine || step.setThrottle) && !holdEngine) {
                CommandEngine(scene, craftId, step);
                status = {core::EventState_Active, true};
            } else if (wroteAttitude) {
                status = {core::EventState_Active, true};
            }
        }
    }
    if (anyAttitude || holdAttitude) return;
    SceneBody* craft = FindSceneBody(scene, craftId);
    if (craft == nullptr || !craft->physicsLinked || !IsWorldBodyIndex(scene.world, craft->physicsIndex)) return;
    core::AttitudeCommand& command = scene.world.attitude[craft->physicsIndex];
    if (!command.active) return;
    // No step steers the craft any more: stop it turning.
    command.active = false;
    scene.world.current[craft->physicsIndex].angularVelocity = {0.0, 0.0, 0.0};
    craft->angularVelocity = {0.0, 0.0, 0.0};
}

}  // namespace tavrin::engine::scene
