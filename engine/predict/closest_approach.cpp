#include "engine/predict/closest_approach.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/text_field.h"
#include "engine/predict/encounter_fit.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/event_schedule.h"

namespace tavrin::engine::predict {
namespace {

// The steering limits the shell flies the sequence with.
constexpr double kSequenceMaxRate = 0.85;  // rad/s
constexpr double kSequenceGain = 1.5;      // 1/s

// The result's moment: the distance (world units), its offset after the search start, the relative
// speed (m/s) and both positions.
struct Encounter {
    double distance;
    double offset;
    double relativeSpeed;
    core::Vec3 craftPosition;
    core::Vec3 otherPosition;
};

bool SampleEncounter(const scene::SceneEnginePart& copy, uint64_t craftId, uint64_t otherId, double offset,
                     EncounterSample& sample) {
    const scene::SceneBody* craft = scene::FindSceneBody(copy, craftId);
    const scene::SceneBody* other = scene::FindSceneBody(copy, otherId);
    if (craft == nullptr || other == nullptr) return false;
    sample = {offset, craft->position, craft->velocity, other->position, other->velocity};
    return true;
}

Encounter ToEncounter(const EncounterSample& sample, double scale) {
    return {core::Length(sample.craftPosition - sample.otherPosition), sample.offset,
            core::Length(sample.craftVelocity - sample.otherVelocity) * scale, sample.craftPosition,
            sample.otherPosition};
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

// What one search flies: the two vehicles, the schedule, the clock of the coarse pass.
struct SearchFlight {
    uint64_t craftId;
    uint64_t otherId;
    uint64_t referenceBodyId;
    double searchStart;            // world time of offset 0
    double horizon;                // seconds
    double step;                   // the coarse step, seconds
    double scale;                  // metres per world unit
    const std::vector<core::SequenceStep>* schedule;
};

// A state of the coarse pass kept to fly again from, with the schedule's progress at that moment.
struct Checkpoint {
    scene::SceneEnginePart state;
    std::vector<core::EventStatus> statuses;
    int64_t index;                 // the coarse sample it holds
    double offset;
};

double CoarseStepLength(const SearchFlight& flight, double offset) {
    return std::min(flight.horizon - offset, flight.step);
}

// Flies `copy` by h seconds from `offset`. Like the shell's sub-steps, the flight stops on every start
// and end of a step inside h and applies the schedule there, so planned burns start and stop on time.
void FlyStep(const SearchFlight& flight, scene::SceneEnginePart& copy, std::vector<core::EventStatus>& statuses,
             double offset, double h) {
    const std::vector<core::SequenceStep>& schedule = *flight.schedule;
    if (schedule.empty()) {
        scene::AdvanceScene(copy, h);
        return;
    }
    const double base = flight.searchStart + offset;
    double flown = 0.0;
    for (;;) {
        scene::ApplyDueEvents(copy, flight.craftId, flight.referenceBodyId, base + flown, schedule, statuses, false,
                              false, kSequenceMaxRate, kSequenceGain);
        const double untilEvent = scene::NextEventTime(schedule, base + flown) - base;
        if (!(untilEvent < h - scene::kEventTimeMargin)) {
            scene::AdvanceScene(copy, h - flown);
            return;
        }
        scene::AdvanceScene(copy, untilEvent - flown);
        flown = untilEvent;
    }
}

// The coarse pass: one sample every step over the horizon, and a checkpoint every `checkpointEvery`
// steps. Stops early when a vehicle goes missing from the copy.
void FlyCoarsePass(const SearchFlight& flight, scene::SceneEnginePart flown, std::vector<core::EventStatus> statuses,
                   int64_t checkpointEvery, std::vector<EncounterSample>& samples,
                   std::vector<Checkpoint>& checkpoints) {
    const int64_t stepCount = static_cast<int64_t>(std::ceil(flight.horizon / flight.step));  // <= kMaxCoarseSteps + 1
    samples.reserve(static_cast<size_t>(stepCount) + 1);
    checkpoints.reserve(static_cast<size_t>(stepCount / checkpointEvery) + 1);  // copied once, never moved
    double t = 0.0;
    for (int64_t i = 0; i <= stepCount; ++i) {
        EncounterSample sample{};
        if (!SampleEncounter(flown, flight.craftId, flight.otherId, t, sample)) return;
        samples.push_back(sample);
        if (i == stepCount) return;
        if (i % checkpointEvery == 0) checkpoints.push_back({flown, statuses, i, t});
        const double h = CoarseStepLength(flight, t);
        FlyStep(flight, flown, statuses, t, h);
        t += h;
    }
}

void KeepCloser(Encounter& best, const EncounterSample& sample, double scale) {
    const Encounter candidate = ToEncounter(sample, scale);
    if (candidate.distance < best.distance) best = candidate;
}

// The closest moment between coarse samples k and k + 1: flown again from the checkpoint before them
// in fine steps of step / 8, and between fine samples where the vehicles turn from closing to parting,
// the moment the relative position is perpendicular to the relative velocity.
Encounter RefineInterval(const SearchFlight& flight, const Checkpoint& from,
                         const std::vector<EncounterSample>& samples, int64_t k) {
    scene::SceneEnginePart around = from.state;
    std::vector<core::EventStatus> statuses = from.statuses;
    double t = from.offset;
    for (int64_t i = from.index; i < k; ++i) {
        const double h = CoarseStepLength(flight, t);
        FlyStep(flight, around, statuses, t, h);
        t += h;
    }
    Encounter best{std::numeric_limits<double>::infinity(), 0.0, 0.0, {}, {}};
    EncounterSample previous{};
    if (!SampleEncounter(around, flight.craftId, flight.otherId, t, previous)) return best;
    KeepCloser(best, previous, flight.scale);
    const double end = samples[static_cast<size_t>(k) + 1].offset;
    const double fine = std::max(flight.step * 0.125, 1e-6);
    const int64_t fineCount = static_cast<int64_t>(std::ceil((end - t) / fine));  // 8 for a whole step
    for (int64_t j = 0; j < fineCount; ++j) {
        const double h = std::min(end - t, fine);
        if (!(h > 0.0)) break;
        FlyStep(flight, around, statuses, t, h);
        t += h;
        EncounterSample next{};
        if (!SampleEncounter(around, flight.craftId, flight.otherId, t, next)) break;
        KeepCloser(best, next, flight.scale);
        EncounterSample between{};
        if (FindPerpendicularMoment(previous, next, between)) KeepCloser(best, between, flight.scale);
        previous = next;
    }
    return best;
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
    const SearchFlight flight{craftId, other->id, referenceBodyId, searchStart, horizon, step, scale, &schedule};

    scene::SceneEnginePart flown = scene;
    if (schedule.empty()) ApplyPredictionControls(flown, craftId, PredictionControlMode_CurrentControls);

    // Coarse pass. Rather than copy the whole engine part before every step, it keeps a checkpoint
    // every few steps (at most about 64 of them), with the schedule's progress; an interval is flown
    // again from the checkpoint before it. Stepping is deterministic, so that is the same flight.
    const int64_t stepCount = static_cast<int64_t>(std::ceil(horizon / step));
    const int64_t checkpointEvery = std::max<int64_t>(32, (stepCount + 63) / 64);
    std::vector<EncounterSample> samples;
    std::vector<Checkpoint> checkpoints;
    FlyCoarsePass(flight, std::move(flown), statuses, checkpointEvery, samples, checkpoints);
    if (samples.empty()) return;
    Encounter chosen = ToEncounter(samples[0], scale);
    for (const EncounterSample& sample : samples) KeepCloser(chosen, sample, scale);
    result.coarseDistance = chosen.distance;
    result.coarseOffset = chosen.offset;

    // Refinement. At closing speeds of kilometres a second the coarse samples cannot rank the passes,
    // so every interval whose lower bound lies below the closest distance found so far is flown again,
    // the most promising first; the rest cannot hold a closer pass.
    std::vector<std::pair<double, int64_t>> intervals;
    for (size_t k = 0; k + 1 < samples.size(); ++k) {
        const double bound = EncounterLowerBound(samples[k], samples[k + 1]);
        if (bound < chosen.distance) intervals.emplace_back(bound, static_cast<int64_t>(k));
    }
    std::sort(intervals.begin(), intervals.end());
    for (const auto& [bound, k] : intervals) {
        if (!(bound < chosen.distance)) break;
        const Checkpoint& from = checkpoints[static_cast<size_t>(k / checkpointEvery)];
        const Encounter refined = RefineInterval(flight, from, samples, k);
        if (refined.distance < chosen.distance) chosen = refined;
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
