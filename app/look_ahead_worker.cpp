#include "app/look_ahead_worker.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace tavrin::app {

using engine::predict::ClosestApproach;
using engine::predict::TrajectoryPrediction;

namespace {

void FlyPrediction(const PredictionJob& job, TrajectoryPrediction& out) {
    // The run starts afresh from the job's state: only the horizon of the last run carries over.
    engine::predict::ResetPrediction(out);
    out.horizonUsed = job.horizonUsed;
    engine::predict::PredictTrajectory(job.scene, job.craftId, 0.0, job.settings, out, job.engineOffTime);
}

void FlyApproach(const ApproachJob& job, ClosestApproach& out) {
    engine::predict::ResetClosestApproach(out);
    engine::predict::FindClosestApproach(job.scene, job.craftId, job.referenceBodyId, 0.0, job.settings, job.schedule,
                                         job.statuses, out);
}

template <typename Job, typename Result>
void RunLane(LookAheadWorker* worker, LookAheadLane<Job, Result>* lane, void (*fly)(const Job&, Result&)) {
    std::unique_lock<std::mutex> hold(worker->lock);
    for (;;) {
        worker->wake.wait(hold, [worker, lane] { return worker->stopping || lane->job != nullptr; });
        if (worker->stopping) return;
        std::unique_ptr<Job> job = std::move(lane->job);
        lane->busy = true;
        Result& out = *lane->result;
        hold.unlock();
        fly(*job, out);
        job.reset();  // the scene copy goes before the lock is taken again
        hold.lock();
        lane->busy = false;
        lane->done = true;
        worker->finished.notify_all();
    }
}

// The frame's side of a lane: takes a finished result into `shown` when it still belongs to the
// present run, and tells whether the lane is free for a new job. A reset since the posting has
// asked for a new run (posting clears that request, and nothing else does while the look-ahead is
// on): the result then belongs to the old scene and is dropped, as it is while the look-ahead is off.
template <typename Job, typename Result>
bool TakeFinished(LookAheadWorker& worker, LookAheadLane<Job, Result>& lane, bool enabled, Result& shown) {
    std::lock_guard<std::mutex> hold(worker.lock);
    if (lane.done) {
        lane.done = false;
        if (enabled && !shown.refreshNow) {
            // The throttle's state is the frame's own: it has counted since the job was posted.
            const double accumulated = shown.refreshAccumulator;
            shown = *lane.result;
            shown.refreshAccumulator = accumulated;
            shown.refreshNow = false;
        }
    }
    return lane.job == nullptr && !lane.busy;
}

template <typename Job, typename Result>
void Post(LookAheadWorker& worker, LookAheadLane<Job, Result>& lane, std::unique_ptr<Job> job, Result& shown) {
    shown.refreshAccumulator = 0.0;
    shown.refreshNow = false;
    {
        std::lock_guard<std::mutex> hold(worker.lock);
        lane.job = std::move(job);
    }
    worker.wake.notify_all();
}

}  // namespace

void LookAheadWorkerStop::operator()(LookAheadWorker* worker) const {
    if (worker == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(worker->lock);
        worker->stopping = true;
    }
    worker->wake.notify_all();
    if (worker->prediction.thread.joinable()) worker->prediction.thread.join();
    if (worker->approach.thread.joinable()) worker->approach.thread.join();
    delete worker;
}

LookAheadWorkerPtr StartLookAheadWorker() {
    LookAheadWorkerPtr worker(new LookAheadWorker{});
    try {
        worker->prediction.thread = std::thread(RunLane<PredictionJob, TrajectoryPrediction>, worker.get(), &worker->prediction, FlyPrediction);
        worker->approach.thread = std::thread(RunLane<ApproachJob, ClosestApproach>, worker.get(), &worker->approach, FlyApproach);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "[LookAhead] No worker thread (%s); the look-aheads run in the frame.\n", error.what());
        return nullptr;  // the deleter joins whichever lane did start
    }
    return worker;
}

void ScheduleTrajectoryPrediction(LookAheadWorker& worker, const engine::scene::SceneEnginePart& scene,
                                  uint64_t craftId, double frameSeconds,
                                  const engine::predict::PredictionSettings& settings, TrajectoryPrediction& prediction,
                                  double engineOffTime) {
    const bool idle = TakeFinished(worker, worker.prediction, settings.enabled, prediction);
    if (!settings.enabled) {
        engine::predict::PredictTrajectory(scene, craftId, frameSeconds, settings, prediction);  // clears it
        return;
    }
    if (!engine::predict::PredictionRunDue(prediction, settings, frameSeconds) || !idle) return;
    Post(worker, worker.prediction,
         std::make_unique<PredictionJob>(
             PredictionJob{scene, craftId, settings, prediction.horizonUsed, engineOffTime}),
         prediction);
}

void ScheduleClosestApproach(LookAheadWorker& worker, const engine::scene::SceneEnginePart& scene, uint64_t craftId,
                             uint64_t referenceBodyId, double frameSeconds,
                             const engine::predict::ClosestApproachSettings& settings,
                             const std::vector<engine::core::SequenceStep>& schedule,
                             const std::vector<engine::core::EventStatus>& statuses, ClosestApproach& result) {
    const bool idle = TakeFinished(worker, worker.approach, settings.enabled, result);
    if (!settings.enabled) {
        engine::predict::FindClosestApproach(scene, craftId, referenceBodyId, frameSeconds, settings, schedule, statuses,
                                             result);  // clears it
        return;
    }
    if (!engine::predict::ClosestApproachSearchDue(result, settings, frameSeconds) || !idle) return;
    Post(worker, worker.approach,
         std::make_unique<ApproachJob>(ApproachJob{scene, craftId, referenceBodyId, settings, schedule, statuses}), result);
}

void WaitForLookAheadsIdle(LookAheadWorker& worker) {
    std::unique_lock<std::mutex> hold(worker.lock);
    worker.finished.wait(hold, [&worker] {
        return worker.prediction.job == nullptr && !worker.prediction.busy && worker.approach.job == nullptr &&
               !worker.approach.busy;
    });
}

}  // namespace tavrin::app
