#include "engine/predict/closest_approach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/text_field.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/event_schedule.h"

namespace tavrin::engine::predict {
namespace {

// The steering limits the shell flies the sequence with.
constexpr double kSequenceMaxRate = 0.85;  // rad/s
constexpr double kSequenceGain = 1.5;      // 1/s

// Both vehicles at one moment of a flown copy.
struct Encounter {
    double distance;               // world units
    double offset;                 // seconds after the search start
    double relativeSpeed;          // m/s
    core::Vec3 craftPosition;
    core::Vec3 otherPosition;
};

bool Measure(const scene::SceneEnginePart& copy, uint64_t craftId, uint64_t otherId, double offset, double scale,
             Encounter& encounter) {
    const scene::SceneBody* craft = scene::FindSceneBody(copy, craftId);
    const scene::SceneBody* other = scene::FindSceneBody(copy, otherId);
    if (craft == nullptr || other == nullptr) return false;
    encounter.distance = core::Length(craft->position - other->position);
    encounter.offset = offset;
    encounter.relativeSpeed = core::Length(craft->velocity - other->velocity) * scale;
    encounter.craftPosition = craft->position;
    encounter.otherPosition = other->position;
    return true;
}

const scene::SceneBody* NearestOtherVehicle(const scene::SceneEnginePart& scene, const scene::SceneBody& craft) {
    const scene::SceneBody* nearest = nullptr;
    double nearestDistance = 0.0;
    for (const scene::SceneBody& body : scene.bodies) {
        if (!body.physicsLinked || body.gravitating || &body == &craft) continue;
        const double distance = core::LengthSquared(body.position - craft.position);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &body;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// Flies `copy` by h seconds from `offset` after the search start, the schedule applied first.
void FlyStep(scene::SceneEnginePart& copy, uint64_t craftId, uint64_t referenceBodyId, double searchStart,
             double offset, double h, const std::vector<core::SequenceStep>& schedule,
             std::vector<core::EventStatus>& statuses) {
    if (!schedule.empty())
        scene::ApplyDueEvents(copy, craftId, referenceBodyId, searchStart + offset, schedule, statuses, false, false,
                              kSequenceMaxRate, kSequenceGain);
    scene::AdvanceScene(copy, h);
}

}  // namespace

ClosestApproachSettings DefaultClosestApproachSettings() { return {true, 10800.0, 10.0, 1.0}; }

void ResetClosestApproach(ClosestApproach& result) {
    result = ClosestApproach{};
    result.refreshNow = true;
}

const char* ClosestApproachStatusName(int32_t status) {
    switch (status) {
    case ClosestApproachStatus_NoOtherVehicle: return "No other vehicle";
    case ClosestApproachStatus_Found: return "Closest approach";
    case ClosestApproachStatus_InvalidSource: return "Invalid source";
    default: return "Not generated";
    }
}

bool ClosestApproachSearchDue(ClosestApproach& result, const ClosestApproachSettings& settings, double frameSeconds) {
    result.refreshAccumulator += frameSeconds > 0.0 ? frameSeconds : 0.0;
    return result.refreshNow || !(result.refreshAccumulator < settings.refreshInterval);
}

void FindClosestApproach(const scene::SceneEnginePart& scene, uint64_t craftId, uint64_t referenceBodyId,
                         double frameSeconds, const ClosestApproachSettings& settings,
                         const std::vector<core::SequenceStep>& schedule,
                         const std::vector<core::EventStatus>& statuses, ClosestApproach& result) {
    if (!settings.enabled) {
        result = ClosestApproach{};
        return;
    }
    if (!ClosestApproachSearchDue(result, settings, frameSeconds)) return;

    // Start afresh; nothing of the previous search may stand beside the new one's time.
    result = ClosestApproach{};
    result.status = ClosestApproachStatus_InvalidSource;

    const scene::SceneBody* craft = scene::FindSceneBody(scene, craftId);
    if (craft == nullptr || !craft->physicsLinked) return;
    const scene::SceneBody* other = NearestOtherVehicle(scene, *craft);
    if (other == nullptr) {
        result.status = ClosestApproachStatus_NoOtherVehicle;
        return;
    }
    result.otherId = other->id;
    core::CopyTextField(result.otherName, sizeof result.otherName,
                        {other->name, core::TextFieldLength(other->name, sizeof other->name)});

    const double searchStart = scene.world.settings.time;
    const double scale = core::LengthScale(scene.world.settings);
    // A horizon that is not a number searches nothing; a huge one is cut to a year, and the step
    // grows so that no search takes more than kMaxCoarseSteps steps.
    const double horizon =
        std::isnan(settings.horizon) ? 0.0 : std::clamp(settings.horizon, 0.0, kMaxSearchHorizonSeconds);
    if (horizon == 0.0) return;
    const double step =
        std::max({std::isnan(settings.step) ? 0.0 : settings.step, 1e-6, horizon / kMaxCoarseSteps});
    const uint64_t otherId = other->id;

    scene::SceneEnginePart flown = scene;
    std::vector<core::EventStatus> privateStatuses = statuses;
    if (schedule.empty()) ApplyPredictionControls(flown, craftId, PredictionControlMode_CurrentControls);

    // Coarse pass. The refinement starts from the state one actual step before the best sample.
    // Rather than copy the whole engine part before every step, the pass keeps a checkpoint every
    // kCheckpointEvery steps (`latest`) and the checkpoint preceding the best sample (`kept`); the
    // state before the best sample is then flown again from `kept`. Stepping is deterministic and the
    // schedule's commands do not depend on the statuses, so the state flown again is the same state.
    constexpr int64_t kCheckpointEvery = 16;
    const int64_t stepCount = static_cast<int64_t>(std::ceil(horizon / step));  // <= kMaxCoarseSteps + 1
    Encounter best{std::numeric_limits<double>::infinity(), 0.0, 0.0, {}, {}};
    int64_t bestIndex = -1;
    scene::SceneEnginePart latest = flown;
    scene::SceneEnginePart kept = flown;
    int64_t latestIndex = 0, keptIndex = 0;
    double latestOffset = 0.0, keptOffset = 0.0;
    double t = 0.0;
    for (int64_t i = 0; i <= stepCount; ++i) {
        Encounter now{};
        if (!Measure(flown, craftId, otherId, t, scale, now)) break;
        if (now.distance < best.distance) {
            best = now;
            bestIndex = i;
            if (i > 0 && keptIndex != latestIndex) {
                kept = latest;
                keptIndex = latestIndex;
                keptOffset = latestOffset;
            }
        }
        if (i == stepCount) break;
        if (i > 0 && i % kCheckpointEvery == 0) {
            latest = flown;
            latestIndex = i;
            latestOffset = t;
        }
        const double h = std::min(horizon - t, step);
        FlyStep(flown, craftId, referenceBodyId, searchStart, t, h, schedule, privateStatuses);
        t += h;
    }
    if (bestIndex < 0) return;
    result.coarseDistance = best.distance;
    result.coarseOffset = best.offset;

    // Refinement around the best sample, from the state it was reached from, in steps of step / 8.
    Encounter chosen = best;
    if (bestIndex > 0) {
        scene::SceneEnginePart& around = kept;
        double windowStart = keptOffset;
        for (int64_t i = keptIndex; i < bestIndex - 1; ++i) {
            const double h = std::min(horizon - windowStart, step);
            FlyStep(around, craftId, referenceBodyId, searchStart, windowStart, h, schedule, privateStatuses);
            windowStart += h;
        }
        const double fine = std::max(step * 0.125, 1e-6);
        const double windowEnd = best.offset + step;
        const int64_t fineCount = static_cast<int64_t>(std::ceil((windowEnd - windowStart) / fine));  // <= 17
        Encounter refined{std::numeric_limits<double>::infinity(), 0.0, 0.0, {}, {}};
        double tFine = windowStart;
        for (int64_t j = 0; j <= fineCount; ++j) {
            Encounter now{};
            if (!Measure(around, craftId, otherId, tFine, scale, now)) break;
            if (now.distance < refined.distance) refined = now;
            if (j == fineCount) break;
            const double h = std::min(windowEnd - tFine, fine);
            FlyStep(around, craftId, referenceBodyId, searchStart, tFine, h, schedule, privateStatuses);
            tFine += h;
        }
        if (best.distance >= refined.distance) chosen = refined;
    }

    result.missDistance = chosen.distance * scale;
    result.closestTime = searchStart + chosen.offset;
    result.relativeSpeed = chosen.relativeSpeed;
    result.craftPosition = chosen.craftPosition;
    result.otherPosition = chosen.otherPosition;
    result.searchStart = searchStart;
    result.status = ClosestApproachStatus_Found;
    result.hasResult = true;
}

}  // namespace tavrin::engine::predict
