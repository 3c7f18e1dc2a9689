// The mission-sequence schedule: the sequence sorted by start time, one EventStatus per step, and
// the operations that command the controlled craft from it.
//
// A step's window is [start, end): end is start + duration with a duration, otherwise the next
// step's start in schedule order, and +infinity for the last step. Times compare with a margin of
// 1e-6 s, so a sub-step that ends exactly at a start already sees that step active.
//
// Statuses: pending -> active when the step first commands something inside its window -> done once
// the window has passed; pending -> missed when the window passes without a command.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mission_records.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::scene {

constexpr double kEventTimeMargin = 1e-6;  // seconds

// Rebuilds `schedule` from `sequence` (labels cut to 47 bytes on whole characters), sorted by start,
// and `statuses` with one status per step. A step equal in every field to a step of the previous
// schedule keeps that step's status, so editing the sequence keeps the progress of unchanged steps.
void BuildEventSchedule(const std::vector<core::SequenceStep>& sequence, std::vector<core::SequenceStep>& schedule,
                        std::vector<core::EventStatus>& statuses);

// Every status back to pending, not applied (a run restarts).
void ResetEventStatuses(std::vector<core::EventStatus>& statuses);

// The earliest start, or end of a step with a duration, later than t + 1e-6; +infinity when none.
double NextEventTime(const std::vector<core::SequenceStep>& schedule, double t);

// Commands the craft for time t from every active step and advances the statuses. `holdAttitude` and
// `holdEngine` are the engineer's manual overrides; `maxRate` (rad/s) and `gain` (1/s) go into the
// attitude commands. When no step commands the attitude, the craft stops turning. A step with a
// duration that worked the engine switches it off in the call where its window closes (unless the
// engineer holds the engine), before any step opening at that moment commands it; the shell's
// sub-steps end on every window's end (NextEventTime), so the burn stops exactly on time.
void ApplyDueEvents(SceneEnginePart& scene, uint64_t craftId, uint64_t referenceBodyId, double t,
                    const std::vector<core::SequenceStep>& schedule, std::vector<core::EventStatus>& statuses,
                    bool holdAttitude, bool holdEngine, double maxRate, double gain);

// When the engine that a timed step set for time t goes back to off: the earliest end of a step with
// a duration that works the engine, has commanded, and is active at t or has reached its end without
// the call that closes its window (a sub-step that ended exactly there: the end is then at or before
// t, and the engine goes off at once); +infinity when none. The
// predictor flies the present controls and ends such a burn there.
double EngineHandBackTime(const std::vector<core::SequenceStep>& schedule,
                          const std::vector<core::EventStatus>& statuses, double t);

// Whether two steps are the same command: every field equal, labels compared as texts, padding ignored.
bool SameSequenceStep(const core::SequenceStep& a, const core::SequenceStep& b);

}  // namespace tavrin::engine::scene
